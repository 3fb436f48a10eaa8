#pragma once
// Four-character identifiers of the ".sb" file and its sections.

#include "qx/QXString.h"

namespace qx {
namespace serialization {
namespace binary {

class FileIdentifier {
public:
    // Left unset on purpose: identifiers are read over.
    FileIdentifier() {}
    explicit FileIdentifier(const char* four);

    bool operator==(const FileIdentifier& o) const;
    bool operator!=(const FileIdentifier& o) const { return !(*this == o); }

    String ToString() const;
    const char* GetBytes() const { return m_Bytes; }

    static const FileIdentifier File;
    static const FileIdentifier SectionStructDefinitions;
    static const FileIdentifier SectionFieldDefinitions;
    static const FileIdentifier SectionEnumDefinitions;
    static const FileIdentifier SectionObjectHeaderDefinitions;
    static const FileIdentifier SectionObjectData;
    static const FileIdentifier SectionStrings;
    static const FileIdentifier SectionSymbols;

    char m_Bytes[4];
};

}  // namespace binary
}  // namespace serialization
}  // namespace qx

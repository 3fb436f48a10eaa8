/*
 * Stores, compares and prints the four-byte tags of the file and its sections. A tag is kept
 * without a terminating null, so the length four is passed explicitly wherever its bytes are
 * handled.
 */
#include "qx/serialization/FileIdentifier.h"

#include <cstring>

namespace qx {
namespace serialization {
namespace binary {

FileIdentifier::FileIdentifier(const char* four)
{
    // Exactly four bytes are read, so the argument must hold at least four; a literal's terminator
    // is left behind.
    std::memcpy(m_Bytes, four, 4);
}

bool FileIdentifier::operator==(const FileIdentifier& o) const
{
    return std::memcmp(m_Bytes, o.m_Bytes, 4) == 0;
}

String FileIdentifier::ToString() const
{
    return StringFromUTF8(m_Bytes, 4);
}

const FileIdentifier FileIdentifier::File("SBIN");
const FileIdentifier FileIdentifier::SectionStructDefinitions("STRU");
const FileIdentifier FileIdentifier::SectionFieldDefinitions("FIEL");
const FileIdentifier FileIdentifier::SectionEnumDefinitions("ENUM");
const FileIdentifier FileIdentifier::SectionObjectHeaderDefinitions("OHDR");
const FileIdentifier FileIdentifier::SectionObjectData("DATA");
const FileIdentifier FileIdentifier::SectionStrings("STRS");
const FileIdentifier FileIdentifier::SectionSymbols("SYMB");

}  // namespace binary
}  // namespace serialization
}  // namespace qx

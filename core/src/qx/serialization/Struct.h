#pragma once
// Handle of a struct definition: a database and a struct index (-1 invalid).

#include "qx/QXString.h"

namespace qx {
namespace serialization {

class Database;
class Field;

class Struct {
public:
    Struct() : m_Database(nullptr), m_StructIndex(-1) {}
    Struct(Database* database, int structIndex) : m_Database(database), m_StructIndex(structIndex) {}

    bool IsValid() const { return m_StructIndex != -1; }
    Database* GetDatabase() const { return m_Database; }
    int GetIndex() const { return m_StructIndex; }

    // Empty for an invalid struct.
    String GetName() const;
    // 0 for an invalid struct or one whose fields leave the field table.
    int GetFieldCount() const;
    Field GetField(int k) const;
    // Looked up without adding the name to the strings.
    bool HasField(const String& name) const;

    // Fills this (freshly created) definition from a struct of another
    // database: kinds, names, nested structs, element types and offsets.
    void InternalClone(const Struct& source) const;

    bool operator==(const Struct& o) const { return m_Database == o.m_Database && m_StructIndex == o.m_StructIndex; }
    bool operator!=(const Struct& o) const { return !(*this == o); }

private:
    Database* m_Database;
    int m_StructIndex;
};

}  // namespace serialization
}  // namespace qx

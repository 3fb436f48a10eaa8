#pragma once
// One record type of an older-format file: its name, where array data
// begins within its records (the data base) and its fields in file order,
// found by name.

#include <cstdint>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/serialization/OldFieldType.h"
#include "qx/serialization/OldSerializableType.h"
#include "qx/serialization/OldStringHash.h"

namespace qx {
namespace serialization_old {

class SerializationTypeInformation {
public:
    // `registered` is borrowed from the registry; null for the types of our
    // own files.
    SerializationTypeInformation(const String& name, const SerializableType* registered, uint32_t dataBase);

    // Appends a field; a later field of the same name takes the name over.
    void AddField(const String& name, const FieldInformation& field);

    // The name as stored in the file.
    const String& GetName() const { return m_Name; }
    // The registered type's name when there is one, else GetName: the name
    // under which files and filters know the type.
    const String& GetTypeName() const;
    const SerializableType* GetRegisteredType() const { return m_Registered; }
    uint32_t GetDataBase() const { return m_DataBase; }
    uint32_t GetFieldCount() const { return static_cast<uint32_t>(m_Fields.size()); }
    // index < GetFieldCount().
    const FieldInformation& GetField(uint32_t index) const { return m_Fields[index]; }
    // Null when no field has the name.
    const FieldInformation* FindField(const String& name) const;
    // The name that maps to the field index; a shared empty string when
    // none does (out of range, or the name was taken over by a later field).
    const String& GetFieldID(uint32_t index) const;

private:
    String m_Name;
    const SerializableType* m_Registered;
    uint32_t m_DataBase;
    orvostl::vector<FieldInformation> m_Fields;
    orvostl::vector<String> m_FieldNames;
    orvostl::hash_map<String, uint32_t, StringHash> m_FieldMap;
};

}  // namespace serialization_old
}  // namespace qx

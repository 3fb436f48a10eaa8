#pragma once
// Lets records laid out for an older or newer version of a type be read
// with that type's field names: a relocation moves, retypes or removes the
// type's fields and adds extra ones for the records that use it, and may
// give those records another data base.

#include <cstdint>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/serialization/OldFieldType.h"
#include "qx/serialization/OldSerializationTypeInformation.h"
#include "qx/serialization/OldStringHash.h"

namespace qx {
namespace serialization_old {

class StructRelocation {
public:
    // Flags of a relocated field: the flags byte as read, except these two.
    static constexpr uint32_t kFlagAbsent = 1;
    static constexpr uint32_t kFlagNewOffset = 2;
    static constexpr uint32_t kFlagNewType = 4;
    static constexpr uint32_t kFlagExtra = 8;

    struct Field {
        FieldInformation info;
        uint32_t flags;
    };

    // `type` is borrowed from the engine; null when the relocation's type
    // index named none.
    StructRelocation(uint32_t typeIndex, const SerializationTypeInformation* type, uint32_t dataBase);

    // A later entry of the same name replaces the earlier.
    void SetField(const String& name, const Field& field);
    // Null when the relocation says nothing about the name.
    const Field* FindField(const String& name) const;

    uint32_t GetTypeIndex() const { return m_TypeIndex; }
    const SerializationTypeInformation* GetType() const { return m_Type; }
    uint32_t GetDataBase() const { return m_DataBase; }

private:
    uint32_t m_TypeIndex;
    const SerializationTypeInformation* m_Type;
    uint32_t m_DataBase;
    orvostl::hash_map<String, Field, StringHash> m_Fields;
};

}  // namespace serialization_old
}  // namespace qx

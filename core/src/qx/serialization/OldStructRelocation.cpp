/*
 * Holds one relocation as a map from field name to its changed layout and flags. Entries are set
 * first and then looked up by name, with null meaning the field has no entry.
 */
#include "qx/serialization/OldStructRelocation.h"

namespace qx {
namespace serialization_old {

StructRelocation::StructRelocation(uint32_t typeIndex, const SerializationTypeInformation* type, uint32_t dataBase)
    : m_TypeIndex(typeIndex), m_Type(type), m_DataBase(dataBase)
{
}

void StructRelocation::SetField(const String& name, const Field& field)
{
    m_Fields[name] = field;
}

const StructRelocation::Field* StructRelocation::FindField(const String& name) const
{
    auto it = m_Fields.find(name);
    return it == m_Fields.end() ? nullptr : &it->second;
}

}  // namespace serialization_old
}  // namespace qx

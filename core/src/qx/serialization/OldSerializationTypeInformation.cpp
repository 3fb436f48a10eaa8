/*
 * Stores a record type's fields in two parallel vectors, one for layouts and one for names, plus a
 * map from name to index that both lookups go through.
 */
#include "qx/serialization/OldSerializationTypeInformation.h"

namespace qx {
namespace serialization_old {

SerializationTypeInformation::SerializationTypeInformation(const String& name, const SerializableType* registered,
                                                           uint32_t dataBase)
    : m_Name(name), m_Registered(registered), m_DataBase(dataBase)
{
}

void SerializationTypeInformation::AddField(const String& name, const FieldInformation& field)
{
    // The size before the push is the new field's index. Adding A, B, A leaves A mapped to 2, so
    // index 0 no longer has a name.
    m_FieldMap[name] = static_cast<uint32_t>(m_Fields.size());
    m_Fields.push_back(field);
    m_FieldNames.push_back(name);
}

const String& SerializationTypeInformation::GetTypeName() const
{
    return m_Registered ? m_Registered->GetName() : m_Name;
}

const FieldInformation* SerializationTypeInformation::FindField(const String& name) const
{
    auto it = m_FieldMap.find(name);
    // Points into the vector, so a later AddField may invalidate it.
    return it == m_FieldMap.end() ? nullptr : &m_Fields[it->second];
}

const String& SerializationTypeInformation::GetFieldID(uint32_t index) const
{
    static const String kNoName;
    if (index >= m_FieldNames.size())
        return kNoName;
    auto it = m_FieldMap.find(m_FieldNames[index]);
    return it != m_FieldMap.end() && it->second == index ? m_FieldNames[index] : kNoName;
}

}  // namespace serialization_old
}  // namespace qx

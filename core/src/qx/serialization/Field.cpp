/*
 * Resolves a field handle afresh on each call through GetFieldDefinition, on which the other
 * methods build. A struct index other than -1 selects a field of that struct; otherwise the
 * position is looked up in an unstructured object. If neither resolves, the field is null, with an
 * empty name and a default type.
 */
#include "qx/serialization/Field.h"

#include "qx/serialization/Database.h"

namespace qx {
namespace serialization {

bool Field::IsNull() const
{
    binary::FieldDefinition def;
    return !GetFieldDefinition(def);
}

bool Field::GetFieldDefinition(binary::FieldDefinition& definition) const
{
    if (!m_Database || m_Position < 0)
        return false;
    if (m_StructIndex != -1) {
        const binary::StructDefinition* s = m_Database->GetStructDefinition(m_StructIndex);
        const binary::FieldDefinition* f = s ? m_Database->GetFieldDefinition(*s, m_Position) : nullptr;
        if (!f)
            return false;
        // Copied out, so the caller holds no pointer into a table that may grow.
        definition = *f;
        return true;
    }
    if (m_ObjectIndex < 0)
        return false;
    return m_Database->GetUnstructuredObjectFieldByIndex(m_ObjectIndex, m_Position, &definition) != nullptr;
}

String Field::GetName() const
{
    binary::FieldDefinition def;
    return GetFieldDefinition(def) ? m_Database->GetString(def.m_Name) : String();
}

FieldType Field::GetType() const
{
    binary::FieldDefinition def;
    return GetFieldDefinition(def) ? FieldType(def.m_Kind, def.m_TypeIndex) : FieldType();
}

}  // namespace serialization
}  // namespace qx

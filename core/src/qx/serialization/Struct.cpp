/*
 * Answers questions about a struct definition by looking it up in the database on each call, since
 * the handle itself holds just a pointer and an index. An invalid handle therefore gives empty
 * results instead of failing. Cloning walks the fields of two definitions in step and translates
 * each name and type index into the target database's own numbering.
 */
#include "qx/serialization/Struct.h"

#include <algorithm>

#include "qx/serialization/Database.h"

namespace qx {
namespace serialization {

String Struct::GetName() const
{
    const binary::StructDefinition* def = m_Database ? m_Database->GetStructDefinition(m_StructIndex) : nullptr;
    return def ? m_Database->GetString(def->m_Name) : String();
}

int Struct::GetFieldCount() const
{
    const binary::StructDefinition* def = m_Database ? m_Database->GetStructDefinition(m_StructIndex) : nullptr;
    return def ? m_Database->GetStructFieldCount(*def) : 0;
}

Field Struct::GetField(int k) const
{
    // An index out of range gives a field that carries the database but no struct.
    if (k < 0 || k >= GetFieldCount())
        return Field(m_Database);
    return Field(m_Database, m_StructIndex, k);
}

bool Struct::HasField(const String& name) const
{
    const binary::StructDefinition* def = m_Database ? m_Database->GetStructDefinition(m_StructIndex) : nullptr;
    if (!def)
        return false;
    // A negative index means the database has no such string, so no field can be named by it.
    const int nameIndex = m_Database->GetStringIfExists(name);
    return nameIndex >= 0 && m_Database->GetFieldDefinitionByName(*def, nameIndex) != nullptr;
}

}  // namespace serialization
}  // namespace qx

namespace qx {
namespace serialization {

void Struct::InternalClone(const Struct& source) const
{
    Database* sdb = source.GetDatabase();
    // Cloning a definition onto itself is a no-op.
    if (!m_Database || !sdb || (sdb == m_Database && source.GetIndex() == m_StructIndex))
        return;
    const binary::StructDefinition* sdef = sdb->GetStructDefinition(source.GetIndex());
    if (!sdef || !m_Database->GetStructDefinition(m_StructIndex))
        return;
    // The target's field count is not changed here, so it has to be set when the definition is
    // created.
    const int n = std::min(source.GetFieldCount(), GetFieldCount());
    for (int i = 0; i < n; ++i) {
        // Copies, re-fetched after every step that may grow a table.
        const binary::FieldDefinition sf = *sdb->GetFieldDefinition(*sdb->GetStructDefinition(source.GetIndex()), i);
        // String indices are local to a database, so the name goes across as text.
        const int name = m_Database->GetString(sdb->GetString(sf.m_Name));
        int typeIndex = sf.m_TypeIndex;
        if (sf.m_Kind == FieldType::EmbeddedStruct) {
            typeIndex = m_Database->CloneStruct(sdb->GetStruct(sf.m_TypeIndex)).GetIndex();
        } else if (sf.m_Kind == FieldType::ArrayRef) {
            // For an array the type index names an element field definition, not a struct. Other
            // kinds, such as a blob with its byte count, keep the number as it is.
            const binary::FieldDefinition* element = sdb->GetFieldDefinition(sf.m_TypeIndex);
            typeIndex = element ? m_Database->CloneField(*sdb, *element) : -1;
        }
        // Fetched after the cloning above, which may have moved the tables.
        const binary::StructDefinition* def = m_Database->GetStructDefinition(m_StructIndex);
        binary::FieldDefinition* df = m_Database->GetFieldDefinition(*def, i);
        df->m_Kind = sf.m_Kind;
        // What cannot be named in 16 bits is left dangling, which reads as
        // absent, rather than pointing at an unrelated record.
        df->m_Name = static_cast<uint16_t>(name <= binary::kMaxU16 ? name : binary::kMaxU16);
        df->m_TypeIndex = static_cast<uint16_t>(typeIndex >= 0 && typeIndex <= binary::kMaxU16 ? typeIndex : binary::kMaxU16);
        m_Database->SetFieldOffset(*df, i > 0 ? m_Database->GetFieldDefinition(*def, i - 1) : nullptr);
    }
}

}  // namespace serialization
}  // namespace qx

// Copying objects, arrays and struct definitions from another database.

#include "qx/serialization/Database.h"

#include "qx/log/Guard.h"
#include "qx/serialization/SerializationLog.h"

namespace qx {
namespace serialization {

Struct Database::CloneStruct(const Struct& source)
{
    Database* sdb = source.GetDatabase();
    QX_FAIL_COND_V(!sdb || !sdb->GetStructDefinition(source.GetIndex()), g_LogWarning, Struct(this, -1),
                   "no struct " << source.GetIndex() << " to copy");
    const String name = source.GetName();
    Struct existing = GetStruct(name);
    if (existing.IsValid())
        return existing;  // matched by name, fields are not compared
    Struct copy = CreateStruct(name, source.GetFieldCount());
    if (copy.IsValid())
        copy.InternalClone(source);
    return copy;
}

int Database::CloneField(Database& source, const binary::FieldDefinition& definition)
{
    // A copy: the record may live in a table that the steps below grow.
    const binary::FieldDefinition def = definition;
    // Element descriptions can chain (an array of arrays of ...) and a
    // corrupt file can make the chain loop; it stops here.
    QX_FAIL_COND_V(m_CloneFieldDepth > kMaxStructNesting, g_LogWarning, -1,
                   "element descriptions nest deeper than " << kMaxStructNesting);
    ++m_CloneFieldDepth;
    int typeIndex = def.m_TypeIndex;
    if (def.m_Kind == FieldType::EmbeddedStruct) {
        typeIndex = CloneStruct(source.GetStruct(def.m_TypeIndex)).GetIndex();
    } else if (def.m_Kind == FieldType::ArrayRef) {
        const binary::FieldDefinition* element = source.GetFieldDefinition(def.m_TypeIndex);
        typeIndex = element ? CloneField(source, *element) : -1;
    }
    --m_CloneFieldDepth;
    const int i = m_Fields.Alloc(1, 1, 0);
    binary::FieldDefinition* f = m_Fields.Get(i);
    f->m_Name = 0;
    f->m_Kind = def.m_Kind;
    f->m_Offset = 0;
    f->m_TypeIndex = static_cast<uint16_t>(typeIndex >= 0 && typeIndex <= binary::kMaxU16 ? typeIndex : binary::kMaxU16);
    InternalLayoutChanged();
    return i;
}

void Database::CloneObjectStructs(const Object& object)
{
    if (!object.IsNull() && object.IsStructured())
        CloneStruct(object.GetStruct());
}

void Database::CloneObjectStructs(const Array& array)
{
    if (!array.IsNull() && array.GetElementType().m_Kind == FieldType::EmbeddedStruct)
        CloneStruct(array.GetDatabase()->GetStruct(array.GetElementType().m_TypeIndex));
}

Object Database::CloneObject(const Object& source)
{
    if (source.IsNull())
        return Object(this, -1, -1, 0);
    boost::shared_ptr<CloneIndex> index = GetCloneIndex(*source.GetDatabase());
    int mapped = -1;
    if (index->Find(source.GetObjectIndex(), mapped))
        return GetObject(mapped);
    Object copy = source.IsStructured() ? CreateObject(CloneStruct(source.GetStruct())) : CreateObject();
    if (copy.IsNull())
        return copy;
    // Recorded before any field is copied, so references back to an object
    // under copy resolve to its copy.
    index->Add(source.GetObjectIndex(), copy.GetObjectIndex());
    InternalBeginClone();
    m_PendingClones.push_back(PendingClone{false, source, copy, Array(), Array()});
    InternalEndClone();
    return copy;
}

Array Database::CloneObject(const Array& source)
{
    if (source.IsNull())
        return Array(this, -1);
    boost::shared_ptr<CloneIndex> index = GetCloneIndex(*source.GetDatabase());
    int mapped = -1;
    if (index->Find(source.GetObjectIndex(), mapped))
        return GetArray(mapped);
    FieldType type = source.GetElementType();
    if (type.m_Kind == FieldType::EmbeddedStruct) {
        type.m_TypeIndex = CloneStruct(source.GetDatabase()->GetStruct(type.m_TypeIndex)).GetIndex();
        QX_FAIL_COND_V(type.m_TypeIndex < 0, g_LogWarning, Array(this, -1), "the element struct was not copied");
    }
    Array copy = CreateArray(type, source.Size());
    if (copy.IsNull())
        return copy;
    index->Add(source.GetObjectIndex(), copy.GetObjectIndex());
    InternalBeginClone();
    m_PendingClones.push_back(PendingClone{true, Object(), Object(), source, copy});
    InternalEndClone();
    return copy;
}

void Database::InternalEndClone()
{
    if (--m_CloneNesting > 0)
        return;
    // Outermost bracket: copy the fields of everything queued, which may
    // queue more. The bracket stays open meanwhile so nested copies queue.
    ++m_CloneNesting;
    while (!m_PendingClones.empty()) {
        const PendingClone item = m_PendingClones.front();
        m_PendingClones.pop_front();
        if (item.isArray) {
            item.copyArray.InternalCloneStructs(item.sourceArray);
            item.copyArray.InternalClone(item.sourceArray);
        } else {
            item.copyObject.InternalCloneStructs(item.sourceObject);
            item.copyObject.InternalClone(item.sourceObject);
        }
    }
    --m_CloneNesting;
}

}  // namespace serialization
}  // namespace qx

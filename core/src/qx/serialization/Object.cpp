/*
 * Turns a field name into storage in the database, and builds typed writing, removal and deep
 * copying on that lookup. The name first becomes a string index; the struct index then decides
 * whether a struct's fields or the object's own entries are searched. Copying runs in two passes
 * between InternalBeginClone and InternalEndClone: the first makes the entries and the structs
 * they need, the second fills in the values. Both passes match fields by name, because string and
 * type indices mean something only inside their own database.
 */
#include "qx/serialization/Object.h"

#include <algorithm>
#include <cstring>

#include "qx/StreamUtils.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/SerializationLog.h"

namespace qx {
namespace serialization {

using binary::FieldDefinition;

uint8_t* Object::InternalFind(const String& name, FieldType& type) const
{
    // Reset first, so every failing path leaves the caller with (None, 0).
    type = FieldType();
    if (IsNull())
        return nullptr;
    // A name that is not among the strings cannot name a field, so the search ends here without
    // adding it.
    const int nameIndex = m_Database->GetStringIfExists(name);
    if (nameIndex < 0)
        return nullptr;
    FieldDefinition def;
    uint8_t* storage = m_StructIndex != -1
                           ? m_Database->GetStructuredObjectField(m_ObjectIndex, m_StructIndex, m_Offset, nameIndex, &def)
                           : m_Database->GetUnstructuredObjectField(m_ObjectIndex, nameIndex, &def);
    if (storage)
        type = FieldType(def.m_Kind, def.m_TypeIndex);
    return storage;
}

bool Object::HasField(const String& name) const
{
    if (IsNull())
        return false;
    // A struct answers from its definition alone; the object's data is not touched.
    if (m_StructIndex != -1)
        return GetStruct().HasField(name);
    FieldType type;
    return InternalFind(name, type) != nullptr;
}

FieldType Object::GetFieldType(const String& name) const
{
    FieldType type;
    InternalFind(name, type);
    return type;
}

uint8_t* Object::GetData(const String& name) const
{
    FieldType type;
    return InternalFind(name, type);
}

uint8_t* Object::GetDataForWrite(const String& name, const FieldType& type) const
{
    QX_FAIL_COND_V(IsNull(), g_LogWarning, nullptr, "a null object holds no " << name);
    // Unlike the lookup in InternalFind, this adds a new name to the strings, even when the struct
    // turns out to have no such field.
    const int nameIndex = m_Database->GetString(name);
    if (m_StructIndex != -1) {
        uint8_t* field =
            m_Database->GetStructuredObjectField(m_ObjectIndex, m_StructIndex, m_Offset, nameIndex, nullptr);
        QX_FAIL_COND_V(!field, g_LogWarning, nullptr, "struct " << m_StructIndex << " has no field " << name);
        return field;
    }
    FieldDefinition def;
    int position = -1;
    uint8_t* storage = m_Database->GetUnstructuredObjectField(m_ObjectIndex, nameIndex, &def, &position);
    // An entry is reused only when its type matches. An Int32 entry asked for as Float is
    // replaced, and so is a Blob of 16 bytes asked for as one of 32; for kinds such as Int32 the
    // type index is ignored.
    if (storage && def.m_Kind == type.m_Kind &&
        (!FieldType::HasTypeIndex(type.m_Kind) || def.m_TypeIndex == type.m_TypeIndex))
        return storage;
    // The new entry is added before the old one is removed, so a refused
    // addition leaves the object as it was.
    uint8_t* added = m_Database->AddUnstructuredObjectField(m_ObjectIndex, nameIndex, type);
    // Here storage only tells that an old entry existed; the addition may have moved the data, so
    // it must not be dereferenced. The position was found before the addition, so adding must not
    // shift the entries already there.
    if (added && storage)
        m_Database->RemoveUnstructuredObjectField(m_ObjectIndex, position);
    return added;
}

bool Object::Unset(const String& name) const
{
    QX_FAIL_COND_V(IsNull(), g_LogWarning, false, "a null object holds no " << name);
    QX_FAIL_COND_V(m_StructIndex != -1, g_LogWarning, false, "the fields of a struct stay");
    // Looked up without being added, so trying to remove an unknown name does not grow the
    // strings.
    const int nameIndex = m_Database->GetStringIfExists(name);
    int position = -1;
    if (nameIndex < 0 || !m_Database->GetUnstructuredObjectField(m_ObjectIndex, nameIndex, nullptr, &position))
        return false;
    return m_Database->RemoveUnstructuredObjectField(m_ObjectIndex, position);
}

int Object::GetFieldCount() const
{
    if (IsNull())
        return 0;
    if (m_StructIndex != -1)
        return GetStruct().GetFieldCount();
    return m_Database->GetUnstructuredObjectFieldCount(m_ObjectIndex);
}

Field Object::GetField(int k) const
{
    // An index out of range gives a null field that still carries this database.
    if (IsNull() || k < 0 || k >= GetFieldCount())
        return Field(m_Database);
    if (m_StructIndex != -1)
        return Field(m_Database, m_StructIndex, k);
    return Field::Entry(m_Database, m_ObjectIndex, k);
}

void Object::InternalAddName(const String& name) const
{
    // Called for its side effect of adding the name; the index is dropped.
    m_Database->GetString(name);
}

// Lets the Set template reach the database from the header, where Database is only declared.
int Object::InternalFieldWidth(const FieldType& type) const
{
    return m_Database->GetFieldSize(type);
}

// The bytes must already be in the stored form of the target type and at least width long. An
// entry is made or retyped only here, after the caller's conversion has succeeded.
bool Object::InternalSetBytes(const String& name, const FieldType& target, const uint8_t* bytes, int width) const
{
    uint8_t* storage = GetDataForWrite(name, target);
    if (!storage)
        return false;
    if (width > 0)
        std::memcpy(storage, bytes, static_cast<size_t>(width));
    return true;
}

}  // namespace serialization
}  // namespace qx

// ---------------------------------------------------------------------------
// Copying from another database

namespace qx {
namespace serialization {

namespace {

// The referenced object or array of an ObjectRef / ArrayRef field, copied
// into db; -1 for a null reference or a field of another kind.
int CloneReference(Database* db, const Object& source, const String& name, const FieldType& sourceType)
{
    Database* sdb = source.GetDatabase();
    if (sourceType.m_Kind == FieldType::ArrayRef)
        return db->CloneObject(source.Get<Array>(name)).GetObjectIndex();
    // A struct matched by name can pair a reference with a source field of another kind; the -1
    // returned then becomes a null reference.
    if (sourceType.m_Kind != FieldType::ObjectRef)
        return -1;
    const Object referenced = source.Get<Object>(name);
    // An ObjectRef may point at an array, which has to be fetched and cloned as an array rather
    // than as a record.
    if (sdb->ObjectIsArray(referenced))
        return db->CloneObject(sdb->GetArray(referenced.GetObjectIndex())).GetObjectIndex();
    return db->CloneObject(referenced).GetObjectIndex();
}

}  // namespace

void Object::Clone(const Object& source) const
{
    if (IsNull() || source.IsNull())
        return;
    // The order matters: the second pass skips names the destination does not hold, so an
    // unstructured object needs its entries from the first pass before values can arrive.
    m_Database->InternalBeginClone();
    InternalCloneStructs(source);
    InternalClone(source);
    m_Database->InternalEndClone();
}

void Object::InternalCloneStructs(const Object& source) const
{
    if (IsNull() || source.IsNull())
        return;
    Database* sdb = source.GetDatabase();
    const int n = source.GetFieldCount();
    for (int i = 0; i < n; ++i) {
        FieldDefinition def;
        if (!source.GetField(i).GetFieldDefinition(def))
            continue;
        const String name = sdb->GetString(def.m_Name);
        FieldType type(def.m_Kind, def.m_TypeIndex);
        if (m_StructIndex == -1) {
            if (type.m_Kind == FieldType::EmbeddedStruct) {
                // Type indices belong to one database: struct 3 of the source may be struct 7
                // here, so the definition is copied and its local index goes into the entry's
                // type.
                type.m_TypeIndex = m_Database->CloneStruct(sdb->GetStruct(def.m_TypeIndex)).GetIndex();
            } else if (type.m_Kind == FieldType::ArrayRef) {
                const FieldDefinition* element = sdb->GetFieldDefinition(def.m_TypeIndex);
                type.m_TypeIndex = element ? m_Database->CloneField(*sdb, *element) : -1;
            }
            // A struct or element definition that could not be brought over makes no entry, and
            // the field's references are not followed either.
            if (type.m_TypeIndex < 0)
                continue;
            // Start the entry from the kind's initial value: the values are
            // copied afterwards, and one that cannot be copied stays sound.
            uint8_t* storage = GetDataForWrite(name, type);
            if (storage)
                m_Database->InitializeValue(type, storage);
        } else {
            // A struct's fields exist already, so the returned storage is dropped. What remains is
            // that the name joins the strings and a field missing from the struct is logged.
            GetDataForWrite(name, GetFieldType(name));
        }
        // The source's kind decides, so references are followed even when the destination's field
        // is of another kind or missing.
        if (def.m_Kind == FieldType::ObjectRef) {
            const Object referenced = source.Get<Object>(name);
            if (sdb->ObjectIsArray(referenced))
                m_Database->CloneObjectStructs(sdb->GetArray(referenced.GetObjectIndex()));
            else
                m_Database->CloneObjectStructs(referenced);
        } else if (def.m_Kind == FieldType::ArrayRef) {
            m_Database->CloneObjectStructs(source.Get<Array>(name));
        }
    }
}

void Object::InternalClone(const Object& source) const
{
    if (IsNull() || source.IsNull())
        return;
    Database* sdb = source.GetDatabase();
    const int n = source.GetFieldCount();
    for (int i = 0; i < n; ++i) {
        FieldDefinition def;
        if (!source.GetField(i).GetFieldDefinition(def))
            continue;
        const String name = sdb->GetString(def.m_Name);
        const FieldType sourceType(def.m_Kind, def.m_TypeIndex);
        // The destination's own type picks the way of copying; for a struct matched by name it may
        // differ from the source's.
        const FieldType type = GetFieldType(name);
        // Every value is worked out before the destination's storage is
        // fetched: copying referenced objects grows the data area.
        switch (type.m_Kind) {
        case FieldType::None:
            break;
        case FieldType::StringRef: {
            // Read as text, because the source's string index has no meaning in this database.
            const String s = source.Get<String>(name);
            if (uint8_t* storage = GetData(name))
                internal::TypeConversion::Write(m_Database, storage, type, s);
            break;
        }
        case FieldType::ObjectRef:
        case FieldType::ArrayRef: {
            const int copy = CloneReference(m_Database, source, name, sourceType);
            // A failed or null copy is -1, stored as 0xFFFFFFFF.
            if (uint8_t* storage = GetData(name))
                stream::StoreU32LE(storage, static_cast<uint32_t>(copy));
            break;
        }
        case FieldType::EmbeddedStruct: {
            const Object into = Get<Object>(name);
            const Object from = source.Get<Object>(name);
            if (!into.IsNull() && !from.IsNull()) {
                // The outer first pass dealt with this body only as a whole. Its own fields, and
                // the objects they refer to, need their first pass before the values are copied.
                into.InternalCloneStructs(from);
                into.InternalClone(from);
            }
            break;
        }
        case FieldType::SymbolRef: {
            const Symbol s = source.Get<Symbol>(name);
            if (uint8_t* storage = GetData(name))
                internal::TypeConversion::Write(m_Database, storage, type, s);
            break;
        }
        default: {
            const uint8_t* from = source.GetData(name);
            uint8_t* into = GetData(name);
            if (!from || !into)
                break;
            // Differing numeric kinds (a struct matched by name) are
            // converted; otherwise the bytes both fields hold are copied.
            if (type.m_Kind != sourceType.m_Kind &&
                internal::TypeConversion::ConvertNumeric(into, type, from, sourceType))
                break;
            // The smaller size bounds the copy: a 16-byte blob going into an 8-byte one gives its
            // first 8 bytes, and in the other direction the last 8 bytes of the destination stay
            // as they were.
            const int width = std::min(m_Database->GetFieldSize(type), sdb->GetFieldSize(sourceType));
            // The source may belong to the same database, so the two ranges are allowed to
            // overlap.
            if (width > 0)
                std::memmove(into, from, static_cast<size_t>(width));
            break;
        }
        }
    }
}

}  // namespace serialization
}  // namespace qx

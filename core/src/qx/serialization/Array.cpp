/*
 * Gives access to one array object through its index in a database, and copies elements in from an
 * array of another database. The constructor checks the object's kind and caches the element type
 * and stride; the count and the data address are fetched anew at each call, because both can
 * change when the data area grows. Each element access therefore goes through GetData, which
 * checks the index against the current count.
 */
#include "qx/serialization/Array.h"

#include <algorithm>
#include <cstring>

#include "qx/StreamUtils.h"
#include "qx/serialization/Database.h"
#include "qx/log/Guard.h"
#include "qx/serialization/SerializationLog.h"

namespace qx {
namespace serialization {

Array::Array(Database* database, int objectIndex)
    : m_Database(database), m_ObjectIndex(-1), m_ElementType(), m_Stride(0)
{
    // The index is set last, so an early return leaves a null array and IsNull() is false only
    // once type and stride have been read.
    if (!database || objectIndex < 0 || database->GetObjectKind(objectIndex) != binary::ObjectHeaderDefinition::Array)
        return;
    const uint8_t* d = database->GetObjectData(objectIndex);
    if (!d)
        return;
    m_ElementType = FieldType(stream::LoadU16LE(d), stream::LoadU16LE(d + 2));
    m_Stride = database->GetFieldStride(m_ElementType);
    m_ObjectIndex = objectIndex;
}

int Array::Size() const
{
    if (IsNull())
        return 0;
    const uint8_t* d = m_Database->GetObjectData(m_ObjectIndex);
    return d ? static_cast<int>(stream::LoadU32LE(d + 4)) : 0;
}

uint8_t* Array::GetData(int i) const
{
    if (IsNull() || i < 0)
        return nullptr;
    uint8_t* d = m_Database->GetObjectData(m_ObjectIndex);
    if (!d || i >= static_cast<int>(stream::LoadU32LE(d + 4)))
        return nullptr;
    // Elements start behind the 8-byte head: with a stride of 4, element 3 lies 8 + 3 * 4 = 20
    // bytes from the object's start.
    return d + 8 + static_cast<size_t>(i) * static_cast<size_t>(m_Stride);
}

bool Array::Resize(int n) const
{
    QX_FAIL_COND_V(IsNull(), g_LogWarning, false, "a null array");
    if (n == Size())
        return true;
    return m_Database->ResizeArray(m_ObjectIndex, n);
}

}  // namespace serialization
}  // namespace qx

// ---------------------------------------------------------------------------
// Copying from another database

namespace qx {
namespace serialization {

// Has work only when the elements are themselves array references; each source element within the
// shared length is then handed to the database as an Array.
void Array::InternalCloneStructs(const Array& source) const
{
    if (IsNull() || source.IsNull() || m_ElementType.m_Kind != FieldType::ArrayRef)
        return;
    const int n = std::min(Size(), source.Size());
    for (int i = 0; i < n; ++i)
        m_Database->CloneObjectStructs(source.Get<Array>(i));
}

void Array::InternalClone(const Array& source) const
{
    if (IsNull() || source.IsNull())
        return;
    Database* sdb = source.GetDatabase();
    // The shorter array sets the length: with 5 source elements and 3 here, elements 0 to 2 are
    // written and this array does not grow.
    const int n = std::min(Size(), source.Size());
    for (int i = 0; i < n; ++i) {
        // Values first, storage after: copying referenced objects grows the
        // data area and may move it.
        switch (m_ElementType.m_Kind) {
        case FieldType::ArrayRef: {
            const int copy = m_Database->CloneObject(source.Get<Array>(i)).GetObjectIndex();
            // A null copy has index -1, which is stored as 0xFFFFFFFF, the same value a fresh
            // reference element starts with.
            if (uint8_t* storage = GetData(i))
                stream::StoreU32LE(storage, static_cast<uint32_t>(copy));
            break;
        }
        case FieldType::ObjectRef: {
            const Object referenced = source.Get<Object>(i);
            // An object reference may name an array, so the source database is asked which it is
            // and the matching CloneObject overload is taken.
            const int copy = sdb->ObjectIsArray(referenced)
                                 ? m_Database->CloneObject(sdb->GetArray(referenced.GetObjectIndex())).GetObjectIndex()
                                 : m_Database->CloneObject(referenced).GetObjectIndex();
            if (uint8_t* storage = GetData(i))
                stream::StoreU32LE(storage, static_cast<uint32_t>(copy));
            break;
        }
        case FieldType::EmbeddedStruct: {
            // An embedded struct has no index to rewrite, so both elements are opened in place and
            // one is cloned into the other.
            const Object into = Get<Object>(i);
            const Object from = source.Get<Object>(i);
            if (!into.IsNull() && !from.IsNull())
                into.Clone(from);
            break;
        }
        case FieldType::StringRef: {
            const String s = source.Get<String>(i);
            if (uint8_t* storage = GetData(i))
                internal::TypeConversion::Write(m_Database, storage, m_ElementType, s);
            break;
        }
        case FieldType::SymbolRef: {
            const Symbol s = source.Get<Symbol>(i);
            if (uint8_t* storage = GetData(i))
                internal::TypeConversion::Write(m_Database, storage, m_ElementType, s);
            break;
        }
        default: {
            const uint8_t* from = source.GetData(i);
            uint8_t* into = GetData(i);
            // The bytes are copied without conversion, and the smaller width keeps the copy inside
            // both elements: 2 and 4 bytes give 2. An element type without a width gives -1 and
            // copies nothing.
            const int width = std::min(m_Database->GetFieldSize(m_ElementType), sdb->GetFieldSize(source.GetElementType()));
            if (from && into && width > 0)
                std::memmove(into, from, static_cast<size_t>(width));
            break;
        }
        }
    }
}

}  // namespace serialization
}  // namespace qx

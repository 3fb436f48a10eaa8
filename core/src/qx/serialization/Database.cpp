/*
 * Keeps typed objects as byte ranges in one growable data area, found by index through a table of
 * headers, with tables of structs, fields, enums, strings and symbols beside it. Callers should
 * hold indices, because growth can move an object and leave pointers into it stale.
 * InternalCheckedObjectExtent derives an object's size from its kind and rejects one that leaves
 * the data, since a loaded file can claim any size. Struct layouts are computed on demand and
 * cached, so a change to the struct or field tables must drop that cache.
 */
#include "qx/serialization/Database.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string_view>

#include "qx/StreamUtils.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Checksum.h"
#include "qx/serialization/SerializationLog.h"

namespace qx {
namespace serialization {

using binary::FieldDefinition;
using binary::ObjectHeaderDefinition;
using binary::StructDefinition;

namespace {

// Serials start at 1 and are never reused, whatever addresses databases get.
std::atomic<uint64_t> g_NextSerial(1);

inline uint16_t LoadU16(const uint8_t* p) { return stream::LoadU16LE(p); }
inline uint32_t LoadU32(const uint8_t* p) { return stream::LoadU32LE(p); }
inline void StoreU16(uint8_t* p, int v) { stream::StoreU16LE(p, static_cast<uint16_t>(v)); }
inline void StoreU32(uint8_t* p, uint32_t v) { stream::StoreU32LE(p, v); }

inline FieldType TypeOf(const FieldDefinition& d) { return FieldType(d.m_Kind, d.m_TypeIndex); }

// Expects a value of 0 or more. RoundUp(13, 4) has a misfit of 1 and gives 13 + 4 - 1 = 16; an
// alignment of 0 or 1 changes nothing.
inline int RoundUp(int value, int alignment)
{
    if (alignment <= 1)
        return value;
    const int misfit = value % alignment;
    return misfit ? value + alignment - misfit : value;
}

}  // namespace

// Leaves copyIndex untouched when the source object has no recorded copy.
bool Database::CloneIndex::Find(int sourceIndex, int& copyIndex) const
{
    auto it = m_Map.find(sourceIndex);
    if (it == m_Map.end())
        return false;
    copyIndex = it->second;
    return true;
}

// The counter is atomic, so databases made on different threads still get distinct serials.
uint64_t Database::InternalNextSerial()
{
    return g_NextSerial.fetch_add(1);
}

// The root is created right after the reset so that it gets object index 0, where GetRoot looks
// for it.
Database::Database() : m_Valid(true), m_Serial(InternalNextSerial())
{
    InternalReset();
    InternalCreateRoot();
}

// The database counts as invalid until Load succeeds; after a failed load GetRoot gives a null
// object.
Database::Database(IInputStream& stream) : m_Valid(false), m_Serial(InternalNextSerial())
{
    InternalReset();
    m_Valid = Load(stream);
}

Database::~Database() {}

void Database::InternalReset()
{
    m_Structs.Clear();
    m_Fields.Clear();
    m_Enums.Clear();
    m_Headers.Clear();
    m_Data.Clear();
    m_Strings.clear();
    // Index 0 is taken by the default string, and below by the default symbol, so that a
    // zero-filled StringRef or SymbolRef value names an existing entry.
    m_Strings.push_back(String());
    InternalForgetStringLookups();
    m_Symbols.clear();
    m_Symbols.push_back(Symbol());
    // Copies made into this database before a reload are gone with it.
    m_CloneIndices.clear();
    m_Layouts.clear();
}

void Database::InternalCreateRoot()
{
    CreateObject();
}

// ---------------------------------------------------------------------------
// Layout of kinds and structs

int Database::InternalFieldSize(const FieldType& type, int depth) const
{
    // Gives the width in bytes, 0 for a kind without storage and -1 when no width can be given, so
    // callers must test for a negative result before using it in a sum.
    switch (type.m_Kind) {
    case FieldType::Int8:
    case FieldType::UInt8:
    case FieldType::Bool:
        return 1;
    case FieldType::Int16:
    case FieldType::UInt16:
    case FieldType::Word16:
    case FieldType::StringRef:
    case FieldType::SymbolRef:
        return 2;
    case FieldType::Int32:
    case FieldType::UInt32:
    case FieldType::Float:
    case FieldType::ObjectRef:
    case FieldType::ArrayRef:
    case FieldType::Enum:
    case FieldType::Enum2:
        return 4;
    case FieldType::Int64:
    case FieldType::UInt64:
    case FieldType::Double:
        return 8;
    case FieldType::Blob:
        // A blob's type index is its width: type index 12 means 12 bytes.
        return type.m_TypeIndex >= 0 ? type.m_TypeIndex : -1;
    case FieldType::EmbeddedStruct:
        return InternalStructLayout(type.m_TypeIndex, depth + 1).width;
    default:
        return 0;  // None and kinds above 20
    }
}

int Database::InternalFieldAlign(const FieldType& type, int depth) const
{
    switch (type.m_Kind) {
    case FieldType::None:
        return 0;
    case FieldType::Blob:
        // Blobs of 1 and 2 bytes align to their width and longer ones to 4, so a 3-byte blob has
        // an array stride of 4.
        if (type.m_TypeIndex == 1 || type.m_TypeIndex == 2)
            return type.m_TypeIndex;
        return type.m_TypeIndex == 0 ? 1 : 4;
    case FieldType::EmbeddedStruct:
        return InternalStructLayout(type.m_TypeIndex, depth + 1).align;
    default: {
        // The remaining kinds align to their own width, such as 8 for a Double and 2 for a
        // StringRef.
        const int w = InternalFieldSize(type, depth);
        return w > 0 ? w : 0;
    }
    }
}

Database::Layout Database::InternalStructLayout(int structIndex, int depth) const
{
    const Layout unusable = {-1, -1};
    const StructDefinition* def = m_Structs.Get(structIndex);
    if (!def || depth > kMaxStructNesting)
        return unusable;
    // The cache is sized at first use after InternalLayoutChanged has emptied it, with each entry
    // marked as not yet computed.
    if (m_Layouts.size() < static_cast<size_t>(m_Structs.GetSize()))
        m_Layouts.resize(static_cast<size_t>(m_Structs.GetSize()), Layout{kLayoutUnknown, 0});
    Layout& cached = m_Layouts[static_cast<size_t>(structIndex)];
    // If A embeds B and B embeds A, the inner request for A finds this mark. The failure then
    // passes outwards, so neither struct gets a width, and the recursion ends.
    if (cached.width == kLayoutInProgress)
        return unusable;  // the struct embeds itself
    if (cached.width != kLayoutUnknown)
        return cached;
    cached.width = kLayoutInProgress;

    Layout result = {0, 1};
    const int n = GetStructFieldCount(*def);
    for (int k = 0; k < n; ++k) {
        const FieldDefinition* f = m_Fields.Get(def->m_FirstField + k);
        const FieldType t = TypeOf(*f);
        const int w = InternalFieldSize(t, depth);
        const int a = InternalFieldAlign(t, depth);
        // One field that cannot be laid out makes the whole struct unusable, since the space it
        // takes is unknown.
        if (w < 0 || a < 0) {
            result = unusable;
            break;
        }
        result.align = std::max(result.align, a);
        // The width ends with the last field and is not padded: a 4-byte field at 0 and a 1-byte
        // field at 4 give width 5 with alignment 4. Padding between array elements is added by
        // GetFieldStride.
        if (k == n - 1)
            result.width = f->m_Offset + w;
    }
    // m_Layouts may have grown during the recursion; index again.
    m_Layouts[static_cast<size_t>(structIndex)] = result;
    return result;
}

void Database::InternalLayoutChanged()
{
    // The whole cache goes, because structs that embed the changed one have layouts derived from
    // it.
    m_Layouts.clear();
}

int Database::GetFieldStride(const FieldType& type) const
{
    const int w = GetFieldSize(type);
    const int a = GetFieldAlign(type);
    if (w < 0 || a < 0)
        return -1;
    // A width of 5 with alignment 4 gives a stride of 8; an empty struct has width 0 and so stride
    // 0.
    return RoundUp(w, a);
}

// A field range that runs past the field table counts as no fields. Loops bounded by this result
// can therefore use m_Fields.Get without a null test.
int Database::GetStructFieldCount(const StructDefinition& s) const
{
    const int n = s.m_FieldCount;
    if (n == 0 || s.m_FirstField + n > m_Fields.GetSize())
        return 0;
    return n;
}

FieldDefinition* Database::GetFieldDefinition(const StructDefinition& s, int k)
{
    if (k < 0 || k >= GetStructFieldCount(s))
        return nullptr;
    return m_Fields.Get(s.m_FirstField + k);
}

// With duplicate names the first field wins; position receives its place within the struct, not in
// the field table.
FieldDefinition* Database::GetFieldDefinitionByName(const StructDefinition& s, int nameIndex, int* position)
{
    const int n = GetStructFieldCount(s);
    for (int k = 0; k < n; ++k) {
        FieldDefinition* f = m_Fields.Get(s.m_FirstField + k);
        if (f->m_Name == nameIndex) {
            if (position)
                *position = k;
            return f;
        }
    }
    return nullptr;
}

// Places a field behind the previous one, whose kind and offset must already be final, so fields
// are to be set in order.
bool Database::SetFieldOffset(FieldDefinition& definition, const FieldDefinition* previous)
{
    // Each path below writes the offset, and struct widths are derived from offsets.
    InternalLayoutChanged();
    if (!previous) {
        definition.m_Offset = 0;
        return true;
    }
    const int w = GetFieldSize(TypeOf(*previous));
    const int a = std::max(1, GetFieldAlign(TypeOf(definition)));
    // Behind a UInt8 at offset 4, an Int32 starts at 4 + 1 = 5 rounded up to 8.
    const int offset = RoundUp(previous->m_Offset + std::max(0, w), a);
    // A refused field is left on the previous one's offset.
    if (w < 0 || offset > binary::kMaxU16)
        definition.m_Offset = previous->m_Offset;
    QX_FAIL_COND_V(w < 0, g_LogWarning, false, "the previous field has no width");
    QX_FAIL_COND_V(offset > binary::kMaxU16, g_LogWarning, false, "offset " << offset << " does not fit 16 bits");
    definition.m_Offset = static_cast<uint16_t>(offset);
    return true;
}

// ---------------------------------------------------------------------------
// Objects

int Database::GetObjectDefinitionSize(int objectKind)
{
    // The heads are a 2-byte struct index; a 2-byte live entry count with a 2-byte total size; and
    // a 2-byte element kind, 2-byte type index and 4-byte count.
    switch (objectKind) {
    case ObjectHeaderDefinition::Structured:
        return 2;
    case ObjectHeaderDefinition::Unstructured:
        return 4;
    case ObjectHeaderDefinition::Array:
        return 8;
    default:
        return 0;
    }
}

int Database::GetObjectKind(int objectIndex) const
{
    const ObjectHeaderDefinition* h = m_Headers.Get(objectIndex);
    return h ? h->GetKind() : -1;
}

// Fills kind, offset and size for an object that lies wholly inside the data. The outputs may be
// used only after a true result, as a failing check can leave some unset. The size includes the
// object's head.
bool Database::InternalCheckedObjectExtent(int objectIndex, int& kind, int& offset, int& size) const
{
    const ObjectHeaderDefinition* h = m_Headers.Get(objectIndex);
    if (!h)
        return false;
    kind = h->GetKind();
    offset = h->GetOffset();
    // An object lies wholly in the loaded or wholly in the appended part.
    const int avail = m_Data.GetContiguousCount(offset);
    const uint8_t* d = m_Data.Get(offset);
    switch (kind) {
    case ObjectHeaderDefinition::Structured: {
        // Each case makes sure the head itself is available before reading from d.
        if (avail < 2)
            return false;
        const int width = InternalStructLayout(LoadU16(d), 0).width;
        if (width < 0 || 2 + width > avail)
            return false;
        size = 2 + width;
        return true;
    }
    case ObjectHeaderDefinition::Unstructured: {
        if (avail < 4)
            return false;
        // The stored total counts the 4-byte head too, so a smaller value is malformed.
        const int total = LoadU16(d + 2);
        if (total < 4 || total > avail)
            return false;
        size = total;
        return true;
    }
    case ObjectHeaderDefinition::Array: {
        if (avail < 8)
            return false;
        // Elements of no kind cannot be made here, only claimed by a file.
        const FieldType type(LoadU16(d), LoadU16(d + 2));
        if (!FieldType::IsValidKind(type.m_Kind))
            return false;
        const int stride = GetFieldStride(type);
        const int64_t count = LoadU32(d + 4);
        // With a stride of 0 the byte test below would pass for whatever count is claimed, so such
        // counts have a bound of their own.
        if (stride < 0 || count > INT32_MAX || (stride == 0 && count > binary::kMaxZeroWidthElements))
            return false;
        // The sum is taken in 64 bits so that a large claimed count cannot wrap to a small size; 3
        // elements of stride 4 give 20.
        const int64_t bytes = 8 + count * stride;
        if (bytes > avail)
            return false;
        size = static_cast<int>(bytes);
        return true;
    }
    default:
        return false;
    }
}

// Validates the object again at each call. The pointer is good only until the data area next
// grows.
uint8_t* Database::GetObjectData(int objectIndex)
{
    int kind, offset, size;
    if (!InternalCheckedObjectExtent(objectIndex, kind, offset, size))
        return nullptr;
    return m_Data.Get(offset);
}

int Database::GetObjectDataSize(int objectIndex)
{
    int kind, offset, size;
    if (!InternalCheckedObjectExtent(objectIndex, kind, offset, size))
        return -1;
    return size;
}

// Counts from behind the head, as an Object's offset does: byte 10 of a structured object gives 8.
// The position must point into this object's current data.
int Database::GetObjectDataOffset(int objectIndex, const uint8_t* position)
{
    const uint8_t* data = GetObjectData(objectIndex);
    if (!data || !position)
        return -1;
    return static_cast<int>(position - (data + GetObjectDefinitionSize(GetObjectKind(objectIndex))));
}

// An object's index is its place in the header table, so moving its data needs only a new offset
// in the same header.
int Database::InternalAppendHeader(int kind, int offset)
{
    const int i = m_Headers.Alloc(1, 1, 0);
    if (i < 0)
        return -1;
    m_Headers.Get(i)->Set(kind, offset);
    return i;
}

// A refused lookup still gives an Object bound to this database, with index -1 marking it as null.
Object Database::GetRoot()
{
    if (!m_Valid || m_Headers.GetSize() < 1)
        return Object(this, -1, -1, 0);
    return Object(this, 0, -1, 0);
}

Object Database::GetObject(int i)
{
    int kind, offset, size;
    if (!InternalCheckedObjectExtent(i, kind, offset, size))
        return Object(this, -1, -1, 0);
    // Only a structured object carries a struct index in its head; for the other kinds the handle
    // gets -1.
    if (kind == ObjectHeaderDefinition::Structured)
        return Object(this, i, LoadU16(m_Data.Get(offset)), 0);
    return Object(this, i, -1, 0);
}

Array Database::GetArray(int i)
{
    return Array(this, i);
}

bool Database::ObjectIsArray(const Object& object) const
{
    // An index from another database would name an unrelated object here.
    if (object.GetDatabase() != this || object.GetObjectIndex() < 0)
        return false;
    int kind, offset, size;
    return InternalCheckedObjectExtent(object.GetObjectIndex(), kind, offset, size) &&
           kind == ObjectHeaderDefinition::Array;
}

Object Database::CreateObject()
{
    const int p = m_Data.Alloc(4, 2, 0, binary::kMaxDataBytes);
    QX_FAIL_COND_V(p < 0, g_LogWarning, Object(this, -1, -1, 0), "the data area is full");
    uint8_t* d = m_Data.Get(p);
    StoreU16(d, 0);
    // An empty object has no live entries and a total size of 4, which is its head alone.
    StoreU16(d + 2, 4);
    const int i = InternalAppendHeader(ObjectHeaderDefinition::Unstructured, p);
    return Object(this, i, -1, 0);
}

// Creates an object with room for the struct's body, using the layout the struct has now. Its
// fields should therefore be defined beforehand, as the object is not resized when they change.
Object Database::CreateObject(const Struct& s)
{
    const int si = s.GetIndex();
    const Object refused(this, -1, -1, 0);
    QX_FAIL_COND_V(!s.IsValid(), g_LogWarning, refused, "an invalid struct");
    QX_FAIL_COND_V(s.GetDatabase() != this, g_LogWarning, refused, "the struct belongs to another database");
    QX_FAIL_COND_V(!m_Structs.Get(si), g_LogWarning, refused, "no struct " << si);
    // The object's head stores the struct index in 16 bits.
    QX_FAIL_COND_V(si > binary::kMaxU16, g_LogWarning, refused, "struct " << si << " does not fit 16 bits");
    const Layout layout = InternalStructLayout(si, 0);
    QX_FAIL_COND_V(layout.width < 0, g_LogWarning, refused, "struct " << si << " cannot be laid out");
    const int p = m_Data.Alloc(2 + layout.width, std::max(2, layout.align), 2, binary::kMaxDataBytes);
    QX_FAIL_COND_V(p < 0, g_LogWarning, refused, "the data area is full");
    uint8_t* d = m_Data.Get(p);
    StoreU16(d, si);
    // Sets references to null and the other fields to zero.
    InitializeStruct(si, d + 2);
    const int i = InternalAppendHeader(ObjectHeaderDefinition::Structured, p);
    return Object(this, i, si, 0);
}

Array Database::CreateArray(const FieldType& type, int count)
{
    const Array refused(this, -1);
    QX_FAIL_COND_V(count < 0, g_LogWarning, refused, "count " << count);
    QX_FAIL_COND_V(!FieldType::IsValidKind(type.m_Kind), g_LogWarning, refused, "element kind " << type.m_Kind);
    QX_FAIL_COND_V(type.m_TypeIndex < 0 || type.m_TypeIndex > binary::kMaxU16, g_LogWarning, refused,
                   "element type index " << type.m_TypeIndex);
    const int stride = GetFieldStride(type);
    QX_FAIL_COND_V(stride < 0, g_LogWarning, refused, "elements of kind " << type.m_Kind << " have no width");
    QX_FAIL_COND_V(stride == 0 && count > binary::kMaxZeroWidthElements, g_LogWarning, refused,
                   count << " elements of no width");
    // The size needs 64 bits before it is compared: 300,000,000 elements of 8 bytes come to
    // 2,400,000,008, more than an int holds.
    const int64_t bytes = 8 + static_cast<int64_t>(count) * stride;
    QX_FAIL_COND_V(bytes > binary::kMaxDataBytes, g_LogWarning, refused, "an array of " << bytes << " bytes");
    const int p = m_Data.Alloc(static_cast<int>(bytes), 4, 0, binary::kMaxDataBytes);
    QX_FAIL_COND_V(p < 0, g_LogWarning, refused, "the data area is full");
    uint8_t* d = m_Data.Get(p);
    StoreU16(d, type.m_Kind);
    StoreU16(d + 2, type.m_TypeIndex);
    StoreU32(d + 4, static_cast<uint32_t>(count));
    const int i = InternalAppendHeader(ObjectHeaderDefinition::Array, p);
    // The head and the header must be written first, because the element type and the object's
    // extent are read back through them.
    InitializeArrayElements(i, 0, count);
    return Array(this, i);
}

Struct Database::CreateStruct(const String& name, int fieldCount)
{
    const int si = m_Structs.GetSize();
    // Taken before the allocation, this is the index the first new field will get.
    const int first = m_Fields.GetSize();
    const Struct refused(this, -1);
    QX_FAIL_COND_V(fieldCount < 0 || fieldCount > binary::kMaxU16, g_LogWarning, refused,
                   "field count " << fieldCount);
    QX_FAIL_COND_V(si > binary::kMaxU16, g_LogWarning, refused, "the struct table is full");
    QX_FAIL_COND_V(fieldCount > 0 && first > binary::kMaxU16, g_LogWarning, refused, "the field table is full");
    // The name is entered only after the table limits have passed, and before the tables grow, so
    // a refusal adds neither a struct nor fields.
    const int nameIndex = GetString(name);
    QX_FAIL_COND_V(nameIndex > binary::kMaxU16, g_LogWarning, refused,
                   "name index " << nameIndex << " does not fit 16 bits");
    m_Fields.Alloc(fieldCount, 1, 0);
    m_Structs.Alloc(1, 1, 0);
    StructDefinition* def = m_Structs.Get(si);
    def->m_Name = static_cast<uint16_t>(nameIndex);
    // The start can exceed 16 bits only when there are no fields, and then GetStructFieldCount
    // returns 0 without using it, so the clamped value does no harm.
    def->m_FirstField = static_cast<uint16_t>(std::min(first, binary::kMaxU16));
    def->m_FieldCount = static_cast<uint16_t>(fieldCount);
    InternalLayoutChanged();
    return Struct(this, si);
}

// Writes the value a new field or element starts with; the storage must hold the type's full
// width.
void Database::InternalInitializeValue(const FieldType& type, uint8_t* storage, int depth)
{
    switch (type.m_Kind) {
    case FieldType::ObjectRef:
    case FieldType::ArrayRef:
        // The null reference has all bits set, because 0 is the index of the root object.
        StoreU32(storage, 0xFFFFFFFFu);
        break;
    case FieldType::EmbeddedStruct:
        InternalInitializeStruct(type.m_TypeIndex, storage, depth + 1);
        break;
    default: {
        const int w = InternalFieldSize(type, depth);
        if (w > 0)
            std::memset(storage, 0, static_cast<size_t>(w));
        break;
    }
    }
}

void Database::InternalInitializeStruct(int structIndex, uint8_t* body, int depth)
{
    const int width = InternalStructLayout(structIndex, depth).width;
    if (width < 0 || depth > kMaxStructNesting)
        return;
    const StructDefinition* def = m_Structs.Get(structIndex);
    const int n = GetStructFieldCount(*def);
    for (int k = 0; k < n; ++k) {
        const FieldDefinition f = *m_Fields.Get(def->m_FirstField + k);
        const int w = InternalFieldSize(TypeOf(f), depth);
        // The body's width comes from the last field alone, so an earlier field with a larger
        // offset could reach past it; such a field is left unset.
        if (w >= 0 && f.m_Offset + w <= width)
            InternalInitializeValue(TypeOf(f), body + f.m_Offset, depth);
    }
}

// Sets elements from first up to first + count. The array's stored count must already include
// them, since the extent derived from it bounds the loop.
void Database::InitializeArrayElements(int arrayIndex, int first, int count)
{
    int kind, offset, size;
    const bool isArray =
        InternalCheckedObjectExtent(arrayIndex, kind, offset, size) && kind == ObjectHeaderDefinition::Array;
    QX_FAIL_COND(!isArray, g_LogWarning, "object " << arrayIndex << " is not an array");
    uint8_t* d = m_Data.Get(offset);
    const FieldType type(LoadU16(d), LoadU16(d + 2));
    const int stride = GetFieldStride(type);
    // Elements of no width hold nothing to set.
    if (stride <= 0)
        return;
    for (int64_t j = std::max(0, first); j < static_cast<int64_t>(first) + count; ++j) {
        const int64_t at = 8 + j * stride;
        if (at + stride > size)
            break;
        InternalInitializeValue(type, d + at, 0);
    }
}

bool Database::ResizeArray(int arrayIndex, int count)
{
    int kind, offset, size;
    QX_FAIL_COND_V(count < 0, g_LogWarning, false, "count " << count);
    const bool isArray =
        InternalCheckedObjectExtent(arrayIndex, kind, offset, size) && kind == ObjectHeaderDefinition::Array;
    QX_FAIL_COND_V(!isArray, g_LogWarning, false, "object " << arrayIndex << " is not an array");
    uint8_t* d = m_Data.Get(offset);
    const FieldType type(LoadU16(d), LoadU16(d + 2));
    const int stride = GetFieldStride(type);
    const int old = static_cast<int>(LoadU32(d + 4));
    // Shrinking rewrites only the count. The bytes behind the new end no longer belong to the
    // object's extent, so growing again initializes those elements afresh.
    if (count <= old) {
        StoreU32(d + 4, static_cast<uint32_t>(count));
        return true;
    }
    QX_FAIL_COND_V(stride == 0 && count > binary::kMaxZeroWidthElements, g_LogWarning, false,
                   count << " elements of no width");
    const int64_t bytes = 8 + static_cast<int64_t>(count) * stride;
    QX_FAIL_COND_V(bytes > binary::kMaxDataBytes, g_LogWarning, false, "an array of " << bytes << " bytes");
    // The array may move here, which makes d stale; from now on the data is reached through the
    // new offset. On failure the header and the count have not been touched.
    const int moved = m_Data.Realloc(offset, size, static_cast<int>(bytes), 4, 0, binary::kMaxDataBytes);
    QX_FAIL_COND_V(moved < 0, g_LogWarning, false, "the data area is full");
    // Offset, count, then initialization: the last step checks the object through the first two.
    // Growing from 2 to 5 sets elements 2 to 4.
    m_Headers.Get(arrayIndex)->Set(ObjectHeaderDefinition::Array, moved);
    StoreU32(m_Data.Get(moved) + 4, static_cast<uint32_t>(count));
    InitializeArrayElements(arrayIndex, old, count - old);
    return true;
}

// Copies the bare struct body without its head. The destination must have room for GetStructWidth
// bytes, and references in it remain indices into this database.
bool Database::CopyStructuredObjectData(uint8_t* destination, const Object& object)
{
    QX_FAIL_COND_V(object.GetDatabase() != this, g_LogWarning, false, "the object belongs to another database");
    QX_FAIL_COND_V(object.GetStructIndex() < 0 || object.GetOffset() < 0, g_LogWarning, false,
                   "object " << object.GetObjectIndex() << " holds no struct");
    const int width = GetStructWidth(object.GetStructIndex());
    int kind, offset, size;
    QX_FAIL_COND_V(width < 0 || !InternalCheckedObjectExtent(object.GetObjectIndex(), kind, offset, size),
                   g_LogWarning, false, "object " << object.GetObjectIndex() << " is out of range");
    // The struct may lie inside a larger object, so the head size follows the containing object's
    // kind and the struct's offset is added.
    const int64_t at = GetObjectDefinitionSize(kind) + static_cast<int64_t>(object.GetOffset());
    QX_FAIL_COND_V(at + width > size, g_LogWarning, false, "object " << object.GetObjectIndex() << " is out of range");
    if (width > 0)
        std::memmove(destination, m_Data.Get(offset) + at, static_cast<size_t>(width));
    return true;
}

// ---------------------------------------------------------------------------
// Field storage

uint8_t* Database::GetStructuredObjectFieldByIndex(int objectIndex, int structIndex, int offset, int k,
                                                   FieldDefinition* definition)
{
    int kind, dataOffset, size;
    const StructDefinition* s = m_Structs.Get(structIndex);
    if (!s || offset < 0 || !InternalCheckedObjectExtent(objectIndex, kind, dataOffset, size))
        return nullptr;
    const FieldDefinition* f = GetFieldDefinition(*s, k);
    if (!f)
        return nullptr;
    const int w = GetFieldSize(TypeOf(*f));
    // For a struct in an array, offset is the element's place behind the head: with a stride of 8,
    // a field at 4 of element 1 lies at 8 + 8 + 4 = 20.
    const int64_t at = GetObjectDefinitionSize(kind) + static_cast<int64_t>(offset) + f->m_Offset;
    if (w < 0 || at + w > size)
        return nullptr;
    // Written only on success, and as a copy, so it stays valid when the field table grows.
    if (definition)
        *definition = *f;
    return m_Data.Get(dataOffset) + at;
}

uint8_t* Database::GetStructuredObjectField(int objectIndex, int structIndex, int offset, int nameIndex,
                                            FieldDefinition* definition)
{
    const StructDefinition* s = m_Structs.Get(structIndex);
    if (!s || nameIndex < 0)
        return nullptr;
    // The name is turned into a position so that the lookup by index does the range checks for
    // both.
    int k = -1;
    if (!GetFieldDefinitionByName(*s, nameIndex, &k))
        return nullptr;
    return GetStructuredObjectFieldByIndex(objectIndex, structIndex, offset, k, definition);
}

// Calls fn for the entries in storage order until it returns true; the result is false when the
// walk ran out or could not start. Removed entries are passed too, so a callback that must not see
// them has to test the name.
template <class Fn>
bool Database::InternalWalkEntries(int objectIndex, Fn fn)
{
    int kind, offset, total;
    if (!InternalCheckedObjectExtent(objectIndex, kind, offset, total) || kind != ObjectHeaderDefinition::Unstructured)
        return false;
    uint8_t* d = m_Data.Get(offset);
    int position = 4;
    while (position + 8 <= total) {
        Entry e;
        std::memcpy(&e.definition, d + position, sizeof e.definition);
        const int w = GetFieldSize(TypeOf(e.definition));
        const int g = e.definition.m_Offset;
        // Each value lies after its entry head, so the walk always advances;
        // an entry that does not fit ends it.
        if (w < 0 || g < position + 8 || g + w > total)
            break;
        e.position = position;
        e.value = d + g;
        if (fn(e))
            return true;
        // The next head starts at the next even position: a 1-byte value at 12 ends at 13, so the
        // walk goes on at 14. AddUnstructuredObjectField places entries by the same rule.
        position = g + w;
        if (position & 1)
            ++position;
    }
    return false;
}

uint8_t* Database::GetUnstructuredObjectField(int objectIndex, int nameIndex, FieldDefinition* definition,
                                              int* position)
{
    // Refusing kRemovedName keeps a search from matching removed entries.
    if (nameIndex < 0 || nameIndex >= binary::kRemovedName)
        return nullptr;
    uint8_t* found = nullptr;
    InternalWalkEntries(objectIndex, [&](const Entry& e) {
        if (e.definition.m_Name != nameIndex)
            return false;
        found = e.value;
        if (definition)
            *definition = e.definition;
        if (position)
            *position = e.position;
        return true;
    });
    return found;
}

// Here k counts live entries only, so removing a field lowers the index of the ones behind it.
uint8_t* Database::GetUnstructuredObjectFieldByIndex(int objectIndex, int k, FieldDefinition* definition,
                                                     int* position)
{
    if (k < 0)
        return nullptr;
    int live = 0;
    uint8_t* found = nullptr;
    InternalWalkEntries(objectIndex, [&](const Entry& e) {
        if (e.definition.m_Name == binary::kRemovedName)
            return false;
        // The counter advances for each live entry, matching or not.
        if (live++ != k)
            return false;
        found = e.value;
        if (definition)
            *definition = e.definition;
        if (position)
            *position = e.position;
        return true;
    });
    return found;
}

int Database::GetUnstructuredObjectFieldCount(int objectIndex)
{
    int kind, offset, size;
    if (!InternalCheckedObjectExtent(objectIndex, kind, offset, size) || kind != ObjectHeaderDefinition::Unstructured)
        return 0;
    // The count is read from the head, which adding and removing entries keep up to date, instead
    // of walking the entries.
    return LoadU16(m_Data.Get(offset));
}

// Appends an entry and returns the storage for its value. It does not look for an entry of the
// same name; a second one would stay hidden behind the first in name lookups, so callers should
// search beforehand.
uint8_t* Database::AddUnstructuredObjectField(int objectIndex, int nameIndex, const FieldType& type)
{
    QX_FAIL_COND_V(nameIndex < 0 || nameIndex >= binary::kRemovedName, g_LogWarning, nullptr,
                   "name index " << nameIndex << " does not fit below " << binary::kRemovedName);
    QX_FAIL_COND_V(!FieldType::IsValidKind(type.m_Kind), g_LogWarning, nullptr, "kind " << type.m_Kind);
    QX_FAIL_COND_V(type.m_TypeIndex < 0 || type.m_TypeIndex > binary::kMaxU16, g_LogWarning, nullptr,
                   "type index " << type.m_TypeIndex);
    const int w = GetFieldSize(type);
    const int a = std::max(1, GetFieldAlign(type));
    int kind, c, e;
    QX_FAIL_COND_V(w < 0, g_LogWarning, nullptr, "values of kind " << type.m_Kind << " have no width");
    const bool isUnstructured =
        InternalCheckedObjectExtent(objectIndex, kind, c, e) && kind == ObjectHeaderDefinition::Unstructured;
    QX_FAIL_COND_V(!isUnstructured, g_LogWarning, nullptr,
                   "object " << objectIndex << " is not an unstructured object");
    // The walk steps over odd positions counted from the object's start.
    const int q = e + (e & 1);
    // The value is aligned by its place in the data area, not in the object. For c = 16, e = 13
    // and an Int32, q is 14 and g starts at 22; 16 + 22 = 38 is no multiple of 4, so g becomes 24
    // and the new size 28.
    int g = q + 8;
    while ((c + g) % a)
        ++g;
    const int newSize = g + w;
    // The 16-bit total size cannot express it.
    QX_FAIL_COND_V(newSize > binary::kMaxU16, g_LogWarning, nullptr,
                   "object " << objectIndex << " would grow to " << newSize << " bytes");
    // A moved object keeps its offset modulo 8, so every value inside it
    // keeps its alignment.
    const int headerLength = (8 - c % 8) % 8;
    const int moved = m_Data.Realloc(c, e, newSize, 8, headerLength, binary::kMaxDataBytes);
    QX_FAIL_COND_V(moved < 0, g_LogWarning, nullptr, "the data area is full");
    if (moved != c)
        m_Headers.Get(objectIndex)->Set(ObjectHeaderDefinition::Unstructured, moved);
    // The address is taken after the reallocation, since the object may have moved.
    uint8_t* d = m_Data.Get(moved);
    StoreU16(d, LoadU16(d) + 1);
    // Walks and extent checks rely on this total, so the new entry is invisible until it is
    // raised.
    StoreU16(d + 2, newSize);
    FieldDefinition entry;
    entry.m_Name = static_cast<uint16_t>(nameIndex);
    entry.m_Kind = static_cast<uint16_t>(type.m_Kind);
    entry.m_Offset = static_cast<uint16_t>(g);
    entry.m_TypeIndex = static_cast<uint16_t>(type.m_TypeIndex);
    std::memcpy(d + q, &entry, sizeof entry);
    return d + g;
}

// Expects the entry position reported by a field lookup. Only the name is overwritten: kind and
// offset must survive, because the walk needs them to step over the entry, and the object keeps
// its size.
bool Database::RemoveUnstructuredObjectField(int objectIndex, int position)
{
    int kind, offset, total;
    const bool isUnstructured =
        InternalCheckedObjectExtent(objectIndex, kind, offset, total) && kind == ObjectHeaderDefinition::Unstructured;
    QX_FAIL_COND_V(!isUnstructured, g_LogWarning, false, "object " << objectIndex << " is not an unstructured object");
    QX_FAIL_COND_V(position < 4 || position + 8 > total, g_LogWarning, false,
                   "no entry at " << position << " of object " << objectIndex);
    uint8_t* d = m_Data.Get(offset);
    const int live = LoadU16(d);
    // A loaded count may already be 0, and lowering it would wrap to 65535.
    if (live > 0)
        StoreU16(d, live - 1);
    StoreU16(d + position, binary::kRemovedName);
    return true;
}

// ---------------------------------------------------------------------------
// Structs, strings and symbols

Struct Database::GetStruct(int i)
{
    return m_Structs.Get(i) ? Struct(this, i) : Struct(this, -1);
}

// A name missing from the string table cannot belong to a struct, so the search ends early and
// adds no string. With duplicate names the lowest index wins.
Struct Database::GetStruct(const String& name)
{
    const int nameIndex = GetStringIfExists(name);
    if (nameIndex < 0)
        return Struct(this, -1);
    const int n = m_Structs.GetSize();
    for (int i = 0; i < n; ++i) {
        if (m_Structs.Get(i)->m_Name == nameIndex)
            return Struct(this, i);
    }
    return Struct(this, -1);
}

Enum Database::GetEnum(int i)
{
    return m_Enums.Get(i) ? Enum(this, i) : Enum(this, -1);
}

// An index outside the table gives the default string, so stored indices can be passed without a
// check.
String Database::GetString(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_Strings.size()))
        return String();
    return m_Strings[static_cast<size_t>(i)];
}

int Database::InternalStringSlot(const String& name) const
{
    // The low byte of each character, hashed a run of them at a time.
    binary::Checksum hash;
    uint8_t low[64];
    size_t used = 0;
    for (wchar_t c : name) {
        // Characters that differ only above the low byte share a slot, such as 0x41 and 0x141.
        // That costs no correctness, because GetStringIfExists compares the whole text.
        low[used++] = static_cast<uint8_t>(static_cast<uint32_t>(c) & 0xFFu);
        if (used == sizeof low) {
            hash.Add(low, static_cast<int>(used));
            used = 0;
        }
    }
    // Adds what is left after the last full run of 64; a length of 0 leaves the hash unchanged.
    hash.Add(low, static_cast<int>(used));
    return static_cast<int>(hash.GetValue() % kStringCacheSlots);
}

// Finds a string without adding it, -1 if absent. Though const, it updates the lookup caches, so
// concurrent calls on one database need outside locking.
int Database::GetStringIfExists(const String& name) const
{
    const int slot = InternalStringSlot(name);
    const int cached = m_StringCache[slot];
    const int n = static_cast<int>(m_Strings.size());
    // A slot is only a hint: names can share one, so both the range and the text are checked
    // before it is used.
    if (cached >= 0 && cached < n && m_Strings[static_cast<size_t>(cached)] == name)
        return cached;
    const int i = InternalFindString(name);
    // A miss is not remembered, since the string may be added later.
    if (i >= 0)
        m_StringCache[slot] = i;
    return i;
}

namespace {

// The view lets the characters be hashed in place, without a copy.
size_t StringHash(const String& text)
{
    return std::hash<std::wstring_view>()(std::wstring_view(text.data(), text.size()));
}

}  // namespace

int Database::InternalFindString(const String& name) const
{
    const size_t n = m_Strings.size();
    // More hashed strings than present ones means the table was cut back, so the indices kept here
    // may be stale.
    if (m_StringsHashed > n)
        InternalForgetStringLookups();
    // A table searched once or twice is compared along; one searched
    // more is hashed once, and a search then compares only the strings of
    // the name's hash, then those added since.
    constexpr size_t kHashedFrom = 64;
    // With 1000 strings, eight searches bring the counter to 8000 and the ninth goes on to the
    // hashes; tables below 64 strings are compared along while nothing is hashed.
    if (m_StringsHashed == 0 && (n < kHashedFrom || m_StringsCompared < 8 * n)) {
        m_StringsCompared += n;
        for (size_t i = 0; i < n; ++i)
            if (m_Strings[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    // The unhashed tail may grow with the table before everything is sorted again: with 800
    // strings hashed, up to 164 newer ones are compared directly.
    if (n - m_StringsHashed > kHashedFrom + m_StringsHashed / 8) {
        m_StringHashes.reserve(n);
        for (size_t i = m_StringsHashed; i < n; ++i)
            m_StringHashes.emplace_back(StringHash(m_Strings[i]), static_cast<int>(i));
        std::sort(m_StringHashes.begin(), m_StringHashes.end());
        m_StringsHashed = n;
    }
    // Within a hash the entries lie by index: the first equal string is
    // the table's first.
    const size_t hash = StringHash(name);
    // The index -1 sorts before each real one, so the search starts at the first entry of this
    // hash. Texts are still compared, as different strings can share a hash.
    for (auto e = std::lower_bound(m_StringHashes.begin(), m_StringHashes.end(), std::make_pair(hash, -1));
         e != m_StringHashes.end() && e->first == hash; ++e)
        if (m_Strings[static_cast<size_t>(e->second)] == name)
            return e->second;
    // The tail comes last because its indices are higher, which keeps the first equal string the
    // one returned.
    for (size_t i = m_StringsHashed; i < n; ++i)
        if (m_Strings[i] == name)
            return static_cast<int>(i);
    return -1;
}

// These caches hold or count indices of the same string table, so they are dropped together; -1
// marks an empty slot.
void Database::InternalForgetStringLookups() const
{
    std::fill(m_StringCache, m_StringCache + kStringCacheSlots, -1);
    m_StringHashes.clear();
    m_StringsHashed = 0;
    m_StringsCompared = 0;
}

// Returns the string's index, adding it if needed. The index is not held to 16 bits here, so code
// that stores it in such a field must check, as CreateStruct does.
int Database::GetString(const String& name)
{
    const int i = GetStringIfExists(name);
    if (i >= 0)
        return i;
    m_Strings.push_back(name);
    return static_cast<int>(m_Strings.size()) - 1;
}

Symbol Database::GetSymbol(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_Symbols.size()))
        return Symbol();
    return m_Symbols[static_cast<size_t>(i)];
}

int Database::GetSymbol(const Symbol& symbol)
{
    const int n = static_cast<int>(m_Symbols.size());
    for (int i = 0; i < n; ++i) {
        if (m_Symbols[static_cast<size_t>(i)] == symbol)
            return i;
    }
    m_Symbols.push_back(symbol);
    // The count from before the insertion is the new symbol's index.
    return n;
}

boost::shared_ptr<Database::CloneIndex> Database::GetCloneIndex(const Database& source)
{
    // Keyed by serial, because a later database could get the address of a destroyed one and would
    // then find copies that are not its own.
    boost::shared_ptr<CloneIndex>& index = m_CloneIndices[source.GetSerial()];
    if (!index)
        index.reset(new CloneIndex);
    // The shared pointer lets a caller go on using the index even if a reset clears the map.
    return index;
}

}  // namespace serialization
}  // namespace qx

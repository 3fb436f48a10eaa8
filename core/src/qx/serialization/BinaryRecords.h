#pragma once
// The fixed-size little-endian records of the ".sb" tables. The loaded tables
// are these records where they lie in the file image, so their layout is the
// file's and must not change.

#include <cstdint>

namespace qx {
namespace serialization {
namespace binary {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the .sb records are used in place and are little-endian");

// A name index that marks a removed entry of an unstructured object.
constexpr uint16_t kRemovedName = 0xFFFF;
// Largest value a 16-bit index, offset or size field can carry.
constexpr int kMaxU16 = 0xFFFF;
// Object data offsets have 29 bits in an object header.
constexpr int64_t kMaxDataBytes = int64_t(1) << 29;
// Elements of no width (empty structs, 0-byte blobs) take no bytes, so no
// data backs an array's count of them; it is bounded instead, so that what
// walks such an array (one actor per element, a copy of each) stays small.
constexpr int64_t kMaxZeroWidthElements = 4096;

struct StructDefinition {
    uint16_t m_Name;        // string index
    uint16_t m_FirstField;  // index of the first field definition
    uint16_t m_FieldCount;
};
static_assert(sizeof(StructDefinition) == 6, "STRU records are 6 bytes");

// A struct's field, and also the 8-byte entry head inside an unstructured
// object.
struct FieldDefinition {
    uint16_t m_Name;  // string index, kRemovedName for a removed entry
    uint16_t m_Kind;
    uint16_t m_Offset;
    uint16_t m_TypeIndex;
};
static_assert(sizeof(FieldDefinition) == 8, "FIEL records are 8 bytes");

struct EnumDefinition {
    uint8_t m_Reserved[4];  // never interpreted; written back unchanged
    int32_t m_Values;       // object index of a StringRef array of value names
};
static_assert(sizeof(EnumDefinition) == 8, "ENUM records are 8 bytes");

struct ObjectHeaderDefinition {
    enum Kind { Structured = 0, Unstructured = 1, Array = 2 };

    uint32_t m_Bits;  // bits 0-2 kind, bits 3-31 data offset

    int GetKind() const { return static_cast<int>(m_Bits & 7u); }
    int GetOffset() const { return static_cast<int>(m_Bits >> 3); }
    void Set(int kind, int offset) { m_Bits = (static_cast<uint32_t>(offset) << 3) | (static_cast<uint32_t>(kind) & 7u); }
};
static_assert(sizeof(ObjectHeaderDefinition) == 4, "OHDR records are 4 bytes");

// The 8-byte head of an array's data.
struct ArrayObjectDefinition {
    uint16_t m_ElementKind;
    uint16_t m_ElementTypeIndex;
    uint32_t m_Count;
};
static_assert(sizeof(ArrayObjectDefinition) == 8, "array heads are 8 bytes");

}  // namespace binary
}  // namespace serialization
}  // namespace qx

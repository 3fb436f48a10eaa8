#pragma once
// Field and primitive type codes of the older serialized format, and the
// field record that locates a value inside a record's bytes.

#include <cstdint>

namespace qx {
namespace serialization_old {

// How a field's bytes are laid out at its offset.
enum FieldType : uint32_t {
    kFieldPrimitive = 1,       // one value of its primitive type
    kFieldPrimitiveArray = 3,  // 32-bit offset from the data base, 32-bit count
    kFieldStructArray = 4,     // as 3; the elements are 1-based record indices
    kFieldRawArray = 102,      // as 3; element size in bytes = the primitive-type value
};

// The primitive types that the typed reads interpret. The other codes up to
// 17 only have an element size (GetPrimitiveTypeSize).
enum PrimitiveType : uint32_t {
    kPrimitiveUnsignedShort = 4,
    kPrimitiveInt = 5,
    kPrimitiveUnsignedInt = 6,
    kPrimitiveBoolean = 9,  // 1 byte as a single value, 4 bytes in arrays
    kPrimitiveFloat = 11,
    kPrimitiveString = 14,  // a 32-bit string index
};

// Size in bytes of one array element of the primitive type; 0 for codes the
// format does not define.
inline uint32_t GetPrimitiveTypeSize(uint32_t primitiveType)
{
    switch (primitiveType) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
    case 13:
        return 2;
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
    case 17:
        return 4;
    case 12:
        return 8;
    default:
        return 0;
    }
}

struct FieldInformation {
    uint32_t offset;  // of the field's bytes, from the start of the record
    uint32_t fieldType;
    uint32_t primitiveType;
};

}  // namespace serialization_old
}  // namespace qx

#pragma once
// What a stored value is: a kind and the kind's argument (blob byte count,
// struct index, element field definition or enum index). Both are plain ints
// in memory and u16 in files.

namespace qx {
namespace serialization {

class FieldType {
public:
    enum Kind {
        None = 0,
        Int8 = 1,
        UInt8 = 2,
        Int16 = 3,
        UInt16 = 4,
        Int32 = 5,
        UInt32 = 6,
        Int64 = 7,
        UInt64 = 8,
        Bool = 9,
        Float = 10,
        Double = 11,
        Word16 = 12,
        StringRef = 13,
        Blob = 14,
        ObjectRef = 15,
        EmbeddedStruct = 16,
        ArrayRef = 17,
        Enum = 18,
        Enum2 = 19,
        SymbolRef = 20,
        KindCount = 21
    };

    FieldType() : m_Kind(None), m_TypeIndex(0) {}
    FieldType(int kind, int typeIndex) : m_Kind(kind), m_TypeIndex(typeIndex) {}

    int GetKind() const { return m_Kind; }
    int GetTypeIndex() const { return m_TypeIndex; }

    bool operator==(const FieldType& o) const { return m_Kind == o.m_Kind && m_TypeIndex == o.m_TypeIndex; }
    bool operator!=(const FieldType& o) const { return !(*this == o); }

    // Kinds 1 to 12, 18 and 19: every numeric conversion applies to them.
    static bool IsNumeric(int kind) { return (kind >= Int8 && kind <= Word16) || kind == Enum || kind == Enum2; }
    // Kinds whose type index is part of the type (an entry of another type
    // index is another type).
    static bool HasTypeIndex(int kind) { return kind >= Blob && kind <= Enum2; }
    static bool IsValidKind(int kind) { return kind > None && kind < KindCount; }

    int m_Kind;
    int m_TypeIndex;
};

}  // namespace serialization
}  // namespace qx

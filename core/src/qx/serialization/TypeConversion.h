#pragma once
// Conversions between stored field kinds and native value types, used by
// the typed Get and Set of objects and arrays and by bound layouts.
//
// Numbers: integers keep their low bits when narrowed (no clamping); floats
// go toward zero into integers and saturate when out of range (NaN gives 0);
// a bool is 0 or 1. Any other value type is stored as a blob of its own size.

#include <cstdint>
#include <cstring>

#include "qx/QXString.h"
#include "qx/Symbol.h"
#include "qx/serialization/FieldType.h"

namespace qx {
namespace serialization {

class Array;
class Database;
class Object;

namespace internal {

class TypeConversion {
public:
    // Converts the stored bytes to the result; false, result untouched, when
    // the stored kind cannot give that type. objectIndex is the containing
    // object (used for embedded structs); offset is not used.
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type,
                     unsigned char& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type, int& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type,
                     unsigned int& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type,
                     long long& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type, float& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type, double& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type, bool& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type, String& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type, Symbol& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type, Object& result);
    static bool Read(Database* db, int objectIndex, int offset, const uint8_t* storage, const FieldType& type, Array& result);
    // Any other type: a blob of exactly its size.
    template <class T>
    static bool Read(Database*, int, int, const uint8_t* storage, const FieldType& type, T& result)
    {
        if (type.m_Kind != FieldType::Blob || type.m_TypeIndex != static_cast<int>(sizeof(T)))
            return false;
        std::memcpy(static_cast<void*>(&result), storage, sizeof(T));
        return true;
    }

    // Converts the value into the stored kind; false, nothing written, when
    // the kind cannot take it or the result would not fit its field.
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, int value);
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, unsigned int value);
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, long long value);
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, float value);
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, double value);
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, bool value);
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, const String& value);
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, const Symbol& value);
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, const Object& value);
    static bool Write(Database* db, uint8_t* storage, const FieldType& type, const Array& value);
    template <class T>
    static bool Write(Database*, uint8_t* storage, const FieldType& type, const T& value)
    {
        if (type.m_Kind != FieldType::Blob || type.m_TypeIndex != static_cast<int>(sizeof(T)))
            return false;
        std::memcpy(storage, static_cast<const void*>(&value), sizeof(T));
        return true;
    }

    // Between two numeric kinds; false when either is not numeric.
    static bool ConvertNumeric(void* destination, const FieldType& destinationType, const void* source,
                               const FieldType& sourceType);
};

// Which stored type a Set of T keeps, and which type a new or retyped entry
// gets. Any other value type is a blob of its own size.
template <class T>
struct SetKind {
    static bool Keeps(const FieldType& current, const T&)
    {
        return current.m_Kind == FieldType::Blob && current.m_TypeIndex == static_cast<int>(sizeof(T));
    }
    static FieldType NewType(const T&) { return FieldType(FieldType::Blob, static_cast<int>(sizeof(T))); }
};

template <int NewKind>
struct NumericSetKind {
    template <class T>
    static bool Keeps(const FieldType& current, const T&) { return FieldType::IsNumeric(current.m_Kind); }
    template <class T>
    static FieldType NewType(const T&) { return FieldType(NewKind, 0); }
};

template <> struct SetKind<int> : NumericSetKind<FieldType::Int32> {};
template <> struct SetKind<unsigned int> : NumericSetKind<FieldType::UInt32> {};
template <> struct SetKind<long long> : NumericSetKind<FieldType::Int64> {};
template <> struct SetKind<float> : NumericSetKind<FieldType::Float> {};
template <> struct SetKind<double> : NumericSetKind<FieldType::Double> {};
template <> struct SetKind<bool> : NumericSetKind<FieldType::Bool> {};

template <>
struct SetKind<String> {
    static bool Keeps(const FieldType& current, const String&) { return current.m_Kind == FieldType::StringRef; }
    static FieldType NewType(const String&) { return FieldType(FieldType::StringRef, 0); }
};

template <>
struct SetKind<Symbol> {
    static bool Keeps(const FieldType& current, const Symbol&) { return current.m_Kind == FieldType::SymbolRef; }
    static FieldType NewType(const Symbol&) { return FieldType(FieldType::SymbolRef, 0); }
};

// The value a Get without a default falls back on.
template <class T>
struct ZeroValue {
    static T Make(Database*) { return T(); }
};

}  // namespace internal
}  // namespace serialization
}  // namespace qx

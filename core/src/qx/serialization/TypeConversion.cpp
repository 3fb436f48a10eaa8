/*
 * Converts between the little-endian bytes of a stored field and native values. Numbers go through
 * one intermediate form: a load step widens the stored kind into it, and a second step narrows it
 * to the wanted native type or stored kind, so no code is needed for each pair of kinds. Strings,
 * symbols, objects and arrays are stored as indices that the database resolves, except embedded
 * structs, whose data lies inside the containing object. Each Read and Write first checks the
 * stored kind and returns false on a mismatch.
 */
#include "qx/serialization/TypeConversion.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "qx/StreamUtils.h"
#include "qx/serialization/Database.h"

namespace qx {
namespace serialization {
namespace internal {

namespace {

// A stored number taken apart: integers as their 64-bit pattern (signed
// kinds sign-extended), floats as a double.
struct Numeric {
    // Tells which member holds the value: bits for the two integer classes, real for Floating.
    enum Class { Signed, Unsigned, Floating };
    Class cls;
    uint64_t bits;
    double real;
};

// For a kind that is not numeric this returns false with cls unset, so the value must not be used
// then.
bool LoadNumeric(const uint8_t* p, int kind, Numeric& v)
{
    v.real = 0.0;
    v.bits = 0;
    switch (kind) {
    case FieldType::Int8:
        v.cls = Numeric::Signed;
        // Sign extension makes -1 all ones in 64 bits, so its low bits are still -1 at whatever
        // width they are later cut to.
        v.bits = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(p[0])));
        return true;
    case FieldType::UInt8:
    case FieldType::Bool:
        v.cls = Numeric::Unsigned;
        v.bits = p[0];
        return true;
    case FieldType::Int16:
        v.cls = Numeric::Signed;
        v.bits = static_cast<uint64_t>(static_cast<int64_t>(stream::LoadI16LE(p)));
        return true;
    case FieldType::UInt16:
    case FieldType::Word16:
        v.cls = Numeric::Unsigned;
        v.bits = stream::LoadU16LE(p);
        return true;
    case FieldType::Int32:
    case FieldType::Enum:
    case FieldType::Enum2:
        v.cls = Numeric::Signed;
        v.bits = static_cast<uint64_t>(static_cast<int64_t>(stream::LoadI32LE(p)));
        return true;
    case FieldType::UInt32:
        v.cls = Numeric::Unsigned;
        v.bits = stream::LoadU32LE(p);
        return true;
    case FieldType::Int64:
        v.cls = Numeric::Signed;
        v.bits = stream::LoadU64LE(p);
        return true;
    case FieldType::UInt64:
        v.cls = Numeric::Unsigned;
        v.bits = stream::LoadU64LE(p);
        return true;
    case FieldType::Float:
        v.cls = Numeric::Floating;
        v.real = stream::LoadF32LE(p);
        return true;
    case FieldType::Double:
        v.cls = Numeric::Floating;
        v.real = stream::LoadF64LE(p);
        return true;
    default:
        return false;
    }
}

// Toward zero; out of range saturates, NaN gives 0.
template <class I>
I Saturate(double f)
{
    // NaN has to go first: it fails both range tests below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(f))
        return 0;
    const double lo = static_cast<double>(std::numeric_limits<I>::min());
    const double hi = static_cast<double>(std::numeric_limits<I>::max());
    // The bounds are compared inclusively because the largest 64-bit values are not exact as
    // doubles. For int64_t, hi rounds up to 2^63, which no longer fits; >= catches it before the
    // cast.
    if (f <= lo)
        return std::numeric_limits<I>::min();
    if (f >= hi)
        return std::numeric_limits<I>::max();
    return static_cast<I>(f);
}

// Out-of-range doubles become infinities rather than undefined behaviour.
float NarrowToFloat(double d)
{
    // Infinities stay infinite, and NaN fails both tests and stays NaN through the cast.
    if (d > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (d < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// Signed bits are cast back to int64_t first; otherwise -1 would come out as about 1.8e19.
// Integers beyond 2^53 in magnitude may be rounded.
double AsDouble(const Numeric& v)
{
    switch (v.cls) {
    case Numeric::Signed:
        return static_cast<double>(static_cast<int64_t>(v.bits));
    case Numeric::Unsigned:
        return static_cast<double>(v.bits);
    default:
        return v.real;
    }
}

// Integer targets; bool, float and double are specialised below.
template <class T>
T NumericTo(const Numeric& v)
{
    // Floats and integers behave differently when too large. Into an unsigned char, a stored 300.0
    // saturates to 255, while an integer 300 keeps its low byte, 44. A stored -1 read as unsigned
    // int gives 4294967295.
    if (v.cls == Numeric::Floating)
        return Saturate<T>(v.real);
    // Low bits of the widened value, no clamping.
    return static_cast<T>(static_cast<typename std::make_unsigned<T>::type>(v.bits));
}

template <>
bool NumericTo<bool>(const Numeric& v)
{
    // Tests the whole value instead of its low bits, so 256 and 0.5 are both true. NaN is true as
    // well, since it compares unequal to zero.
    return v.cls == Numeric::Floating ? v.real != 0.0 : v.bits != 0;
}
template <>
float NumericTo<float>(const Numeric& v)
{
    return NarrowToFloat(AsDouble(v));
}
template <>
double NumericTo<double>(const Numeric& v)
{
    return AsDouble(v);
}

// Writes the lowest byte first whatever the host's byte order: 0x1234 at width 2 is stored as 34
// 12. Higher bytes are dropped.
void StoreBits(uint8_t* p, uint64_t bits, int width)
{
    for (int i = 0; i < width; ++i)
        p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Writes v into a numeric kind (the caller has checked the kind).
void StoreNumeric(uint8_t* p, int kind, const Numeric& v)
{
    // Float, Double and Bool are handled before the integer path, because cutting the value to its
    // low bits would be wrong for them.
    if (kind == FieldType::Float) {
        stream::StoreF32LE(p, NarrowToFloat(AsDouble(v)));
        return;
    }
    if (kind == FieldType::Double) {
        stream::StoreF64LE(p, AsDouble(v));
        return;
    }
    if (kind == FieldType::Bool) {
        p[0] = (v.cls == Numeric::Floating ? v.real != 0.0 : v.bits != 0) ? 1 : 0;
        return;
    }
    // Width is in bytes. Signedness matters just for floating sources, as an integer's low bits
    // are the same either way.
    int width = 0;
    bool isSigned = false;
    switch (kind) {
    case FieldType::Int8: width = 1; isSigned = true; break;
    case FieldType::UInt8: width = 1; break;
    case FieldType::Int16: width = 2; isSigned = true; break;
    case FieldType::UInt16:
    case FieldType::Word16: width = 2; break;
    case FieldType::Int32:
    case FieldType::Enum:
    case FieldType::Enum2: width = 4; isSigned = true; break;
    case FieldType::UInt32: width = 4; break;
    case FieldType::Int64: width = 8; isSigned = true; break;
    case FieldType::UInt64: width = 8; break;
    default: return;
    }
    uint64_t bits = v.bits;
    // For example, 300.0 into UInt8 becomes the 32-bit value 300 and is stored as 44, whereas -1.0
    // into UInt16 saturates to 0 at the 32-bit step and is stored as 0.
    if (v.cls == Numeric::Floating) {
        // Through a 32-bit conversion of the kind's signedness (64-bit for
        // the 64-bit kinds); narrower kinds keep its low bits.
        if (width == 8)
            bits = isSigned ? static_cast<uint64_t>(Saturate<int64_t>(v.real)) : Saturate<uint64_t>(v.real);
        else
            bits = isSigned ? static_cast<uint64_t>(static_cast<int64_t>(Saturate<int32_t>(v.real)))
                            : static_cast<uint64_t>(Saturate<uint32_t>(v.real));
    }
    StoreBits(p, bits, width);
}

// These three wrap a native value for the Write overloads. The class chosen decides how the value
// widens: a negative int must enter as signed to reach a Double field as a negative number.
Numeric FromSigned(int64_t x) { return Numeric{Numeric::Signed, static_cast<uint64_t>(x), 0.0}; }
Numeric FromUnsigned(uint64_t x) { return Numeric{Numeric::Unsigned, x, 0.0}; }
Numeric FromReal(double x) { return Numeric{Numeric::Floating, 0, x}; }

// Shared by the numeric Read overloads. The result is assigned only after both checks pass, so a
// caller's default survives a failed read.
template <class T>
bool ReadNumber(const uint8_t* storage, const FieldType& type, T& result)
{
    Numeric v;
    if (!FieldType::IsNumeric(type.m_Kind) || !LoadNumeric(storage, type.m_Kind, v))
        return false;
    result = NumericTo<T>(v);
    return true;
}

bool WriteNumber(uint8_t* storage, const FieldType& type, const Numeric& v)
{
    if (!FieldType::IsNumeric(type.m_Kind))
        return false;
    StoreNumeric(storage, type.m_Kind, v);
    return true;
}

// Index -1 stands for no object, so an empty handle may be stored whatever database it carries.
bool SameDatabaseOrNull(Database* db, Database* valueDb, int valueIndex)
{
    return valueIndex == -1 || valueDb == db;
}

}  // namespace

// The numeric overloads ignore the database, object index and offset; they take them so that
// generic callers can use one argument list for every result type.
bool TypeConversion::Read(Database*, int, int, const uint8_t* storage, const FieldType& type, unsigned char& result)
{
    return ReadNumber(storage, type, result);
}
bool TypeConversion::Read(Database*, int, int, const uint8_t* storage, const FieldType& type, int& result)
{
    return ReadNumber(storage, type, result);
}
bool TypeConversion::Read(Database*, int, int, const uint8_t* storage, const FieldType& type, unsigned int& result)
{
    return ReadNumber(storage, type, result);
}
bool TypeConversion::Read(Database*, int, int, const uint8_t* storage, const FieldType& type, long long& result)
{
    return ReadNumber(storage, type, result);
}
bool TypeConversion::Read(Database*, int, int, const uint8_t* storage, const FieldType& type, float& result)
{
    return ReadNumber(storage, type, result);
}
bool TypeConversion::Read(Database*, int, int, const uint8_t* storage, const FieldType& type, double& result)
{
    return ReadNumber(storage, type, result);
}
bool TypeConversion::Read(Database*, int, int, const uint8_t* storage, const FieldType& type, bool& result)
{
    return ReadNumber(storage, type, result);
}

bool TypeConversion::Read(Database* db, int, int, const uint8_t* storage, const FieldType& type, String& result)
{
    if (type.m_Kind != FieldType::StringRef)
        return false;
    // The field holds a 16-bit index into the database's strings, not the text itself.
    result = db->GetString(stream::LoadU16LE(storage));
    return true;
}

bool TypeConversion::Read(Database* db, int, int, const uint8_t* storage, const FieldType& type, Symbol& result)
{
    if (type.m_Kind != FieldType::SymbolRef)
        return false;
    result = db->GetSymbol(stream::LoadU16LE(storage));
    return true;
}

bool TypeConversion::Read(Database* db, int objectIndex, int, const uint8_t* storage, const FieldType& type,
                          Object& result)
{
    // A reference is a signed 32-bit object index that leads to a separate object, unlike the
    // embedded case below.
    if (type.m_Kind == FieldType::ObjectRef) {
        result = db->GetObject(stream::LoadI32LE(storage));
        return true;
    }
    if (type.m_Kind == FieldType::EmbeddedStruct) {
        // Nothing is copied: the result is a view into the containing object, with that object's
        // index, the nested struct's index and the position of the storage within the object's
        // data. It is refused if the position is negative or the struct definition does not exist.
        const int offset = db->GetObjectDataOffset(objectIndex, storage);
        if (offset < 0 || !db->GetStructDefinition(type.m_TypeIndex))
            return false;
        result = Object(db, objectIndex, type.m_TypeIndex, offset);
        return true;
    }
    return false;
}

bool TypeConversion::Read(Database* db, int, int, const uint8_t* storage, const FieldType& type, Array& result)
{
    // Arrays share the object index space, so a field of either reference kind can yield one.
    if (type.m_Kind != FieldType::ObjectRef && type.m_Kind != FieldType::ArrayRef)
        return false;
    result = db->GetArray(stream::LoadI32LE(storage));
    return true;
}

bool TypeConversion::Write(Database*, uint8_t* storage, const FieldType& type, int value)
{
    return WriteNumber(storage, type, FromSigned(value));
}
bool TypeConversion::Write(Database*, uint8_t* storage, const FieldType& type, unsigned int value)
{
    return WriteNumber(storage, type, FromUnsigned(value));
}
bool TypeConversion::Write(Database*, uint8_t* storage, const FieldType& type, long long value)
{
    return WriteNumber(storage, type, FromSigned(value));
}
bool TypeConversion::Write(Database*, uint8_t* storage, const FieldType& type, float value)
{
    return WriteNumber(storage, type, FromReal(value));
}
bool TypeConversion::Write(Database*, uint8_t* storage, const FieldType& type, double value)
{
    return WriteNumber(storage, type, FromReal(value));
}
bool TypeConversion::Write(Database*, uint8_t* storage, const FieldType& type, bool value)
{
    // Passed as the number 1 or 0, so a bool can go into any numeric kind; a Float field receives
    // 1.0 or 0.0.
    return WriteNumber(storage, type, FromUnsigned(value ? 1 : 0));
}

bool TypeConversion::Write(Database* db, uint8_t* storage, const FieldType& type, const String& value)
{
    if (type.m_Kind != FieldType::StringRef)
        return false;
    const int index = db->GetString(value);
    // Checked before the store, so a refused write leaves the field as it was. Without the check,
    // index 65536 would be cut to 0 and name another string.
    if (index > binary::kMaxU16)
        return false;  // a 16-bit string index cannot reach it
    stream::StoreU16LE(storage, static_cast<uint16_t>(index));
    return true;
}

bool TypeConversion::Write(Database* db, uint8_t* storage, const FieldType& type, const Symbol& value)
{
    if (type.m_Kind != FieldType::SymbolRef)
        return false;
    const int index = db->GetSymbol(value);
    // Symbol indices have the same 16-bit limit as string indices.
    if (index > binary::kMaxU16)
        return false;
    stream::StoreU16LE(storage, static_cast<uint16_t>(index));
    return true;
}

bool TypeConversion::Write(Database* db, uint8_t* storage, const FieldType& type, const Object& value)
{
    if (type.m_Kind == FieldType::ObjectRef) {
        // An index only means something in its own database.
        if (!SameDatabaseOrNull(db, value.GetDatabase(), value.GetObjectIndex()))
            return false;
        // The -1 of an empty handle is stored as 0xFFFFFFFF and comes back as -1 through the
        // signed load in Read.
        stream::StoreU32LE(storage, static_cast<uint32_t>(value.GetObjectIndex()));
        return true;
    }
    // An embedded field takes the value's contents instead of a reference. The struct indices must
    // match, since the space was laid out for that struct.
    if (type.m_Kind == FieldType::EmbeddedStruct && type.m_TypeIndex == value.GetStructIndex())
        return db->CopyStructuredObjectData(storage, value);
    return false;
}

bool TypeConversion::Write(Database* db, uint8_t* storage, const FieldType& type, const Array& value)
{
    if (type.m_Kind != FieldType::ObjectRef && type.m_Kind != FieldType::ArrayRef)
        return false;
    // The same rule as for objects: an array of another database is refused unless its index is
    // -1.
    if (!SameDatabaseOrNull(db, value.GetDatabase(), value.GetObjectIndex()))
        return false;
    stream::StoreU32LE(storage, static_cast<uint32_t>(value.GetObjectIndex()));
    return true;
}

bool TypeConversion::ConvertNumeric(void* destination, const FieldType& destinationType, const void* source,
                                    const FieldType& sourceType)
{
    if (!FieldType::IsNumeric(destinationType.m_Kind) || !FieldType::IsNumeric(sourceType.m_Kind))
        return false;
    uint8_t* dst = static_cast<uint8_t*>(destination);
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const int d = destinationType.m_Kind;
    // Between one-byte kinds a bool's byte is copied as it stands, so a stored 2 stays 2; the
    // general path would turn it into 1 for a Bool destination.
    if (sourceType.m_Kind == FieldType::Bool && (d == FieldType::Int8 || d == FieldType::UInt8 || d == FieldType::Bool)) {
        dst[0] = src[0];
        return true;
    }
    // The source is fully loaded before the destination is written, so the two may overlap, as
    // when a value is converted in place.
    Numeric v;
    if (!LoadNumeric(src, sourceType.m_Kind, v))
        return false;
    StoreNumeric(dst, d, v);
    return true;
}

}  // namespace internal
}  // namespace serialization
}  // namespace qx

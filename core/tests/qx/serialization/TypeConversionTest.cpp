// Numeric writes into every stored width, and conversion between kinds.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "SbFixtures.h"

namespace sbtest {
namespace {

using sb::FieldType;
using sb::internal::TypeConversion;

// The length of `expected` sets how many bytes of storage are compared, so a case has to list
// exactly as many as its kind is wide, lowest byte first.
struct WriteCase {
    const char* name;
    int kind;
    std::function<bool(uint8_t*)> write;
    Bytes expected;
};

// gtest finds this by argument-dependent lookup and prints the case's name on a failure; without
// it the struct would be dumped as raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypeConversionWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TypeConversionWrite, StoresTheKindsBytes)
{
    // Eight bytes hold the widest kinds among the cases, such as Int64.
    uint8_t storage[8];
    // None of the cases expects 0xAA, so a byte that Write leaves untouched shows up as a
    // mismatch, even where zero is expected.
    std::memset(storage, 0xAA, sizeof storage);
    ASSERT_TRUE(GetParam().write(storage));
    EXPECT_EQ(Bytes(storage, storage + GetParam().expected.size()), GetParam().expected);
}

// T is deduced from the literal and kept in the capture, so the source type under test is the one
// spelled in the case: 300 is an int, -2.7f a float, 300.5 a double, -1LL a long long.
template <class T>
std::function<bool(uint8_t*)> Writes(int kind, T value)
{
    return [kind, value](uint8_t* p) { return TypeConversion::Write(nullptr, p, FieldType(kind, 0), value); };
}

// Expected bytes by example: 300 is 0x12C, whose low byte 0x2C is 44; 300.5 first becomes 300 and
// then 44 as well; -2.7f becomes -2, stored as FE FF; true becomes 1.0f, 0x3F800000. The last
// argument turns the case names into test names, so these must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Values, TypeConversionWrite,
    ::testing::Values(
        WriteCase{"IntLowBitsIntoUInt8", FieldType::UInt8, Writes(FieldType::UInt8, 300), {44}},
        WriteCase{"NegativeIntIntoInt64", FieldType::Int64, Writes(FieldType::Int64, -2),
                  {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        WriteCase{"UnsignedZeroExtendedIntoInt64", FieldType::Int64, Writes(FieldType::Int64, 0xFFFFFFFEu),
                  {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        WriteCase{"FloatTowardZeroIntoInt16", FieldType::Int16, Writes(FieldType::Int16, -2.7f), {0xFE, 0xFF}},
        WriteCase{"FloatThrough32BitsIntoInt8", FieldType::Int8, Writes(FieldType::Int8, 300.5), {44}},
        WriteCase{"NegativeFloatIntoUnsignedSaturates", FieldType::UInt32, Writes(FieldType::UInt32, -5.0f),
                  {0, 0, 0, 0}},
        WriteCase{"NanIntoInt32IsZero", FieldType::Int32, Writes(FieldType::Int32, std::numeric_limits<double>::quiet_NaN()),
                  {0, 0, 0, 0}},
        WriteCase{"ValueIntoBool", FieldType::Bool, Writes(FieldType::Bool, 7), {1}},
        WriteCase{"BoolIntoFloat", FieldType::Float, Writes(FieldType::Float, true), {0, 0, 0x80, 0x3F}},
        WriteCase{"HugeDoubleIntoFloatIsInfinity", FieldType::Float, Writes(FieldType::Float, 1e300),
                  {0, 0, 0x80, 0x7F}},
        WriteCase{"LongLongIntoEnum", FieldType::Enum, Writes(FieldType::Enum, -1LL), {0xFF, 0xFF, 0xFF, 0xFF}}),
    [](const ::testing::TestParamInfo<WriteCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(TypeConversion, WritesRefuseKindsThatCannotTakeTheValue)
{
    // The bytes start out non-zero, so the check of the first one after all three refusals would
    // notice a zero or a converted value written there.
    uint8_t storage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(TypeConversion::Write(nullptr, storage, FieldType(FieldType::StringRef, 0), 5));
    EXPECT_FALSE(TypeConversion::Write(nullptr, storage, FieldType(FieldType::ObjectRef, 0), 1.0f));
    EXPECT_FALSE(TypeConversion::Write(nullptr, storage, FieldType(FieldType::None, 0), true));
    EXPECT_EQ(storage[0], 1);
}

TEST(TypeConversion, ConvertNumericBetweenKinds)
{
    // A byte of 2 is neither false nor true, which tells a copied byte from one normalised to 1.
    uint8_t boolByte = 2;
    int8_t i8 = 0;
    ASSERT_TRUE(TypeConversion::ConvertNumeric(&i8, FieldType(FieldType::Int8, 0), &boolByte, FieldType(FieldType::Bool, 0)));
    EXPECT_EQ(i8, 2) << "a Bool source copies its byte into 8-bit kinds";
    int32_t i32 = 0;
    ASSERT_TRUE(TypeConversion::ConvertNumeric(&i32, FieldType(FieldType::Int32, 0), &boolByte, FieldType(FieldType::Bool, 0)));
    EXPECT_EQ(i32, 2);
    // Read as signed this would be -1. As a double, 2^64 - 1 rounds to 2^64, and the expected
    // literal rounds the same way.
    const uint64_t big = 0xFFFFFFFFFFFFFFFFull;
    double d = 0;
    ASSERT_TRUE(TypeConversion::ConvertNumeric(&d, FieldType(FieldType::Double, 0), &big, FieldType(FieldType::UInt64, 0)));
    EXPECT_DOUBLE_EQ(d, 18446744073709551615.0);
    const int16_t minus = -3;
    float f = 0;
    ASSERT_TRUE(TypeConversion::ConvertNumeric(&f, FieldType(FieldType::Float, 0), &minus, FieldType(FieldType::Int16, 0)));
    EXPECT_FLOAT_EQ(f, -3.0f);
    EXPECT_FALSE(TypeConversion::ConvertNumeric(&f, FieldType(FieldType::Float, 0), &minus, FieldType(FieldType::StringRef, 0)));
}

}  // namespace
}  // namespace sbtest

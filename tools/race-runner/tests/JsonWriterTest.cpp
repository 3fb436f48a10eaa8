/*
 * Pins down the exact text the writer puts on its stream: nesting, commas, numbers, and strings
 * escaped or converted to UTF-8. The stream tests compare the whole output, so one stray comma or
 * new line fails them. Escape and ToUTF8 are static and need no writer.
 */
#include "JsonWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace racerunner {
namespace {

TEST(JsonWriterTest, NestsObjectsAndArraysWithTheirCommas)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.BeginObject();
    json.Key("runs").BeginArray();
    json.BeginObject();
    json.Key("frame").Int(300);
    json.Key("ok").Bool(true);
    json.Key("none").Null();
    json.EndObject();
    // Follows a closed object, so the comma here depends on the outer array's state surviving the
    // inner container.
    json.Int(-2);
    json.BeginArray();
    json.EndArray();
    json.EndArray();
    json.Key("empty").BeginObject();
    json.EndObject();
    // Only the outermost object is still open; closing it also writes the final new line.
    EXPECT_EQ(json.GetDepth(), 1u);
    json.EndObject();
    EXPECT_EQ(json.GetDepth(), 0u);
    EXPECT_EQ(out.str(), "{\"runs\":[{\"frame\":300,\"ok\":true,\"none\":null},-2,[]],\"empty\":{}}\n");
}

TEST(JsonWriterTest, AnEndWithNothingOpenWritesNothing)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.EndObject();
    json.EndArray();
    EXPECT_EQ(out.str(), "");
}

TEST(JsonWriterTest, RealsReadBackExactlyAndNonFiniteOnesAreNull)
{
    std::ostringstream out;
    JsonWriter json(out);
    json.BeginArray();
    // Seventeen significant digits bring any double back exactly, hence the long form of 0.1. JSON
    // has no NaN or infinity, so null keeps the output parseable.
    json.Real(0.1);
    json.Real(-30.0);
    json.Real(std::numeric_limits<double>::quiet_NaN());
    json.Real(std::numeric_limits<double>::infinity());
    json.EndArray();
    EXPECT_EQ(out.str(), "[0.10000000000000001,-30,null,null]\n");
}

struct EscapeCase {
    const char* name;
    std::string in;
    std::string out;
};

void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonWriterEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonWriterEscape, StringsCannotBreakTheTrace)
{
    EXPECT_EQ(JsonWriter::Escape(GetParam().in), GetParam().out);
}

// The Nul case passes its length, 3, because a string built from the bare literal would stop at
// the zero byte. The UTF-8 bytes are negative where char is signed, so a plain "below 0x20" check
// would wrongly escape them.
INSTANTIATE_TEST_SUITE_P(Cases, JsonWriterEscape,
                         ::testing::Values(EscapeCase{"Plain", "kit/roadrace_01", "kit/roadrace_01"},
                                           EscapeCase{"Quote", "a\"b", "a\\\"b"},
                                           EscapeCase{"Backslash", "a\\b", "a\\\\b"},
                                           EscapeCase{"NewlineAndTab", "a\nb\tc\r", "a\\nb\\tc\\r"},
                                           EscapeCase{"OtherControlBytes", std::string("a\x01\x1f", 3),
                                                      "a\\u0001\\u001f"},
                                           EscapeCase{"Nul", std::string("a\0b", 3), "a\\u0000b"},
                                           EscapeCase{"Utf8Passes", "\xc3\xa9", "\xc3\xa9"}),
                         [](const ::testing::TestParamInfo<EscapeCase>& param) { return std::string(param.param.name); });

TEST(JsonWriterTest, WideStringsGoOutAsUTF8)
{
    // The accented letter becomes two bytes and the euro sign three.
    EXPECT_EQ(JsonWriter::ToUTF8(qx::String(L"caf\u00e9 \u20ac")), "caf\xc3\xa9 \xe2\x82\xac");
}

}  // namespace
}  // namespace racerunner

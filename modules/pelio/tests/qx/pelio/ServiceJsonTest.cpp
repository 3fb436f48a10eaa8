/*
 * Runs the JSON reader, the JSON writer and the UTF-8 check over short texts. The table rows print
 * their text on failure, so a broken row can be found. The round trip joins both halves: what the
 * writer produces must parse and be written again identically.
 */
#include "qx/pelio/ServiceJson.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qx::pelio::IsValidUTF8;
using qx::pelio::JsonValue;

TEST(ServiceJson, ReadsAnswersAndTheirResultCodes)
{
    struct Case {
        const char* text;
        int64_t resultCode;  // -99: no number
    };
    // GetInteger reads digits inside a string and cuts 3.9 to 3; null, a missing key and 1e300,
    // too large for int64_t, give the caller's default.
    const Case cases[] = {
        {"{\"resultCode\":0}", 0},          {" {\"resultCode\": -5 , \"x\":[1,2]} ", -5},
        {"{\"resultCode\":\"12\"}", 12},    {"{\"resultCode\":3.9}", 3},
        {"{\"resultCode\":null}", -99},     {"{}", -99},
        {"{\"resultCode\":1e300}", -99},    {"{\"a\":\"\\u00e9\\ud83d\\ude00\"}", -99},
    };
    for (const Case& c : cases) {
        JsonValue value;
        ASSERT_TRUE(JsonValue::Parse(c.text, value, "test")) << c.text;
        EXPECT_EQ(c.resultCode, value.GetInteger("resultCode", -99)) << c.text;
    }
    JsonValue value;
    ASSERT_TRUE(JsonValue::Parse("{\"a\":\"\\u00e9\\ud83d\\ude00\"}", value, "test"));
    // The two escapes are one surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes
    // in UTF-8.
    EXPECT_EQ("\xC3\xA9\xF0\x9F\x98\x80", value.GetString("a"));
}

TEST(ServiceJson, RefusesWhatIsNoJSON)
{
    const std::string cases[] = {
        "",
        "<html></html>",
        "{\"a\":1",
        "{\"a\" 1}",
        "[1,]",
        "{\"a\":1} x",
        "\"\\ud800\"",
        "\"\\q\"",
        std::string("\"a\x01\""),
        "\"\xC3\x28\"",
        "01x",
        "-",
        "1.",
        "tru",
        std::string(JsonValue::kMaxDepth + 1, '[') + std::string(JsonValue::kMaxDepth + 1, ']'),
    };
    for (const std::string& text : cases) {
        JsonValue value;
        EXPECT_FALSE(JsonValue::Parse(text, value, "test")) << text;
    }
    JsonValue deepest;
    // The depth limit is inclusive: kMaxDepth brackets parse, one more is refused above.
    EXPECT_TRUE(JsonValue::Parse(std::string(JsonValue::kMaxDepth, '[') + std::string(JsonValue::kMaxDepth, ']'),
                                 deepest, "test"));
}

TEST(ServiceJson, WrittenTextReadsBackTheSame)
{
    JsonValue object = JsonValue::Object();
    object.Set("text", JsonValue::Text("quote \" backslash \\ newline \n bell \x07 \xC3\xA9"));
    object.Set("whole", JsonValue::Number(-12));
    object.Set("fraction", JsonValue::Number(0.1));
    JsonValue list = JsonValue::Array();
    list.Append(JsonValue::Bool(true));
    list.Append(JsonValue());
    object.Set("list", list);
    JsonValue back;
    ASSERT_TRUE(JsonValue::Parse(object.Write(), back, "test"));
    EXPECT_EQ(object.Write(), back.Write());
    // GetString also serves numbers, and a whole one comes without a decimal point.
    EXPECT_EQ("-12", back.GetString("whole"));
    EXPECT_DOUBLE_EQ(0.1, back.Find("fraction")->GetNumber());
}

TEST(ServiceJson, UTF8IsCheckedWhole)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    // C0 AF is an overlong "/", ED A0 80 the surrogate U+D800, and F4 90 80 80 is U+110000, one
    // past the last code point.
    const Case cases[] = {
        {"plain", true},          {"\xC3\xA9", true},       {"\xF0\x9F\x98\x80", true}, {"\xC3", false},
        {"\xC0\xAF", false},      {"\xED\xA0\x80", false},  {"\xF4\x90\x80\x80", false}, {"\xFF", false},
        {"\xE2\x82", false},      {"a\x80", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsValidUTF8(c.bytes)) << c.bytes;
}

}  // namespace

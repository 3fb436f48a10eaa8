/*
 * Runs texts through JsonReader and checks what is accepted, how the tree looks and what is logged
 * on refusal. Bytes first become a wide text through TextFromBytes; Check then answers yes or no,
 * while Parse returns a JsonDocument or an empty pointer, and the two have to agree. The
 * document's root leads to the nodes, which are reached by position or by name.
 */
#include "microedition/JsonReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/Captured.h"

namespace {

using midp::JsonDocument;
using midp::JsonKind;
using midp::JsonNode;
using midp::JsonReader;
using midp::SafeReferenceCountedPointer;

// Goes through unsigned bytes, since a plain char may be signed and would make 0xC3 negative
// instead of 195. The size is passed along so that zero bytes within the string reach the reader.
qx::String Wide(const std::string& bytes)
{
    return JsonReader::TextFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

SafeReferenceCountedPointer<JsonDocument> ParseBytes(const std::string& bytes)
{
    return JsonReader::Parse(Wide(bytes));
}

// One text with the verdict expected from both Check and Parse. The name also becomes part of the
// test's name.
struct CheckCase {
    const char* name;
    std::string text;
    bool passes;
};

// GoogleTest finds this by argument type and uses it to print a parameter, so a report shows the
// case's name instead of the raw members.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonReaderCheckTest : public ::testing::TestWithParam<CheckCase> {};

// Asks both entry points about the same text, so that a rule changed in one of them but not in the
// other fails here.
TEST_P(JsonReaderCheckTest, ChecksAndParsesAlike)
{
    const CheckCase& c = GetParam();
    const qx::String text = Wide(c.text);
    EXPECT_EQ(JsonReader::Check(text), c.passes);
    const SafeReferenceCountedPointer<JsonDocument> document = JsonReader::Parse(text);
    EXPECT_EQ(static_cast<bool>(document), c.passes);
    // Bare numbers, strings and literals are refused as a root, so an accepted document has an
    // object or an array on top.
    if (document) {
        EXPECT_TRUE(document->GetRoot().IsContainer());
    }
}

const CheckCase kCheckCases[] = {
    {"EmptyObject", "{}", true},
    {"EmptyArray", "[]", true},
    {"HashComment", "# c\n{}", true},
    {"SlashComment", "// c\n[]", true},
    {"BlockComment", "/* c */{}", true},
    {"CommentsBetweenTokens", "{ \"a\" /* x */ : # y\n 1 // z\n , \"b\":[ /**/ ] }", true},
    {"CommentAfterRoot", "[] // end", true},
    {"HashCommentEndsAtCarriageReturn", "# c\r[]", true},
    {"CommentMarkersInsideString", "[\"# not // a /* comment\"]", true},
    {"AllWhiteSpace", " \t\r\n[ 1 ]\n\t ", true},
    {"NestedValues", "{\"a\":[1,-2.5e3,true,false,null,\"s\",{}],\"b\":{\"c\":[[]]}}", true},
    {"BareNumber", "42", false},
    {"BareTrue", "true", false},
    {"BareString", "\"text\"", false},
    {"BareNull", "null", false},
    {"Empty", "", false},
    {"OnlyWhiteSpace", "  \n", false},
    {"OnlyComment", "// nothing", false},
    {"TwoRoots", "{}{}", false},
    {"TextAfterRoot", "[] x", false},
    {"UnclosedBlockComment", "/* c {}", false},
    {"UnclosedBlockCommentAfterRoot", "{} /*", false},
    {"LoneSlash", "/ {}", false},
    {"Unclosed", "[1, 2", false},
    {"WrongCloser", "[1}", false},
    {"TrailingComma", "[1,]", false},
    {"TrailingCommaInObject", "{\"a\":1,}", false},
    {"LeadingComma", "[,1]", false},
    {"MissingComma", "[1 2]", false},
    {"MissingColon", "{\"a\" 1}", false},
    {"UnquotedName", "{a:1}", false},
    {"SingleQuotes", "['a']", false},
    {"LeadingZero", "[01]", false},
    {"LeadingPlus", "[+1]", false},
    {"BarePoint", "[1.]", false},
    {"PointFirst", "[.5]", false},
    {"EmptyExponent", "[1e]", false},
    {"Infinity", "[Infinity]", false},
    {"NaN", "[NaN]", false},
    {"ShortLiteral", "[tru]", false},
    {"CapitalLiteral", "[True]", false},
    {"RawLineFeedInString", "[\"a\nb\"]", false},
    {"RawTabInString", "[\"a\tb\"]", false},
    {"UnknownEscape", "[\"\\x41\"]", false},
    {"ShortUnicodeEscape", "[\"\\u12\"]", false},
    {"NonHexUnicodeEscape", "[\"\\u12G4\"]", false},
    {"UnclosedString", "[\"abc]", false},
    {"EscapeAtEnd", "[\"\\", false},
};

// The names go into the test names, so they have to be unique and made of letters and digits;
// GoogleTest rejects spaces and punctuation there.
INSTANTIATE_TEST_SUITE_P(Texts, JsonReaderCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.name); });

TEST(JsonReaderTest, ZeroByteEndsTheTextAfterTheRootAndCutsItInside)
{
    // The length is given because a constructor from a bare literal would stop at the zero byte: 7
    // characters of JSON, the zero and 13 of junk make 21.
    const std::string after("{\"a\":1}\0trailing junk", 21);
    EXPECT_EQ(Wide(after), qx::String(L"{\"a\":1}"));
    EXPECT_TRUE(JsonReader::Check(Wide(after)));

    // Here the cut falls inside the member name, which leaves an unclosed string, so the check
    // fails.
    const std::string inside("{\"a\0\":1}", 8);
    EXPECT_EQ(Wide(inside), qx::String(L"{\"a"));
    EXPECT_FALSE(JsonReader::Check(Wide(inside)));

    // A zero character in a wide text is no white space either.
    const qx::String wide(L"{}\0", 3);
    // The cut belongs to TextFromBytes. A wide text with an explicit length keeps its zero, which
    // then counts as text after the root.
    EXPECT_FALSE(JsonReader::Check(wide));
}

// The bytes are not decoded as UTF-8: C3 A9, one accented letter in that encoding, becomes the two
// characters U+00C3 and U+00A9. A null pointer gives an empty text whatever the size.
TEST(JsonReaderTest, BytesAboveAsciiAreOneCharacterEach)
{
    const SafeReferenceCountedPointer<JsonDocument> document = ParseBytes("[\"\xC3\xA9\"]");
    ASSERT_TRUE(document);
    const JsonNode* s = document->GetRoot().GetElement(0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetText(), qx::String(L"\u00C3\u00A9"));
    EXPECT_TRUE(JsonReader::TextFromBytes(nullptr, 4).empty());
}

// A repeated name is no error. All three members stay reachable by position, but a lookup of "a"
// stops at the first, whose value is 1; the 2 can be had through position 2 alone.
TEST(JsonReaderTest, MembersKeepTextOrderAndTheFirstOfARepeatedNameIsFound)
{
    const SafeReferenceCountedPointer<JsonDocument> document = ParseBytes("{\"a\":1,\"b\":\"x\",\"a\":2}");
    ASSERT_TRUE(document);
    const JsonNode& root = document->GetRoot();
    EXPECT_EQ(root.GetKind(), JsonKind::Object);
    ASSERT_EQ(root.GetSize(), 3u);
    const wchar_t* names[] = {L"a", L"b", L"a"};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(root.GetElement(i)->GetName(), qx::String(names[i])) << i;
    EXPECT_EQ(root.GetElement(2)->GetText(), qx::String(L"2"));

    const JsonNode* a = root.GetMember(L"a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetNumber(), 1.0f);
    // Comparing the pointers shows that both forms of GetMember find the same node, not just an
    // equal one.
    EXPECT_EQ(a, root.GetMember(qx::String(L"a")));
    EXPECT_EQ(root.GetMember(L"b")->GetText(), qx::String(L"x"));
    // Exact names: no case folding, no prefixes, the empty name is a name.
    EXPECT_EQ(root.GetMember(L"A"), nullptr);
    EXPECT_EQ(root.GetMember(L""), nullptr);
    // The cast selects the overload for a character pointer, which answers null with null.
    EXPECT_EQ(root.GetMember(static_cast<const wchar_t*>(nullptr)), nullptr);
    EXPECT_EQ(root.GetElement(3), nullptr);
}

TEST(JsonReaderTest, ArraysAndScalarsHaveNoMembersAndScalarsNoSize)
{
    const SafeReferenceCountedPointer<JsonDocument> document =
        ParseBytes("[{\"\":0},[1,[2]],\"s\",3,true,null,{\"k\":{\"deep\":[4]}}]");
    ASSERT_TRUE(document);
    const JsonNode& root = document->GetRoot();
    ASSERT_EQ(root.GetSize(), 7u);
    EXPECT_EQ(root.GetMember(L""), nullptr);  // an array has no members

    // The empty name finds its member in an object that has one, whereas the same lookup on the
    // array above finds nothing.
    EXPECT_EQ(root.GetElement(0)->GetMember(L"")->GetNumber(), 0.0f);
    const JsonNode* inner = root.GetElement(1);
    EXPECT_EQ(inner->GetKind(), JsonKind::Array);
    ASSERT_EQ(inner->GetSize(), 2u);
    EXPECT_EQ(inner->GetElement(1)->GetElement(0)->GetNumber(), 2.0f);

    struct Scalar {
        uint32_t position;
        JsonKind kind;
        const wchar_t* text;
    };
    const Scalar scalars[] = {
        {2, JsonKind::String, L"s"},
        {3, JsonKind::Number, L"3"},
        {4, JsonKind::Boolean, L"true"},
        {5, JsonKind::Null, L"null"},
    };
    // Scalars answer the container questions with zero and null instead of failing, so a caller
    // may probe a node before looking at its kind. Their text is the literal as written, or the
    // content for a string.
    for (const Scalar& s : scalars) {
        const JsonNode* node = root.GetElement(s.position);
        ASSERT_TRUE(node) << s.position;
        EXPECT_EQ(node->GetKind(), s.kind) << s.position;
        EXPECT_FALSE(node->IsContainer()) << s.position;
        EXPECT_EQ(node->GetSize(), 0u) << s.position;
        EXPECT_EQ(node->GetElement(0), nullptr) << s.position;
        EXPECT_EQ(node->GetText(), qx::String(s.text)) << s.position;
    }
    EXPECT_TRUE(root.GetElement(4)->GetBoolean());
    EXPECT_EQ(root.GetElement(6)->GetMember(L"k")->GetMember(L"deep")->GetElement(0)->GetNumber(), 4.0f);
}

struct NumberCase {
    const char* literal;
    float value;
};

// Numbers are rounded to the nearest float, while GetText still returns the digits as they were
// written. Values too large for a float become infinity and values too small become zero, both
// with their sign kept; neither makes the text invalid.
TEST(JsonReaderTest, NumbersAreSinglePrecisionAndKeepTheirLiteral)
{
    // Floats from 16777216 upward are 2 apart, so 16777217 lies midway and rounds to the even
    // neighbour below. The largest float is about 3.4e38, which 1e40 exceeds; 1e400 would overflow
    // a double as well. 1e-40 can still be held as a denormal, 1e-50 cannot.
    const NumberCase cases[] = {
        {"0", 0.0f},
        {"-0", -0.0f},
        {"3.9", 3.9f},
        {"-3.9", -3.9f},
        {"12.5", 12.5f},
        {"16777216", 16777216.0f},
        {"16777217", 16777216.0f},  // the next integer is not a float
        {"4294967296", 4294967296.0f},
        {"98000.7", 98000.7f},
        {"1E2", 100.0f},
        {"2.5e+1", 25.0f},
        {"125e-2", 1.25f},
        {"1e40", HUGE_VALF},
        {"-1e40", -HUGE_VALF},
        {"1e400", HUGE_VALF},
        {"123456789012345678901234567890123456789012", HUGE_VALF},
        {"1e-50", 0.0f},
        {"-1e-50", -0.0f},
        {"1e-40", 1e-40f},  // a denormal
        {"0.00000000000000000000000000000000000000000000000000001", 0.0f},
    };
    for (const NumberCase& c : cases) {
        const SafeReferenceCountedPointer<JsonDocument> document = ParseBytes(std::string("[") + c.literal + "]");
        ASSERT_TRUE(document) << c.literal;
        const JsonNode* number = document->GetRoot().GetElement(0);
        EXPECT_EQ(number->GetKind(), JsonKind::Number) << c.literal;
        EXPECT_EQ(number->GetText(), Wide(c.literal)) << c.literal;
        EXPECT_EQ(number->GetNumber(), c.value) << c.literal;
        // Negative and positive zero compare equal, so the sign of "-0" and "-1e-50" needs a check
        // of its own.
        EXPECT_EQ(std::signbit(number->GetNumber()), std::signbit(c.value)) << c.literal;
    }
}

struct StringCase {
    const char* name;
    const char* json;
    // Null stands for the one expected text that contains a zero character, which a plain literal
    // could not carry past the zero.
    const wchar_t* text;
};

TEST(JsonReaderTest, StringEscapesAreDecodedAndLoneSurrogatesReplaced)
{
    // A pair joins into one character: D83D gives 3D times 400 hex, DE00 adds 200, and with 10000
    // the sum is 1F600. A half without its partner becomes U+FFFD and reading goes on right after
    // it, so in "two highs" the second one can still pair with the low one.
    const StringCase cases[] = {
        {"simple escapes", "\\\"\\\\\\/\\b\\f\\n\\r\\t", L"\"\\/\b\f\n\r\t"},
        {"basic plane", "\\u0041\\u00e9\\u20AC", L"A\u00E9\u20AC"},
        {"surrogate pair", "\\ud83d\\ude00", L"\U0001F600"},
        {"upper-case pair", "\\uD834\\uDD1E", L"\U0001D11E"},
        {"lone high", "\\ud800", L"\uFFFD"},
        {"high then text", "\\ud800x", L"\uFFFDx"},
        {"lone low", "\\udc00", L"\uFFFD"},
        {"two highs", "\\ud800\\ud800\\udc00", L"\uFFFD\U00010000"},
        {"high then other escape", "\\ud800\\n", L"\uFFFD\n"},
        {"reversed pair", "\\udc00\\ud800", L"\uFFFD\uFFFD"},
        {"escaped zero", "a\\u0000b", nullptr},
    };
    for (const StringCase& c : cases) {
        const SafeReferenceCountedPointer<JsonDocument> document =
            ParseBytes(std::string("{\"k\":\"") + c.json + "\"}");
        ASSERT_TRUE(document) << c.name;
        const JsonNode* value = document->GetRoot().GetMember(L"k");
        ASSERT_TRUE(value) << c.name;
        const qx::String expected = c.text ? qx::String(c.text) : qx::String(L"a\0b", 3);
        EXPECT_EQ(value->GetText(), expected) << c.name;
    }
    // Member names are decoded the same way.
    const SafeReferenceCountedPointer<JsonDocument> named = ParseBytes("{\"\\u0061\\ud800\":1}");
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->GetRoot().GetMember(L"a\uFFFD"));
}

// Tries exactly kMaxDepth levels and one more. Each bracket is a container of its own, so the
// deepest accepted text has as many nodes as levels.
TEST(JsonReaderTest, NestingUpToTheLimitIsReadAndDeeperIsRefused)
{
    const size_t limit = JsonReader::kMaxDepth;
    const std::string deepest = std::string(limit, '[') + std::string(limit, ']');
    const SafeReferenceCountedPointer<JsonDocument> document = ParseBytes(deepest);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetNodeCount(), limit);

    const std::string deeper = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    EXPECT_FALSE(JsonReader::Check(Wide(deeper)));
    // The loop runs to kMaxDepth inclusive, which makes one object too many; objects count towards
    // the depth just as arrays do.
    const std::string objects = [] {
        std::string s;
        for (size_t i = 0; i <= JsonReader::kMaxDepth; ++i)
            s += "{\"a\":";
        s += "1";
        return s + std::string(JsonReader::kMaxDepth + 1, '}');
    }();
    EXPECT_FALSE(ParseBytes(objects));

    // A reader that went one call deeper per bracket without a limit could exhaust the stack here.
    // The refusal has to come at the limit and say so in the log.
    const std::string flood(100000, '[');
    const std::string log = qx::testsupport::CapturedStderr([&flood] {
        EXPECT_FALSE(JsonReader::Check(Wide(flood)));
        EXPECT_FALSE(ParseBytes(flood));
    });
    EXPECT_NE(log.find("nested deeper"), std::string::npos) << log;
}

// Positions count from zero: the root takes characters 0 to 22, the space is 23, and "tail" starts
// at 24 of 28. The text may hold private values, so the log must not quote it.
TEST(JsonReaderTest, RefusalsLogThePositionAndReasonButNotTheText)
{
    const std::string log = qx::testsupport::CapturedStderr(
        [] { EXPECT_FALSE(ParseBytes("{\"session\":\"SECRETKEY\"} tail")); });
    EXPECT_NE(log.find("at character 24 of 28"), std::string::npos) << log;
    EXPECT_NE(log.find("text after the root"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRETKEY"), std::string::npos) << log;
}

// The text is an empty array padded with spaces, which are valid after the root, so its length is
// the sole reason to refuse it. Taking one space off brings it to exactly kMaxTextLength, which
// passes.
TEST(JsonReaderTest, TextsAboveTheBodyCapAreRefused)
{
    qx::String huge(JsonReader::kMaxTextLength + 1, L' ');
    huge[0] = L'[';
    huge[1] = L']';
    EXPECT_FALSE(JsonReader::Check(huge));
    huge.pop_back();
    EXPECT_TRUE(JsonReader::Check(huge));
    // A null text is refused with or without a length.
    EXPECT_FALSE(JsonReader::Check(nullptr, 3));
    EXPECT_FALSE(JsonReader::Check(nullptr, 0));
}

// The root closes at the last character, so no shorter piece is complete. The text mixes an
// escape, a comment, literals and an exponent, so that cuts also fall in the middle of each of
// them.
TEST(JsonReaderTest, EveryTruncationFailsTheCheck)
{
    const std::string text =
        "{\"Items\":[{\"Gamertag\":\"A\\u00e9\",\"Comparison\":[{\"Value\":\"1:02.5\"}],\"Position\":1,"
        "\"IsPoster\":true,\"Stats\":null} /* c */],\"n\":-1.5e3}";
    ASSERT_TRUE(JsonReader::Check(Wide(text)));
    for (size_t length = 0; length < text.size(); ++length) {
        const qx::String cut = Wide(text.substr(0, length));
        EXPECT_FALSE(JsonReader::Check(cut)) << length;
        EXPECT_FALSE(JsonReader::Parse(cut)) << length;
    }
}

// The source text is destroyed at the end of the inner block, so names and values read afterwards
// must be the document's own copies.
TEST(JsonReaderTest, TheTreeOutlivesTheText)
{
    SafeReferenceCountedPointer<JsonDocument> document;
    {
        const qx::String text(L"{\"name\":\"Ann\",\"list\":[1,2,3]}");
        document = JsonReader::Parse(text);
    }
    ASSERT_TRUE(document);
    // The local pointer is the one owner: the nodes hold no counted reference to the document,
    // which would keep it alive for ever.
    EXPECT_EQ(document->GetReferenceCount(), 1);
    EXPECT_EQ(document->GetRoot().GetMember(L"name")->GetText(), qx::String(L"Ann"));
    EXPECT_EQ(document->GetRoot().GetMember(L"list")->GetSize(), 3u);
}

}  // namespace

/*
 * Fixes the behaviour of the string class: hashing, conversion to and from UTF-8, searching,
 * cutting, parsing numbers and URL encoding. Most tests run a table of cases through one method,
 * with the strings made by the two helpers and the failing case named by SCOPED_TRACE. Lengths and
 * offsets count UTF-16 units, not bytes or characters. A string may also have no text at all,
 * which differs from empty text in HasText but has the same length, hash and equality. Refusals
 * that write to standard error are run inside CapturedStderr.
 */
#include "microedition/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/Captured.h"

namespace {

using midp::SafeReferenceCountedPointer;
using midp::String;

// Passes the pointer on as it is, so a null gives a string without text. Bytes above 0x7F are
// refused, so text with such characters has to come through Utf8.
SafeReferenceCountedPointer<String> Ascii(const char* text)
{
    return SafeReferenceCountedPointer<String>(new String(text));
}

SafeReferenceCountedPointer<String> Utf8(const std::string& text)
{
    return String::FromUTF8(text);
}

TEST(StringTest, HashIsThirtyOneTimesPreviousPlusUnit)
{
    struct Case {
        const char* text;
        int32_t hash;
    };
    // For "ab" the hash is 97 * 31 + 98 = 3105, and for "abc" it is 3105 * 31 + 99 = 96354. The
    // eight units of "HTTP/1.1" go far beyond 32 bits, so that case also fixes the wrapping.
    const Case cases[] = {{"", 0}, {"ab", 3105}, {"abc", 96354}, {"HTTP/1.1", 649369517}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = Ascii(c.text);
        EXPECT_EQ(c.hash, s->HashCode());
        EXPECT_EQ(c.hash, s->HashCode());  // the stored value
    }
    EXPECT_EQ(0, SafeReferenceCountedPointer<String>(new String())->HashCode());
    EXPECT_EQ(0, Ascii(nullptr)->HashCode());
}

TEST(StringTest, LengthCountsUTF16UnitsAndSurrogatePairsSurviveUTF8)
{
    struct Case {
        const char* utf8;
        int units;
    };
    // "e acute", the euro sign, a musical symbol above U+FFFF.
    const Case cases[] = {{"", 0}, {"abc", 3}, {"\xC3\xA9", 1}, {"\xE2\x82\xAC", 1}, {"\xF0\x9D\x84\x9E", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const auto s = Utf8(c.utf8);
        EXPECT_TRUE(s->HasText());
        EXPECT_EQ(c.units, s->Length());
        EXPECT_EQ(std::string(c.utf8), s->ToUTF8());
    }
    // U+1D11E less 0x10000 is 0xD11E. Its upper bits, 0x34, added to 0xD800 give 0xD834, and its
    // lower ten bits, 0x11E, added to 0xDC00 give 0xDD1E.
    const auto pair = Utf8("\xF0\x9D\x84\x9E");
    EXPECT_EQ(0xD834, pair->CharAt(0));
    EXPECT_EQ(0xDD1E, pair->CharAt(1));
    // A lone surrogate leaves as U+FFFD, never as invalid UTF-8.
    const String lone(std::u16string(1, char16_t(0xD834)) + u"x");
    EXPECT_EQ("\xEF\xBF\xBDx", lone.ToUTF8());
}

// Malformed UTF-8 becomes U+FFFD, one for each malformed run, never
// dropped: a body with a bad byte keeps its length and its neighbours.
TEST(StringTest, MalformedUTF8BecomesReplacementCharacters)
{
    // The cut lead E2 82 is a valid beginning, so its two bytes make one U+FFFD. In C0 AF and ED
    // A0 80 the second byte may not follow the first, so each byte is replaced on its own, giving
    // two and three. The literal "a\x80" "b" is split because the b would otherwise be read as a
    // further hex digit.
    const struct {
        const char* name;
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"well-formed", "caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00E9 \U0001F600"},
        {"a stray continuation", "a\x80" "b", u"a\uFFFDb"},
        {"a cut lead at the end", "ab\xE2\x82", u"ab\uFFFD"},
        {"a lead before ASCII", "\xC3(", u"\uFFFD("},
        {"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"a surrogate's bytes", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"a byte that begins nothing", "\xFE" "x", u"\uFFFDx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = Utf8(c.bytes);
        EXPECT_TRUE(s->HasText());
        EXPECT_EQ(s->GetText(), c.units);
    }
}

TEST(StringTest, CStringsAreReadAsAscii)
{
    EXPECT_FALSE(Ascii(nullptr)->HasText());
    EXPECT_EQ(0, Ascii(nullptr)->Length());
    EXPECT_TRUE(Ascii("")->HasText());
    // One byte above 0x7F refuses the whole text: the string ends up without any, not with "caf".
    std::string log = qx::testsupport::CapturedStderr([] { EXPECT_FALSE(Ascii("caf\xC3\xA9")->HasText()); });
    EXPECT_NE(std::string::npos, log.find("above 0x7F")) << log;
    EXPECT_TRUE(Ascii("abc")->Equals("abc"));
    EXPECT_FALSE(Ascii("abc")->Equals("abd"));
    EXPECT_FALSE(Ascii("abc")->Equals(static_cast<const char*>(nullptr)));
    // The C string is not decoded as UTF-8 here, so the same bytes that made the string do not
    // compare equal to it.
    EXPECT_FALSE(Utf8("caf\xC3\xA9")->Equals("caf\xC3\xA9"));
}

TEST(StringTest, CharAtOutsideTheTextIsRefused)
{
    const auto s = Ascii("ab");
    EXPECT_EQ('b', s->CharAt(1));
    const std::string log = qx::testsupport::CapturedStderr([&] {
        // The length is 2, so 2 is the first index outside. The refused call still returns, with
        // 0.
        EXPECT_EQ(0, s->CharAt(2));
        EXPECT_EQ(0, s->CharAt(-1));
    });
    EXPECT_NE(std::string::npos, log.find("CharAt: refused")) << log;
}

TEST(StringTest, CopyCStringFitsTheTerminatorOrWritesNothing)
{
    struct Case {
        const char* utf8;
        int size;
        bool fits;
        const char* written;
    };
    // The size counts bytes and includes the terminating zero: "abc" needs 4, and the two-byte e
    // acute needs 3.
    const Case cases[] = {
        {"abc", 4, true, "abc"},
        {"abc", 3, false, ""},  // no room for the zero
        {"\xC3\xA9", 3, true, "\xC3\xA9"},
        {"\xC3\xA9", 2, false, ""},  // never half a character
        {"", 1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.utf8) + " in " + std::to_string(c.size));
        char buffer[8];
        // Filled with a letter so that a zero left by chance cannot pass for a written one. The
        // empty text expected on failure therefore shows that the terminator was written.
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(c.fits, Utf8(c.utf8)->CopyCString(buffer, c.size));
        EXPECT_STREQ(c.written, buffer);
    }
    char one[1];
    // A null buffer and a size of zero leave nowhere to put even the terminator, so both calls
    // return false.
    qx::testsupport::CapturedStderr([&] {
        EXPECT_FALSE(Ascii("a")->CopyCString(nullptr, 4));
        EXPECT_FALSE(Ascii("a")->CopyCString(one, 0));
    });
}

TEST(StringTest, EqualsComparesTextsAndHoldsItsArgument)
{
    // Two separate objects with the same text, so equality cannot come from the address.
    const auto a = Ascii("same");
    const auto b = Ascii("same");
    EXPECT_TRUE(a->Equals(b.get()));
    // The cast selects the overload for any object, which has to find out for itself that it was
    // given a string.
    EXPECT_TRUE(a->Equals(static_cast<const midp::Object*>(b.get())));
    EXPECT_TRUE(a->Equals(a.get()));
    EXPECT_FALSE(a->Equals(static_cast<String*>(nullptr)));
    EXPECT_FALSE(a->Equals(Ascii("samE").get()));
    EXPECT_FALSE(a->Equals(Ascii("sam").get()));
    // Both empty: a string without text equals the empty text.
    EXPECT_TRUE(Ascii("")->Equals(Ascii(nullptr).get()));
    // A string nobody holds yet is consumed by the call (the address
    // checker sees a leak otherwise).
    EXPECT_TRUE(a->Equals(new String("same")));
    // The virtual form refuses other objects.
    const midp::Object other;
    EXPECT_FALSE(a->Equals(&other));
}

TEST(StringTest, IndexOfSearchesFromAnOffset)
{
    struct Case {
        char16_t unit;
        int from;
        int index;
    };
    const auto s = Ascii("a:b:c");
    // The search includes the starting offset: from 1 it finds the colon at 1, and from 2 the one
    // at 3. An offset of 5, the length, finds nothing, and -1 finds nothing either instead of
    // being taken as 0.
    const Case cases[] = {{':', 0, 1}, {':', 1, 1}, {':', 2, 3}, {':', 4, -1}, {'a', 5, -1}, {'a', -1, -1}, {'z', 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(c.index, s->IndexOf(c.unit, c.from));
    }
}

TEST(StringTest, SubstringTakesUnitsUpToTheEnd)
{
    struct Case {
        int from;
        int to;  // -1: the one-argument form
        bool hasText;
        const char* text;
    };
    // The end is exclusive, so 1 to 3 of "hello" is "el". A start at or past the length, or an
    // empty range, gives a string without text and not an empty text, though it still equals "".
    const Case cases[] = {
        {0, -1, true, "hello"}, {1, 3, true, "el"}, {4, 5, true, "o"},
        {5, -1, false, ""},  // from at the length
        {7, 9, false, ""},  {2, 2, false, ""},  // empty range
    };
    const auto s = Ascii("hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        // The marker -1 selects the overload and is not itself passed to Substring.
        const auto sub = c.to < 0 ? s->Substring(c.from) : s->Substring(c.from, c.to);
        ASSERT_TRUE(sub);
        EXPECT_EQ(c.hasText, sub->HasText());
        EXPECT_TRUE(sub->Equals(c.text));
    }
    EXPECT_EQ(0, s->Substring(5)->Length());
    // A negative start, an end before the start and an end past the length are refused. The last
    // is not shortened to fit: 1 to 6 of five units gives no text, not "ello".
    const std::string log = qx::testsupport::CapturedStderr([&] {
        EXPECT_FALSE(s->Substring(-1, 2)->HasText());
        EXPECT_FALSE(s->Substring(3, 2)->HasText());
        EXPECT_FALSE(s->Substring(1, 6)->HasText());
    });
    EXPECT_NE(std::string::npos, log.find("Substring: refused")) << log;
}

TEST(StringTest, StartsWithChecksThePrefixFitsAtTheOffset)
{
    struct Case {
        const char* text;
        const char* prefix;
        int from;
        bool starts;
    };
    // The status line has 15 units, so "OK!" at 13 would need 16 and fails. An empty prefix still
    // needs an offset inside the text: it matches at 0 in "abc", but not at 15 here, nor at 0 in
    // an empty text.
    const Case cases[] = {
        {"HTTP/1.1 200 OK", "HTTP/1.", 0, true},
        {"HTTP", "HTTP/1.", 0, false},
        {"HTTP/1.1 200 OK", "200", 9, true},
        {"HTTP/1.1 200 OK", "OK!", 13, false},  // runs past the end
        {"HTTP/1.1 200 OK", "K", 14, true},
        {"HTTP/1.1 200 OK", "", 15, false},  // from at the length
        {"abc", "", 0, true},
        {"", "", 0, false},
        {"abc", "b", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.prefix);
        EXPECT_EQ(c.starts, Ascii(c.text)->StartsWith(Ascii(c.prefix).get(), c.from));
    }
    // Without an offset the prefix is looked for at the beginning.
    EXPECT_TRUE(Ascii("HTTP/1.1")->StartsWith(new String("HTTP")));
    EXPECT_FALSE(Ascii("HTTP/1.1")->StartsWith(nullptr));
}

TEST(StringTest, IntegerParsersTakeOnlyDecimalsThatFit)
{
    struct Case {
        const char* text;
        bool int32;
        int int32Value;
        bool uint32;
        unsigned uint32Value;
        bool int64;
        long long int64Value;
    };
    // Each type is tried at its limits and one step beyond: 2147483648 is too large for int32 but
    // fits the other two, and -1 is refused as unsigned instead of wrapping to 4294967295. The
    // lowest values are written as a subtraction because their digits without the sign do not fit
    // the signed type. Signs other than one leading minus, spaces and trailing characters fail the
    // whole text.
    const Case cases[] = {
        {"0", true, 0, true, 0u, true, 0},
        {"200", true, 200, true, 200u, true, 200},
        {"-2147483648", true, -2147483647 - 1, false, 0u, true, -2147483648ll},
        {"2147483647", true, 2147483647, true, 2147483647u, true, 2147483647ll},
        {"2147483648", false, 0, true, 2147483648u, true, 2147483648ll},
        {"4294967295", false, 0, true, 4294967295u, true, 4294967295ll},
        {"4294967296", false, 0, false, 0u, true, 4294967296ll},
        {"-1", true, -1, false, 0u, true, -1},
        {"9223372036854775807", false, 0, false, 0u, true, 9223372036854775807ll},
        {"-9223372036854775808", false, 0, false, 0u, true, -9223372036854775807ll - 1},
        {"9223372036854775808", false, 0, false, 0u, false, 0},
        {"99999999999999999999", false, 0, false, 0u, false, 0},
        {"", false, 0, false, 0u, false, 0},
        {"-", false, 0, false, 0u, false, 0},
        {"+5", false, 0, false, 0u, false, 0},
        {" 5", false, 0, false, 0u, false, 0},
        {"5 ", false, 0, false, 0u, false, 0},
        {"1.5", false, 0, false, 0u, false, 0},
        {"12a", false, 0, false, 0u, false, 0},
        {"--1", false, 0, false, 0u, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = Ascii(c.text);
        // The outputs are compared only where parsing succeeds, and 12345 is not an expected value
        // in the table, so a parser that returned true without storing a result would be caught.
        int i32 = 12345;
        unsigned u32 = 12345;
        long long i64 = 12345;
        EXPECT_EQ(c.int32, s->ToInt32(i32));
        EXPECT_EQ(c.uint32, s->ToUInt32(u32));
        EXPECT_EQ(c.int64, s->ToInt64(i64));
        if (c.int32) {
            EXPECT_EQ(c.int32Value, i32);
        }
        if (c.uint32) {
            EXPECT_EQ(c.uint32Value, u32);
        }
        if (c.int64) {
            EXPECT_EQ(c.int64Value, i64);
        }
    }
    int none = 7;
    EXPECT_FALSE(Ascii(nullptr)->ToInt32(none));
}

TEST(StringTest, UrlEncodeEscapesEveryByteButTheUnreservedSet)
{
    struct Case {
        const char* utf8;
        const char* encoded;
    };
    // Escaping works on UTF-8 bytes, so the e acute becomes %C3%A9, with upper-case hex digits. A
    // space becomes %20 and not a plus. Slashes, ampersands and equals signs are escaped too, so
    // this suits a single name or value and would break an address that is already put together.
    const Case cases[] = {
        {"a b&c=d/\xC3\xA9", "a%20b%26c%3Dd%2F%C3%A9"},
        {"-._~", "-._~"},
        {"AZaz09", "AZaz09"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"\xF0\x9D\x84\x9E", "%F0%9D%84%9E"},
        {"\n\x7F", "%0A%7F"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_TRUE(Utf8(c.utf8)->UrlEncode()->Equals(c.encoded));
    }
}

TEST(StringTest, ValueOfWritesDecimals)
{
    // The lowest value has no positive counterpart in its own type, so writing it by negating
    // first would overflow. The int and the long long limits are both covered.
    EXPECT_TRUE(String::ValueOf(-2147483647 - 1)->Equals("-2147483648"));
    EXPECT_TRUE(String::ValueOf(0)->Equals("0"));
    EXPECT_TRUE(String::ValueOf(-9223372036854775807ll - 1)->Equals("-9223372036854775808"));
    EXPECT_TRUE(String::ValueOf(1234567890123ll)->Equals("1234567890123"));
}

}  // namespace

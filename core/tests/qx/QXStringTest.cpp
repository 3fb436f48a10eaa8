/*
 * Checks the conversion between wide strings and UTF-8 in both directions, then stream output and
 * formatted appending. Most texts are built from numbers by Bytes and Wide, and failures are
 * printed through Hex and Codes, which make invisible or malformed content readable. Encoding is
 * checked three ways that must agree: the counted size, the returned string and a raw buffer.
 * Decoding must get past malformed input and keep the well-formed characters around it.
 */
#include "qx/QXString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Takes int because, where char is signed, a braced list of char would reject a constant such as
// 0xC3 as narrowing.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Adds one element for each value, zeros included. With a 16-bit wchar_t the cast would cut
// 0x1F600 to 0xF600, so the tables count on a 32-bit one.
qx::String Wide(std::initializer_list<uint32_t> values)
{
    qx::String s;
    for (uint32_t v : values)
        s.push_back(static_cast<wchar_t>(v));
    return s;
}

std::string Hex(const std::string& bytes)
{
    std::ostringstream os;
    // Unsigned, so that 0xC3 prints as c3 and not sign-extended as ffffffc3. The width holds for
    // one output only and is set again for each byte.
    for (unsigned char c : bytes)
        os << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(c) << ' ';
    return os.str();
}

std::string Codes(const qx::String& s)
{
    std::ostringstream os;
    for (wchar_t c : s)
        os << "U+" << std::hex << std::uppercase << static_cast<uint32_t>(c) << ' ';
    return os.str();
}

TEST(QXStringTest, EncodesEachRangeAndSizeAgreesWithTheBytes)
{
    struct Case {
        qx::String text;
        std::string utf8;
    };
    // The length grows at 0x80, 0x800 and 0x10000, and both sides of each border are listed. As a
    // worked example, 0x20AC splits into the bit groups 0x2, 0x02 and 0x2C, which become 0xE2,
    // 0x82 and 0xAC.
    const Case cases[] = {
        {Wide({}), Bytes({})},
        {Wide({0x00}), Bytes({0x00})},
        {Wide({0x41}), Bytes({0x41})},
        {Wide({0x7F}), Bytes({0x7F})},
        {Wide({0x80}), Bytes({0xC2, 0x80})},
        {Wide({0xE9}), Bytes({0xC3, 0xA9})},
        {Wide({0x7FF}), Bytes({0xDF, 0xBF})},
        {Wide({0x800}), Bytes({0xE0, 0xA0, 0x80})},
        {Wide({0x20AC}), Bytes({0xE2, 0x82, 0xAC})},
        // Surrogates are written like any other three-byte value.
        {Wide({0xD800}), Bytes({0xED, 0xA0, 0x80})},
        {Wide({0xFFFF}), Bytes({0xEF, 0xBF, 0xBF})},
        {Wide({0x10000}), Bytes({0xF0, 0x90, 0x80, 0x80})},
        {Wide({0x1F600}), Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {Wide({0x10FFFF}), Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        // Past the last code point, and negative elements: U+FFFD.
        {Wide({0x110000}), Bytes({0xEF, 0xBF, 0xBD})},
        {Wide({0x7FFFFFFF}), Bytes({0xEF, 0xBF, 0xBD})},
        {Wide({0xFFFFFFFF}), Bytes({0xEF, 0xBF, 0xBD})},
        {Wide({0x61, 0xE9, 0x20AC}), Bytes({0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Codes(c.text));
        EXPECT_EQ(qx::StringGetSizeUTF8(c.text), static_cast<int32_t>(c.utf8.size()));
        const std::string encoded = qx::StringToStdString(c.text);
        EXPECT_EQ(Hex(encoded), Hex(c.utf8));

        // Into a raw buffer of exactly the counted size (an overrun is a
        // sanitizer error), as the database writer does.
        std::unique_ptr<char[]> raw(new char[c.utf8.size() + 1]);
        // The returned pointer marks the end of what was written, so its distance from the start
        // must be the size. The bytes are then compared by length, not up to a terminator, because
        // a zero may be part of the text.
        char* end = qx::WcharToUTF8(c.text.begin(), c.text.end(), raw.get());
        EXPECT_EQ(end - raw.get(), static_cast<std::ptrdiff_t>(c.utf8.size()));
        EXPECT_EQ(Hex(std::string(raw.get(), c.utf8.size())), Hex(c.utf8));
    }
}

TEST(QXStringTest, DecodesWellFormedAndMalformedInput)
{
    struct Case {
        std::string utf8;
        qx::String text;
        const char* why;
    };
    // Three outcomes are told apart: a byte that cannot start a sequence is skipped, a sequence
    // cut short disappears, and a complete one with a forbidden value becomes a single U+FFFD. For
    // example, 0xC0 0xAF carries the bits of 0x2F, a slash, in two bytes where one is enough, so
    // it is replaced.
    const Case cases[] = {
        {Bytes({}), Wide({}), "empty"},
        {Bytes({0xC3, 0xA9}), Wide({0xE9}), "two bytes"},
        {Bytes({0xE2, 0x82, 0xAC}), Wide({0x20AC}), "three bytes"},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), Wide({0x1F600}), "four bytes"},
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), Wide({0x10FFFF}), "last code point"},
        {Bytes({0xED, 0x9F, 0xBF}), Wide({0xD7FF}), "just below the surrogates"},
        {Bytes({0x41, 0x00, 0x42}), Wide({0x41, 0x00, 0x42}), "a zero byte is an ordinary character"},
        {Bytes({0x80, 0x41}), Wide({0x41}), "stray continuation byte skipped"},
        {Bytes({0xF8, 0x41}), Wide({0x41}), "0xF8 skipped"},
        {Bytes({0xFF, 0xFE, 0x41}), Wide({0x41}), "0xFF and 0xFE skipped"},
        {Bytes({0xE2, 0x82}), Wide({}), "sequence open at the end dropped"},
        {Bytes({0x41, 0xF0, 0x9F, 0x98}), Wide({0x41}), "four-byte sequence cut short"},
        // The byte that interrupts a sequence is decoded again, not lost.
        {Bytes({0xC3, 0x41, 0x42}), Wide({0x41, 0x42}), "interrupted by ASCII"},
        {Bytes({0xF0, 0x9F, 0x98, 0x41}), Wide({0x41}), "interrupted on the last byte"},
        {Bytes({0xC3, 0xC3, 0xA9}), Wide({0xE9}), "interrupted by a new lead byte"},
        {Bytes({0xE2, 0xF0, 0x9F, 0x98, 0x80}), Wide({0x1F600}), "three-byte lead cut by a four-byte one"},
        // Overlong forms, surrogates and values past U+10FFFF: U+FFFD, so
        // no NUL or slash can be spelled in disguise.
        {Bytes({0xC0, 0x80}), Wide({0xFFFD}), "overlong NUL"},
        {Bytes({0xC0, 0xAF}), Wide({0xFFFD}), "overlong slash"},
        {Bytes({0xC1, 0xBF}), Wide({0xFFFD}), "overlong two-byte"},
        {Bytes({0xE0, 0x80, 0x80}), Wide({0xFFFD}), "overlong three-byte NUL"},
        {Bytes({0xE0, 0x9F, 0xBF}), Wide({0xFFFD}), "overlong three-byte maximum"},
        {Bytes({0xF0, 0x80, 0x80, 0x80}), Wide({0xFFFD}), "overlong four-byte NUL"},
        {Bytes({0xF0, 0x8F, 0xBF, 0xBF}), Wide({0xFFFD}), "overlong four-byte maximum"},
        {Bytes({0xED, 0xA0, 0x80}), Wide({0xFFFD}), "first surrogate"},
        {Bytes({0xED, 0xBF, 0xBF}), Wide({0xFFFD}), "last surrogate"},
        {Bytes({0xF4, 0x90, 0x80, 0x80}), Wide({0xFFFD}), "U+110000"},
        {Bytes({0xF7, 0xBF, 0xBF, 0xBF}), Wide({0xFFFD}), "U+1FFFFF"},
        {Bytes({0xC0, 0x80, 0x41}), Wide({0xFFFD, 0x41}), "decoding goes on after a replacement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + Hex(c.utf8));
        // Both entry points get the same bytes and must agree. The row with a zero byte shows that
        // neither stops there.
        EXPECT_EQ(Codes(qx::StringFromStdString(c.utf8)), Codes(c.text));
        EXPECT_EQ(Codes(qx::StringFromUTF8(c.utf8.data(), static_cast<int32_t>(c.utf8.size()))), Codes(c.text));
    }
}

TEST(QXStringTest, DecoderReadsExactlyTheCountGiven)
{
    const std::string bytes = Bytes({0x61, 0xC3, 0xA9, 0x62});
    struct Case {
        int32_t count;
        qx::String text;
    };
    // The count is in bytes, not characters: 2 ends inside the pair 0xC3 0xA9, so only 0x61 comes
    // out, and 3 completes it.
    const Case cases[] = {
        {0, Wide({})},
        {-1, Wide({})},
        {1, Wide({0x61})},
        {2, Wide({0x61})},  // the sequence is still open when the count runs out
        {3, Wide({0x61, 0xE9})},
        {4, Wide({0x61, 0xE9, 0x62})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(qx::StringFromUTF8(bytes.data(), c.count)), Codes(c.text)) << "count " << c.count;

    // Any byte position type will do, not only pointers.
    const std::vector<unsigned char> vec(bytes.begin(), bytes.end());
    EXPECT_EQ(qx::StringFromUTF8(vec.begin(), 4), Wide({0x61, 0xE9, 0x62}));
}

TEST(QXStringTest, EveryCodePointSurvivesTheRoundTrip)
{
    qx::String all;
    for (uint32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are left out because the encoder writes them but the decoder turns them into
        // U+FFFD, so they would not come back unchanged.
        if (c < 0xD800 || c > 0xDFFF)
            all.push_back(static_cast<wchar_t>(c));
    }
    const std::string utf8 = qx::StringToStdString(all);
    EXPECT_EQ(static_cast<int32_t>(utf8.size()), qx::StringGetSizeUTF8(all));
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of over a million
    // characters.
    EXPECT_TRUE(qx::StringFromStdString(utf8) == all);
}

TEST(QXStringTest, CStringStopsAtTheFirstZeroAndNullIsEmpty)
{
    // The array goes on after its zero, so reading by array size instead of up to the zero would
    // bring in "cd".
    const char text[] = "ab\0cd";
    EXPECT_EQ(qx::StringFromCString(text), Wide({0x61, 0x62}));
    EXPECT_EQ(qx::StringFromCString("\xC3\xA9"), Wide({0xE9}));
    EXPECT_EQ(qx::StringFromCString(""), Wide({}));
    EXPECT_EQ(qx::StringFromCString(nullptr), Wide({}));
}

TEST(QXStringTest, StreamPadsByCharacterCountBeforeTheTextAndKeepsTheWidth)
{
    struct Case {
        qx::String text;
        int width;
        bool left;
        std::string written;
    };
    // The padding is the width minus the number of characters, or nothing when the text is longer:
    // "ab" at width 5 gets three spaces, "abc" at width 2 none.
    const Case cases[] = {
        {Wide({}), 0, false, ""},
        {Wide({}), 3, false, "   "},
        {Wide({0x61, 0x62}), 5, false, "   ab"},
        // The padding goes first whatever the adjustment says.
        {Wide({0x61, 0x62}), 5, true, "   ab"},
        {Wide({0x61, 0x62, 0x63}), 2, false, "abc"},
        // Width counts characters, not bytes: one two-byte character.
        {Wide({0xE9}), 2, false, Bytes({0x20, 0xC3, 0xA9})},
    };
    for (const Case& c : cases) {
        std::ostringstream os;
        if (c.left)
            os << std::left;
        os.width(c.width);
        os << c.text;
        EXPECT_EQ(Hex(os.str()), Hex(c.written)) << Codes(c.text) << " width " << c.width;
        // Standard string output sets the width back to 0. This operator does not, so a width set
        // once also pads the text after it.
        EXPECT_EQ(os.width(), c.width) << "the width is left for the next output";
    }

    // A stream made with a null buffer starts with badbit set; the output must cope with that and
    // leave the bit on.
    std::ostream unbuffered(nullptr);
    unbuffered << Wide({0x61});
    EXPECT_TRUE(unbuffered.bad());
}

TEST(QXStringTest, FormattedAppendGrowsAsNeededAndRefusesWhatCannotBeMade)
{
    qx::String s(L"Lap ");
    EXPECT_TRUE(qx::append_sprintf(s, L"%d of %ls", 3, L"five"));
    EXPECT_EQ(qx::String(L"Lap 3 of five"), s);

    // Longer than the first buffer.
    qx::String wide;
    // The 7 is right-aligned behind 4999 spaces, so it sits at index 4999, the bar at 5000, and
    // the size is 5001.
    EXPECT_TRUE(qx::append_sprintf(wide, L"%5000d|", 7));
    ASSERT_EQ(5001u, wide.size());
    EXPECT_EQ(L'7', wide[4999]);

    const struct {
        const wchar_t* format;
        const char* narrow;
    } bad[] = {
        {L"%s", "\xff\xfe"},  // bytes the C locale cannot turn into characters
        {L"%2000000s", "x"},    // beyond the longest text made
    };
    for (const auto& b : bad) {
        // A fresh string for each case shows that a refused append leaves the earlier text as it
        // was, with no partial output.
        qx::String kept(L"kept");
        EXPECT_FALSE(qx::append_sprintf(kept, b.format, b.narrow)) << b.narrow;
        EXPECT_EQ(qx::String(L"kept"), kept);
    }
    EXPECT_FALSE(qx::append_sprintf(s, nullptr));
}

}  // namespace

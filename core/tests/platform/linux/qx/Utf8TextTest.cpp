/*
 * Checks the UTF-8 helpers: which byte strings are well formed, where a byte limit may cut, how to
 * step back or split by characters, and what is dropped from one-line text. Three of the four
 * tests use kMixed, 10 bytes with one character of each length from 1 to 4; limits and positions
 * count bytes, not characters.
 */
#include "platform/linux/qx/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "a", "é" (2 bytes), "€" (3 bytes), "𝄞" (4 bytes).
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";

TEST(Utf8TextTest, OnlyWellFormedTextIsValid)
{
    // The literal "\xC3" "a" is split because the hex escape would otherwise take the a as another
    // digit. ED A0 80 would decode to U+D800, and F4 90 80 80 to U+110000, one past the highest
    // code point.
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"mixed lengths", kMixed, true},
        {"stray continuation", "a\x80", false},
        {"sequence cut short", "\xE2\x82", false},
        {"interrupted sequence", "\xC3" "a", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong NUL", "\xE0\x80\x80", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"byte 0xFF", "\xFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::utf8::IsValid(c.bytes), c.valid) << c.name;
}

TEST(Utf8TextTest, ALimitCutsAtTheLastWholeCharacterThatFits)
{
    // Character ends in kMixed: 1, 3, 6, 10.
    const struct {
        size_t limit;
        size_t fit;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}, {100, 10}};
    // At limit 5 the "€" does not fit, as it ends at 6, so the fit falls back to 3.
    for (const auto& c : cases) {
        const size_t fit = qx::utf8::FitLength(kMixed, c.limit);
        EXPECT_EQ(fit, c.fit) << "limit " << c.limit;
        EXPECT_TRUE(qx::utf8::IsValid(kMixed.substr(0, fit))) << "limit " << c.limit;
    }
    // Bytes that are no text end the fit where they begin.
    EXPECT_EQ(qx::utf8::FitLength("ab\xFF" "cd", 10), 2u);
}

TEST(Utf8TextTest, StepsBackAndSplitsByWholeCharacters)
{
    EXPECT_EQ(qx::utf8::PreviousCharacterStart(kMixed, 10), 6u);
    EXPECT_EQ(qx::utf8::PreviousCharacterStart(kMixed, 6), 3u);
    EXPECT_EQ(qx::utf8::PreviousCharacterStart(kMixed, 3), 1u);
    EXPECT_EQ(qx::utf8::PreviousCharacterStart(kMixed, 1), 0u);
    EXPECT_EQ(qx::utf8::PreviousCharacterStart(kMixed, 0), 0u);
    // A position past the end counts as the end, so 99 gives the same start as 10.
    EXPECT_EQ(qx::utf8::PreviousCharacterStart(kMixed, 99), 6u);
    EXPECT_EQ(qx::utf8::SplitCharacters(kMixed),
              (std::vector<std::string>{"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"}));
}

TEST(Utf8TextTest, ControlCharactersAreTakenOutOfOneLineText)
{
    // DEL (0x7F) goes along with the codes below 0x20, while both bytes of "é" stay.
    EXPECT_EQ(qx::utf8::WithoutControlCharacters("a\tb\nc\x7F\xC3\xA9\r"), "abc\xC3\xA9");
}

}  // namespace

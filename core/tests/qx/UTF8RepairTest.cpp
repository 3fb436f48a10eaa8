/*
 * Runs qx::RepairUTF8 over a table of inputs, checking the repaired text and the number of
 * replacements. Each expected output is then repaired again and must come back unchanged.
 */
#include "qx/UTF8Repair.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

// Each ill-formed run becomes one U+FFFD; the cases are the standard's own
// kinds of fault, each beside well-formed text.
TEST(UTF8Repair, EachIllFormedRunBecomesOneReplacement)
{
    // The count depends on where a sequence stops being possible: E2 82 is a valid beginning, so
    // it gives one replacement, while 80 cannot follow E0, so E0 80 AF gives three.
    const struct {
        const char* name;
        // A std::string carries its length, so the NUL row keeps all three bytes.
        std::string in;
        std::string out;
        size_t replaced;
    } cases[] = {
        {"ASCII", "plain text", "plain text", 0},
        {"empty", "", "", 0},
        {"well-formed two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 0},
        {"the highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", 0},
        {"a stray continuation", "a\x80z", "a" + kFFFD + "z", 1},
        {"two stray continuations", "\x80\xBF", kFFFD + kFFFD, 2},
        {"a lead at the end", "ab\xC3", "ab" + kFFFD, 1},
        {"a three-byte lead cut after one continuation", "\xE2\x82", kFFFD, 1},
        {"a lead before ASCII", "\xC3(x", kFFFD + "(x", 1},
        {"an overlong two-byte form", "\xC0\xAF", kFFFD + kFFFD, 2},
        {"an overlong three-byte form", "\xE0\x80\xAF", kFFFD + kFFFD + kFFFD, 3},
        {"a surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD, 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD, 4},
        {"a byte that begins nothing", "\xFF", kFFFD, 1},
        {"a four-byte lead cut before its last", "\xF0\x9F\x98z", kFFFD + "z", 1},
        {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects 99, so a call that leaves the count unwritten fails even where 0 is
        // expected.
        size_t replaced = 99;
        EXPECT_EQ(qx::RepairUTF8(c.in, &replaced), c.out);
        EXPECT_EQ(replaced, c.replaced);
        // Mended text is left as it is.
        EXPECT_EQ(qx::RepairUTF8(c.out), c.out);
    }
}

}  // namespace

/*
 * Pins down the fixed 132-byte wire form of a text: 32 four-byte units and a four-byte count.
 * Expected bytes are built separately with WireStringBytes, then compared with what the
 * conversions between text, struct and bytes give. Sending cuts long texts; receiving replaces
 * unusable units and limits the count, while input of the wrong size is refused outright. Each of
 * those receiving cases also writes to stderr, so the tests capture that output and check it.
 */
#include "multiplayer/data/NetworkString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../WireStringBytes.h"
#include "support/Captured.h"

namespace multiplayer {
namespace data {
namespace {

// Neighbouring letters differ, so a text shifted or cut at the wrong place does not compare equal
// by chance.
qx::String Letters(size_t n)
{
    qx::String text;
    for (size_t i = 0; i < n; ++i)
        text.push_back(static_cast<wchar_t>(L'a' + i % 26));
    return text;
}

// Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function that
// returns void.
NetworkStringStruct Read(const std::vector<uint8_t>& bytes)
{
    NetworkStringStruct wire;
    EXPECT_TRUE(NetworkString::FromBytes(bytes.data(), bytes.size(), wire));
    return wire;
}

TEST(NetworkStringTest, TextsAreCutToThirtyTwoUnitsWithAnEllipsis)
{
    // A text of exactly 32 fits whole. From 33 on, one unit goes to the ellipsis, so only 31
    // letters are kept.
    const struct {
        size_t length;
        size_t kept;
        bool ellipsis;
    } cases[] = {{0, 0, false}, {1, 1, false}, {31, 31, false}, {32, 32, false}, {33, 31, true}, {40, 31, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const qx::String text = Letters(c.length);
        NetworkStringStruct wire;
        wire.units[31] = 0x99;  // filled afresh
        NetworkString::ToStruct(text, wire);
        // The bytes as the wire has them, from the table of the form.
        mptest::WireStringBytes expected;
        for (size_t i = 0; i < c.kept; ++i)
            expected.Unit(static_cast<uint32_t>(text[i]));
        if (c.ellipsis)
            expected.Unit(0x2026);
        const std::vector<uint8_t> bytes = expected.Bytes();
        ASSERT_EQ(132u, bytes.size());
        // Comparing all 132 bytes covers the unused units too, so anything left in them from
        // before the call would fail here.
        EXPECT_EQ(0, std::memcmp(bytes.data(), &wire, 132));
        const qx::String back = NetworkString::ToString(wire);
        EXPECT_EQ(c.ellipsis ? text.substr(0, 31) + L"\u2026" : text, back);
        const NetworkString made(text);
        EXPECT_EQ(text, made.GetText()) << "the text is kept whole";
        EXPECT_EQ(0, std::memcmp(&made.GetStruct(), &wire, 132));
        // The length counts units on the wire: a text of 40 gives 31 + 1 = 32, although GetText
        // still returns all 40.
        EXPECT_EQ(c.kept + (c.ellipsis ? 1 : 0), made.GetLength());
    }
}

// Received units go into names that are drawn and logged.
TEST(NetworkStringTest, ReceivedUnitsThatAreNoCharacterReadAsReplacement)
{
    // Control characters below 0x20, the surrogates 0xD800 to 0xDFFF and values above 0x10FFFF are
    // replaced by U+FFFD. Space and 0x10FFFF are the nearest values that pass. The casts need the
    // 32-bit wchar_t of Linux.
    const struct {
        const char* name;
        uint32_t unit;
        wchar_t read;
    } cases[] = {
        {"letter", 'Z', L'Z'},
        {"space", 0x20, L' '},
        {"ellipsis", 0x2026, 0x2026},
        {"last plane", 0x10FFFF, static_cast<wchar_t>(0x10FFFF)},
        {"emoji", 0x1F697, static_cast<wchar_t>(0x1F697)},
        {"NUL", 0, 0xFFFD},
        {"newline", 0x0A, 0xFFFD},
        {"unit separator", 0x1F, 0xFFFD},
        {"high surrogate", 0xD800, 0xFFFD},
        {"lone low surrogate", 0xDFFF, 0xFFFD},
        {"past the last plane", 0x110000, 0xFFFD},
        {"top bit", 0xFFFFFFFFu, 0xFFFD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit under test sits between two letters, which shows that only it is replaced and
        // its neighbours keep their places.
        const NetworkStringStruct wire = Read(mptest::WireStringBytes().Unit('a').Unit(c.unit).Unit('b').Bytes());
        std::string log;
        qx::String text;
        log = qx::testsupport::CapturedStderr([&] { text = NetworkString::ToString(wire); });
        EXPECT_EQ((qx::String{L'a', c.read, L'b'}), text);
        // The expected U+FFFD doubles as the mark of a bad unit: the log must mention it for those
        // rows and stay silent about it for the others.
        EXPECT_EQ(c.read == 0xFFFD, log.find("U+FFFD") != std::string::npos) << log;
        // A name made from it holds the same units on both sides.
        qx::testsupport::CapturedStderr([&] {
            const NetworkString name(wire);
            EXPECT_EQ(text, name.GetText());
            EXPECT_EQ(static_cast<uint32_t>(c.read), name.GetStruct().units[1]);
        });
    }
}

TEST(NetworkStringTest, AReceivedCountIsBoundAndUnusedUnitsAreIgnored)
{
    const struct {
        const char* name;
        uint32_t length;
        size_t read;
        bool logged;
    } cases[] = {
        {"empty", 0, 0, false},
        {"three", 3, 3, false},
        {"all", 32, 32, false},
        {"33", 33, 32, true},
        {"huge", 0xFFFFFFFFu, 32, true},
    };
    mptest::WireStringBytes full;
    for (int i = 0; i < 32; ++i)
        full.Unit(static_cast<uint32_t>('A' + i % 26));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All 32 units stay filled while only the count changes, so the count alone decides how
        // much is read. 33 and 0xFFFFFFFF both read as 32.
        const NetworkStringStruct wire = Read(full.Length(c.length).Bytes());
        qx::String text;
        const std::string log = qx::testsupport::CapturedStderr([&] { text = NetworkString::ToString(wire); });
        EXPECT_EQ(c.read, text.size());
        EXPECT_EQ(c.logged, log.find("reads as 32") != std::string::npos) << log;
        qx::testsupport::CapturedStderr([&] {
            const NetworkString name(wire);
            EXPECT_EQ(c.read, name.GetLength());
            // Letters beyond the count were present in the received struct, so zeros here show
            // that the name does not carry them on.
            for (size_t i = c.read; i < 32; ++i)
                EXPECT_EQ(0u, name.GetStruct().units[i]) << "unused units are zero";
        });
    }
}

TEST(NetworkStringTest, OnlyTheWholeFormIsRead)
{
    const std::vector<uint8_t> bytes = mptest::WireStringBytes().Unit('x').Bytes();
    // An empty input and the sizes one below and one above 132. The preset length of 9 shows that
    // a refusal leaves the output struct untouched.
    for (size_t size : {size_t(0), size_t(131), size_t(133)}) {
        std::vector<uint8_t> cut = bytes;
        cut.resize(size);
        NetworkStringStruct wire;
        wire.length = 9;
        bool read = true;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { read = NetworkString::FromBytes(cut.empty() ? nullptr : cut.data(), cut.size(), wire); });
        EXPECT_FALSE(read) << size;
        EXPECT_EQ(9u, wire.length) << size;
        EXPECT_NE(std::string::npos, log.find("refused")) << log;
    }
}

}  // namespace
}  // namespace data
}  // namespace multiplayer

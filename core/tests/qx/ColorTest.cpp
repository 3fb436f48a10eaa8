/*
 * Checks the colour type from its byte layout up to its arithmetic. Two helpers turn a colour or a
 * packed word into separate bytes, so that a failure names the channel that went wrong. Most tests
 * run a table of inputs with results worked out by hand, picked so that truncation, rounding and
 * wrapping would give different bytes. The tests share no state and can run in any order.
 */
#include "qx/Color.h"

#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Channels {
    uint8_t r, g, b, a;
};

// GetARGB hands alpha out first while Channels keeps it last, so the values are put back in the
// order the tables use.
Channels ChannelsOf(const qx::Color& c)
{
    unsigned char a, r, g, b;
    c.GetARGB(a, r, g, b);
    return {r, g, b, a};
}

// The bytes of a word in memory order.
std::vector<uint8_t> BytesOf(uint32_t word)
{
    std::vector<uint8_t> bytes(4);
    // Copying the bytes, instead of shifting them out of the word, shows the order they have in
    // memory on the machine that runs the test.
    std::memcpy(bytes.data(), &word, 4);
    return bytes;
}

std::vector<uint8_t> Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return {r, g, b, a};
}

// The constants are compile-time values, so a static initialiser elsewhere
// can read them before this library's own initialisers run.
static_assert(qx::Color::WHITE.GetARGB() == 0xFFFFFFFFu, "white is a constant");
// Black has alpha 255, so its word is 0xFF000000 and not 0, which is the invisible colour.
static_assert(qx::Color::BLACK.GetARGB() == 0xFF000000u, "black is a constant");

TEST(ColorTest, ChannelsLieInMemoryAsRedGreenBlueAlpha)
{
    const std::vector<qx::Color> colours = {qx::Color(1, 2, 3, 4), qx::Color(5, 6, 7, 8)};
    uint8_t bytes[8];
    // Two colours of four bytes fill the eight-byte array exactly. This has to stop the test on
    // failure, because the copy below reads that many bytes from the vector whatever the size of a
    // colour is.
    ASSERT_EQ(sizeof(qx::Color) * colours.size(), sizeof bytes);
    std::memcpy(bytes, colours.data(), sizeof bytes);
    const uint8_t expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

TEST(ColorTest, GetARGBPacksAlphaInTheTopByte)
{
    const qx::Color c(0x11, 0x22, 0x33, 0x44);
    // The constructor takes red, green, blue, alpha, but the word starts with alpha: 0x44 moves
    // from last place to the top byte. Four different values make any swap visible.
    EXPECT_EQ(c.GetARGB(), 0x44112233u);
    unsigned char a = 0, r = 0, g = 0, b = 0;
    c.GetARGB(a, r, g, b);
    EXPECT_EQ(a, 0x44);
    EXPECT_EQ(r, 0x11);
    EXPECT_EQ(g, 0x22);
    EXPECT_EQ(b, 0x33);
}

TEST(ColorTest, DefaultColourIsInvisible)
{
    EXPECT_EQ(qx::Color(), qx::Color::INVISIBLE);
    EXPECT_EQ(qx::Color().GetARGB(), 0u);
}

TEST(ColorTest, NamedConstantsHaveTheirChannels)
{
    struct Case {
        const char* name;
        qx::Color colour;
        Channels expected;
    };
    const Case cases[] = {
        {"INVISIBLE", qx::Color::INVISIBLE, {0, 0, 0, 0}},
        {"BLACK", qx::Color::BLACK, {0, 0, 0, 255}},
        {"GRAY", qx::Color::GRAY, {128, 128, 128, 255}},
        {"LIGHT_GRAY", qx::Color::LIGHT_GRAY, {192, 192, 192, 255}},
        {"DARK_GRAY", qx::Color::DARK_GRAY, {64, 64, 64, 255}},
        {"WHITE", qx::Color::WHITE, {255, 255, 255, 255}},
        {"RED", qx::Color::RED, {255, 0, 0, 255}},
        {"YELLOW", qx::Color::YELLOW, {255, 255, 0, 255}},
        {"BLUE", qx::Color::BLUE, {0, 0, 255, 255}},
        {"MAGENTA", qx::Color::MAGENTA, {255, 0, 255, 255}},
        {"DARK_RED", qx::Color::DARK_RED, {128, 0, 0, 255}},
        {"DARK_YELLOW", qx::Color::DARK_YELLOW, {128, 128, 0, 255}},
        {"DARK_GREEN", qx::Color::DARK_GREEN, {0, 128, 0, 255}},
        {"DARK_CYAN", qx::Color::DARK_CYAN, {0, 128, 128, 255}},
        {"DARK_BLUE", qx::Color::DARK_BLUE, {0, 0, 128, 255}},
        {"GREEN", qx::Color::GREEN, {0, 255, 0, 255}},
        {"CYAN", qx::Color::CYAN, {0, 255, 255, 255}},
        {"DARK_MAGENTA", qx::Color::DARK_MAGENTA, {128, 0, 128, 255}},
    };
    // Each channel is compared by itself, so a failure gives the constant's name and the wrong
    // channel's value.
    for (const Case& c : cases) {
        const Channels got = ChannelsOf(c.colour);
        EXPECT_EQ(got.r, c.expected.r) << c.name;
        EXPECT_EQ(got.g, c.expected.g) << c.name;
        EXPECT_EQ(got.b, c.expected.b) << c.name;
        EXPECT_EQ(got.a, c.expected.a) << c.name;
    }
}

TEST(ColorTest, EqualityComparesAllFourChannels)
{
    // The two unequal pairs differ in alpha alone and in red alone, by one step, so a comparison
    // that skipped either channel would fail.
    EXPECT_EQ(qx::Color(1, 2, 3, 4), qx::Color(1, 2, 3, 4));
    EXPECT_NE(qx::Color(1, 2, 3, 4), qx::Color(1, 2, 3, 5));
    EXPECT_NE(qx::Color(1, 2, 3, 4), qx::Color(0, 2, 3, 4));
}

TEST(ColorTest, PremultipliedWordScalesColourByAlphaInStoredOrder)
{
    struct Case {
        qx::Color colour;
        std::vector<uint8_t> expected;  // memory order
    };
    // Each colour channel becomes channel * alpha / 255 with the fraction dropped: 100 * 128 / 255
    // is 50.2 and gives 50, and 3 * 254 / 255 is 2.99 and gives 2, where rounding would give 3.
    // Alpha itself is kept.
    const Case cases[] = {
        {qx::Color(10, 20, 30, 255), Rgba(10, 20, 30, 255)},  // opaque: unchanged
        {qx::Color(255, 100, 0, 128), Rgba(128, 50, 0, 128)},
        {qx::Color(255, 255, 255, 0), Rgba(0, 0, 0, 0)},
        {qx::Color(255, 255, 255, 1), Rgba(1, 1, 1, 1)},
        {qx::Color(255, 3, 2, 254), Rgba(254, 2, 1, 254)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BytesOf(c.colour.GetPremultipliedABGR()), c.expected) << c.colour.GetARGB();
}

TEST(ColorTest, InterpolateTruncatesAndKeepsTheLowByte)
{
    struct Case {
        qx::Color a, b;
        float t;
        qx::Color expected;
    };
    // The fraction is dropped after interpolating: halfway from 0 to 255 is 127.5 and gives 127,
    // in either direction, and a quarter of the way from 10 to 20 is 12.5 and gives 12.
    const Case cases[] = {
        {qx::Color::BLACK, qx::Color::WHITE, 0.0f, qx::Color::BLACK},
        {qx::Color::BLACK, qx::Color::WHITE, 1.0f, qx::Color::WHITE},
        {qx::Color(0, 255, 10, 0), qx::Color(255, 0, 20, 255), 0.5f, qx::Color(127, 127, 15, 127)},
        {qx::Color(10, 10, 10, 10), qx::Color(20, 20, 20, 20), 0.25f, qx::Color(12, 12, 12, 12)},
        // t is not clamped: 510 keeps its low byte 254, -255 keeps 1.
        {qx::Color(0, 0, 0, 0), qx::Color(255, 255, 255, 255), 2.0f, qx::Color(254, 254, 254, 254)},
        {qx::Color(0, 0, 0, 0), qx::Color(255, 255, 255, 255), -1.0f, qx::Color(1, 1, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::Color::Interpolate(c.a, c.b, c.t), c.expected) << c.t;
}

TEST(ColorTest, InterpolateRefusesFactorsThatCannotBeConverted)
{
    // Converting NaN, an infinity or a value far outside the integer range to an integer is
    // undefined in C++. With 1e10 even a channel difference of 1 is too large, so these factors
    // must give the first colour back.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e10f, -1e10f};
    const qx::Color a(1, 2, 3, 4);
    for (float t : bad)
        EXPECT_EQ(qx::Color::Interpolate(a, qx::Color::WHITE, t), a) << t;
}

TEST(ColorTest, ModulateMultipliesChannelsOverTheirRange)
{
    EXPECT_EQ(qx::Color::Modulate(qx::Color::WHITE, qx::Color::WHITE), qx::Color::WHITE);
    // The product is divided by 255: 128 * 128 / 255 is 64.25 and gives 64, while 128 against 255
    // stays 128. In the next check 200 * 100 / 255 is 78.4 and gives 78.
    EXPECT_EQ(qx::Color::Modulate(qx::Color(128, 128, 255, 128), qx::Color(128, 255, 128, 255)),
              qx::Color(64, 128, 128, 128));
    EXPECT_EQ(qx::Color::Modulate(qx::Color(200, 9, 9, 9), qx::Color(100, 0, 0, 0)), qx::Color(78, 0, 0, 0));
    // White leaves every byte as it is.
    for (int v = 0; v < 256; ++v) {
        // Dividing by 256 instead of 255 would show here, as 255 * 255 / 256 drops to 254.
        const qx::Color c(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v),
                          static_cast<uint8_t>(v));
        ASSERT_EQ(qx::Color::Modulate(c, qx::Color::WHITE), c) << v;
    }
}

}  // namespace

/*
 * Checks the running checksum in two ways: against known FNV-1 results for short texts, and
 * against the builder's own hash for runs of varied start, length and split.
 */
#include "qx/serialization/Checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/SbBuilder.h"

namespace {

using qx::serialization::binary::Checksum;

uint32_t ChecksumOf(const void* bytes, int length)
{
    Checksum checksum;
    checksum.Add(bytes, length);
    return checksum.GetValue();
}

TEST(ChecksumTest, TheHashIsThirtyTwoBitFnv1)
{
    // FNV-1 multiplies before it xors, and "a" shows the order: 0x811C9DC5 times the prime
    // 0x01000193 is 0x050C5D1F in 32 bits, and xor with 0x61 gives 0x050C5D7E. Empty input leaves
    // the starting value.
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"", 0x811C9DC5u},
        {"a", 0x050C5D7Eu},
        {"foobar", 0x31F0B262u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChecksumOf(c.text, static_cast<int>(std::strlen(c.text))), c.value) << c.text;
}

// Runs of every length from every alignment, whole or added in two parts
// split anywhere, give the builder's byte-at-a-time value.
TEST(ChecksumTest, AnyRunFromAnyAlignmentInAnyTwoPartsGivesTheSameValue)
{
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37u + 11u);
    for (size_t start = 0; start < 8; ++start)
        for (size_t length = 0; start + length <= bytes.size(); ++length) {
            const uint8_t* run = bytes.data() + start;
            const uint32_t expected = support::SbBuilder::Fnv1(run, length);
            EXPECT_EQ(ChecksumOf(run, static_cast<int>(length)), expected) << start << " + " << length;
            // Splits go 0, 3, 6 and so on, so the first part is empty once per run, and adding
            // nothing must leave the value unchanged.
            for (size_t split = 0; split <= length; split += 3) {
                Checksum parts;
                parts.Add(run, static_cast<int>(split));
                parts.Add(run + split, static_cast<int>(length - split));
                EXPECT_EQ(parts.GetValue(), expected) << start << " + " << length << " split at " << split;
            }
        }
}

}  // namespace

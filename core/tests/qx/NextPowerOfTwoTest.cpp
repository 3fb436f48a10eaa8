/*
 * Checks rounding up to a power of two over a table: zero and powers of two stay as they are, 65
 * becomes 128, and values above 2147483648 give 0.
 */
#include "qx/NextPowerOfTwo.h"

#include <gtest/gtest.h>

namespace {

TEST(NextPowerOfTwoTest, RoundsUpToAPowerOfTwo)
{
    struct Case {
        unsigned int value;
        unsigned int expected;
    };
    const Case cases[] = {
        {0u, 0u},
        {1u, 1u},
        {2u, 2u},
        {3u, 4u},
        {5u, 8u},
        {64u, 64u},
        {65u, 128u},
        {1023u, 1024u},
        {2147483648u, 2147483648u},
        {2147483649u, 0u},  // no 32-bit answer: the sum wraps
        {4294967295u, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::NextPowerOfTwo(c.value), c.expected) << c.value;
}

}  // namespace

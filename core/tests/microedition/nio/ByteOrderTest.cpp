/*
 * Writes one int through the little-endian, big-endian and native byte orders, checking the bytes
 * laid down and that the same order reads the value back. The native order is compared with the
 * int's own bytes in memory.
 */
#include "microedition/nio/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "microedition/nio/LittleEndianByteOrder.h"

namespace {

TEST(ByteOrderTest, ByteOrdersWriteAndReadTheirOwnWay)
{
    // Four different bytes, so that any misplaced one shows.
    const int value = 0x01020304;
    struct Case {
        const nio::ByteOrder* order;
        unsigned char bytes[4];
    };
    static const nio::LittleEndianByteOrder little;
    const Case cases[] = {
        {&little, {0x04, 0x03, 0x02, 0x01}},
        {nio::ByteOrder::BIG_ENDIAN, {0x01, 0x02, 0x03, 0x04}},
    };
    for (const Case& c : cases) {
        signed char out[4] = {};
        c.order->PutInt(out, value);
        EXPECT_EQ(0, std::memcmp(out, c.bytes, 4));
        EXPECT_EQ(value, c.order->GetInt(out));
    }
    signed char native[4];
    nio::ByteOrder::NATIVE->PutInt(native, value);
    EXPECT_EQ(0, std::memcmp(native, &value, 4));
    EXPECT_EQ(value, nio::ByteOrder::NATIVE->GetInt(native));
}

}  // namespace

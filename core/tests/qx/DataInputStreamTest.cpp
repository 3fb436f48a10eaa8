// Typed reads in both byte orders, on bytes written out by hand.

#include "qx/DataInputStream.h"

#include <cstring>

#include <gtest/gtest.h>

#include "qx/DataInputStreamSwapEndian.h"
#include "qx/MemoryInputStream.h"

namespace {

// Eight different bytes, so a value read in the wrong order or from the wrong offset cannot match
// by chance.
const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

// The reads of 2, 4, 1 and 1 bytes follow each other without padding, so the 32-bit value starts
// at the unaligned offset 2 and is made of bytes 03 to 06, lowest first.
TEST(DataInputStream, ReadsLittleEndian)
{
    qx::MemoryInputStream source(kBytes, sizeof kBytes);
    qx::DataInputStream in(source);
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint8_t u8 = 0;
    int8_t i8 = 0;
    ASSERT_TRUE(in.ReadUInt16(u16));
    ASSERT_TRUE(in.ReadUInt32(u32));
    ASSERT_TRUE(in.ReadUInt8(u8));
    ASSERT_TRUE(in.ReadInt8(i8));
    EXPECT_EQ(0x0201, u16);
    EXPECT_EQ(0x06050403u, u32);
    EXPECT_EQ(7, u8);
    EXPECT_EQ(8, i8);

    // The reads above used up all eight bytes, so the stream has to go back to the start before a
    // 64-bit value can be read.
    in.SetPosition(0, qx::DataInputStream::SeekStart);
    uint64_t u64 = 0;
    ASSERT_TRUE(in.ReadUInt64(u64));
    EXPECT_EQ(0x0807060504030201ull, u64);
}

TEST(DataInputStreamSwapEndian, ReadsBigEndian)
{
    qx::MemoryInputStream source(kBytes, sizeof kBytes);
    qx::DataInputStreamSwapEndian in(source);
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    ASSERT_TRUE(in.ReadUInt16(u16));
    ASSERT_TRUE(in.ReadUInt32(u32));
    EXPECT_EQ(0x0102, u16);
    EXPECT_EQ(0x03040506u, u32);
    // 2 + 4 bytes were read: swapping the order does not change how far a read moves the position.
    EXPECT_EQ(6, in.GetPosition());
}

TEST(DataInputStream, SignedAndFloatValues)
{
    // -2 as int16, -3 as int32, 1.5f and -0.25 as IEEE little-endian.
    const uint8_t bytes[] = {0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F,
                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0xBF};
    // The values take 2 + 4 + 4 + 8 = 18 bytes, the whole array. 1.5f is 0x3FC00000, so its bytes
    // lie as 00 00 C0 3F.
    qx::MemoryInputStream source(bytes, sizeof bytes);
    qx::DataInputStream in(source);
    int16_t i16 = 0;
    int32_t i32 = 0;
    float f = 0;
    double d = 0;
    ASSERT_TRUE(in.ReadInt16(i16));
    ASSERT_TRUE(in.ReadInt32(i32));
    ASSERT_TRUE(in.ReadFloat(f));
    ASSERT_TRUE(in.ReadDouble(d));
    EXPECT_EQ(-2, i16);
    EXPECT_EQ(-3, i32);
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ(-0.25, d);
}

// A value cut off by the end of the data is not delivered at all.
TEST(DataInputStream, TruncatedValueFailsAndLeavesTheTargetAlone)
{
    struct Case {
        unsigned size;
        int width;
    };
    // Each size falls short of its width, by one byte or by the whole value.
    const Case cases[] = {{0, 2}, {1, 2}, {3, 4}, {7, 8}};
    for (const Case& c : cases) {
        qx::MemoryInputStream source(kBytes, c.size);
        qx::DataInputStream le(source);
        // The fill pattern appears nowhere in the source bytes, so even one byte stored by a
        // failed read would show.
        uint16_t u16 = 0xAAAA;
        uint32_t u32 = 0xAAAAAAAA;
        uint64_t u64 = 0xAAAAAAAAAAAAAAAAull;
        if (c.width == 2) {
            EXPECT_FALSE(le.ReadUInt16(u16)) << c.size;
        } else if (c.width == 4) {
            EXPECT_FALSE(le.ReadUInt32(u32)) << c.size;
        } else {
            EXPECT_FALSE(le.ReadUInt64(u64)) << c.size;
        }
        EXPECT_EQ(0xAAAA, u16);
        EXPECT_EQ(0xAAAAAAAAu, u32);
        EXPECT_EQ(0xAAAAAAAAAAAAAAAAull, u64);

        qx::MemoryInputStream source2(kBytes, c.size);
        qx::DataInputStreamSwapEndian be(source2);
        uint32_t b32 = 0xAAAAAAAA;
        // The swapping reader is asked for four bytes in every case: sizes 0, 1 and 3 fail, and
        // size 7 has enough and succeeds.
        EXPECT_EQ(c.size >= 4, be.ReadUInt32(b32)) << c.size;
        if (c.size < 4) {
            EXPECT_EQ(0xAAAAAAAAu, b32);
        }
    }
}

}  // namespace

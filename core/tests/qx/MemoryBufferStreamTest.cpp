/*
 * Tests a stream that reads and writes a shared memory buffer through one position. Writes go into
 * the caller's buffer and can make it grow, seeks may go past the end but not below zero, and a
 * buffer without storage accepts no bytes.
 */
#include "qx/MemoryBufferStream.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryBufferStream, WriteAfterSeekPastTheEndFillsTheGapWithZeros)
{
    qx::MemoryBuffer buffer(0);
    qx::MemoryBufferStream stream(buffer);
    const uint8_t bytes[3] = {7, 8, 9};

    ASSERT_TRUE(stream.SetPosition(2, qx::IOutputStream::SeekStart));
    EXPECT_EQ(3, stream.Write(bytes, 3));

    EXPECT_EQ(5, stream.GetPosition());
    ASSERT_EQ(5u, buffer.GetSize());  // seen through the caller's handle
    const uint8_t expected[5] = {0, 0, 7, 8, 9};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], buffer.GetData()[i]) << i;
}

TEST(MemoryBufferStream, ReadAndWriteShareOnePosition)
{
    // The first read moves to position 2, the write puts 30 there and moves to 3, and the next
    // read finds only the 4 although two bytes were asked for.
    const uint8_t bytes[4] = {1, 2, 3, 4};
    qx::MemoryBuffer buffer(bytes, sizeof bytes);
    qx::MemoryBufferStream stream(buffer);
    uint8_t out[2] = {0, 0};

    EXPECT_EQ(2, stream.Read(out, 2));
    const uint8_t patch = 30;
    EXPECT_EQ(1, stream.Write(&patch, 1));
    EXPECT_EQ(1, stream.Read(out, 2));
    EXPECT_EQ(4, out[0]);
    EXPECT_EQ(0, stream.Read(out, 2));
    EXPECT_EQ(30, buffer.GetData()[2]);
    EXPECT_EQ(4, stream.GetSize());
}

TEST(MemoryBufferStream, SeeksRefuseNegativeTargets)
{
    qx::MemoryBuffer buffer(4);
    qx::MemoryBufferStream stream(buffer);
    struct Case {
        int offset;
        int origin;
        bool accepted;
        int position;
    };
    // Origin 0 counts from the start, 1 from the current position and 2 from the end of the 4
    // bytes: -1 from the end is 3, and 10 from the end is 14. Origin 9 is refused.
    const Case cases[] = {
        {3, 0, true, 3}, {-1, 0, false, 1}, {2, 1, true, 3}, {-1, 1, true, 0},
        {-2, 1, false, 1}, {-1, 2, true, 3}, {-5, 2, false, 1}, {10, 2, true, 14}, {0, 9, false, 1},
    };
    for (const Case& c : cases) {
        // Back to 1 before each case, so a refused seek shows as an unchanged position of 1.
        stream.SetPosition(1, qx::IInputStream::SeekStart);
        const bool accepted = stream.SetPosition(c.offset, static_cast<qx::IInputStream::SeekOffset>(c.origin));
        EXPECT_EQ(c.accepted, accepted) << c.offset << "/" << c.origin;
        EXPECT_EQ(c.position, stream.GetPosition()) << c.offset << "/" << c.origin;
    }
    // Reading from past the end gives nothing and touches no memory.
    stream.SetPosition(14, qx::IInputStream::SeekStart);
    uint8_t byte = 0;
    EXPECT_EQ(0, stream.Read(&byte, 1));
}

TEST(MemoryBufferStream, OverABufferWithoutStorageIsEmpty)
{
    // Differs from a buffer of size 0, which a write can grow: here the write returns 0 and must
    // not create storage.
    qx::MemoryBuffer none;
    qx::MemoryBufferStream stream(none);
    uint8_t byte = 5;

    EXPECT_EQ(0, stream.GetSize());
    EXPECT_EQ(0, stream.Read(&byte, 1));
    EXPECT_EQ(0, stream.Write(&byte, 1));
    EXPECT_FALSE(none.HasStorage());
}

}  // namespace

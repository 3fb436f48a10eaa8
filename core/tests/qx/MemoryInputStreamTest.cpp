/*
 * Pins the position rules of a stream that reads from bytes in memory: reading, seeking,
 * committing and swapping the buffer. Each test builds its own stream, usually moves it to a start
 * with SetPosition, and then compares return values with GetPosition. The bytes run from 10 to 17,
 * so a byte's value minus 10 is its offset and a wrong position shows up as a wrong value.
 */
#include "qx/MemoryInputStream.h"

#include <gtest/gtest.h>

namespace {

using Seek = qx::IInputStream::SeekOffset;

const uint8_t kEight[8] = {10, 11, 12, 13, 14, 15, 16, 17};

TEST(MemoryInputStream, ReadStopsAtTheEnd)
{
    qx::MemoryInputStream stream(kEight, sizeof kEight);
    stream.SetPosition(6, qx::IInputStream::SeekStart);
    uint8_t out[4] = {0, 0, 0, 0};

    // From position 6 two bytes remain, so a request for four returns 2 and leaves the rest of out
    // as it was. At the end a read returns 0 and the position stays at 8.
    EXPECT_EQ(2, stream.Read(out, 4));
    EXPECT_EQ(16, out[0]);
    EXPECT_EQ(17, out[1]);
    EXPECT_EQ(0, out[2]);
    EXPECT_EQ(0, stream.Read(out, 4));
    EXPECT_EQ(8, stream.GetPosition());
}

struct SeekCase {
    int start;
    int offset;
    Seek origin;
    bool accepted;
    int position;
};

// Every target lands inside [0, 8]; a relative move before the start keeps
// its old rule and lands at the end.
TEST(MemoryInputStream, SeeksLandInsideTheBytes)
{
    // From the end, 8 - 3 gives 5, and 8 - 20 is raised to 0. The origin cast from 7 is refused,
    // and the position stays at 3.
    const SeekCase cases[] = {
        {0, 3, qx::IInputStream::SeekStart, true, 3},
        {0, 8, qx::IInputStream::SeekStart, true, 8},
        {0, 100, qx::IInputStream::SeekStart, true, 8},
        {5, -1, qx::IInputStream::SeekStart, true, 0},
        {2, 3, qx::IInputStream::SeekCurrent, true, 5},
        {6, -10, qx::IInputStream::SeekCurrent, true, 8},
        {6, 5, qx::IInputStream::SeekCurrent, true, 8},
        {0, -3, qx::IInputStream::SeekEnd, true, 5},
        {0, 4, qx::IInputStream::SeekEnd, true, 8},
        {0, -20, qx::IInputStream::SeekEnd, true, 0},
        {3, 1, static_cast<Seek>(7), false, 3},
    };
    for (const SeekCase& c : cases) {
        qx::MemoryInputStream stream(kEight, sizeof kEight);
        stream.SetPosition(c.start, qx::IInputStream::SeekStart);
        EXPECT_EQ(c.accepted, stream.SetPosition(c.offset, c.origin)) << c.start << " " << c.offset << " " << c.origin;
        EXPECT_EQ(c.position, stream.GetPosition()) << c.start << " " << c.offset << " " << c.origin;
        uint8_t byte = 0;
        EXPECT_EQ(c.position < 8 ? 1 : 0, stream.Read(&byte, 1));
    }
}

TEST(MemoryInputStream, CommitHandsOutTheReadPointerAndAdvances)
{
    struct Case {
        int start;
        unsigned count;
        int offsetOfPointer;
        int positionAfter;
    };
    // The pointer is taken before the move, and the move is cut at the end: from 6, a count of 5
    // gives kEight + 6 and position 8.
    const Case cases[] = {{2, 5, 2, 7}, {6, 5, 6, 8}, {8, 1, 8, 8}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        qx::MemoryInputStream stream(kEight, sizeof kEight);
        stream.SetPosition(c.start, qx::IInputStream::SeekStart);
        EXPECT_EQ(kEight + c.offsetOfPointer, stream.Commit(c.count)) << c.start;
        EXPECT_EQ(c.positionAfter, stream.GetPosition()) << c.start;
    }
}

TEST(MemoryInputStream, SetBufferRewindsAndNullMeansEmpty)
{
    qx::MemoryInputStream stream(kEight, sizeof kEight);
    stream.SetPosition(5, qx::IInputStream::SeekStart);

    stream.SetBuffer(kEight + 4, 4);
    EXPECT_EQ(0, stream.GetPosition());
    EXPECT_EQ(4, stream.GetSize());
    EXPECT_EQ(kEight + 4, stream.GetBuffer());

    // A null buffer overrides the size passed with it, so 100 becomes 0.
    stream.SetBuffer(nullptr, 100);
    EXPECT_EQ(0, stream.GetSize());
    uint8_t byte = 0;
    EXPECT_EQ(0, stream.Read(&byte, 1));
    EXPECT_EQ(nullptr, stream.Commit(4));
}

TEST(MemoryInputStream, BadReadArgumentsCopyNothing)
{
    qx::MemoryInputStream stream(kEight, sizeof kEight);
    uint8_t out[2];
    EXPECT_EQ(0, stream.Read(out, -1));
    EXPECT_EQ(0, stream.Read(nullptr, 2));
    EXPECT_EQ(0, stream.GetPosition());
}

}  // namespace

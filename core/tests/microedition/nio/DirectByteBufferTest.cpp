/*
 * Exercises the direct byte buffer through its position: a transfer starts there, uses the current
 * byte order for ints, and moves the position on only if it succeeds. The raw block from GetData
 * lets the tests set and inspect bytes behind the buffer's back. Transfers that do not fit are
 * expected to change nothing, and the refused ones in the table of calls must also log a line.
 * Float views are touched only as far as the byte order decides whether one can be had.
 */
#include "microedition/nio/DirectByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/nio/NativeDirectFloatBuffer.h"
#include "support/Captured.h"

namespace {

using BytePtr = midp::ReferenceCountedPointer<nio::DirectByteBuffer>;
using FloatPtr = midp::ReferenceCountedPointer<nio::FloatBuffer>;

TEST(DirectByteBufferTest, NewBufferHasWholeCapacityBigEndianAndNoViewUntilNative)
{
    BytePtr bytes(nio::ByteBuffer::AllocateDirect(64));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(64, bytes->Capacity());
    EXPECT_EQ(64, bytes->Limit());
    EXPECT_EQ(0, bytes->Position());
    EXPECT_EQ(-1, bytes->GetMark());
    EXPECT_EQ(nio::ByteOrder::BIG_ENDIAN, bytes->Order());
    EXPECT_FALSE(bytes->IsReadOnly());

    // A float view is given only in native order. Before that the call returns null, so a caller
    // has to set the order first.
    EXPECT_EQ(nullptr, bytes->AsFloatBuffer());
    bytes->Order(nio::ByteOrder::NATIVE);
    FloatPtr view(bytes->AsFloatBuffer());
    ASSERT_TRUE(view);
    // 64 bytes hold 16 floats. The view's limit nevertheless starts at 0, unlike that of the byte
    // buffer, which starts at its capacity.
    EXPECT_EQ(16, view->Capacity());
    EXPECT_EQ(0, view->Limit());
    EXPECT_EQ(nio::ByteOrder::NATIVE, view->Order());
}

TEST(DirectByteBufferTest, NegativeCapacityIsRefused)
{
    EXPECT_EQ(nullptr, nio::ByteBuffer::AllocateDirect(-1));
}

TEST(DirectByteBufferTest, GetIntReadsByOrderAndStopsAtTheEnd)
{
    BytePtr bytes(nio::ByteBuffer::AllocateDirect(6));
    const unsigned char raw[] = {0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB};
    std::memcpy(bytes->GetData(), raw, sizeof raw);
    EXPECT_EQ(0x01020304, bytes->GetInt());
    EXPECT_EQ(4, bytes->Position());
    // Two bytes are left, too few for an int. The result is 0, which a stored int could be as
    // well, so only the unmoved position tells the two apart.
    EXPECT_EQ(0, bytes->GetInt());
    EXPECT_EQ(4, bytes->Position());
}

TEST(DirectByteBufferTest, ByteTransfersMoveBytesAtThePositionAndMoveItOn)
{
    BytePtr bytes(nio::ByteBuffer::AllocateDirect(9));
    std::memset(bytes->GetData(), 0, 9);
    const signed char src[] = {1, 2, 3};
    bytes->Put(src, 3);
    EXPECT_EQ(3, bytes->Position());
    bytes->PutInt(0x0A0B0C0D);  // big-endian until the order is changed
    EXPECT_EQ(7, bytes->Position());
    bytes->Put(src, 0);
    EXPECT_EQ(7, bytes->Position()) << "a count of 0 moves nothing";
    const signed char written[] = {1, 2, 3, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0};
    EXPECT_EQ(0, std::memcmp(written, bytes->GetData(), sizeof written));

    bytes->Position(1);
    signed char dst[6] = {9, 9, 9, 9, 9, 9};
    // Copies bytes 1 to 5 and leaves the position at 6. The last 9 in dst shows that no sixth byte
    // was written.
    bytes->Get(dst, 5);
    EXPECT_EQ(6, bytes->Position());
    const signed char read[] = {2, 3, 0x0A, 0x0B, 0x0C, 9};
    EXPECT_EQ(0, std::memcmp(read, dst, sizeof read));

    // In the native order GetInt reads back what PutInt wrote.
    bytes->Order(nio::ByteOrder::NATIVE);
    // Writing 4 bytes at 5 ends exactly at the capacity of 9, the last place where an int still
    // fits.
    bytes->Position(5);
    bytes->PutInt(-123456789);
    bytes->Position(5);
    EXPECT_EQ(-123456789, bytes->GetInt());
    EXPECT_EQ(9, bytes->Position());
}

TEST(DirectByteBufferTest, TransfersOutsideTheBlockAreRefusedWithALogLine)
{
    enum Call { kPut, kGet, kPutInt };
    struct Case {
        Call call;
        int position;
        int count;
        bool memory;
        const char* logged;
    };
    // A transfer must satisfy 0 <= position and position + count <= 4, so 2 bytes at 3 fail as 5 >
    // 4. Even a count of 0 is refused when the position is already outside. PutInt takes no count,
    // so that column is unused in its rows.
    const Case cases[] = {
        {kPut, 0, 5, true, "DirectByteBuffer: Put of 5 bytes at 0 outside 4 bytes"},
        {kPut, 3, 2, true, "DirectByteBuffer: Put of 2 bytes at 3 outside 4 bytes"},
        {kPut, 0, -1, true, "DirectByteBuffer: Put of a negative count -1"},
        {kPut, 0, 1, false, "DirectByteBuffer: Put of 1 bytes with no memory"},
        {kPut, 5, 0, true, "DirectByteBuffer: Put of 0 bytes at 5 outside 4 bytes"},
        {kGet, 4, 1, true, "DirectByteBuffer: Get of 1 bytes at 4 outside 4 bytes"},
        {kGet, -1, 1, true, "DirectByteBuffer: Get of 1 bytes at -1 outside 4 bytes"},
        {kGet, 0, 2, false, "DirectByteBuffer: Get of 2 bytes with no memory"},
        {kPutInt, 1, 4, true, "DirectByteBuffer: PutInt at 1 outside 4 bytes"},
        {kPutInt, -4, 4, true, "DirectByteBuffer: PutInt at -4 outside 4 bytes"},
    };
    for (const Case& c : cases) {
        BytePtr bytes(nio::ByteBuffer::AllocateDirect(4));
        std::memset(bytes->GetData(), 7, 4);
        // Position takes values such as -1 and 5 as they are. The range is checked only when bytes
        // are to be moved.
        bytes->Position(c.position);
        // Eight bytes are more than the largest count tried.
        signed char memory[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        signed char* given = c.memory ? memory : nullptr;
        const std::string log = qx::testsupport::CapturedStderr([&] {
            if (c.call == kPut)
                bytes->Put(given, c.count);
            else if (c.call == kGet)
                bytes->Get(given, c.count);
            else
                bytes->PutInt(0x01020304);
        });
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged << "\nlogged: " << log;
        EXPECT_EQ(c.position, bytes->Position()) << c.logged;
        // The 7s in the block and the 1 to 8 in memory must all survive: a refused call copies
        // nothing in either direction, not even the part that would fit.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(7, bytes->GetData()[i]) << c.logged;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(i + 1, memory[i]) << c.logged;
    }
}

}  // namespace

/*
 * Covers the float view that a direct byte buffer hands out in native order. The view is cut from
 * the byte buffer's position and limit when it is made, shares the same memory and holds a
 * reference to its owner. Puts go through the view, and LockBuffer gives the raw floats to
 * compare, paired with Unlock. The byte order has to be set to native before a view is asked for.
 */
#include "microedition/nio/NativeDirectFloatBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/nio/DirectByteBuffer.h"

namespace {

using BytePtr = midp::ReferenceCountedPointer<nio::DirectByteBuffer>;
using FloatPtr = midp::ReferenceCountedPointer<nio::FloatBuffer>;

TEST(NativeDirectFloatBufferTest, ViewStartsAtWholeFloatBelowPositionAndStopsAtLimit)
{
    struct Case {
        int position;
        int limit;
        int capacity;  // floats of the view
        int startByte;
    };
    // The position is rounded down to a multiple of 4 for the start, and the floats are counted
    // from the unrounded position up to the limit or the block's end: 8 to 40 gives 32 / 4 = 8. A
    // position of 70 starts at the block's end, 64.
    const Case cases[] = {
        {0, 64, 16, 0},
        {6, 64, 14, 4},   // (64 - 6) / 4 rounded down, from byte 4
        {8, 40, 8, 8},
        {70, 64, 0, 64},  // past the limit: no floats
        {0, 100, 16, 0},  // a limit past the block never reaches beyond it
    };
    for (const Case& c : cases) {
        BytePtr bytes(nio::ByteBuffer::AllocateDirect(64));
        bytes->Order(nio::ByteOrder::NATIVE);
        bytes->Position(c.position);
        bytes->Limit(c.limit);
        midp::ReferenceCountedPointer<nio::NativeDirectFloatBuffer> view(
            static_cast<nio::NativeDirectFloatBuffer*>(bytes->AsFloatBuffer()));
        EXPECT_EQ(c.capacity, view->Capacity()) << "position " << c.position;
        float* data = view->LockBuffer();
        EXPECT_EQ(reinterpret_cast<signed char*>(data) - bytes->GetData(), c.startByte) << "position " << c.position;
        view->Unlock();
    }
}

TEST(NativeDirectFloatBufferTest, ViewKeepsItsByteBufferAlive)
{
    FloatPtr view;
    {
        BytePtr bytes(nio::ByteBuffer::AllocateDirect(16));
        bytes->Order(nio::ByteOrder::NATIVE);
        view = bytes->AsFloatBuffer();
        // One reference is held by bytes and one by the view, which keeps the block when bytes
        // goes out of scope.
        EXPECT_EQ(2, bytes->GetReferenceCount());
    }
    // Under the address sanitizer a freed block would fault here.
    view->Put(3, 7.0f);
    // The view's limit is still 0 here, yet the put at index 3 has landed: indexed puts are held
    // to the capacity, not the limit.
    EXPECT_EQ(7.0f, view->LockBuffer()[3]);
    view->Unlock();
}

TEST(NativeDirectFloatBufferTest, FloatPutsAdvanceOrKeepThePosition)
{
    BytePtr bytes(nio::ByteBuffer::AllocateDirect(32));
    bytes->Order(nio::ByteOrder::NATIVE);
    midp::ReferenceCountedPointer<nio::NativeDirectFloatBuffer> view(
        static_cast<nio::NativeDirectFloatBuffer*>(bytes->AsFloatBuffer()));
    view->Limit(8);
    view->Rewind();
    view->Put(1.5f);
    view->Put(2.5f);
    EXPECT_EQ(2, view->Position());
    // A put with an index writes there and leaves the position alone.
    view->Put(5, 9.0f);
    EXPECT_EQ(2, view->Position());
    const float more[] = {0.0f, 4.0f, 5.0f};
    // Skips one float of the source and copies two, so 4 and 5 land at places 2 and 3.
    view->Put(more, 1, 2);
    EXPECT_EQ(4, view->Position());

    float* data = view->LockBuffer();
    EXPECT_EQ(1, view->GetLockCount());
    EXPECT_EQ(1.5f, data[0]);
    EXPECT_EQ(2.5f, data[1]);
    EXPECT_EQ(4.0f, data[2]);
    EXPECT_EQ(5.0f, data[3]);
    EXPECT_EQ(9.0f, data[5]);
    view->Unlock();
    EXPECT_EQ(0, view->GetLockCount());

    // Rewind resets the position but keeps the limit of 8.
    view->Rewind();
    EXPECT_EQ(0, view->Position());
    EXPECT_EQ(-1, view->GetMark());
    EXPECT_EQ(8, view->Limit());
}

TEST(NativeDirectFloatBufferTest, FloatPutsOutsideTheCapacityAreRefusedWhole)
{
    BytePtr bytes(nio::ByteBuffer::AllocateDirect(16));
    bytes->Order(nio::ByteOrder::NATIVE);
    midp::ReferenceCountedPointer<nio::NativeDirectFloatBuffer> view(
        static_cast<nio::NativeDirectFloatBuffer*>(bytes->AsFloatBuffer()));
    float* data = view->LockBuffer();
    std::memset(data, 0, 16);

    // The 16 bytes hold four floats, so the valid places are 0 to 3 and both of these miss.
    view->Put(4, 1.0f);
    view->Put(-1, 1.0f);
    view->Position(4);
    view->Put(1.0f);
    EXPECT_EQ(4, view->Position());
    view->Position(2);
    const float three[] = {1.0f, 2.0f, 3.0f};
    // Two of the three floats would still fit at 2 and 3, but none is written and the position
    // stays.
    view->Put(three, 0, 3);
    EXPECT_EQ(2, view->Position());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, data[i]) << i;
    view->Unlock();
}

}  // namespace

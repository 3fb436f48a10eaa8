#include "microedition/nio/DirectByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/nio/NativeDirectFloatBuffer.h"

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

    EXPECT_EQ(nullptr, bytes->AsFloatBuffer());
    bytes->Order(nio::ByteOrder::NATIVE);
    FloatPtr view(bytes->AsFloatBuffer());
    ASSERT_TRUE(view);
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
    EXPECT_EQ(0, bytes->GetInt());
    EXPECT_EQ(4, bytes->Position());
}

TEST(DirectByteBufferTest, BytePutsChangeNothing)
{
    BytePtr bytes(nio::ByteBuffer::AllocateDirect(4));
    std::memset(bytes->GetData(), 0, 4);
    const signed char src[] = {1, 2, 3, 4};
    bytes->Put(src, 4);
    bytes->PutInt(0x7F7F7F7F);
    signed char dst[4] = {9, 9, 9, 9};
    bytes->Get(dst, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(0, bytes->GetData()[i]);
        EXPECT_EQ(9, dst[i]);
    }
    EXPECT_EQ(0, bytes->Position());
}

}  // namespace

#include "qx/MemoryBuffer.h"

#include <memory>

#include <gtest/gtest.h>

#include "qx/MemoryBufferStream.h"

namespace {

TEST(MemoryBuffer, WithoutStorageIsEmpty)
{
    qx::MemoryBuffer none;
    EXPECT_FALSE(none.HasStorage());
    EXPECT_EQ(0u, none.GetSize());
    EXPECT_EQ(nullptr, none.GetData());
    EXPECT_EQ(1, none.GetShareCount());
}

TEST(MemoryBuffer, CopiesShareOneStorageInOneRing)
{
    const uint8_t bytes[3] = {1, 2, 3};
    qx::MemoryBuffer a(bytes, sizeof bytes);
    qx::MemoryBuffer b(a);
    qx::MemoryBuffer c;
    c = b;

    EXPECT_EQ(3, a.GetShareCount());
    EXPECT_EQ(3, c.GetShareCount());
    EXPECT_TRUE(a.SharesStorageWith(c));
    c.GetData()[0] = 9;
    EXPECT_EQ(9, a.GetData()[0]);

    // Resizing through one handle is seen by all.
    b.Resize(5);
    EXPECT_EQ(5u, a.GetSize());
    EXPECT_EQ(0, a.GetData()[4]);
}

TEST(MemoryBuffer, StorageLivesUntilTheLastHandleGoes)
{
    std::unique_ptr<qx::MemoryBuffer> first(new qx::MemoryBuffer(4));
    first->GetData()[3] = 77;
    qx::MemoryBuffer survivor(*first);
    {
        qx::MemoryBufferStream stream(survivor);
        first.reset();
    }
    // The stream and the first handle are gone; the bytes are still there.
    // (AddressSanitizer reports a use after free or a leak otherwise.)
    EXPECT_EQ(1, survivor.GetShareCount());
    ASSERT_EQ(4u, survivor.GetSize());
    EXPECT_EQ(77, survivor.GetData()[3]);
}

TEST(MemoryBuffer, AssignmentLeavesTheOldRing)
{
    qx::MemoryBuffer a(2);
    qx::MemoryBuffer a2(a);
    qx::MemoryBuffer b(7);

    a2 = b;

    EXPECT_EQ(1, a.GetShareCount());
    EXPECT_EQ(2, b.GetShareCount());
    EXPECT_EQ(7u, a2.GetSize());
    a2 = a2;
    EXPECT_EQ(2, b.GetShareCount());
}

}  // namespace

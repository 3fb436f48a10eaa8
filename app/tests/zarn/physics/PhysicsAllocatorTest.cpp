#include "zarn/physics/PhysicsAllocator.h"

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct BlockCase {
    const char* name;
    size_t size;
    int alignment;
};

bool IsAligned(const void* pointer, int alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % static_cast<uintptr_t>(alignment) == 0;
}

TEST(PhysicsAllocator, AlignedBlocksAreAlignedWritableAndFreed)
{
    zarn::physics::InstallPhysicsAllocator();
    zarn::physics::InstallPhysicsAllocator();
    const BlockCase cases[] = {
        {"one byte, the library's 16", 1, 16},
        {"a body's worth", 700, 16},
        {"cache line", 33, 64},
        {"smaller than a pointer", 24, 4},
        {"empty", 0, 16},
        {"the largest slot", 4096, 16},
        {"past the slots", 4097, 16},
        {"a page's alignment, past the slots", 64, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* block = btAlignedAllocInternal(c.size, c.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, c.alignment < 8 ? 8 : c.alignment));
        std::memset(block, 0xab, c.size);
        btAlignedFreeInternal(block);
    }
}

// A block in the library's own aligned layout (the block start stored in
// the slot before the aligned address), as the library hands out before
// the engine allocator is installed, is freed after it without harm.
TEST(PhysicsAllocator, ABlockTakenBeforeInstallationIsFreedAfterIt)
{
    zarn::physics::InstallPhysicsAllocator();
    const size_t size = 48;
    const int alignment = 16;
    char* real = static_cast<char*>(std::malloc(size + sizeof(void*) + alignment - 1));
    ASSERT_NE(real, nullptr);
    char* aligned = static_cast<char*>(btAlignPointer(real + sizeof(void*), alignment));
    reinterpret_cast<void**>(aligned)[-1] = real;
    std::memset(aligned, 0, size);
    btAlignedFreeInternal(aligned);
}

// A small block freed is the next block of its size: the contact pairs'
// churn takes no new memory. A larger one is the engine allocator's.
TEST(PhysicsAllocator, AFreedSmallBlockIsTakenAgainByTheNextOfItsSize)
{
    zarn::physics::InstallPhysicsAllocator();
    const BlockCase cases[] = {
        {"a pair cache's table", 40, 16},
        {"a manifold list", 300, 16},
        {"the largest slot", 4096, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* first = btAlignedAllocInternal(c.size, c.alignment);
        ASSERT_NE(first, nullptr);
        btAlignedFreeInternal(first);
        void* again = btAlignedAllocInternal(c.size, c.alignment);
        EXPECT_EQ(again, first);
        std::memset(again, 0x5a, c.size);
        btAlignedFreeInternal(again);
    }
}

// More blocks than a slab holds, live at once: each apart from the others,
// each aligned and writable to its end, every one freed in another order
// than taken and taken again.
TEST(PhysicsAllocator, ManySlabsOfBlocksStayApartAndAreFreed)
{
    zarn::physics::InstallPhysicsAllocator();
    for (const size_t size : {size_t(24), size_t(64), size_t(2000)}) {
        SCOPED_TRACE(size);
        std::vector<char*> blocks;
        for (int i = 0; i < 3000; ++i) {
            char* block = static_cast<char*>(btAlignedAllocInternal(size, 16));
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(IsAligned(block, 16));
            std::memset(block, i & 0xff, size);
            blocks.push_back(block);
        }
        std::vector<char*> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i)
            EXPECT_GE(sorted[i] - sorted[i - 1], static_cast<std::ptrdiff_t>(size));
        for (size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char>(blocks[i][size - 1]), static_cast<unsigned char>(i & 0xff));
        // Every other block first, then the rest.
        for (size_t i = 0; i < blocks.size(); i += 2)
            btAlignedFreeInternal(blocks[i]);
        for (size_t i = 1; i < blocks.size(); i += 2)
            btAlignedFreeInternal(blocks[i]);
        const std::set<char*> freed(blocks.begin(), blocks.end());
        std::vector<char*> again;
        for (size_t i = 0; i < blocks.size(); ++i)
            again.push_back(static_cast<char*>(btAlignedAllocInternal(size, 16)));
        EXPECT_EQ(std::set<char*>(again.begin(), again.end()), freed);
        for (char* block : again)
            btAlignedFreeInternal(block);
    }
}

}  // namespace

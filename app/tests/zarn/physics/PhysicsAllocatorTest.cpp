#include "zarn/physics/PhysicsAllocator.h"

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool IsAligned(const void* pointer, int alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % static_cast<uintptr_t>(alignment) == 0;
}

TEST(PhysicsAllocator, AlignedBlocksAreAlignedWritableAndFreed)
{
    zarn::physics::InstallPhysicsAllocator();
    zarn::physics::InstallPhysicsAllocator();
    const struct {
        const char* name;
        size_t size;
        int alignment;
    } cases[] = {
        {"one byte, the library's 16", 1, 16},
        {"a body's worth", 700, 16},
        {"cache line", 33, 64},
        {"smaller than a pointer", 24, 4},
        {"empty", 0, 16},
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

}  // namespace

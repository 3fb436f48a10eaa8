#include "platform/linux/qx/ProcessMemory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Blocks the size of a model's vertex arrays and triangle lists, about
// 24 MB in all, written whole as a loader writes them; the sum of one byte
// of each keeps the compiler from dropping the blocks.
std::vector<void*> WrittenBlocks(unsigned& sum)
{
    constexpr size_t kBlockBytes = 300 * 1024;
    constexpr int kBlocks = 80;
    std::vector<void*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        void* block = std::malloc(kBlockBytes);
        if (!block)
            break;
        std::memset(block, i + 1, kBlockBytes);
        sum += static_cast<unsigned char*>(block)[kBlockBytes / 2];
        blocks.push_back(block);
    }
    return blocks;
}

void Free(const std::vector<void*>& blocks)
{
    for (void* block : blocks)
        std::free(block);
}

// A model unloaded and loaded again reuses the pages of the first: none is
// faulted in (and zeroed) anew.
TEST(ProcessMemoryTest, FreedBlocksStayWithTheProcess)
{
    const bool taken = qx::KeepFreedMemory();
    if (kOwnAllocator)
        GTEST_SKIP() << "the sanitizer's allocator takes no settings (and keeps freed memory itself)";
    ASSERT_TRUE(taken);
    EXPECT_TRUE(qx::KeepFreedMemory()) << "asked again";

    unsigned sum = 0;
    std::vector<void*> first = WrittenBlocks(sum);
    ASSERT_EQ(80u, first.size());
    Free(first);

    const long before = MinorFaults();
    std::vector<void*> again = WrittenBlocks(sum);
    const long faulted = MinorFaults() - before;
    Free(again);
    ASSERT_EQ(80u, again.size());
    EXPECT_EQ(80u * 81u / 2u, sum / 2u) << "every block written";
    // 24 MB are about 6,000 pages; a few faults are the vector's own.
    EXPECT_LT(faulted, 64);
}

}  // namespace

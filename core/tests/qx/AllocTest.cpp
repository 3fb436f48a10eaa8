#include "qx/Alloc.h"

#include "qx/OrvoSTLAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "qx/debug/AllocationMetrics.h"
#include "support/Captured.h"

// A refused request must reach our operator new as a null from malloc, not
// stop the program inside the sanitizer's allocator.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

namespace {

// Larger than any machine can give, and not a constant the compiler could
// reason about.
std::size_t ImpossibleSize()
{
    volatile std::size_t size = static_cast<std::size_t>(PTRDIFF_MAX) - 4096;
    return size;
}

// Nothing is logged and the allocation statistics do not move.
TEST(AllocTest, ReleasingNullDoesNothing)
{
    struct Case {
        const char* how;
        void (*release)();
    };
    const Case cases[] = {
        {"Dealloc", [] { qx::Dealloc(nullptr); }},
        {"operator delete", [] { ::operator delete(nullptr); }},
        {"operator delete[]", [] { ::operator delete[](nullptr); }},
        {"physics hook", [] { qx::FreeFunc(nullptr); }},
        {"audio hook", [] { qx::FreeFunc(nullptr, 0u); }},
    };
    qx::debug::AllocationMetrics& metrics = *qx::debug::AllocationMetrics::GetAllocationMetrics();
    auto counters = [&metrics] {
        std::vector<int32_t> all;
        for (int i = 0; i < qx::debug::AllocationMetrics::kGroupCount; ++i) {
            const qx::debug::AllocationGroup& g = metrics.GetGroup(i);
            all.insert(all.end(), {g.count, g.bytes, g.maxCount, g.maxBytes});
        }
        return all;
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> before = counters();
        const size_t records = metrics.GetAllocations().size();
        EXPECT_EQ(qx::testsupport::CapturedStderr(c.release), "") << c.how;
        EXPECT_EQ(counters(), before) << c.how;
        EXPECT_EQ(metrics.GetAllocations().size(), records) << c.how;
    }
}

TEST(AllocTest, ReallocOfNullAllocatesAndGrowingKeepsTheBytes)
{
    char* p = static_cast<char*>(qx::Realloc(nullptr, 8));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abcdefg", 8);
    p = static_cast<char*>(qx::Realloc(p, 4096));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abcdefg");
    p[4095] = 'z';  // the whole grown block is ours
    qx::Dealloc(p);
}

// Nothing is added to a block, so every entry point's blocks go back through
// the C library and the other way round (a mismatch is a sanitizer error).
TEST(AllocTest, BlocksPassBetweenEntryPointsAndTheCLibrary)
{
    struct Case {
        const char* how;
        void* (*take)(std::size_t);
        void (*give)(void*);
    };
    const Case cases[] = {
        {"Alloc / free", [](std::size_t n) { return qx::Alloc(n, "test", "test", __FILE__, __LINE__); },
         [](void* p) { std::free(p); }},
        {"malloc / Dealloc", [](std::size_t n) { return std::malloc(n); }, [](void* p) { qx::Dealloc(p); }},
        {"operator new / free", [](std::size_t n) { return ::operator new(n); }, [](void* p) { std::free(p); }},
        {"malloc / operator delete[]", [](std::size_t n) { return std::malloc(n); },
         [](void* p) { ::operator delete[](p); }},
        {"audio hooks", [](std::size_t n) { return qx::AllocFunc(static_cast<unsigned int>(n), 0u); },
         [](void* p) { qx::FreeFunc(p, 0u); }},
        {"physics hooks", [](std::size_t n) { return qx::AllocFunc(static_cast<unsigned long>(n)); },
         [](void* p) { qx::FreeFunc(p); }},
        {"audio realloc", [](std::size_t n) { return qx::ReallocFunc(std::malloc(1), static_cast<unsigned int>(n), 0u); },
         [](void* p) { qx::Dealloc(p); }},
    };
    for (const Case& c : cases) {
        void* p = c.take(64);
        ASSERT_NE(p, nullptr) << c.how;
        std::memset(p, 0xA5, 64);
        c.give(p);
    }
}

TEST(AllocTest, RefusedOperatorNewThrowsAndOnlyTheNothrowFormsReturnNull)
{
    const std::size_t huge = ImpossibleSize();
    void* volatile sink = nullptr;

    EXPECT_THROW(sink = ::operator new(huge), std::bad_alloc);
    EXPECT_THROW(sink = ::operator new[](huge), std::bad_alloc);
    EXPECT_EQ(sink, nullptr);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](huge, std::nothrow), nullptr);
    // The labelled routine hands back what the C library gives.
    EXPECT_EQ(qx::Alloc(huge, "test", "test", __FILE__, __LINE__), nullptr);

    // A zero-byte request is a real, distinct block.
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
}

TEST(AllocTest, ContainerAllocatorsThrowRatherThanReturnTooSmallABlock)
{
    qx::StdAllocator<uint64_t> labelled("test", "test");
    qx::StdStringAllocator<wchar_t> text;
    const std::size_t wraps = static_cast<std::size_t>(-1) / sizeof(uint64_t) + 2;  // 16 bytes once wrapped

    EXPECT_THROW(labelled.allocate(wraps), std::bad_array_new_length);
    EXPECT_THROW(text.allocate(static_cast<std::size_t>(-1) / sizeof(wchar_t) + 1), std::bad_array_new_length);
    EXPECT_THROW(labelled.allocate(ImpossibleSize() / sizeof(uint64_t)), std::bad_alloc);
}

}  // namespace

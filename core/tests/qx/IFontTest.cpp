/*
 * Checks the id counter behind qx::IFont::CreateID: ids are at least 1, go up by one per call, and
 * stay unique when several threads take them at once. Both tests take one id first and count on
 * from it, so they hold whatever ids were taken earlier in the process.
 */
#include "qx/IFont.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(IFontTest, CreateIDCountsUpByOne)
{
    const int first = qx::IFont::CreateID();
    EXPECT_GE(first, 1);
    EXPECT_EQ(qx::IFont::CreateID(), first + 1);
    EXPECT_EQ(qx::IFont::CreateID(), first + 2);
}

TEST(IFontTest, IdsTakenOnSeveralThreadsAreUniqueAndIncreasing)
{
    const int kThreads = 4;
    const int kIdsPerThread = 2000;
    const int before = qx::IFont::CreateID();

    // Sized before the threads start, so each thread appends to its own element and needs no lock.
    std::vector<std::vector<int>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kIdsPerThread; ++i)
                taken[t].push_back(qx::IFont::CreateID());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int> all;
    for (const std::vector<int>& ids : taken) {
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(all.end(), ids.begin(), ids.end());
    }
    // Together the threads took exactly the next ids, each once.
    std::sort(all.begin(), all.end());
    // 4 threads with 2000 ids each give 8000. Once sorted, index 0 must hold before + 1 and index
    // 7999 before + 8000, so a repeated or skipped id breaks the match.
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kIdsPerThread));
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], before + 1 + static_cast<int>(i));
}

}  // namespace

/*
 * Checks a failure record, shared by the whole program, that keeps the first reason and counts the
 * reports. The record outlives a test, so each test clears it at the start and again at the end.
 */
#include "qx/RunStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(RunStatusTest, TheFirstReasonIsKeptLaterOnesAreCountedAndClearStartsAfresh)
{
    qx::RunStatus::Clear();
    EXPECT_FALSE(qx::RunStatus::HasFailed());
    EXPECT_EQ("", qx::RunStatus::GetFailure());
    EXPECT_EQ(0u, qx::RunStatus::GetFailureCount());

    qx::RunStatus::ReportFailure("the track did not load");
    qx::RunStatus::ReportFailure("the car did not load");
    EXPECT_TRUE(qx::RunStatus::HasFailed());
    EXPECT_EQ("the track did not load", qx::RunStatus::GetFailure());
    EXPECT_EQ(2u, qx::RunStatus::GetFailureCount());

    qx::RunStatus::Clear();
    EXPECT_FALSE(qx::RunStatus::HasFailed());
    EXPECT_EQ("", qx::RunStatus::GetFailure());

    // A failure without a reason is still a failure, and says so.
    qx::RunStatus::ReportFailure("");
    EXPECT_TRUE(qx::RunStatus::HasFailed());
    EXPECT_EQ("no reason given", qx::RunStatus::GetFailure());
    qx::RunStatus::Clear();
}

TEST(RunStatusTest, ReportsFromManyThreadsAreAllCountedAndOneOfThemIsKeptWhole)
{
    qx::RunStatus::Clear();
    constexpr int kThreads = 4;
    constexpr int kReportsEach = 250;
    std::vector<std::thread> threads;
    // t is captured by value, since the loop changes it while earlier threads may still be
    // running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kReportsEach; ++i)
                qx::RunStatus::ReportFailure("loader " + std::to_string(t) + " failed");
        });
    // The joins come before the count is read, so all 4 x 250 reports are in.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(static_cast<uint32_t>(kThreads * kReportsEach), qx::RunStatus::GetFailureCount());
    const std::string first = qx::RunStatus::GetFailure();
    // Which thread reports first is open, so only the shape is checked: "loader " at the start and
    // the seven characters of " failed" at the very end. A text mixed from two reports would break
    // it.
    EXPECT_EQ(0u, first.find("loader ")) << first;
    EXPECT_EQ(first.size() - 7, first.find(" failed")) << first;
    qx::RunStatus::Clear();
}

}  // namespace

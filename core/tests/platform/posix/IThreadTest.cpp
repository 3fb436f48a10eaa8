#include "platform/posix/qx/IThread.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>


namespace {

class CountingThread : public qx::IThread {
public:
    void Run() override { ++runs; }
    int runs = 0;
};

TEST(IThreadTest, StartRunsTheWorkOnceAndJoinWaitsForIt)
{
    CountingThread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(thread.runs, 1);
    EXPECT_FALSE(thread.Join()) << "nothing left to wait for";
}

TEST(IThreadTest, JoinWithoutStartReportsNothingToWaitFor)
{
    CountingThread thread;
    EXPECT_FALSE(thread.Join());
    EXPECT_EQ(thread.runs, 0);
}

class SelfJoiningThread : public qx::IThread {
public:
    void Run() override { selfJoin = Join(); }
    bool selfJoin = true;
};

TEST(IThreadTest, AThreadCannotJoinItself)
{
    SelfJoiningThread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(thread.selfJoin);
}

int RefuseToCreate(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
    return EAGAIN;
}

// Stands in a thread maker that fails, for one scope.
class FailingThreadCreation {
public:
    FailingThreadCreation() : m_Saved(qx::IThread::s_Create) { qx::IThread::s_Create = &RefuseToCreate; }
    ~FailingThreadCreation() { qx::IThread::s_Create = m_Saved; }

private:
    qx::IThread::CreateFunction m_Saved;
};

TEST(IThreadTest, StartReportsAThreadThatCannotBeMade)
{
    CountingThread thread;
    {
        FailingThreadCreation failing;
        EXPECT_FALSE(thread.Start());
    }
    EXPECT_FALSE(thread.Join()) << "no thread to wait for";
    EXPECT_EQ(thread.runs, 0);
    // The object is not spoiled: a later start works.
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(thread.runs, 1);
}

TEST(IThreadTest, SplitSecondsTruncatesBothPartsInSinglePrecision)
{
    struct Case {
        float seconds;
        bool valid;
        int32_t whole;
        int32_t nanos;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.25f, true, 1, 250000000},
        {0.0f, true, 0, 0},
        {0.05f, true, 0, 50000000},
        {1.5f, true, 1, 500000000},
        {0.01f, true, 0, 10000000},
        {-0.5f, false, 0, 0},
        {std::nanf(""), false, 0, 0},
        {inf, false, 0, 0},
        {-inf, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t whole = -1;
        int32_t nanos = -1;
        EXPECT_EQ(qx::IThread::SplitSeconds(c.seconds, whole, nanos), c.valid) << c.seconds;
        EXPECT_EQ(whole, c.whole) << c.seconds;
        EXPECT_EQ(nanos, c.nanos) << c.seconds;
    }
}

TEST(IThreadTest, SleepOfNothingOrOfBadTimesReturns)
{
    // None of these may block or fault; a bad time is refused.
    for (float s : {0.0f, -1.0f, std::nanf(""), -std::numeric_limits<float>::infinity()})
        qx::IThread::Sleep(s);
    qx::IThread::SetName("worker");
    qx::IThread::SetName(nullptr);
}

}  // namespace

/*
 * Tests a pthread wrapper through small subclasses whose Run leaves its result in a public field.
 * Start creates the thread, Join waits for it, and the test reads the field after Join, which is
 * what makes plain, unlocked fields enough. The static helpers for splitting a time, sleeping and
 * naming the calling thread are checked with tables of values, and their messages are read from
 * captured stderr.
 */
#include "platform/posix/qx/IThread.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/Captured.h"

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
    // Starts as true, so the test fails if Run never stores the answer of Join.
    bool selfJoin = true;
};

TEST(IThreadTest, AThreadCannotJoinItself)
{
    SelfJoiningThread thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(thread.selfJoin);
}

// Has the signature of pthread_create and, like it, returns the error number instead of setting
// errno.
int RefuseToCreate(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
{
    return EAGAIN;
}

// Stands in a thread maker that fails, for one scope.
class FailingThreadCreation {
public:
    // s_Create is static and so shared by all threads; the destructor puts the old function back
    // even when an assertion leaves the scope early.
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
    // 0.01f is really about 0.00999999978. Times 1e9 in double precision that truncates to
    // 9999999; in single precision the product first rounds to 10000000, the value expected here.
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
        // Both outputs start at -1, so the zeros expected for a refused time must have been
        // written by the call.
        int32_t whole = -1;
        int32_t nanos = -1;
        EXPECT_EQ(qx::IThread::SplitSeconds(c.seconds, whole, nanos), c.valid) << c.seconds;
        EXPECT_EQ(whole, c.whole) << c.seconds;
        EXPECT_EQ(nanos, c.nanos) << c.seconds;
    }
}

TEST(IThreadTest, SleepOfNothingOrOfBadTimesReturns)
{
    // Nothing to sleep returns at once, without a word.
    EXPECT_EQ(qx::testsupport::CapturedStderr([] { qx::IThread::Sleep(0.0f); }), "");
    // A bad time is refused with a line naming it, and returns.
    struct Case {
        float seconds;
        const char* shown;
    };
    const Case cases[] = {
        {-1.0f, "-1"},
        {std::nanf(""), "nan"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const Case& c : cases) {
        const std::string log = qx::testsupport::CapturedStderr([&] { qx::IThread::Sleep(c.seconds); });
        EXPECT_NE(log.find(std::string("Thread: refusing to sleep for ") + c.shown + " seconds\n"), std::string::npos)
            << c.shown << ": " << log;
    }
}

// Names itself from inside its thread and reads back what the system kept.
class NamingThread : public qx::IThread {
public:
    // Keeps the pointers and not the text, so the strings must live until the thread has ended.
    explicit NamingThread(std::vector<const char*> names) : m_Names(std::move(names)) {}
    void Run() override
    {
        for (const char* wanted : m_Names)
            qx::IThread::SetName(wanted);
        char kept[64] = {};
        readBack = pthread_getname_np(pthread_self(), kept, sizeof(kept));
        name = kept;
    }
    int readBack = -1;
    std::string name;

private:
    std::vector<const char*> m_Names;
};

// Uses EXPECT and not ASSERT, since gtest's ASSERT macros work only in functions that return void.
std::string NameKeptAfter(std::vector<const char*> names)
{
    NamingThread thread(std::move(names));
    EXPECT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(thread.readBack, 0);
    return thread.name;
}

TEST(IThreadTest, SetNameNamesTheCallingThreadKeepingFifteenBytes)
{
    struct Case {
        const char* name;
        const char* kept;
    };
    // Linux allows 16 bytes with the closing zero and rejects longer names, so a name must be cut
    // to 15 before the system call: sixteen-bytes-xy loses its y.
    const Case cases[] = {
        {"worker", "worker"},
        {"", ""},
        {"fifteen-bytes-x", "fifteen-bytes-x"},
        {"sixteen-bytes-xy", "sixteen-bytes-x"},
        {"a loader task with a long name", "a loader task w"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameKeptAfter({c.name}), c.kept) << c.name;
}

TEST(IThreadTest, SetNameRefusesANullNameAndKeepsTheOldOne)
{
    std::string name;
    // The thread starts and ends inside the capture; loader is set first, then the null name is
    // refused.
    const std::string log = qx::testsupport::CapturedStderr([&] { name = NameKeptAfter({"loader", nullptr}); });
    EXPECT_EQ(name, "loader");
    EXPECT_NE(log.find("Thread: refusing to name a thread without a name\n"), std::string::npos) << log;
}

}  // namespace

// The application frame's two threads without a GL view: this test's thread
// plays the host's main thread and sends the life cycle through the
// platform delegate, the run loop's game thread ticks. Nothing is drawn.

#include "qx/M3GApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qx/EngineEvents.h"
#include "qx/Event.h"
#include "qx/IPlatformDelegate.h"

namespace {

// What happened, in order, on which thread.
class Journal {
public:
    // Text and thread id are added under one lock, so the same index in both lists belongs to the
    // same entry.
    void Add(const std::string& what)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Entries.push_back(what);
        m_Threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy, because the game thread may add entries while the test is comparing.
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Entries;
    }
    // Gives the thread of the first matching entry. Without a match it returns the empty id, which
    // differs from every running thread, so a check for "not this thread" says something only when
    // the entry is known to exist.
    std::thread::id ThreadOf(const std::string& what)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (size_t i = 0; i < m_Entries.size(); ++i)
            if (m_Entries[i] == what)
                return m_Threads[i];
        return std::thread::id();
    }
    size_t Count(const std::string& what)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        size_t n = 0;
        for (const std::string& e : m_Entries)
            n += e == what;
        return n;
    }

private:
    std::mutex m_Lock;
    std::vector<std::string> m_Entries;
    std::vector<std::thread::id> m_Threads;
};

class JournalLayer : public qx::Layer {
public:
    explicit JournalLayer(Journal& journal) : qx::Layer("Journal"), m_Journal(journal) {}
    bool OnEvent(const qx::Event& event) override
    {
        const int32_t id = event.GetEventId();
        // Keeps the life cycle events and drops the rest, relying on their ids lying between these
        // two.
        if (id >= qx::kAppActivateEventId && id <= qx::kAppResumeEventId)
            m_Journal.Add("event " + std::to_string(id));
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override {}

private:
    // Only referred to, so the journal has to outlive the application and its layers.
    Journal& m_Journal;
};

class TestApplication : public qx::M3GApplication {
public:
    explicit TestApplication(Journal& journal) : m_Journal(journal) {}
    ~TestApplication() override
    {
        // The game thread must be gone before this object's parts are.
        qx::M3GApplication::OnDestroyThreadUnsafe();
    }
    // The layer that records events is pushed here, so events can show up in the journal only
    // after "create".
    void OnCreate() override
    {
        m_Journal.Add("create");
        GetLayerStack()->Push(boost::shared_ptr<qx::Layer>(new JournalLayer(m_Journal)));
    }
    void OnActivate() override
    {
        // Noted before the base class runs, which puts "activate" ahead of the event that follows
        // from it.
        m_Journal.Add("activate");
        qx::M3GApplication::OnActivate();
    }
    void OnMemoryWarning() override { m_Journal.Add("memory warning"); }
    // Runs on the game thread while tests read the counter from theirs, hence the atomic.
    void OnUpdate() override { ticks.fetch_add(1); }
    void OnDestroy() override
    {
        m_Journal.Add("destroy");
        qx::M3GApplication::OnDestroy();
    }
    std::atomic<int> ticks{0};

private:
    Journal& m_Journal;
};

// Polls a condition the game thread brings about; fails after a long
// while rather than hanging the run.
bool Eventually(const std::function<bool()>& condition)
{
    // 20,000 rounds of at least 1 ms each give the game thread 20 seconds or more.
    for (int i = 0; i < 20000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look, as the condition may have come true during the final sleep.
    return condition();
}

class M3GApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_App.reset(new TestApplication(m_Journal));
        m_Delegate = m_App->GetPlatformDelegate();
        ASSERT_TRUE(m_Delegate);
    }
    void TearDown() override { m_App.reset(); }

    bool Parked()
    {
        return Eventually([&] { return m_App->GetState() == qx::M3GApplication::kStateParked; });
    }
    // Waits for at least three further updates, counted from the call, so ticks made before a
    // pause do not pass as proof that the loop is running now.
    bool Ticking()
    {
        const int before = m_App->ticks.load();
        return Eventually([&] { return m_App->ticks.load() > before + 2; });
    }

    // Declared before the application and so destroyed after it: the game thread may write to the
    // journal until it is joined.
    Journal m_Journal;
    std::unique_ptr<TestApplication> m_App;
    // Obtained from the application and of no use once m_App has been reset.
    qx::IPlatformDelegate* m_Delegate = nullptr;
};

TEST_F(M3GApplicationTest, TheFirstTickParksUntilActivationThenCreatesAndActivatesBeforeReplaying)
{
    ASSERT_TRUE(Parked());
    EXPECT_TRUE(m_Journal.Entries().empty());
    EXPECT_EQ(0, m_App->ticks.load());

    // Sent before the activation but expected last in the journal: the queue is replayed only
    // after the application has been created and activated.
    m_Delegate->OnMemoryWarning();  // queued for the game thread
    m_Delegate->OnActivate();
    ASSERT_TRUE(Ticking());
    EXPECT_EQ((std::vector<std::string>{"create", "activate", "event 20", "memory warning"}), m_Journal.Entries());
    EXPECT_NE(std::this_thread::get_id(), m_Journal.ThreadOf("create"));
    EXPECT_EQ(qx::M3GApplication::kStateRunning, m_App->GetState());
    EXPECT_EQ(1, m_App->GetFrameMonitorValue());
}

TEST_F(M3GApplicationTest, DeactivationParksWithoutSuspension)
{
    m_Delegate->OnActivate();
    ASSERT_TRUE(Ticking());
    m_Delegate->OnDeactivate();
    ASSERT_TRUE(Parked());
    // Read while the game thread is parked, so the count cannot move before the next activation.
    const int parkedTicks = m_App->ticks.load();
    m_Delegate->OnActivate();
    ASSERT_TRUE(Ticking());
    EXPECT_GT(m_App->ticks.load(), parkedTicks);
    // "create" appears once only, as coming back from a pause activates the existing application
    // again.
    EXPECT_EQ((std::vector<std::string>{"create", "activate", "event 20", "event 21", "activate", "event 20"}),
              m_Journal.Entries());
}

TEST_F(M3GApplicationTest, SuspensionIsOfferedOnTheMainThreadAndResumptionBeforeActivation)
{
    m_Delegate->OnActivate();
    ASSERT_TRUE(Ticking());
    m_Delegate->OnDeactivate();
    m_Delegate->OnSuspend();  // waits until the game thread has parked
    EXPECT_EQ(qx::M3GApplication::kStateSuspended, m_App->GetState());
    // The suspend event runs on the thread that called the delegate, since the game thread is
    // parked by then. The resume event, checked below, is left to the game thread and comes before
    // "activate".
    EXPECT_EQ(std::this_thread::get_id(), m_Journal.ThreadOf("event 22"));
    m_Delegate->OnResume();
    m_Delegate->OnActivate();
    ASSERT_TRUE(Ticking());
    EXPECT_EQ((std::vector<std::string>{"create", "activate", "event 20", "event 21", "event 22", "event 23",
                                        "activate", "event 20"}),
              m_Journal.Entries());
    EXPECT_NE(std::this_thread::get_id(), m_Journal.ThreadOf("event 23"));
}

TEST_F(M3GApplicationTest, ASecondDeactivationDoesNotTakeTheFrameLockTwice)
{
    m_Delegate->OnActivate();
    ASSERT_TRUE(Ticking());
    m_Delegate->OnDeactivate();
    m_Delegate->OnDeactivate();
    ASSERT_TRUE(Parked());
    // One activation is enough to let the game thread go again.
    m_Delegate->OnActivate();
    ASSERT_TRUE(Ticking());
    // One entry for each of the two activations; the repeated deactivation adds none.
    EXPECT_EQ(2u, m_Journal.Count("activate"));
}

TEST_F(M3GApplicationTest, TerminationAfterSuspensionEndsTheGameThreadAndTearsDown)
{
    m_Delegate->OnActivate();
    ASSERT_TRUE(Ticking());
    m_Delegate->OnDeactivate();
    m_Delegate->OnSuspend();
    ASSERT_EQ(qx::M3GApplication::kStateSuspended, m_App->GetState());
    // The state is 3, not 2: the wait must still end.
    m_Delegate->OnDestroy();
    EXPECT_EQ(qx::M3GApplication::kStateDestroyed, m_App->GetState());
    EXPECT_TRUE(m_App->IsGameThreadEnded());
    EXPECT_FALSE(m_App->GetRunLoop());
    EXPECT_EQ(nullptr, m_App->GetLayerStack());
    EXPECT_EQ(1u, m_Journal.Count("destroy"));
    // Taken after the teardown, so an unchanged value at the end shows that no update ran since.
    const int ticks = m_App->ticks.load();
    m_Delegate->OnDestroy();  // a second termination changes nothing
    EXPECT_EQ(1u, m_Journal.Count("destroy"));
    EXPECT_EQ(ticks, m_App->ticks.load());
}

TEST_F(M3GApplicationTest, TerminationBeforeAnyActivationEndsTheParkedGameThread)
{
    ASSERT_TRUE(Parked());
    m_Delegate->OnDestroy();
    EXPECT_TRUE(m_App->IsGameThreadEnded());
    // The application was parked before its creation step, so "destroy" stands alone, without
    // "create" or "activate".
    EXPECT_EQ((std::vector<std::string>{"destroy"}), m_Journal.Entries());
}

TEST_F(M3GApplicationTest, DestroyingARunningApplicationJoinsItsGameThread)
{
    m_Delegate->OnActivate();
    ASSERT_TRUE(Ticking());
    // The destructor ends the game thread before the members it uses are destroyed. No OnDestroy
    // is sent first, unlike in the termination tests.
    m_App.reset();  // must neither hang nor leave the thread ticking a dead object
    SUCCEED();
}

}  // namespace

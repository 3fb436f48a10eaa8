// The connection manager with its backend on a second thread, as in the
// game: the teardown and the flushes meet only as the queues allow
// (ThreadSanitizer and AddressSanitizer watch these runs).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/event/BackendEvents.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "support/multiplayer/ManagerRig.h"

namespace multiplayer {
namespace {

using mptest::ManagerRig;
using Role = ConnectionManager::Role;
namespace ev = event;

// A main thread of its own that runs its queue until stopped (at most 30 s).
class MainThreadRunner {
public:
    MainThreadRunner()
    {
        m_Thread = std::thread([this] {
            m_Queue.reset(new qx::MainThreadQueue);
            m_Ready = true;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!m_Stop && std::chrono::steady_clock::now() < end)
                m_Queue->RunNextFor(5);
            m_Queue->Close();
            m_Queue->RunPending();
        });
        for (int i = 0; i < 5000 && !m_Ready; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~MainThreadRunner() { Stop(); }
    void Stop()
    {
        if (!m_Thread.joinable())
            return;
        m_Stop = true;
        if (m_Ready)
            m_Queue->Post([] {});
        m_Thread.join();
    }
    bool IsReady() const { return m_Ready; }
    qx::MainThreadQueue& Queue() { return *m_Queue; }

private:
    std::unique_ptr<qx::MainThreadQueue> m_Queue;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

// Frames until the manager is back in role None (at most `most`).
int FramesUntilIdle(ManagerRig& rig, int most)
{
    for (int frame = 1; frame <= most; ++frame) {
        rig.Update(33);
        if (rig.manager->GetRole() == Role::None)
            return frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

TEST(ConnectionManagerThreadTest, ShutdownWhileTheMainThreadFlushesEndsCleanly)
{
    MainThreadRunner main;
    ASSERT_TRUE(main.IsReady());
    ManagerRig rig;
    rig.manager->SetMainThread(mptest::MainThreadOf(main.Queue()));
    for (int session = 0; session < 3; ++session) {
        rig.manager->StartAsHost();
        for (int frame = 0; frame < 30; ++frame) {
            rig.manager->Ready();
            rig.manager->Unready();
            rig.Update(33);  // a flush request every frame, none waited for
        }
        rig.manager->Shutdown();
        ASSERT_GT(FramesUntilIdle(rig, 2000), 0) << "session " << session;
        EXPECT_EQ(rig.manager->GetBackend(), nullptr);
    }
    main.Stop();
    EXPECT_EQ(rig.backendsMade, 3);
    EXPECT_EQ(rig.Commands<ev::CommandQuitEvent>().size(), 3u);
}

TEST(ConnectionManagerThreadTest, DestroyDuringFlushesReachesTheBackendWithTheQuitFirst)
{
    MainThreadRunner main;
    ASSERT_TRUE(main.IsReady());
    ManagerRig rig;
    rig.manager->SetMainThread(mptest::MainThreadOf(main.Queue()));
    rig.manager->StartAsClient();
    for (int frame = 0; frame < 50; ++frame)
        rig.Update(33);
    rig.manager->Destroy();  // requests still waiting on the main thread find nothing
    EXPECT_EQ(rig.manager->GetRole(), Role::Destroyed);
    main.Stop();
    ASSERT_FALSE(rig.commands.empty());
    EXPECT_EQ(rig.commands.back()->GetEventId(), ev::kCommandQuitEventId);
}

// The teardown comes from inside the backend's handling of a command, on
// the backend's thread: the backend cannot go under its own caller, so the
// freeing waits for the queue's next turn, after the running flush has
// delivered the quit.
TEST(ConnectionManagerThreadTest, TeardownFromInsideABackendCallbackIsDeferred)
{
    struct Case {
        const char* name;
        bool ownThread;
    };
    const Case cases[] = {{"the manager's own queue", false}, {"a main thread of its own", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MainThreadRunner> main;
        ManagerRig rig;
        if (c.ownThread) {
            main.reset(new MainThreadRunner);
            ASSERT_TRUE(main->IsReady());
            rig.manager->SetMainThread(mptest::MainThreadOf(main->Queue()));
        }
        rig.manager->StartAsHost();
        std::atomic<int> destroyed{0};
        ConnectionManager* manager = rig.manager.get();
        rig.backend->SetOnCommand([manager, &destroyed](const qx::Event& e) {
            if (e.GetEventId() == ev::kCommandTickEventId && destroyed++ == 0)
                manager->Destroy();
        });
        // The game thread stands still while the main thread works (as at
        // termination): it waits for the queue's turn after each frame.
        for (int frame = 0; frame < 100 && destroyed == 0; ++frame) {
            rig.Update(33);
            if (main)
                main->Queue().PerformAndWait([] {});
        }
        if (main)
            main->Stop();
        else
            rig.manager->RunOwnQueue();  // the deferred freeing
        EXPECT_EQ(destroyed.load(), 1);
        EXPECT_EQ(rig.manager->GetRole(), Role::Destroyed);
        EXPECT_EQ(rig.manager->GetBackend(), nullptr);
        EXPECT_EQ(rig.Commands<ev::CommandQuitEvent>().size(), 1u);
    }
}

}  // namespace
}  // namespace multiplayer

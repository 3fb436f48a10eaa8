#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/OutgoingEventListener.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "support/multiplayer/EventRecorder.h"

namespace multiplayer {
namespace event {
namespace {

// A main thread the test turns by hand: each Post waits here until Run.
struct HandQueue {
    std::vector<boost::function<void()>> work;
    OutgoingEventListener::Poster Poster()
    {
        return [this](const boost::function<void()>& w) {
            work.push_back(w);
            return true;
        };
    }
    void Run()
    {
        std::vector<boost::function<void()>> now;
        now.swap(work);
        for (const auto& w : now)
            w();
    }
};

std::vector<std::string> Keys(const mptest::EventRecorder& recorder)
{
    std::vector<std::string> keys;
    for (const auto* e : recorder.All<BackendPeerConnectRequestEvent>())
        keys.push_back(qx::StringToStdString(e->GetKey()));
    return keys;
}

TEST(OutgoingEventListenerTest, DeliversInPostingOrderOnceEach)
{
    mptest::EventRecorder backend;
    HandQueue main;
    OutgoingEventListener queue(backend, main.Poster());
    EXPECT_FALSE(queue.OnEvent(BackendPeerConnectRequestEvent(L"a")));
    queue.OnEvent(BackendPeerConnectRequestEvent(L"b"));
    queue.OnEvent(BackendPeerConnectRequestEvent(L"c"));
    EXPECT_TRUE(backend.Events().empty());  // nothing before the main thread's turn
    EXPECT_TRUE(queue.FlushOnMainThread());
    EXPECT_TRUE(queue.FlushOnMainThread());
    main.Run();  // two requests: the first drains, the second finds nothing
    EXPECT_EQ(Keys(backend), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(OutgoingEventListenerTest, EventPostedBetweenRequestsGoesWithTheFirstFlushAfterIt)
{
    mptest::EventRecorder backend;
    HandQueue main;
    OutgoingEventListener queue(backend, main.Poster());
    queue.OnEvent(BackendPeerConnectRequestEvent(L"a"));
    queue.FlushOnMainThread();
    queue.OnEvent(BackendPeerConnectRequestEvent(L"b"));
    queue.FlushOnMainThread();
    main.Run();
    EXPECT_EQ(Keys(backend), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(queue.GetQueuedCount(), 0);
}

TEST(OutgoingEventListenerTest, DestroyedWithQueuedEventsLosesThemAndAWaitingFlushDoesNothing)
{
    mptest::EventRecorder backend;
    HandQueue main;
    {
        OutgoingEventListener queue(backend, main.Poster());
        queue.OnEvent(BackendPeerConnectRequestEvent(L"lost"));
        queue.FlushOnMainThread();
    }
    main.Run();  // the request outlived the listener
    EXPECT_TRUE(backend.Events().empty());
}

TEST(OutgoingEventListenerTest, WithoutAMainThreadTheFlushIsRefused)
{
    mptest::EventRecorder backend;
    OutgoingEventListener none(backend, OutgoingEventListener::Poster());
    EXPECT_FALSE(none.FlushOnMainThread());
    OutgoingEventListener closed(backend, [](const boost::function<void()>&) { return false; });
    closed.OnEvent(CommandTickEvent());
    EXPECT_FALSE(closed.FlushOnMainThread());
    EXPECT_EQ(closed.GetQueuedCount(), 1);  // kept for a later flush
}

// The game thread posts, asks for flushes and finally destroys the
// listener while a real main thread flushes: nothing is delivered twice or
// out of order, and nothing runs after the listener went (ThreadSanitizer
// and AddressSanitizer watch).
TEST(OutgoingEventListenerTest, GameThreadAndMainThreadMeetOnlyInTheQueue)
{
    constexpr int kEvents = 2000;
    mptest::EventRecorder backend;
    std::atomic<bool> stop{false};
    std::unique_ptr<qx::MainThreadQueue> mainQueue;
    std::atomic<bool> ready{false};
    std::thread main([&] {
        mainQueue.reset(new qx::MainThreadQueue);
        ready = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop && std::chrono::steady_clock::now() < end)
            mainQueue->RunNextFor(5);
        mainQueue->RunPending();
    });
    for (int i = 0; i < 2000 && !ready; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ready);
    qx::MainThreadQueue* q = mainQueue.get();
    {
        OutgoingEventListener queue(backend, [q](const boost::function<void()>& w) { return q->Post(w); });
        for (int i = 0; i < kEvents; ++i) {
            queue.OnEvent(BackendPeerConnectRequestEvent(qx::StringFromStdString(std::to_string(i))));
            if (i % 10 == 0)
                queue.FlushOnMainThread();
        }
        queue.FlushOnMainThread();
        // Destroyed at once: a flush may be running on the main thread.
    }
    // What was delivered is a prefix of what was posted, in order; then
    // let the main thread see the waiting requests out.
    EXPECT_TRUE(q->PerformAndWait([] {}));
    stop = true;
    q->Post([] {});
    main.join();
    const std::vector<std::string> keys = Keys(backend);
    ASSERT_LE(keys.size(), static_cast<size_t>(kEvents));
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(keys[i], std::to_string(i));
}

}  // namespace
}  // namespace event
}  // namespace multiplayer

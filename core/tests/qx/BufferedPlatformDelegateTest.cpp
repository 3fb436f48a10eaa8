/*
 * Checks a delegate that stands between the platform's life cycle callbacks and a target, either
 * passing them on at once or queueing them for a later flush. With buffering on, creation, memory,
 * orientation and music player callbacks wait in the queue. Activation, deactivation, suspend and
 * resume reach the target at once in both modes, through its thread-unsafe methods. Flush replays
 * the queue on the calling thread, and switching buffering off delivers what is left first. The
 * recorder that serves as target notes each call's name and thread.
 */
#include "qx/BufferedPlatformDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/LifeCycleRecorder.h"

namespace {

// Records every call by name ("Create", "ActivateThreadUnsafe") and the
// thread it came on.
using RecordingDelegate = qx::testsupport::LifeCycleRecorder;

using Calls = std::vector<std::string>;
using Callback = std::function<void(qx::IPlatformDelegate&)>;

// The last list holds only what the flush adds, because the recorder is cleared just before it.
struct CallbackCase {
    const char* what;
    Callback callback;
    Calls unbuffered;      // what the target sees at once with buffering off
    Calls buffered;        // ... and with buffering on
    Calls flushed;         // ... and later at the flush
};

TEST(BufferedPlatformDelegateTest, EachCallbackIsQueuedOrPassedOnAtOnce)
{
    // Destroy is the one callback that changes its form: it arrives as the plain call when
    // unbuffered, but as the thread-unsafe one, with nothing queued, when buffering is on.
    const CallbackCase cases[] = {
        {"create", [](qx::IPlatformDelegate& d) { d.OnCreate(); }, {"Create"}, {}, {"Create"}},
        {"memory warning", [](qx::IPlatformDelegate& d) { d.OnMemoryWarning(); }, {"MemoryWarning"}, {},
         {"MemoryWarning"}},
        {"orientation", [](qx::IPlatformDelegate& d) { d.OnOrientationChange(); }, {"OrientationChange"}, {},
         {"OrientationChange"}},
        {"music player", [](qx::IPlatformDelegate& d) { d.OnMusicPlayerStateChange(); },
         {"MusicPlayerStateChange"}, {}, {"MusicPlayerStateChange"}},
        {"activate", [](qx::IPlatformDelegate& d) { d.OnActivate(); }, {"ActivateThreadUnsafe"},
         {"ActivateThreadUnsafe"}, {}},
        {"deactivate", [](qx::IPlatformDelegate& d) { d.OnDeactivate(); }, {"DeactivateThreadUnsafe"},
         {"DeactivateThreadUnsafe"}, {}},
        {"resume", [](qx::IPlatformDelegate& d) { d.OnResume(); }, {"ResumeThreadUnsafe"},
         {"ResumeThreadUnsafe"}, {}},
        {"suspend", [](qx::IPlatformDelegate& d) { d.OnSuspend(); }, {"SuspendThreadUnsafe"},
         {"SuspendThreadUnsafe"}, {}},
        {"destroy", [](qx::IPlatformDelegate& d) { d.OnDestroy(); }, {"Destroy"}, {"DestroyThreadUnsafe"}, {}},
        {"its own thread-unsafe twins do nothing",
         [](qx::IPlatformDelegate& d) {
             // All five share one case because none may reach the target; a single forwarded call
             // would make the list non-empty.
             d.OnDestroyThreadUnsafe();
             d.OnActivateThreadUnsafe();
             d.OnDeactivateThreadUnsafe();
             d.OnSuspendThreadUnsafe();
             d.OnResumeThreadUnsafe();
         },
         {}, {}, {}},
    };
    for (const CallbackCase& c : cases) {
        RecordingDelegate target;
        // No SetBuffered call here: a new delegate starts out passing callbacks on.
        qx::BufferedPlatformDelegate delegate(target);
        c.callback(delegate);
        EXPECT_EQ(target.GetCalls(), c.unbuffered) << c.what;

        // A second pair is used so that calls from the unbuffered half cannot mix with these.
        RecordingDelegate laterTarget;
        qx::BufferedPlatformDelegate buffering(laterTarget);
        buffering.SetBuffered(true);
        c.callback(buffering);
        EXPECT_EQ(laterTarget.GetCalls(), c.buffered) << c.what;
        laterTarget.Clear();
        buffering.Flush();
        EXPECT_EQ(laterTarget.GetCalls(), c.flushed) << c.what;
    }
}

TEST(BufferedPlatformDelegateTest, RecordsDispatchToThePlainOperationOfTheirCode)
{
    const Calls expected[] = {{"Create"},  {"Destroy"},       {"Activate"},          {"Deactivate"},
                              {"Suspend"}, {"Resume"},        {"MemoryWarning"},     {"OrientationChange"},
                              {"MusicPlayerStateChange"}, {}, {}};
    // Runs parallel to the expected lists, so both must keep the same length and order. Codes 0 to
    // 8 each name one operation; 9 and -1 lie just outside that range and dispatch nothing.
    const int32_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
    for (size_t i = 0; i < sizeof(codes) / sizeof(codes[0]); ++i) {
        RecordingDelegate target;
        // The record is dispatched without a delegate or queue. Code 2 therefore gives the plain
        // Activate, although OnActivate on the delegate reaches the thread-unsafe one.
        qx::BufferedPlatformDelegate::Event(codes[i]).Dispatch(target);
        EXPECT_EQ(target.GetCalls(), expected[i]) << "code " << codes[i];
    }
}

TEST(BufferedPlatformDelegateTest, SuspendDeactivatesFirstOnlyOnTheNamedDevices)
{
    struct Case {
        int32_t deviceType;
        // What the device query answers when it is asked to compare with 4.0.
        int32_t versionComparedTo40;
        Calls calls;
    };
    // Deactivation comes first only if the type is 3 or 4 and the comparison is not negative. Type
    // 4 with 0 qualifies, so 4.0 itself is included; type 3 with -1 does not, nor does type 5 with
    // 1.
    const Case cases[] = {
        {5, 1, {"SuspendThreadUnsafe"}},
        {3, 1, {"DeactivateThreadUnsafe", "SuspendThreadUnsafe"}},
        {4, 0, {"DeactivateThreadUnsafe", "SuspendThreadUnsafe"}},
        {3, -1, {"SuspendThreadUnsafe"}},
        {2, 1, {"SuspendThreadUnsafe"}},
        {0, 1, {"SuspendThreadUnsafe"}},
    };
    for (const Case& c : cases) {
        RecordingDelegate target;
        std::vector<std::string> asked;
        qx::BufferedPlatformDelegate::DeviceQuery device;
        device.getDeviceType = [&] { return c.deviceType; };
        // The lambdas refer to this iteration's case and list, so they must not be called after
        // the iteration ends.
        device.compareDeviceVersion = [&](const qx::String& version) {
            asked.push_back(qx::StringToStdString(version));
            return c.versionComparedTo40;
        };
        qx::BufferedPlatformDelegate delegate(target, device);
        delegate.OnSuspend();
        EXPECT_EQ(target.GetCalls(), c.calls) << "device " << c.deviceType << ", version " << c.versionComparedTo40;
        // The list may be empty, since a device type that already rules deactivation out needs no
        // version. If the version is asked for, it must be compared with 4.0.
        for (const std::string& version : asked)
            EXPECT_EQ(version, "4.0");
    }

    RecordingDelegate target;
    // Without a device query the delegate suspends the target and does not deactivate it.
    qx::BufferedPlatformDelegate unknownDevice(target);
    unknownDevice.OnSuspend();
    EXPECT_EQ(target.GetCalls(), (Calls{"SuspendThreadUnsafe"}));
}

TEST(BufferedPlatformDelegateTest, EndingBufferingDeliversTheQueueBeforeItReturns)
{
    RecordingDelegate target;
    qx::BufferedPlatformDelegate delegate(target);
    delegate.SetBuffered(true);
    delegate.OnCreate();
    delegate.OnOrientationChange();
    // A record added by a receiver during the delivery still comes in order.
    target.SetCallObserver([&](const std::string& what) {
        if (what == "Create")
            delegate.OnMemoryWarning();
    });
    // Buffering has to stay on while the queue is delivered. Otherwise the memory warning raised
    // during Create would be passed on at once and overtake the orientation change that was queued
    // before it.
    delegate.SetBuffered(false);
    EXPECT_FALSE(delegate.IsBuffered());
    EXPECT_EQ(target.GetCalls(), (Calls{"Create", "OrientationChange", "MemoryWarning"}));
    target.SetCallObserver(nullptr);
    // With buffering over, this call reaches the target without a flush.
    delegate.OnMusicPlayerStateChange();
    EXPECT_EQ(target.GetCalls().back(), "MusicPlayerStateChange");
}

TEST(BufferedPlatformDelegateTest, RecordsLeftAtDestructionAreDropped)
{
    RecordingDelegate target;
    {
        qx::BufferedPlatformDelegate delegate(target);
        delegate.SetBuffered(true);
        delegate.OnCreate();
        // Shows that a record really was waiting, so the empty target below means it was dropped
        // and not that it was never queued.
        EXPECT_EQ(delegate.GetQueuedCount(), 1);
    }
    EXPECT_TRUE(target.GetCalls().empty());
}

// The main thread's queued callbacks are replayed in arrival order on the
// game thread; activation acts at once on the main thread.
TEST(BufferedPlatformDelegateTest, QueuedCallbacksAreReplayedOnTheFlushingThread)
{
    RecordingDelegate target;
    qx::BufferedPlatformDelegate delegate(target);
    delegate.SetBuffered(true);
    std::thread::id mainThread;
    std::thread platform([&] {
        // Written on the other thread and read here only after the join, which makes the plain
        // variable sufficient.
        mainThread = std::this_thread::get_id();
        delegate.OnCreate();
        delegate.OnActivate();
        delegate.OnOrientationChange();
        delegate.OnMemoryWarning();
        delegate.OnMusicPlayerStateChange();
    });
    platform.join();
    // An ASSERT, because the next line reads the first thread entry. Activation was the second
    // callback, yet it is the only one to arrive before the flush.
    ASSERT_EQ(target.GetCalls(), (Calls{"ActivateThreadUnsafe"}));
    EXPECT_EQ(target.GetThreads()[0], mainThread);

    delegate.Flush();
    const Calls calls = target.GetCalls();
    EXPECT_EQ(calls, (Calls{"ActivateThreadUnsafe", "Create", "OrientationChange", "MemoryWarning",
                            "MusicPlayerStateChange"}));
    const std::vector<std::thread::id> threads = target.GetThreads();
    // Starts at 1 to leave out the activation, which came on the platform thread.
    for (size_t i = 1; i < threads.size(); ++i)
        EXPECT_EQ(threads[i], std::this_thread::get_id()) << calls[i];
}

}  // namespace

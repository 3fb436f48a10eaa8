/*
 * Drives the intro splash from its first frame to the main menu or the tutorial, one update at a
 * time, with no real video, sound or loading behind it. A recording host hands the splash a fake
 * video and two gated tasks. A test moves things on by setting the fake's flags, opening a gate,
 * waiting for the worker's progress and then stepping the stack. That order matters: a step taken
 * before the progress has arrived could find the splash with nothing new to react to. The worker
 * threads share the host's tasks with the test, so the fixture lets them finish before the splash
 * is released.
 */
#include "zarn/layers/IntroSplashLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "general/views/IViewVideo.h"
#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/EngineEvents.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/LayoutBuilder.h"
#include "zarn/layers/FrontEndLoaderTask.h"
#include "zarn/layers/IntroSplashHost.h"

#include "LayerTestKit.h"

namespace {

using zarn::layers::IntroSplashLayer;

// A loader whose worker goes through its stages only as the test opens its
// gates: gate 1 reports the loading layout (0.1) and, when asked, runs one
// render job on the game thread; gate 2 reports completion.
class GatedTask : public zarn::layers::FrontEndLoaderTask {
public:
    GatedTask() : FrontEndLoaderTask(0.0f) {}

    // Runs on the worker's thread and blocks at each gate, so progress stays below 0.1 until gate
    // 1 opens and below completion until gate 2 does.
    void Run() override
    {
        WaitFor(1);
        // Set before the job is posted, so a test that has seen this progress can't assume that
        // the job is already queued.
        SetProgress(IntroSplashLayer::kProgressLoadingLayout);
        if (postRenderJob) {
            RunWithRenderer([this](const boost::intrusive_ptr<m3g::Renderer>& renderer) {
                jobThread = std::this_thread::get_id();
                // Written after jobThread, so a test that sees a renderer here can also rely on
                // the thread id.
                jobRenderer = renderer.get();
            });
        }
        WaitFor(2);
        SetProgress(IntroSplashLayer::kProgressComplete);
    }
    boost::shared_ptr<qx::Layer> GetLayer() override { return layer; }

    // May be called before the worker reaches the gate, or more than once.
    void Open(int gate)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The gate number never goes down, so Open(2) alone lets a worker pass gate 1 as well. The
        // tests of the front-end task rely on that.
        m_Gate = std::max(m_Gate, gate);
        m_Opened.notify_all();
    }
    // The worker has got as far as the progress (no timing: it only waits).
    void AwaitProgress(float progress)
    {
        // There is no timeout: if the task was never started, or its gate is still shut, this
        // spins for ever. Open the gate first, and call it only for a task that the splash has
        // started.
        while (GetProgress() < progress)
            std::this_thread::yield();
    }

    // Set it before gate 1 opens, because the worker reads it straight after passing that gate.
    bool postRenderJob = false;
    std::thread::id jobThread;
    const m3g::Renderer* jobRenderer = nullptr;
    // What the front-end task hands over when it is done; the splash puts it on the stack in its
    // own place.
    boost::shared_ptr<qx::Layer> layer;

private:
    void WaitFor(int gate)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The condition is tested before sleeping, so a gate opened early isn't missed, and again
        // after each wake-up, so a notice for gate 1 doesn't release a wait for gate 2.
        m_Opened.wait(lock, [&] { return m_Gate >= gate; });
    }

    std::mutex m_Mutex;
    std::condition_variable m_Opened;
    int m_Gate = 0;
};

// Counts the calls it gets, while the test plays the part of the player by setting preloaded,
// finished, skipped and playing itself. Nothing changes with time, so a video ends just when a
// test says so.
class FakeVideo : public qx::IViewVideo {
public:
    // Keeps each path in turn, so asking for the same video again shows up as a second entry.
    void InitURL(const qx::String& path) override { urls.push_back(path); }
    void Play() override
    {
        ++plays;
        playing = true;
    }
    void Pause() override
    {
        ++pauses;
        playing = false;
    }
    // Only counted: playing keeps its value, unlike after Pause().
    void Stop() override { ++stops; }
    void EnableControls() override { controls = true; }
    void DisableControls() override { controls = false; }
    bool IsPreloaded() override { return preloaded; }
    bool IsPlaying() override { return playing; }
    bool IsFinished() override { return finished; }
    bool ControlsEnabled() override { return controls; }
    bool IsSkipped() override { return skipped; }

    qx::ViewHandle GetViewHandle() override { return qx::ViewHandle(); }
    int GetUntransformedWidth() override { return 768; }
    int GetUntransformedHeight() override { return 1024; }
    void ClearInput() override {}
    const boost::shared_ptr<qx::Orientation>& GetOrientation() override { return orientation; }
    bool SetOrientation(const boost::shared_ptr<qx::Orientation>& o) override
    {
        orientation = o;
        return true;
    }
    qx::IEventListener* GetListener() override { return nullptr; }

    std::vector<qx::String> urls;
    int plays = 0, pauses = 0, stops = 0;
    bool preloaded = false, playing = false, finished = false, controls = false, skipped = false;
    boost::shared_ptr<qx::Orientation> orientation;
};

// Writes down what the splash asks for, in order.
class RecordingHost : public zarn::layers::IntroSplashHost {
public:
    int32_t GetDeviceType() override { return deviceType; }
    qx::String GetResourcePath() override { return L"/bundle"; }
    // Hands out the same object on each call, so its counters cover the whole test. A test that
    // resets video makes the splash run without a view.
    boost::shared_ptr<qx::IViewVideo> CreateVideoView() override { return video; }
    boost::shared_ptr<qx::Orientation> GetViewOrientation() override { return viewOrientation; }
    void PushView(const boost::shared_ptr<qx::IView>& view) override
    {
        // With video reset to null, pushing a null view would also be logged as "PushView video",
        // so the check for no such call covers that case too.
        calls.push_back(view == video ? "PushView video" : "PushView other");
    }
    void SetScreenDimEnabled(bool enabled) override
    {
        calls.push_back(enabled ? "SetScreenDimEnabled true" : "SetScreenDimEnabled false");
    }
    void RequestDeviceToken() override { calls.push_back("RequestDeviceToken"); }
    bool HasOnlineAccount() override { return onlineAccount; }
    boost::shared_ptr<qx::Task> CreateStartupTask() override { return startup; }
    // The screen number is logged even when frontEnd is null. A null return sends the splash to
    // LoadMainMenu() instead.
    boost::shared_ptr<zarn::layers::FrontEndLoaderTask> CreateFrontEndTask(int screen) override
    {
        calls.push_back("CreateFrontEndTask " + std::to_string(screen));
        return frontEnd;
    }
    void InitSound() override { calls.push_back("InitSound"); }
    bool IsTutorialPending() override
    {
        // Read only once start-up has completed.
        EXPECT_GE(startup->GetProgress(), IntroSplashLayer::kProgressComplete) << "the options read too early";
        return tutorial;
    }
    void StartTutorial() override { calls.push_back("StartTutorial"); }
    void LoadMainMenu(int screen) override { calls.push_back("LoadMainMenu " + std::to_string(screen)); }
    // Counted rather than logged, so that it can't hide the latest request from tests that look at
    // calls.back().
    void UpdateServices() override { ++serviceUpdates; }
    void RequestServerMessage() override { calls.push_back("RequestServerMessage"); }
    boost::shared_ptr<qx::layout::Layout> GetLayout(const qx::String& name) override
    {
        const auto found = layouts.find(name);
        // An unknown name gives null, which is how the tests without layouts get their black
        // screens.
        return found == layouts.end() ? nullptr : found->second;
    }
    boost::shared_ptr<qx::TexturePack> GetLoadingTexturePack() override { return nullptr; }
    qx::String GetString(const char*) override { return L"notice"; }

    std::map<qx::String, boost::shared_ptr<qx::layout::Layout>> layouts;
    int32_t deviceType = 8;
    bool onlineAccount = false;
    bool tutorial = false;
    int serviceUpdates = 0;
    // In the order of the calls; some tests check the last entry, so logging a further call here
    // can break them.
    std::vector<std::string> calls;
    boost::shared_ptr<FakeVideo> video = boost::make_shared<FakeVideo>();
    boost::shared_ptr<qx::Orientation> viewOrientation = boost::make_shared<qx::Orientation>(768, 1024, 90);
    // Each task has its own gates, so start-up can be complete while the menus are still loading.
    boost::shared_ptr<GatedTask> startup = boost::make_shared<GatedTask>();
    boost::shared_ptr<GatedTask> frontEnd = boost::make_shared<GatedTask>();
};

// The splash on a stack of its own, stepped frame by frame.
class IntroSplashTest : public ::testing::Test {
protected:
    IntroSplashTest() { Renew(); }
    // Opens all gates first and waits afterwards. Without this a worker could stay blocked on a
    // task whose test has already ended.
    ~IntroSplashTest() override
    {
        // Every worker ends before the splash goes, as in the game.
        host->startup->Open(2);
        if (host->frontEnd)
            host->frontEnd->Open(2);
        // Waits only if the start-up task was started, which has happened by the time the video
        // state is reached. Before that its progress would never rise and the wait would not end.
        if (splash && splash->GetState() >= IntroSplashLayer::kPlayingVideo)
            host->startup->AwaitProgress(IntroSplashLayer::kProgressComplete);
        // The front-end task exists only after start-up has completed without a pending tutorial,
        // hence the check for it.
        if (splash && splash->GetFrontEndTask())
            host->frontEnd->AwaitProgress(IntroSplashLayer::kProgressComplete);
    }

    // A fresh host and stack, for one case of a table.
    void Renew()
    {
        // Replaces the tasks along with the host, so gates opened for the previous case are shut
        // again. The previous case must have let its workers finish and dropped its splash first.
        host = boost::make_shared<RecordingHost>();
        stack = boost::make_shared<qx::LayerStack>();
        stack->SetOrientation(boost::make_shared<qx::Orientation>(16, 8, 0));
    }
    // Change the host's settings before this or before the step that reads them; the splash is
    // still in kStart when it returns.
    void Make()
    {
        splash = boost::make_shared<IntroSplashLayer>(host);
        stack->Push(splash);
    }
    void Step(int milliseconds, int times = 1)
    {
        // Each round is a frame of its own: Step(1000, 3) gives three updates of one second, not
        // one of three seconds, so the splash can change state between them.
        for (int i = 0; i < times; ++i)
            stack->OnUpdate(qx::Timestep(milliseconds));
    }
    // Up to the video, playing, with the start-up task running.
    void ToVideo()
    {
        Make();
        // Ready from the outset, so two frames are enough: the first goes from kStart to
        // kPreparingVideo, the second on to kPlayingVideo.
        host->video->preloaded = true;
        Step(16, 2);
        // A failed ASSERT leaves only this helper; the calling test carries on from whatever state
        // was reached.
        ASSERT_EQ(splash->GetState(), IntroSplashLayer::kPlayingVideo);
    }
    // Up to the notice: layout ready, video over.
    void ToNotice()
    {
        ToVideo();
        host->startup->Open(1);
        // The splash leaves the video only when both the layouts are ready and the video is over,
        // so the progress must have arrived before the step below.
        host->startup->AwaitProgress(IntroSplashLayer::kProgressLoadingLayout);
        host->video->finished = true;
        Step(16);
        ASSERT_EQ(splash->GetState(), IntroSplashLayer::kNotice);
    }
    // On to the loading screen, the notice shown.
    void ToLoading()
    {
        ToNotice();
        // Uses up the notice's three seconds exactly; the third step is the one that changes the
        // state.
        Step(1000, 3);
        ASSERT_EQ(splash->GetState(), IntroSplashLayer::kLoading);
    }
    // Finds the call anywhere in the log; use Count() where a second call would be a mistake.
    bool Called(const std::string& call) const
    {
        return std::find(host->calls.begin(), host->calls.end(), call) != host->calls.end();
    }
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(host->calls.begin(), host->calls.end(), call));
    }

    boost::shared_ptr<RecordingHost> host;
    boost::shared_ptr<qx::LayerStack> stack;
    boost::shared_ptr<IntroSplashLayer> splash;
};

// Follows one complete run and, at each wait, takes extra steps first to show that the splash does
// not move on too soon.
TEST_F(IntroSplashTest, GoesThroughItsStatesInOrderToTheMainMenu)
{
    // Handed over at the very end, where the test expects to find it as the only layer left on the
    // stack.
    host->frontEnd->layer = boost::make_shared<layerstest::CountingLayer>("main menu");
    Make();
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kStart);
    EXPECT_STREQ(splash->GetName(), "SpriteGraphicsLayer");

    Step(16);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kPreparingVideo);
    ASSERT_EQ(host->video->urls.size(), 1u);
    // The host's resource path "/bundle" followed by the file for its default device type 8.
    EXPECT_EQ(host->video->urls[0], qx::String(L"/bundle/published/video/zarn_intro_iphone4.mp4"));

    // Loading waits for the video to be ready.
    Step(16, 3);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kPreparingVideo);
    EXPECT_EQ(host->video->plays, 0);
    host->video->preloaded = true;
    Step(16);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kPlayingVideo);
    EXPECT_EQ(host->video->plays, 1);
    // Compares pointers: the video must be given the very orientation object that the host
    // returned.
    EXPECT_EQ(host->video->orientation, host->viewOrientation);
    EXPECT_TRUE(Called("PushView video"));

    // A video over before the layouts are ready keeps the splash on it.
    host->video->finished = true;
    Step(16, 5);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kPlayingVideo);
    EXPECT_FALSE(Called("SetScreenDimEnabled false"));
    host->startup->Open(1);
    host->startup->AwaitProgress(IntroSplashLayer::kProgressLoadingLayout);
    Step(16);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kNotice);
    EXPECT_TRUE(Called("SetScreenDimEnabled false"));
    // Entering the notice isn't enough to start the sound; that takes the next frame.
    EXPECT_FALSE(Called("InitSound"));

    // The notice: sound starts on its first frame, three seconds in all.
    Step(1000);
    EXPECT_EQ(host->calls.back(), "InitSound");
    EXPECT_TRUE(splash->IsSoundStarted());
    Step(1000);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kNotice);
    // The third second: 1000 + 1000 ms left the notice up, 3000 ms ends it.
    Step(1000);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kLoading);
    EXPECT_EQ(Count("InitSound"), 1);

    // The loading screen spins until start-up, then the menus' loader, end.
    Step(500, 2);
    // The angle falls by 1 for each second, so two steps of half a second give -1.
    EXPECT_FLOAT_EQ(splash->GetSpinnerAngle(), -1.0f);
    EXPECT_FALSE(Called("RequestDeviceToken"));
    EXPECT_EQ(splash->GetFrontEndTask(), nullptr);
    // Gate 1 is open already, so this lets the start-up worker run to its end.
    host->startup->Open(2);
    host->startup->AwaitProgress(IntroSplashLayer::kProgressComplete);
    Step(16);
    // Start-up being complete isn't the end: the splash stays on the loading screen while the
    // second task loads the menus.
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kLoading);
    EXPECT_TRUE(Called("CreateFrontEndTask 1"));
    EXPECT_EQ(splash->GetFrontEndTask(), host->frontEnd);
    EXPECT_TRUE(splash->IsPushRegistrationRequested());
    // Further frames with the menus still loading must not repeat the one-off requests.
    Step(16, 3);
    EXPECT_EQ(Count("RequestDeviceToken"), 1);
    EXPECT_EQ(Count("CreateFrontEndTask 1"), 1);
    EXPECT_TRUE(stack->Contains(splash));

    // The front-end worker is still at gate 1; opening 2 takes it through both.
    host->frontEnd->Open(2);
    host->frontEnd->AwaitProgress(1.0f);
    Step(16);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kDone);
    EXPECT_FALSE(stack->Contains(splash));
    // The menu layer has taken the splash's place, rather than lying above or below it.
    ASSERT_EQ(stack->GetLayers().size(), 1u);
    EXPECT_EQ(stack->GetLayers()[0], host->frontEnd->layer);
    EXPECT_EQ(host->calls.back(), "RequestServerMessage");
    EXPECT_FALSE(Called("StartTutorial"));
    EXPECT_GT(host->serviceUpdates, 0);
}

// Types 1, 5, 6 and 16 get the .mov file; the others listed, with 0 among them, get the .mp4. The
// path comes without the host's resource path, which is added when the video is opened.
TEST_F(IntroSplashTest, TheIntroFileFollowsTheDeviceType)
{
    struct Case {
        int32_t deviceType;
        const wchar_t* file;
    };
    const Case cases[] = {
        {1, L"/published/video/zarn_intro_iphone.mov"},  {5, L"/published/video/zarn_intro_iphone.mov"},
        {6, L"/published/video/zarn_intro_iphone.mov"},  {16, L"/published/video/zarn_intro_iphone.mov"},
        {7, L"/published/video/zarn_intro_iphone4.mp4"}, {8, L"/published/video/zarn_intro_iphone4.mp4"},
        {12, L"/published/video/zarn_intro_iphone4.mp4"}, {0, L"/published/video/zarn_intro_iphone4.mp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntroSplashLayer::GetVideoPath(c.deviceType), qx::String(c.file)) << "device type " << c.deviceType;
}

// With no second task to wait for, the step that sees start-up complete also takes the splash off
// the stack.
TEST_F(IntroSplashTest, WithTheTutorialPendingNoFrontEndTaskIsMadeAndTheTutorialLoads)
{
    host->tutorial = true;
    ToLoading();
    host->startup->Open(2);
    host->startup->AwaitProgress(IntroSplashLayer::kProgressComplete);
    Step(16);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kDone);
    EXPECT_FALSE(stack->Contains(splash));
    EXPECT_EQ(splash->GetFrontEndTask(), nullptr);
    EXPECT_EQ(Count("StartTutorial"), 1);
    // Neither screen's loader may be made, whether for the main menu (1) or for a player with an
    // account (8).
    EXPECT_FALSE(Called("CreateFrontEndTask 1"));
    EXPECT_FALSE(Called("CreateFrontEndTask 8"));
    EXPECT_FALSE(Called("RequestServerMessage"));
    // The device token is asked for on this way out too, and the server message is not.
    EXPECT_EQ(Count("RequestDeviceToken"), 1);
}

// The account picks the screen, 1 without and 8 with one, and the loader picks the route: a task
// if the host makes one, otherwise a direct LoadMainMenu() with the same number.
TEST_F(IntroSplashTest, AStoredAccountOpensTheFriendsScreensAndWithoutALoaderTheMenusLoadDirectly)
{
    struct Case {
        bool account;
        bool loader;
        const char* expected;
    };
    const Case cases[] = {
        {false, false, "LoadMainMenu 1"},
        {true, false, "LoadMainMenu 8"},
        {true, true, "CreateFrontEndTask 8"},
    };
    for (const Case& c : cases) {
        Renew();
        host->onlineAccount = c.account;
        if (!c.loader) {
            // Must come before start-up completes, since that is when the splash asks for the
            // task.
            host->frontEnd.reset();
        } else {
            host->frontEnd->layer = boost::make_shared<layerstest::CountingLayer>("friends");
        }
        ToLoading();
        host->startup->Open(2);
        host->startup->AwaitProgress(IntroSplashLayer::kProgressComplete);
        // Sees start-up complete; with a loader this is the frame that creates the front-end task,
        // whose progress could not be awaited any earlier.
        Step(16);
        if (c.loader) {
            host->frontEnd->Open(2);
            host->frontEnd->AwaitProgress(1.0f);
        }
        // Lets the splash notice that the loader has finished. The cases without a loader take the
        // same step.
        Step(16);
        EXPECT_TRUE(Called(c.expected)) << c.expected;
        EXPECT_EQ(splash->GetState(), IntroSplashLayer::kDone) << c.expected;
        EXPECT_FALSE(stack->Contains(splash)) << c.expected;
        // Both workers have ended by now, so the splash can go before Renew() replaces the host.
        splash.reset();
    }
}

// However the video fails, start-up goes on and the notice follows once
// the layouts are ready.
TEST_F(IntroSplashTest, AMissingFailedOrAbsentVideoCountsAsFinished)
{
    // Each row ends in kPlayingVideo without a video on screen, so later states need no special
    // case for a video that failed. Only the last row has to run into the time limit.
    struct Case {
        const char* name;
        bool hasView;
        bool finished;
        bool skipped;
        int preloadMilliseconds;  // steps before it goes on
        bool played;
    };
    const Case cases[] = {
        {"no video view", false, false, false, 16, false},
        {"missing file", true, true, false, 16, false},
        {"skipped before it was ready", true, false, true, 16, false},
        {"never ready", true, false, false, 10000, false},
    };
    for (const Case& c : cases) {
        Renew();
        if (!c.hasView) {
            // The host then returns null from CreateVideoView().
            host->video.reset();
        } else {
            host->video->finished = c.finished;
            host->video->skipped = c.skipped;
        }
        Make();
        Step(16);
        // Half the time. For the last row that is 5000 ms, well inside the limit, so it must still
        // be preparing; the short rows take 8 ms here.
        Step(c.preloadMilliseconds / 2, 1);
        if (c.preloadMilliseconds > 16) {
            EXPECT_EQ(splash->GetState(), IntroSplashLayer::kPreparingVideo) << c.name;
        }
        // The rest plus 1 ms: 5000 + 5001 = 10001 ms crosses the ten seconds, and the message is
        // expected in that row alone.
        const std::string log = qx::testsupport::CapturedStderr([&] { Step(c.preloadMilliseconds / 2 + 1, 1); });
        EXPECT_EQ(log.find("was not ready after 10 s") != std::string::npos, c.preloadMilliseconds > 16)
            << c.name << ": " << log;
        EXPECT_EQ(splash->GetState(), IntroSplashLayer::kPlayingVideo) << c.name;
        EXPECT_FALSE(Called("PushView video")) << c.name;
        if (c.hasView) {
            EXPECT_EQ(host->video->plays, 0) << c.name;
            // A view that never became ready is stopped when the splash gives up on it; one that
            // reports finished or skipped is left as it is.
            EXPECT_EQ(host->video->stops, c.preloadMilliseconds > 16 ? 1 : 0) << c.name;
        }
        host->startup->Open(1);
        host->startup->AwaitProgress(IntroSplashLayer::kProgressLoadingLayout);
        Step(16);
        EXPECT_EQ(splash->GetState(), IntroSplashLayer::kNotice) << c.name;
        // The worker would otherwise still be waiting at gate 2 when the splash is released.
        host->startup->Open(2);
        host->startup->AwaitProgress(IntroSplashLayer::kProgressComplete);
        splash.reset();
    }
}

// Layouts are made ready first, so that only the unfinished video holds the splash in this state.
TEST_F(IntroSplashTest, TheSkipControlComesAfterEightSecondsOfPlaybackNotOfPause)
{
    ToVideo();
    host->startup->Open(1);
    host->startup->AwaitProgress(IntroSplashLayer::kProgressLoadingLayout);
    Step(1000, 5);
    host->video->playing = false;  // paused
    Step(1000, 10);
    // Five seconds played and ten paused count as five. The short frames in ToVideo() add nothing,
    // as the clock starts after the frame that begins playback.
    EXPECT_FLOAT_EQ(splash->GetVideoPlaySeconds(), 5.0f);
    EXPECT_FALSE(host->video->controls);
    host->video->playing = true;
    // 5 + 2 = 7 seconds, one short of the control; the next step reaches eight.
    Step(1000, 2);
    EXPECT_FALSE(host->video->controls);
    Step(1000);
    EXPECT_TRUE(host->video->controls);
    EXPECT_EQ(splash->GetState(), IntroSplashLayer::kPlayingVideo);
}

// What the resumed event does depends on the state: while preparing it opens the file again, while
// playing it calls Play().
TEST_F(IntroSplashTest, DeactivationPausesTheVideoAndTheResumedGameEventPlaysItAgain)
{
    Make();
    Step(16);
    // Still preparing: the resumed game asks for the video again.
    EXPECT_FALSE(splash->OnEvent(qx::Event(IntroSplashLayer::kResumedGameEventId)));
    // One from the first frame and one from the event.
    EXPECT_EQ(host->video->urls.size(), 2u);
    host->video->preloaded = true;
    Step(16);
    ASSERT_EQ(splash->GetState(), IntroSplashLayer::kPlayingVideo);

    // False means that the event was not consumed, so other layers would get it as well.
    EXPECT_FALSE(stack->OnEvent(qx::Event(IntroSplashLayer::kAppDeactivateEventId)));
    EXPECT_EQ(host->video->pauses, 1);
    EXPECT_FALSE(host->video->playing);
    EXPECT_FALSE(stack->OnEvent(qx::Event(IntroSplashLayer::kResumedGameEventId)));
    // The first from the start of playback, the second from the event.
    EXPECT_EQ(host->video->plays, 2);
    EXPECT_TRUE(host->video->playing);
}

// The layer below is pushed first, so the splash lies over it. Updates stop at the splash, while
// events pass on down.
TEST_F(IntroSplashTest, UpdatesNoLayerBelowAndLetsEveryEventThrough)
{
    auto below = boost::make_shared<layerstest::CountingLayer>("below");
    stack->Push(below);
    Make();
    Step(16, 3);
    EXPECT_EQ(below->updates, 0);
    EXPECT_FALSE(stack->OnEvent(qx::Event(qx::kPointerPressEventId)));
    EXPECT_EQ(below->events, 1);
}

// The worker's render job runs on the game thread, inside the splash's draw.
TEST_F(IntroSplashTest, RunsTheStartupTasksRenderJobsInItsDraw)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    // Set before the task starts, so the worker finds it when it passes gate 1.
    host->startup->postRenderJob = true;
    ToVideo();
    host->startup->Open(1);
    host->startup->AwaitProgress(IntroSplashLayer::kProgressLoadingLayout);
    // Draws until the job has run, since the worker may post it a little after the progress was
    // seen. The job is run by this same thread inside the draw, so reading the pointer here needs
    // no lock.
    while (!host->startup->jobRenderer)
        layerstest::DrawOver(*target, *splash, qx::Color::WHITE);
    EXPECT_EQ(host->startup->jobThread, std::this_thread::get_id());
    EXPECT_EQ(host->startup->jobRenderer, target->GetRenderer().get());
    // Black while the video plays (and until the notice can be drawn).
    support::ExpectPixels(*target, {{"top left", 0, 0, 0x000000FFu}, {"bottom right", 15, 7, 0x000000FFu}});
}

// DrawOver() clears to white first, so black pixels prove that the splash fills the screen itself
// even with no layout to draw.
TEST_F(IntroSplashTest, WithoutItsLayoutsTheNoticeAndLoadingScreensAreBlack)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    ToNotice();
    const std::string log =
        qx::testsupport::CapturedStderr([&] { layerstest::DrawOver(*target, *splash, qx::Color::WHITE); });
    // The missing layout is reported by name instead of being passed over in silence.
    EXPECT_NE(log.find("no layout UI_PSA"), std::string::npos) << log;
    support::ExpectPixels(*target, {{"notice", 8, 4, 0x000000FFu}});
    Step(1000, 3);
    ASSERT_EQ(splash->GetState(), IntroSplashLayer::kLoading);
    layerstest::DrawOver(*target, *splash, qx::Color::WHITE);
    support::ExpectPixels(*target, {{"loading", 8, 4, 0x000000FFu}});
}

// The notice gets its text from the string table, the loading screen's
// image turns with the spinner, and each fills the layer as laid out.
TEST_F(IntroSplashTest, DrawsTheNoticeAndTheSpinningLoadingLayouts)
{
    using support::At;
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    // Put in place before the splash needs it: the notice's text is already filled in when the
    // state is reached, before anything is drawn.
    host->layouts[L"UI_PSA"] = support::LayoutBuilder(L"UI_PSA")
                                   .Fill(L"back", At(0, 0), At(16, 8), qx::Color(255, 0, 0, 255))
                                   .Text(L"PSA", At(0, 0), At(16, 8), L"")
                                   .Build();
    host->layouts[L"UI_LOADING_INTRO"] = support::LayoutBuilder(L"UI_LOADING_INTRO")
                                             .Fill(L"back", At(0, 0), At(16, 8), qx::Color(0, 255, 0, 255))
                                             .Image(L"LOADING_CARS", L"cars", At(4, 2), 8, 4)
                                             .Build();
    ToNotice();
    EXPECT_EQ(host->layouts[L"UI_PSA"]->GetEntity<qx::layout::MutableText>(L"PSA")->GetString(),
              qx::String(L"notice"));
    layerstest::DrawOver(*target, *splash, qx::Color::WHITE);
    support::ExpectPixels(*target, {{"notice, top left", 0, 0, 0xFF0000FFu}, {"notice, centre", 8, 4, 0xFF0000FFu}});

    Step(1000, 3);
    ASSERT_EQ(splash->GetState(), IntroSplashLayer::kLoading);
    // Two quarter seconds at -1 a second give the -0.5 expected below.
    Step(250, 2);
    qx::testsupport::CapturedStderr([&] { layerstest::DrawOver(*target, *splash, qx::Color::WHITE); });
    const auto* cars = host->layouts[L"UI_LOADING_INTRO"]->GetEntity<qx::layout::AbstractImageEntity>(L"LOADING_CARS");
    ASSERT_NE(cars, nullptr);
    // The splash writes its spinner angle into the layout's own image, so the two must agree after
    // a draw.
    EXPECT_FLOAT_EQ(cars->rotation, -0.5f);
    EXPECT_FLOAT_EQ(splash->GetSpinnerAngle(), -0.5f);
    support::ExpectPixels(*target, {{"loading, corner", 15, 7, 0x00FF00FFu}});
}

}  // namespace

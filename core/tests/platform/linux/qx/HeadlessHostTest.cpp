#include "platform/linux/qx/HeadlessHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/qx/FrameSink.h"
#include "platform/linux/qx/HostSignals.h"
#include "platform/linux/qx/ImageConversion.h"
#include "platform/opengles/qx/IViewGLES.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "qx/EngineClock.h"
#include "qx/EngineEvents.h"
#include "qx/GLESConfig.h"
#include "qx/IApplication.h"
#include "qx/IPlatformDelegate.h"
#include "qx/IRunLoop.h"
#include "qx/ITextInputView.h"
#include "qx/IWebView.h"
#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/M3GApplication.h"
#include "qx/Platform.h"
#include "qx/RunStatus.h"
#include "qx/TextInputEvent.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenu.h"
#include "support/Captured.h"
#include "support/CurrentFolder.h"
#include "support/HeadlessLayerRun.h"
#include "support/TempDir.h"

namespace {

// A 3 x 2 picture, top row first, each pixel's red byte its label:
//   1 2 3
//   4 5 6
std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> rgba;
    for (uint8_t label = 1; label <= 6; ++label) {
        const uint8_t pixel[] = {label, 0, 0, 255};
        rgba.insert(rgba.end(), pixel, pixel + 4);
    }
    return rgba;
}

std::vector<int> Labels(const std::vector<uint8_t>& rgba)
{
    std::vector<int> labels;
    for (size_t i = 0; i < rgba.size(); i += 4)
        labels.push_back(rgba[i]);
    return labels;
}

TEST(HeadlessHostTest, TurnFrameShowsTheScreenAsThePlayerHoldsIt)
{
    const struct {
        int degrees;
        int width, height;
        std::vector<int> labels;
    } cases[] = {
        {0, 3, 2, {1, 2, 3, 4, 5, 6}},
        {90, 2, 3, {3, 6, 2, 5, 1, 4}},    // the device's top edge on the left
        {-90, 2, 3, {4, 1, 5, 2, 6, 3}},   // and on the right
        {270, 2, 3, {4, 1, 5, 2, 6, 3}},
        {180, 3, 2, {6, 5, 4, 3, 2, 1}},
        {45, 3, 2, {1, 2, 3, 4, 5, 6}},    // not a screen position: as it is
    };
    for (const auto& c : cases) {
        int width = 0, height = 0;
        const std::vector<uint8_t> turned = qx::TurnFrame(3, 2, Picture(), c.degrees, width, height);
        EXPECT_EQ(c.width, width) << c.degrees;
        EXPECT_EQ(c.height, height) << c.degrees;
        EXPECT_EQ(c.labels, Labels(turned)) << c.degrees;
    }
}

// Pictures larger than the tiles the turn copies in, of sizes that leave
// partial tiles, against the turn done one pixel at a time; and the turn of
// bottom-up rows by the opposite angle, which the host uses in place of
// flipping before and after, against exactly that.
TEST(HeadlessHostTest, TurnFrameOfLargePicturesMovesEveryPixelWhereOnePixelAtATimeWould)
{
    const struct {
        int width, height;
    } sizes[] = {{70, 45}, {1, 40}, {33, 1}, {64, 64}};
    for (const auto& size : sizes) {
        const int w = size.width, h = size.height;
        std::vector<uint8_t> picture;
        for (int i = 0; i < w * h; ++i)
            picture.insert(picture.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                                           static_cast<uint8_t>(i * 3), 255});
        for (int degrees : {90, 180, 270, -90}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " by " + std::to_string(degrees));
            const int turn = (degrees + 360) % 360;
            const int tw = turn == 180 ? w : h, th = turn == 180 ? h : w;
            std::vector<uint8_t> expected(picture.size());
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int tx = turn == 90 ? y : turn == 270 ? h - 1 - y : w - 1 - x;
                    const int ty = turn == 90 ? w - 1 - x : turn == 270 ? x : h - 1 - y;
                    for (int k = 0; k < 4; ++k)
                        expected[(static_cast<size_t>(ty) * tw + tx) * 4 + k] =
                            picture[(static_cast<size_t>(y) * w + x) * 4 + k];
                }
            }
            int width = 0, height = 0;
            EXPECT_EQ(qx::TurnFrame(w, h, picture, degrees, width, height), expected);
            EXPECT_EQ(width, tw);
            EXPECT_EQ(height, th);

            const std::vector<uint8_t> bottomUp = qx::FlipRows(w, h, picture);
            EXPECT_EQ(qx::TurnFrame(w, h, bottomUp, -degrees, width, height), qx::FlipRows(tw, th, expected));
        }
    }
}

TEST(HeadlessHostTest, TurnFrameLeavesAPictureOfTheWrongSizeAlone)
{
    int width = 0, height = 0;
    std::vector<uint8_t> shortPicture(5 * 4);
    EXPECT_EQ(shortPicture, qx::TurnFrame(3, 2, shortPicture, 90, width, height));
    EXPECT_EQ(3, width);
    EXPECT_EQ(2, height);
}

// An application of its own kind that draws nothing; it notes what the
// engine's clock and seed read when it becomes active.
class ClockReadingApplication : public qx::IApplication, public qx::IPlatformDelegate {
public:
    qx::IPlatformDelegate* GetPlatformDelegate() override { return this; }
    void OnActivate() override
    {
        activated = true;
        time = qx::EngineClock::GetTime();
        seed = qx::EngineClock::GetSeed();
    }
    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override {}
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override {}
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override {}
    void OnMusicPlayerStateChange() override {}

    bool activated = false;
    int64_t time = -1;
    int64_t seed = -1;
};

TEST(HeadlessHostTest, RunGivesTheEngineItsVirtualClockAndSeedAndTakesThemBack)
{
    ClockReadingApplication application;
    qx::HeadlessHost::Options options;
    options.frames = 0;
    options.engineSeed = 31337;
    options.services.getApplication = [&]() -> qx::IApplication* { return &application; };
    options.services.systemInit = [] {};
    options.services.systemShutdown = [] {};
    options.services.restoreScreenDim = [] {};
    options.services.setDeviceToken = [](const std::string&) {};
    qx::HeadlessHost host(options);
    EXPECT_EQ(host.Run(), 0);

    ASSERT_TRUE(application.activated);
    EXPECT_EQ(application.time, 0) << "the virtual clock starts at 0, the machine's clock does not";
    EXPECT_EQ(application.seed, 31337);
    EXPECT_EQ(qx::EngineClock::GetClock(), &qx::EngineClock::GetMonotonicMilliseconds);
    EXPECT_EQ(qx::EngineClock::GetSeed(), qx::EngineClock::kDefaultSeed);
}

// The program handles SIGTERM from its start (its own HostSignals in main):
// a signal that came before the host's run began ends the run at its first
// turn, as a signal inside it would, and the run is no failure.
TEST(HeadlessHostTest, ASignalThatCameBeforeTheRunBeganEndsItAtItsFirstTurn)
{
    ClockReadingApplication application;
    qx::HeadlessHost::Options options;
    options.frames = 100;
    options.services.getApplication = [&]() -> qx::IApplication* { return &application; };
    options.services.systemInit = [] {};
    options.services.systemShutdown = [] {};
    options.services.restoreScreenDim = [] {};
    options.services.setDeviceToken = [](const std::string&) {};
    qx::HostSignals program;
    ASSERT_EQ(0, std::raise(SIGTERM));
    qx::HeadlessHost host(options);
    int result = -1;
    const std::string log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
    EXPECT_EQ(0, result) << log;
    EXPECT_NE(std::string::npos, log.find("HeadlessHost: 0 frames, 0 drawn")) << log;
    EXPECT_TRUE(qx::HostSignals::IsRequested());
}

// Notes whether loads were to keep step with the frames as it became active.
class LockstepReadingApplication : public ClockReadingApplication {
public:
    void OnActivate() override
    {
        ClockReadingApplication::OnActivate();
        lockstep = qx::EngineClock::IsLockstep();
    }
    bool lockstep = false;
};

// A headless run keeps loaders in step with its frames unless told not to;
// after the run the engine is as it was (no host: off).
TEST(HeadlessHostTest, RunTurnsTheEnginesLockstepOnForItsFramesAndOffAfter)
{
    for (const bool lockstep : {true, false}) {
        SCOPED_TRACE(lockstep ? "lockstep" : "free");
        LockstepReadingApplication application;
        application.lockstep = !lockstep;
        qx::HeadlessHost::Options options;
        EXPECT_TRUE(options.lockstep) << "on unless a run asks otherwise";
        options.lockstep = lockstep;
        options.frames = 0;
        options.services.getApplication = [&]() -> qx::IApplication* { return &application; };
        options.services.systemInit = [] {};
        options.services.systemShutdown = [] {};
        options.services.restoreScreenDim = [] {};
        options.services.setDeviceToken = [](const std::string&) {};
        qx::HeadlessHost host(options);
        EXPECT_EQ(host.Run(), 0);
        ASSERT_TRUE(application.activated);
        EXPECT_EQ(application.lockstep, lockstep);
        EXPECT_FALSE(qx::EngineClock::IsLockstep());
    }
}

// Notes each autodrive switch the script makes.
class AutodriveApplication : public ClockReadingApplication {
public:
    bool SetAutodrive(bool on) override
    {
        switches.push_back(on);
        return true;
    }
    std::vector<bool> switches;
};

TEST(HeadlessHostTest, AutodriveGoesToTheApplicationAndAGameWithoutItIsNoFailure)
{
    const char* const kScript = "frames 0\nat 0 autodrive on\nat 0 autodrive off\n";
    AutodriveApplication driving;
    ClockReadingApplication plain;
    for (qx::IApplication* application : {static_cast<qx::IApplication*>(&driving),
                                          static_cast<qx::IApplication*>(&plain)}) {
        qx::HeadlessHost::Options options;
        ASSERT_TRUE(options.script.Parse(kScript));
        options.services.getApplication = [&]() -> qx::IApplication* { return application; };
        options.services.systemInit = [] {};
        options.services.systemShutdown = [] {};
        options.services.restoreScreenDim = [] {};
        options.services.setDeviceToken = [](const std::string&) {};
        qx::HeadlessHost host(options);
        EXPECT_EQ(host.Run(), 0) << (application == &plain ? "without autodrive" : "with autodrive");
    }
    EXPECT_EQ((std::vector<bool>{true, false}), driving.switches);
}

// The script's "event NAME" goes to the game's hook with its name; a game
// without the hook, or one that has no such event, fails the run.
TEST(HeadlessHostTest, AnEventGoesToTheGamesHookAndAnEventTheGameRefusesFailsTheRun)
{
    const struct {
        const char* name;
        bool hook;
        bool accepted;
        int result;
    } cases[] = {
        {"accepted", true, true, 0},
        {"refused", true, false, 1},
        {"no hook", false, false, 1},
    };
    for (const auto& c : cases) {
        ClockReadingApplication application;
        qx::HeadlessHost::Options options;
        ASSERT_TRUE(options.script.Parse("frames 0\nat 0 event kit/road_oval\n"));
        options.services.getApplication = [&]() -> qx::IApplication* { return &application; };
        options.services.systemInit = [] {};
        options.services.systemShutdown = [] {};
        options.services.restoreScreenDim = [] {};
        options.services.setDeviceToken = [](const std::string&) {};
        std::vector<std::string> asked;
        if (c.hook)
            options.loadEvent = [&](const std::string& name) {
                asked.push_back(name);
                return c.accepted;
            };
        qx::HeadlessHost host(options);
        EXPECT_EQ(c.result, host.Run()) << c.name;
        EXPECT_EQ(c.hook ? std::vector<std::string>{"kit/road_oval"} : std::vector<std::string>(), asked) << c.name;
    }
}

// The script's "debug LINE" runs the line on the debug menu's console
// between frames; a line the console refuses fails the run.
TEST(HeadlessHostTest, ADebugLineRunsOnTheConsoleAndARefusedOneFailsTheRun)
{
    qx::debug::ActionList::Init();
    int presses = 0;
    qx::debug::DebugMenu::Add(L"HostTest/Press me", boost::function<void()>([&presses] { ++presses; }));
    const struct {
        const char* name;
        const char* script;
        int result;
        int presses;
    } cases[] = {
        {"a press", "frames 0\nat 0 debug \"press HostTest/Press me\"\n", 0, 1},
        {"a listing", "frames 0\nat 0 debug list HostTest\n", 0, 0},
        {"no such item", "frames 0\nat 0 debug press HostTest/Nothing\n", 1, 0},
        {"no such command", "frames 0\nat 0 debug jump HostTest/Press me\n", 1, 0},
    };
    for (const auto& c : cases) {
        presses = 0;
        ClockReadingApplication application;
        qx::HeadlessHost::Options options;
        ASSERT_TRUE(options.script.Parse(c.script)) << c.name;
        options.services.getApplication = [&]() -> qx::IApplication* { return &application; };
        options.services.systemInit = [] {};
        options.services.systemShutdown = [] {};
        options.services.restoreScreenDim = [] {};
        options.services.setDeviceToken = [](const std::string&) {};
        qx::HeadlessHost host(options);
        int result = -1;
        const std::string logged = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
        EXPECT_EQ(c.result, result) << c.name << ": " << logged;
        EXPECT_EQ(c.presses, presses) << c.name;
        if (c.result != 0) {
            EXPECT_NE(std::string::npos, logged.find("the debug menu refused")) << logged;
        }
    }
    qx::debug::ActionList::Shutdown();
}

// Reports the failures it is given as it becomes active, as a game does
// when its start-up cannot load what the run must show.
class FailureReportingApplication : public ClockReadingApplication {
public:
    void OnActivate() override
    {
        ClockReadingApplication::OnActivate();
        for (const char* reason : reasons)
            qx::RunStatus::ReportFailure(reason);
    }
    std::vector<const char*> reasons;
};

TEST(HeadlessHostTest, TheRunFailsWithTheFirstReasonTheGameReportedAndSaysWhatItRan)
{
    const struct {
        const char* name;
        std::vector<const char*> before;  // reported before the run
        std::vector<const char*> reasons;
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {"nothing reported", {}, {}, 0, {"HeadlessHost: 0 frames, 0 drawn\n"}},
        {"a report left from before the run", {"an earlier run's race"}, {}, 0, {"HeadlessHost: 0 frames, 0 drawn\n"}},
        {"one failure",
         {},
         {"the race did not load"},
         1,
         {"HeadlessHost: the game could not load what the run must show: the race did not load\n",
          "HeadlessHost: the run failed after 0 frames, 0 drawn\n"}},
        {"two failures",
         {},
         {"the description did not load", "the race did not load"},
         1,
         {"HeadlessHost: the game could not load what the run must show: the description did not load (and 1 "
          "more)\n",
          "HeadlessHost: the run failed after 0 frames, 0 drawn\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* reason : c.before)
            qx::RunStatus::ReportFailure(reason);
        FailureReportingApplication application;
        application.reasons = c.reasons;
        qx::HeadlessHost::Options options;
        options.frames = 0;
        options.services.getApplication = [&]() -> qx::IApplication* { return &application; };
        options.services.systemInit = [] {};
        options.services.systemShutdown = [] {};
        options.services.restoreScreenDim = [] {};
        options.services.setDeviceToken = [](const std::string&) {};
        qx::HeadlessHost host(options);
        int result = -1;
        const std::string log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
        EXPECT_TRUE(application.activated);
        EXPECT_EQ(c.result, result) << log;
        for (const std::string& line : c.lines)
            EXPECT_NE(std::string::npos, log.find(line)) << "no \"" << line << "\" in\n" << log;
        if (c.result == 0) {
            EXPECT_EQ(std::string::npos, log.find("the run failed")) << log;
        }
        qx::RunStatus::Clear();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Text fields and web views in a headless run of the application frame.

namespace {

constexpr uint32_t kClearColour = 0xFFFFFFFFu;  // MemoryFrameSink's 0xRRGGBBAA

// Fills the frame with one colour, so that what the views add shows.
class ClearLayer : public qx::Layer {
public:
    ClearLayer() : qx::Layer("Clear") {}
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        qx::gles::ClearColorx(0x10000, 0x10000, 0x10000, 0x10000);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    }
};

// The game's side of a login screen, on the game thread: at its first
// update it makes a field, shows it and begins editing; it keeps each text
// event with the thread it came on, and drops the field at the update after
// editing ended.
class FieldLayer : public ClearLayer {
public:
    struct Seen {
        int32_t id;
        std::string text;
        bool onGameThread;
        bool fromField;
    };

    explicit FieldLayer(bool focus = true) : m_Focus(focus) {}

    bool OnUpdate(const qx::Timestep&) override
    {
        m_GameThread = std::this_thread::get_id();
        ++m_Updates;
        if (m_Updates == 1) {
            m_Field = qx::ITextInputView::CreateTextInputView(*this, qx::BaseRectangle<int>(100, 200, 300, 40));
            if (!m_Field || !qx::Platform::GetPlatform().PushView(m_Field))
                return false;
            if (m_Focus)
                m_Field->Focus();
            safeModeWithField = qx::s_SafeMode;
        } else if (m_Dismissed && m_Field) {
            qx::Platform::GetPlatform().PopView();
            m_Field.reset();
            safeModeAfterField = qx::s_SafeMode;
        }
        return false;
    }
    bool OnEvent(const qx::Event& event) override
    {
        if (event.GetEventId() >= qx::kPointerPressEventId && event.GetEventId() <= qx::kPointerCancelEventId)
            pointers.push_back(event.GetEventId());
        if (event.GetEventId() == qx::kTextInputEventId) {
            const auto& change = dynamic_cast<const qx::TextInputEvent&>(event);
            seen.push_back({15, qx::StringToStdString(change.GetText()), OnGameThread(), change.GetSource() == m_Field.get()});
        } else if (event.GetEventId() == qx::kTextDismissEventId) {
            const auto& dismiss = dynamic_cast<const qx::TextDismissEvent&>(event);
            seen.push_back({16, "", OnGameThread(), dismiss.GetSource() == m_Field.get()});
            m_Dismissed = true;
        }
        return false;
    }

    // Written on the game thread, read once the run has ended.
    std::vector<Seen> seen;
    std::vector<int32_t> pointers;
    int safeModeWithField = -1;
    int safeModeAfterField = -1;

private:
    bool OnGameThread() const { return std::this_thread::get_id() == m_GameThread; }

    const bool m_Focus;
    std::thread::id m_GameThread;
    int m_Updates = 0;
    bool m_Dismissed = false;
    boost::shared_ptr<qx::ITextInputView> m_Field;
};

// A page with a done button: asked at the first update for a page it must
// refuse and for one it takes, then shown; each update notes whether it still
// loads and whether done was pressed, and takes it down once it was.
class WebLayer : public ClearLayer {
public:
    bool OnUpdate(const qx::Timestep&) override
    {
        ++m_Updates;
        if (m_Updates == 1) {
            // The address first: the push hands over the orientation that
            // turns the contents built for it.
            m_Web = qx::IWebView::CreateWebView(qx::BaseRectangle<int>(0, 0, 1024, 768));
            if (!m_Web)
                return false;
            refusedOtherAddress = !m_Web->SetURL(L"file:///etc/passwd");
            took = m_Web->SetURL(L"https://example.com/help");
            // Whether it still loads when asked here depends on whether the
            // main thread has had its turn meanwhile: the view's own tests
            // check the loading state step by step.
            qx::Platform::GetPlatform().PushView(m_Web);
        } else if (m_Web) {
            if (loadedAt < 0 && !m_Web->IsLoading())
                loadedAt = m_Updates;
            if (m_Web->IsDone()) {
                doneAt = m_Updates;
                qx::Platform::GetPlatform().PopView();
                m_Web.reset();
            }
        }
        return false;
    }

    bool refusedOtherAddress = false;
    bool took = false;
    int loadedAt = -1;
    int doneAt = -1;

private:
    int m_Updates = 0;
    boost::shared_ptr<qx::IWebView> m_Web;
};

typedef support::HeadlessLayerRun LayerRun;

// Pixels inside and outside the field's rectangle (100, 200, 300, 40 on
// the landscape screen) that are not the cleared colour.
struct Ink {
    int inside = 0, outside = 0;
};

Ink InkOf(const qx::MemoryFrameSink::Frame& frame)
{
    Ink ink;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.PixelAt(x, y) != kClearColour)
                ++(x >= 100 && x < 400 && y >= 200 && y < 240 ? ink.inside : ink.outside);
    return ink;
}

TEST(HeadlessHostTextEntryTest, TypedTextReachesTheFieldsListenerOnTheGameThreadInOrderThenTheDismissal)
{
    boost::shared_ptr<FieldLayer> layer(new FieldLayer);
    LayerRun run;
    run.Run(layer,
            "frames 12\n"
            "at 3 text \"h\xC3\xA9\"\n"
            "at 4 backspace\n"
            "at 5 text \"llo\"\n"
            "at 7 return\n"
            "at 9 text \"late\"\n");
    ASSERT_EQ(run.result, 0) << run.log;
    const std::vector<std::string> texts = {"h", "h\xC3\xA9", "h", "hl", "hll", "hllo"};
    ASSERT_EQ(layer->seen.size(), texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(layer->seen[i].id, 15) << i;
        EXPECT_EQ(layer->seen[i].text, texts[i]) << i;
    }
    EXPECT_EQ(layer->seen.back().id, 16);
    for (const FieldLayer::Seen& seen : layer->seen) {
        EXPECT_TRUE(seen.onGameThread) << seen.id << " " << seen.text;
        EXPECT_TRUE(seen.fromField) << seen.id << " " << seen.text;
    }
    // Typing with no field being edited types nothing.
    EXPECT_NE(run.log.find("no text field is being edited"), std::string::npos);
}

// A tap on the field begins editing and stays the field's; a tap beside
// it goes to the game. Script positions are the upright device screen's:
// the landscape field's centre (250, 220) lies at (548, 250) there.
TEST(HeadlessHostTextEntryTest, ATapOnTheFieldBeginsEditingAndATapBesideItReachesTheGame)
{
    boost::shared_ptr<FieldLayer> layer(new FieldLayer(false));
    LayerRun run;
    run.Run(layer,
            "frames 8\n"
            "at 2 text \"x\"\n"
            "at 2 press 1 548 250\n"
            "at 2 release 1\n"
            "at 3 text \"a\"\n"
            "at 4 press 2 300 600\n"
            "at 4 move 2 310 600\n"
            "at 4 release 2\n"
            "at 5 return\n");
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_EQ(layer->seen.size(), 2u);
    EXPECT_EQ(layer->seen[0].text, "a");
    EXPECT_EQ(layer->seen[1].id, 16);
    EXPECT_EQ(layer->pointers, (std::vector<int32_t>{qx::kPointerPressEventId, qx::kPointerMoveEventId,
                                                     qx::kPointerReleaseEventId}));
}

TEST(HeadlessHostTextEntryTest, SafeModeIsOnForAsLongAsTheFieldExists)
{
    const int before = qx::s_SafeMode;
    boost::shared_ptr<FieldLayer> layer(new FieldLayer);
    LayerRun run;
    run.Run(layer, "frames 6\nat 2 text \"a\"\nat 3 return\n");
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_EQ(layer->safeModeWithField, before + 1);
    EXPECT_EQ(layer->safeModeAfterField, before);
    EXPECT_EQ(qx::s_SafeMode, before);
}

// The field is drawn over the game's frame, in the frame the host writes:
// its text stands inside its rectangle on the landscape screen.
TEST(HeadlessHostTextEntryTest, TheFieldsTextIsDrawnIntoTheFrameInsideItsRectangle)
{
    boost::shared_ptr<FieldLayer> layer(new FieldLayer);
    LayerRun run;
    run.Run(layer, "frames 6\nat 3 text \"Hello\"\nat 5 return\n");
    ASSERT_EQ(run.result, 0) << run.log;
    const std::vector<qx::MemoryFrameSink::Frame>& frames = run.sink.GetFrames();
    ASSERT_EQ(frames.size(), 6u);
    ASSERT_EQ(frames[0].width, 1024);
    const Ink empty = InkOf(frames[2]);  // editing, nothing typed: the caret
    const Ink typed = InkOf(frames[3]);  // typed after the third frame
    const Ink ended = InkOf(frames[5]);  // the field taken down
    EXPECT_EQ(empty.outside, 0);
    EXPECT_EQ(typed.outside, 0);
    EXPECT_GT(empty.inside, 0);
    EXPECT_GT(typed.inside, empty.inside + 100) << "the text is not in the frame";
    EXPECT_EQ(ended.inside, 0);
    EXPECT_EQ(ended.outside, 0);
}

TEST(HeadlessHostTextEntryTest, AWebViewLoadsIsDoneFromTheScriptAndRefusesOtherAddresses)
{
    boost::shared_ptr<WebLayer> layer(new WebLayer);
    LayerRun run;
    run.Run(layer, "frames 10\nat 6 done\n");
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_TRUE(layer->refusedOtherAddress);
    EXPECT_NE(run.log.find("refusing the address \"file:///etc/passwd\""), std::string::npos) << run.log;
    EXPECT_TRUE(layer->took);
    EXPECT_GT(layer->loadedAt, 1);
    EXPECT_GT(layer->doneAt, layer->loadedAt);
    // Opening is off unless the platform setting turns it on.
    EXPECT_NE(run.log.find("not opened: opening addresses is off"), std::string::npos) << run.log;

    // While shown, the bar lies across the player's top and the page below.
    const std::vector<qx::MemoryFrameSink::Frame>& frames = run.sink.GetFrames();
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[4].PixelAt(500, 20), 0x000000FFu);
    EXPECT_NE(frames[4].PixelAt(500, 400), kClearColour);
    // Taken down after done.
    EXPECT_EQ(frames[9].PixelAt(500, 20), kClearColour);
    EXPECT_EQ(frames[9].PixelAt(500, 400), kClearColour);
}

// Clears the frame in a shade that changes with every update, so that a
// snapshot shows which frame it is.
class ShadeLayer : public qx::Layer {
public:
    ShadeLayer() : qx::Layer("Shade") {}
    bool OnUpdate(const qx::Timestep&) override
    {
        ++m_Updates;
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        qx::gles::ClearColorx((m_Updates % 16) * 0x1000, 0, 0x10000, 0x10000);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    }

private:
    int m_Updates = 0;
};

// Counts the frames read back from GL (the game thread's calls; the count
// is read once the run is over).
class ReadBackCounter : public qx::gles::ICallRecorder {
public:
    void OnCall(const char* name, const std::string&) override
    {
        if (std::string(name) == "ReadPixels")
            ++m_Reads;
    }
    int GetReads() const { return m_Reads.load(); }

private:
    std::atomic<int> m_Reads{0};
};

// A run that writes only its snapshots and has no sink turns a frame only
// when a snapshot asks for it: the snapshot is the same file a run that
// looks at every frame writes. Without a sink only those frames (and the
// first, drawn before anything is known) are drawn and read back.
TEST(HeadlessHostTextEntryTest, ASnapshotWithoutSinksIsTheFrameTurnedAsARunWithSinksWritesIt)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    for (const bool withSink : {true, false}) {
        SCOPED_TRACE(withSink ? "with a sink" : "without");
        const boost::shared_ptr<ShadeLayer> layer(new ShadeLayer);
        qx::MemoryFrameSink sink;
        qx::HeadlessHost::Options options;
        options.screenWidthPoints = 768.0f;
        options.screenHeightPoints = 1024.0f;
        ASSERT_TRUE(options.script.Parse("frames 9\nat 3 snapshot early\nat 7 snapshot late\n"));
        options.outputFolder = dir.Path(withSink ? "with" : "without");
        options.writeEveryFrame = false;
        if (withSink)
            options.sinks.push_back(&sink);
        std::unique_ptr<support::LayerApplication> app;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app)
                app.reset(new support::LayerApplication(layer));
            return app.get();
        };
        options.services.systemShutdown = [&] { app.reset(); };
        ReadBackCounter counter;
        qx::gles::SetCallRecorder(&counter);
        qx::HeadlessHost host(options);
        int result = -1;
        const std::string log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
        qx::gles::SetCallRecorder(nullptr);
        ASSERT_EQ(result, 0) << log;
        if (withSink) {
            // The frames are turned: the screen is held the long side across.
            ASSERT_EQ(sink.GetFrames().size(), 9u);
            EXPECT_GT(sink.GetFrames()[3].width, sink.GetFrames()[3].height);
            EXPECT_GE(counter.GetReads(), 9);
        } else {
            EXPECT_EQ(counter.GetReads(), 3);
        }
        EXPECT_EQ(qx::gles::GetDroppedFramebuffer(), 0u) << "the run left frames dropped";
    }
    for (const char* name : {"early.png", "late.png"}) {
        SCOPED_TRACE(name);
        const std::string with = dir.ReadFile(std::string("with/") + name);
        ASSERT_NE(with, "<missing>");
        EXPECT_EQ(dir.ReadFile(std::string("without/") + name), with);
    }
    EXPECT_NE(dir.ReadFile("with/early.png"), dir.ReadFile("with/late.png")) << "the two snapshots show one frame";
}

// ---------------------------------------------------------------------------
// The frames a run writes to disk.

// Clears the frame to a half-transparent orange, as a fade leaves it.
class TranslucentClearLayer : public qx::Layer {
public:
    TranslucentClearLayer() : qx::Layer("TranslucentClear") {}
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        qx::gles::ClearColorx(0x10000, 0x8000, 0, 0x8000);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    }
};

// A layer's application on a colour buffer with alpha, as the game's is
// (the default one has none, so reads back opaque).
class TrueColourLayerApplication : public support::LayerApplication {
public:
    using support::LayerApplication::LayerApplication;
    boost::shared_ptr<qx::IViewM3G> CreateM3GView() override
    {
        qx::GLESConfig config;
        config.redBits = config.greenBits = config.blueBits = config.alphaBits = 8;
        boost::shared_ptr<qx::IViewGLES> view = qx::IViewGLES::CreateViewGLES(GetInputListener(), config);
        if (view)
            view->SetOrientation(CreateInitialOrientation(view));
        return view;
    }
};

// The output folder as the command line gives it: relative, one word or
// nested, missing, or a file. Frames on disk are opaque; those handed to
// the sinks keep GL's alpha.
TEST(HeadlessHostTest, OutputFoldersAreMadeOrRefusedAndTheirFramesAreOpaque)
{
    struct Case {
        const char* folder;
        int result;
        const char* logged;
    };
    const Case cases[] = {
        {"frames", 0, ""},
        {"a/b", 0, ""},
        {"taken", 1, "taken is a file, not a folder"},
        {"taken/frames", 1, "taken is a file, not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        qx::testsupport::TempDir dir;
        ASSERT_TRUE(dir.IsValid());
        ASSERT_TRUE(dir.WriteFile("taken", "a file where the folder would go"));
        qx::testsupport::CurrentFolder here(dir.Path());
        ASSERT_TRUE(here.IsValid());
        const boost::shared_ptr<TranslucentClearLayer> layer(new TranslucentClearLayer);
        qx::MemoryFrameSink sink;
        qx::HeadlessHost::Options options;
        ASSERT_TRUE(options.script.Parse("frames 2\nat 1 snapshot fade\n"));
        options.outputFolder = c.folder;
        options.sinks.push_back(&sink);
        std::unique_ptr<TrueColourLayerApplication> app;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app)
                app.reset(new TrueColourLayerApplication(layer));
            return app.get();
        };
        options.services.systemShutdown = [&] { app.reset(); };
        qx::HeadlessHost host(options);
        int result = -1;
        const std::string log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
        EXPECT_EQ(result, c.result) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        if (c.result != 0) {
            EXPECT_EQ(host.GetFrameCount(), 0) << "the run does not start";
            EXPECT_EQ(dir.ReadFile("taken"), "a file where the folder would go");
            continue;
        }
        EXPECT_EQ(dir.ListSorted(c.folder), "fade.png frame_00000.png frame_00001.png");
        ASSERT_EQ(sink.GetFrames().size(), 2u);
        const uint32_t inMemory = sink.GetFrames()[1].PixelAt(0, 0);
        EXPECT_LT(inMemory & 0xFFu, 0xFFu) << "the sink's frame keeps GL's alpha: " << std::hex << inMemory;
        for (const char* name : {"/frame_00001.png", "/fade.png"}) {
            SCOPED_TRACE(name);
            const std::string file = dir.ReadFile(c.folder + std::string(name));
            const std::vector<uint8_t> bytes(file.begin(), file.end());
            qx::PlatformImage picture;
            ASSERT_TRUE(qx::DecodePNG(bytes.data(), bytes.size(), picture));
            ASSERT_FALSE(picture.rgba.empty());
            int translucent = 0, otherColour = 0;
            for (size_t i = 0; i < picture.rgba.size(); i += 4) {
                const uint32_t rgb = (uint32_t(picture.rgba[i]) << 24) | (uint32_t(picture.rgba[i + 1]) << 16) |
                                     (uint32_t(picture.rgba[i + 2]) << 8);
                translucent += picture.rgba[i + 3] != 255;
                otherColour += rgb != (inMemory & 0xFFFFFF00u);
            }
            EXPECT_EQ(translucent, 0);
            EXPECT_EQ(otherColour, 0) << "the colours are the frame's";
        }
    }
}

// ---------------------------------------------------------------------------
// Runs that repeat.

// Notes the virtual time of each update (on the game thread; read once the
// run has ended).
class UpdateClockLayer : public ClearLayer {
public:
    bool OnUpdate(const qx::Timestep&) override
    {
        times.push_back(qx::Platform::GetPlatform().GetTime());
        return false;
    }
    std::vector<uint64_t> times;
};

// The frame of a resignation is the game's last until it is active again:
// the game thread, let go once the host handled that frame, parks at its next
// tick rather than update the game once more at the next frame's time (which
// happened or not as the threads were scheduled, so that every later frame of
// an effect drawn from a generator differed between runs). Repeated, since
// the interleaving it guards against came only now and then.
TEST(HeadlessHostTest, AResignationEndsTheGamesUpdatesUntilItIsActiveAgainInEveryRun)
{
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        const boost::shared_ptr<UpdateClockLayer> layer(new UpdateClockLayer);
        support::HeadlessLayerRun headless;
        headless.screenWidthPoints = 96.0f;
        headless.screenHeightPoints = 128.0f;
        headless.Run(layer, "frames 24\nat 6 resign\nat 7 background\nat 12 foreground\nat 13 active\n");
        ASSERT_EQ(headless.result, 0) << headless.log;
        // Each of the run's at a time of its own, and none while inactive:
        // from the resignation's frame (6, the first not shown) to the one
        // the game is active again at (13). Once the run's 24 frames are
        // over the game may update again at the end's time, as often as the
        // threads are scheduled.
        const uint64_t end = 24u * 1000u / 60u;
        for (size_t i = 1; i < layer->times.size() && layer->times[i] < end; ++i)
            ASSERT_LT(layer->times[i - 1], layer->times[i]) << "update " << i;
        for (const uint64_t t : layer->times)
            EXPECT_FALSE(t >= 6u * 1000u / 60u && t < 13u * 1000u / 60u)
                << "an update at " << t << " ms: " << ::testing::PrintToString(layer->times);
        EXPECT_EQ(headless.sink.GetFrames().size(), 17u);
    }
}

// ---------------------------------------------------------------------------
// Paced runs, on a wall clock of the test's that moves only when the host
// sleeps on it or a frame's handling is made to take long.

struct PacedCase {
    const char* name;
    bool paced;
    const char* script;
    // The frame (1 first) whose handling takes 100 ms of wall time; 0: none.
    size_t slowFrame;
};

// Notes the virtual and the wall time of each frame as it is presented.
class WallReadingSink : public qx::IFrameSink {
public:
    explicit WallReadingSink(std::atomic<uint64_t>& wall, size_t slowFrame) : m_Wall(wall), m_SlowFrame(slowFrame) {}
    bool OnFrame(int, int, const std::vector<uint8_t>&) override
    {
        virtualMs.push_back(qx::Platform::GetPlatform().GetTime());
        wallUs.push_back(m_Wall.load());
        if (virtualMs.size() == m_SlowFrame)
            m_Wall += 100000u;
        return true;
    }
    std::vector<uint64_t> virtualMs;
    std::vector<uint64_t> wallUs;

private:
    std::atomic<uint64_t>& m_Wall;
    size_t m_SlowFrame;
};

// No frame is presented before its virtual time has come on the wall clock,
// nor later than that or the frame before it (a run that fell behind catches
// up without sleeping); frames counted while inactive keep the pace too, so
// the virtual clock is never ahead of the wall when the host sleeps.
TEST(HeadlessHostTest, APacedRunPresentsNoFrameBeforeItsTimeOnTheWallClock)
{
    const PacedCase cases[] = {
        {"paced", true, "frames 12\n", 0},
        {"paced, a slow frame", true, "frames 24\n", 3},
        {"paced, inactive between", true, "frames 24\nat 6 resign\nat 13 active\n", 0},
        {"free", false, "frames 12\n", 0},
    };
    for (const PacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t start = 7000000u;
        std::atomic<uint64_t> wall(start);
        std::vector<std::pair<uint64_t, uint64_t>> sleeps;  // virtual ms, wall us from the start, before
        WallReadingSink sink(wall, c.slowFrame);
        qx::HeadlessHost* running = nullptr;
        const boost::shared_ptr<ClearLayer> layer(new ClearLayer);
        std::unique_ptr<support::LayerApplication> app;
        qx::HeadlessHost::Options options;
        EXPECT_FALSE(options.paced) << "off unless asked for";
        options.paced = c.paced;
        options.wallClockMicroseconds = [&] { return wall.load(); };
        options.sleepMicroseconds = [&](uint64_t us) {
            sleeps.emplace_back(running->GetTime(), wall.load() - start);
            wall += us;
        };
        options.screenWidthPoints = 96.0f;
        options.screenHeightPoints = 128.0f;
        ASSERT_TRUE(options.script.Parse(c.script));
        options.sinks.push_back(&sink);
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app)
                app.reset(new support::LayerApplication(layer));
            return app.get();
        };
        options.services.systemShutdown = [&] { app.reset(); };
        qx::HeadlessHost host(options);
        running = &host;
        int result = -1;
        const std::string log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
        ASSERT_EQ(result, 0) << log;
        ASSERT_FALSE(sink.virtualMs.empty());

        if (!c.paced) {
            EXPECT_TRUE(sleeps.empty());
            continue;
        }
        uint64_t previous = 0;
        for (size_t i = 0; i < sink.virtualMs.size(); ++i) {
            const uint64_t due = sink.virtualMs[i] * 1000u;
            const uint64_t at = sink.wallUs[i] - start;
            EXPECT_EQ(at, std::max(due, previous)) << "frame " << i + 1 << " at " << sink.virtualMs[i] << " ms";
            previous = at + (i + 1 == c.slowFrame ? 100000u : 0u);
        }
        for (const auto& s : sleeps)
            EXPECT_GE(s.second, s.first * 1000u) << "a sleep with the virtual clock at " << s.first << " ms";
        EXPECT_GE(wall.load() - start, host.GetTime() * 1000u);
    }
}

}  // namespace

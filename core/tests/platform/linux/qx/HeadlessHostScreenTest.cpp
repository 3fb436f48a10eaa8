// The script's screen commands against a game of the test's: "screen" asks
// the game to show a screen, "tap" presses and lifts where the game says
// the target lies, "wait screen" stops the script's clock until the game
// says the screen is in the state, 10 s of game time at most.

#include "platform/linux/qx/HeadlessHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/opengles/qx/gles/GLES.h"
#include "qx/EngineEvents.h"
#include "qx/IApplication.h"
#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/M3GApplication.h"
#include "qx/PointerEvent.h"
#include "support/Captured.h"

namespace {

struct Pointer {
    int32_t id;
    int32_t x, y;
    int32_t update;  // the layer's update it came before
};

// Counts its updates and keeps the pointer events it is given.
class PointerLayer : public qx::Layer {
public:
    PointerLayer() : qx::Layer("Pointers") {}
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        qx::gles::ClearColorx(0, 0, 0, 0x10000);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    }
    bool OnUpdate(const qx::Timestep&) override
    {
        ++updates;
        return false;
    }
    bool OnEvent(const qx::Event& event) override
    {
        const int32_t id = event.GetEventId();
        if (id == qx::kPointerPressEventId) {
            const auto& pointer = static_cast<const qx::PointerPressEvent&>(event);
            seen.push_back({id, pointer.GetX(), pointer.GetY(), updates.load()});
        } else if (id == qx::kPointerReleaseEventId) {
            const auto& pointer = static_cast<const qx::PointerReleaseEvent&>(event);
            seen.push_back({id, pointer.GetX(), pointer.GetY(), updates.load()});
        }
        return false;
    }

    std::atomic<int32_t> updates{0};
    // Written on the game thread, read once the run has ended.
    std::vector<Pointer> seen;
};

// The game's side of the commands: screen 901 is shown, and is active from
// the fifth update after it was asked for; "PANEL/OK" lies at the device's
// point (10, 20); screen 5 does not exist.
class ScreenApplication : public qx::M3GApplication {
public:
    explicit ScreenApplication(const boost::shared_ptr<PointerLayer>& layer) : m_Layer(layer) {}
    void OnCreate() override
    {
        qx::M3GApplication::OnCreate();
        GetLayerStack()->Push(m_Layer);
    }
    bool ShowScreen(int32_t screenId) override
    {
        shown.push_back(screenId);
        if (screenId != 901)
            return false;
        shownAt = m_Layer->updates.load();
        return true;
    }
    bool FindTapPoint(const std::string& target, float& x, float& y) override
    {
        asked.push_back(target);
        if (target != "PANEL/OK")
            return false;
        x = 10.0f;
        y = 20.0f;
        return true;
    }
    bool LoadEventByID(const std::string& id) override
    {
        raced.push_back(id);
        if (id != "cop_tutorial")
            return false;
        racedAt = m_Layer->updates.load();
        return true;
    }
    bool IsScriptConditionMet(const qx::ScriptScreenCondition& condition) override
    {
        // The race asked for has loaded three updates later.
        if (condition.loaded)
            return racedAt >= 0 && m_Layer->updates.load() >= racedAt + 3;
        return condition.screenId == 901 && condition.screenState == 2 && shownAt >= 0 &&
               m_Layer->updates.load() >= shownAt + 5;
    }

    std::vector<int32_t> shown;
    std::vector<std::string> asked;
    std::vector<std::string> raced;
    int32_t shownAt = -1;
    int32_t racedAt = -1;

private:
    boost::shared_ptr<PointerLayer> m_Layer;
};

struct ScreenRun {
    boost::shared_ptr<PointerLayer> layer{new PointerLayer};
    std::vector<int32_t> shown;
    std::vector<std::string> asked;
    std::vector<std::string> raced;
    int result = -1;
    int32_t frames = 0;
    int32_t waited = 0;
    std::string log;

    void Run(const std::string& script)
    {
        qx::HeadlessHost::Options options;
        // A small screen: the runs are long only in frames.
        options.screenWidthPoints = 96.0f;
        options.screenHeightPoints = 128.0f;
        ASSERT_TRUE(options.script.Parse(script));
        std::unique_ptr<ScreenApplication> app;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app)
                app.reset(new ScreenApplication(layer));
            return app.get();
        };
        options.services.systemShutdown = [&] {
            if (app) {
                shown = app->shown;
                asked = app->asked;
                raced = app->raced;
            }
            app.reset();
        };
        qx::HeadlessHost host(options);
        log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
        frames = host.GetFrameCount();
        waited = host.GetWaitedFrames();
    }
};

// A tap presses and lifts in one frame where the game said; a target the
// game does not have, or a screen it does not show, fails the run with the
// line that asked.
TEST(HeadlessHostScreenTest, ScreenAndTapGoToTheGameAndWhatItRefusesFailsTheRun)
{
    const struct {
        const char* what;
        const char* script;
        int result;
        std::vector<int32_t> shown;
        std::vector<std::string> asked;
        size_t pointers;
        const char* logged;
    } cases[] = {
        {"a screen", "frames 4\nat 1 screen 901\n", 0, {901}, {}, 0, ""},
        {"a screen the game does not show", "frames 4\nat 1 screen 5\n", 1, {5}, {}, 0,
         "line 2: the game shows no screen 5"},
        {"a tap on an entity", "frames 4\nat 2 tap PANEL/OK\n", 0, {}, {"PANEL/OK"}, 2, ""},
        {"a tap at a point", "frames 4\nat 2 tap 3 4\n", 1, {}, {"3 4"}, 0, "line 2: nothing to tap at 3 4"},
        {"a tap on nothing", "frames 4\nat 2 tap PANEL/NONE\n", 1, {}, {"PANEL/NONE"}, 0,
         "line 2: nothing to tap at PANEL/NONE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRun run;
        run.Run(c.script);
        EXPECT_EQ(c.result, run.result) << run.log;
        EXPECT_EQ(c.shown, run.shown);
        EXPECT_EQ(c.asked, run.asked);
        ASSERT_EQ(c.pointers, run.layer->seen.size());
        if (c.pointers == 2) {
            // The device's (10, 20) on the landscape layers of a 96 x 128
            // screen: (20, 96 - 10).
            EXPECT_EQ(qx::kPointerPressEventId, run.layer->seen[0].id);
            EXPECT_EQ(qx::kPointerReleaseEventId, run.layer->seen[1].id);
            for (const Pointer& pointer : run.layer->seen) {
                EXPECT_EQ(20, pointer.x);
                EXPECT_EQ(86, pointer.y);
                EXPECT_EQ(run.layer->seen[0].update, pointer.update) << "pressed and lifted in one frame";
            }
        }
        if (*c.logged) {
            EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
        }
    }
}

// The script's clock stands while it waits: the tap written for the frame
// after the wait comes a frame after the condition first held, and the run
// is longer by the frames waited. A condition that never holds stops the
// clock for 10 s of game time; the script then goes on, with a log line.
TEST(HeadlessHostScreenTest, AWaitStopsTheScriptsClockUntilTheScreenIsInTheStateOrTenSecondsHavePassed)
{
    const struct {
        const char* what;
        const char* script;
        int32_t waited;
        bool timedOut;
    } cases[] = {
        {"held after five updates", "frames 6\nat 1 screen 901\nat 1 wait screen 901 2\nat 2 tap PANEL/OK\n", -1,
         false},
        {"run out, then held at once",
         "frames 6\nat 1 screen 901\nat 1 wait screen 7 2\nat 1 wait screen 901 2\nat 2 tap PANEL/OK\n",
         qx::HeadlessHost::kMaxWaitFrames, true},
        {"never held", "frames 6\nat 1 wait screen 7 2\nat 2 tap PANEL/OK\n", qx::HeadlessHost::kMaxWaitFrames,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRun run;
        run.Run(c.script);
        ASSERT_EQ(0, run.result) << run.log;
        ASSERT_EQ(2u, run.layer->seen.size()) << "the tap after the wait";
        if (c.waited >= 0)
            EXPECT_EQ(c.waited, run.waited);
        else
            EXPECT_GT(run.waited, 0);
        EXPECT_EQ(6 + run.waited, run.frames) << "the run's end moves on by the frames waited";
        const bool logged = run.log.find(": screen 7 was not in state 2") != std::string::npos &&
                            run.log.find("within 10 s; the script goes on") != std::string::npos;
        EXPECT_EQ(c.timedOut, logged) << run.log;
    }
}

// The tap after the wait comes exactly when the wait ends: the condition
// held at the fifth update after the screen was asked for, and the tap is
// written one frame later.
TEST(HeadlessHostScreenTest, TheCommandsAfterAWaitComeWhenItEnds)
{
    ScreenRun run;
    run.Run("frames 8\nat 1 screen 901\nat 1 wait screen 901 2\nat 2 tap PANEL/OK\n");
    ASSERT_EQ(0, run.result) << run.log;
    ASSERT_EQ(2u, run.layer->seen.size());
    ASSERT_FALSE(run.shown.empty());
    // Asked for after the first frame (update 1 had run): held from update
    // 6 on; the host sees it after frame 1 + waited, and taps a frame later.
    EXPECT_EQ(1 + run.waited + 1, run.layer->seen[0].update);
}

// "race ID" asks the game for its event; one it lacks fails the run with the
// line. "wait loaded" stands the script's clock until the game says its
// loading screen waits for the tap, 10 s at most.
TEST(HeadlessHostScreenTest, ARaceGoesToTheGameAndTheScriptWaitsForItToLoad)
{
    const struct {
        const char* what;
        const char* script;
        int result;
        std::vector<std::string> raced;
        bool waitedSome, timedOut;
        const char* logged;
    } cases[] = {
        {"the tutorial, waited for", "frames 4\nat 1 race cop_tutorial\nat 1 wait loaded\nat 2 tap PANEL/OK\n", 0,
         {"cop_tutorial"}, true, false, ""},
        {"an event the game lacks", "frames 4\nat 1 race kit/none\n", 1, {"kit/none"}, false, false,
         "line 2: the game has no event kit/none to load"},
        {"nothing asked for never loads", "frames 4\nat 1 wait loaded\nat 2 tap PANEL/OK\n", 0, {}, true, true,
         "line 2: nothing had loaded within 10 s; the script goes on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRun run;
        run.Run(c.script);
        EXPECT_EQ(c.result, run.result) << run.log;
        EXPECT_EQ(c.raced, run.raced);
        EXPECT_EQ(c.waitedSome, run.waited > 0) << run.waited;
        if (c.timedOut) {
            EXPECT_EQ(qx::HeadlessHost::kMaxWaitFrames, run.waited);
        }
        if (*c.logged) {
            EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
        }
    }
}

}  // namespace

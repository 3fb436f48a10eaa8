// The game run headless and ended early, over and over: by the frame limit
// or the script's terminate, in any frame from the first, while the
// start-up task and the front end's loader may still be at work. Every run
// must end with status 0, its application destroyed, and nothing for the
// memory and thread checkers to report; a run that hangs fails at the
// host's bounded waits (or the test's timeout), never by a clock here.
// The same in an SDL2 window (ApplicationWindowShutdownTest, registered to
// run under a virtual X server), ended by its frame limit or by SIGTERM.

#include "zarn/Application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/linux/qx/HeadlessHost.h"
#include "platform/linux/qx/sdl/SDLHost.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/GlyphBuffer.h"
#include "qx/Task.h"
#include "qx/VFS.h"
#include "qx/audio/AudioSystem.h"
#include "support/Captured.h"
#include "support/TempDir.h"
#include "zarn/layers/GameUILayer.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "general/views/IViewVideo.h"
#include "zarn/layers/ApplicationSplashHost.h"
#include "zarn/layers/IntroSplashLayer.h"
#include "zarn/layers/LoadingScreenLayer.h"
#include "zarn/layers/StartupLoaderTask.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/sound/SoundStartup.h"
#include "QuietDevice.h"

// The message bus SDL opens with its window keeps its blocks for the whole
// process, as the program's own suppressions say (its Main.cpp).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libSDL2-2.0.so\n";
}

namespace {

using qx::app::Application;

// Runs a row this many times: the threads meet differently in each.
constexpr int kRunsPerRow = 50;
// The first start's race, as the program's own run chooses it.
const char* const kRace = "kit/road_oval";
// The screen of every run, in points: a phone's upright shape, small. When
// and how a run ends does not depend on the screen's size, and a run's
// cost is mostly the software rasteriser's work on its pixels.
constexpr float kScreenWidthPoints = 96.0f;
constexpr float kScreenHeightPoints = 128.0f;
// The window's, landscape as it opens.
constexpr int kWindowWidth = 128;
constexpr int kWindowHeight = 96;

// The game's splash with no intro movie, as on a device that cannot play
// it: the start-up task starts in the first frame and the notice follows
// it, so a run reaches the race's load a movie's length sooner.
class NoMovieSplashHost : public zarn::layers::ApplicationSplashHost {
public:
    explicit NoMovieSplashHost(Application& application) : ApplicationSplashHost(application) {}
    boost::shared_ptr<qx::IViewVideo> CreateVideoView() override { return boost::shared_ptr<qx::IViewVideo>(); }
};

class ApplicationShutdownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string documents = qx::StringToStdString(qx::Platform::GetPlatform().GetDocumentPath());
        m_SavePath = documents + "/var/zarn_save.sb";
        std::remove(m_SavePath.c_str());
    }
    void TearDown() override { std::remove(m_SavePath.c_str()); }

    // One run of `frames` frames with the script; the host's status.
    // `inInit`, when set, runs on the start-up worker inside its last stage.
    int RunOnce(int frames, const std::string& script, const boost::function<void(Application&)>& inInit,
                std::string& log)
    {
        qx::HeadlessHost::Options options;
        EXPECT_TRUE(options.script.Parse(script));
        options.frames = frames;
        options.screenWidthPoints = kScreenWidthPoints;
        options.screenHeightPoints = kScreenHeightPoints;
        std::unique_ptr<Application> app;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app)
                app.reset(MakeApplication(inInit));
            return app.get();
        };
        options.loadEvent = [&](const std::string& name) { return app && app->ChooseEvent(name); };
        options.services.systemShutdown = [&] { app.reset(); };
        int result = -1;
        {
            qx::HeadlessHost host(options);
            log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
        }
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
        ForgetTheRunsMounts();
        EXPECT_FALSE(app) << "the application outlived termination";
        return result;
    }

    // The application mounts the content as it is made and leaves the
    // mounts in the process's file system when it goes (the program makes
    // one a process), and every load of a language lays all of them again:
    // the next run starts from the empty file system the first one found,
    // not under the content mounted by every run before it.
    static void ForgetTheRunsMounts() { qx::VFS::GetVFS()->Clear(); }

    Application* MakeApplication(const boost::function<void(Application&)>& inInit)
    {
        Application* app = new Application;
        Application::Services& services = app->GetServices();
        zarntest::UseQuietDevice(services);
        Application::LayerFactories& factories = app->GetLayerFactories();
        const Application::LayerFactories real = factories;
        if (m_NoMovie)
            factories.m_IntroSplash = [](Application& a) -> Application::LayerPointer {
                return Application::LayerPointer(
                    new zarn::layers::IntroSplashLayer(boost::make_shared<NoMovieSplashHost>(a)));
            };
        if (m_WrapSplash) {
            const boost::function<void(const Application::LayerPointer&)> wrap = m_WrapSplash;
            const boost::function<Application::LayerPointer(Application&)> made = factories.m_IntroSplash;
            factories.m_IntroSplash = [made, wrap](Application& a) {
                const Application::LayerPointer splash = made(a);
                wrap(splash);
                return splash;
            };
        }
        if (m_WrapEventLoader) {
            const boost::function<void(zarn::event::EventLoaderTask&)> wrap = m_WrapEventLoader;
            factories.m_EventLoadingScreen = [real, wrap](Application& a, const Application::RacePointer& race) {
                const Application::LayerPointer screen = real.m_EventLoadingScreen(a, race);
                const auto loading = boost::dynamic_pointer_cast<zarn::layers::LoadingScreenLayer>(screen);
                if (auto* task = loading ? dynamic_cast<zarn::event::EventLoaderTask*>(loading->GetTask().get())
                                         : nullptr)
                    wrap(*task);
                return screen;
            };
        }
        if (inInit) {
            // Made inside the start-up task's last stage, on its worker.
            factories.m_GameUI = [real, inInit](Application& a) {
                inInit(a);
                return real.m_GameUI ? real.m_GameUI(a) : boost::shared_ptr<zarn::layers::GameUILayer>();
            };
        }
        return app;
    }

    void ExpectRowEndsCleanly(const char* row, int frames, const std::string& script,
                              const boost::function<void(Application&)>& inInit = {}, int runs = kRunsPerRow)
    {
        for (int run = 0; run < runs; ++run) {
            std::string log;
            const int result = RunOnce(frames, script, inInit, log);
            ASSERT_EQ(0, result) << row << ", run " << run << ":\n" << log;
            ASSERT_EQ(std::string::npos, log.find("did not stop")) << row << ", run " << run << ":\n" << log;
        }
    }

    // The start-up task made with the splash, before it starts.
    static zarn::layers::StartupLoaderTask* GetStartupTask(const Application::LayerPointer& layer)
    {
        const auto splash = boost::dynamic_pointer_cast<zarn::layers::IntroSplashLayer>(layer);
        return splash ? dynamic_cast<zarn::layers::StartupLoaderTask*>(splash->GetStartupTask().get()) : nullptr;
    }

    // On a worker: asks for the end, as the debug menu's "Core/Shutdown"
    // does, and holds the worker until the shutdown has asked its task to
    // stop, so that what follows runs with the stop asked.
    static void EndRunAndWaitForStop(qx::Task& task)
    {
        qx::Platform::GetPlatform().Exit();
        while (!task.IsCancelRequested())
            task.SleepUnlessCancelled(1.0f);
    }

    std::string m_SavePath;
    // The splash plays no intro movie.
    bool m_NoMovie = false;
    // Sees the splash as it is made, on the game thread.
    boost::function<void(const Application::LayerPointer&)> m_WrapSplash;
    // Sees the race's loader as its loading screen is made, before it starts.
    boost::function<void(zarn::event::EventLoaderTask&)> m_WrapEventLoader;
};

// The frame limit ends the run in each of the first frames: before the
// start-up task starts, during its delay and stages, and while the splash
// serves its graphics jobs.
TEST_F(ApplicationShutdownTest, TheFrameLimitEndsARunCleanlyInAnyOfTheFirstFrames)
{
    for (int frames : {0, 1, 2, 3, 5, 10, 30}) {
        const std::string row = "frames " + std::to_string(frames);
        ExpectRowEndsCleanly(row.c_str(), frames, "");
    }
}

// The script's terminate, from the first frame on, ends the run the same
// way, the rest of the frames unrun.
TEST_F(ApplicationShutdownTest, TheScriptsTerminateEndsARunCleanlyInAnyOfTheFirstFrames)
{
    for (int at : {0, 1, 2, 3, 5, 10, 30}) {
        const std::string row = "terminate at " + std::to_string(at);
        ExpectRowEndsCleanly(row.c_str(), 600, "at " + std::to_string(at) + " terminate\n");
    }
}

// The end is asked for (the platform's exit, as the debug menu's
// "Core/Shutdown" asks) from inside the start-up task's last stage, which
// then waits until the shutdown has asked the task to stop: a shutdown that
// waited for the worker before asking it, or a worker left waiting for the
// parked game thread, would hang there and fail at the bound.
TEST_F(ApplicationShutdownTest, AnEndAskedForInsideTheStartUpTasksLastStageWaitsForItAndSkipsTheRest)
{
    std::atomic<int> entered{0};
    std::atomic<int> stopped{0};
    std::atomic<qx::Task*> startup{nullptr};
    m_WrapSplash = [&startup](const Application::LayerPointer& layer) {
        const auto splash = boost::dynamic_pointer_cast<zarn::layers::IntroSplashLayer>(layer);
        startup = splash ? splash->GetStartupTask().get() : nullptr;
    };
    const auto inInit = [&](Application&) {
        ++entered;
        qx::Task* task = startup.load();
        if (!task)
            return;
        EndRunAndWaitForStop(*task);
        ++stopped;
    };
    ExpectRowEndsCleanly("exit inside Init", 100000, "", inInit);
    EXPECT_EQ(kRunsPerRow, entered.load());
    EXPECT_EQ(kRunsPerRow, stopped.load());
}

// The end asked for as each stage of the start-up task begins, the worker
// held there until the shutdown has asked the task to stop: the stage then
// runs with the stop asked and leaves its remaining parts (the string
// tables, the content's files) unread, and the run ends cleanly, without
// a failure for the content it never read.
TEST_F(ApplicationShutdownTest, AnEndAskedForAsEachStartUpStageBeginsEndsTheRunCleanly)
{
    using zarn::layers::StartupLoaderTask;
    for (int stage = 0; stage < StartupLoaderTask::kStageCount; ++stage) {
        std::atomic<int> entered{0};
        m_WrapSplash = [&entered, stage](const Application::LayerPointer& layer) {
            StartupLoaderTask* task = GetStartupTask(layer);
            if (!task)
                return;
            task->SetStageHook([&entered, stage, task](StartupLoaderTask::Stage begun) {
                if (begun != stage)
                    return;
                ++entered;
                EndRunAndWaitForStop(*task);
            });
        };
        const std::string row = "end as start-up stage " + std::to_string(stage) + " begins";
        ExpectRowEndsCleanly(row.c_str(), 100000, "");
        EXPECT_EQ(kRunsPerRow, entered.load()) << row;
    }
}

// The end asked for (the script's terminate, as the platform's exit) while
// each stage of the first start's race load runs, the race loading one
// stage a frame: the run ends after that stage's frame, the loader leaves
// its wait for the next turn, and the event is not reported as failed.
// A stage a test, each a process of its own: a run into the race's load
// costs several of the start's.
class ApplicationRaceLoadShutdownTest : public ApplicationShutdownTest, public ::testing::WithParamInterface<int> {};

TEST_P(ApplicationRaceLoadShutdownTest, AnEndAskedForDuringTheStageEndsTheRunCleanly)
{
    using zarn::event::EventLoaderTask;
    const int stage = GetParam();
    // The intro movie has ended long before the race loads.
    m_NoMovie = true;
    std::atomic<int> entered{0};
    m_WrapEventLoader = [&entered, stage](EventLoaderTask& task) {
        task.SetStageHook([&entered, stage](int begun) {
            if (begun != stage)
                return;
            ++entered;
            qx::Platform::GetPlatform().Exit();
        });
    };
    const std::string row = "end during race load stage " + std::to_string(stage);
    // A bound only: the end comes while the race loads.
    ExpectRowEndsCleanly(row.c_str(), 3000, std::string("at 0 event ") + kRace + "\n", {}, kRunsPerRow);
    EXPECT_EQ(kRunsPerRow, entered.load()) << row;
}

INSTANTIATE_TEST_SUITE_P(Stages, ApplicationRaceLoadShutdownTest,
                         ::testing::Range(0, static_cast<int>(zarn::event::EventLoaderTask::kStageCount)));

// The window's runs, ended by the frame limit or by SIGTERM or SIGINT at a
// turn of the loop. Needs a display; CTest runs these under xvfb-run.
class ApplicationWindowShutdownTest : public ApplicationShutdownTest {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
            if (std::getenv("QX_REQUIRE_DISPLAY"))
                FAIL() << "no X display (run under xvfb-run -a)";
            GTEST_SKIP() << "no X display; run under xvfb-run -a";
        }
        ApplicationShutdownTest::SetUp();
    }

    // One window run; `signal` (0 for none) is raised at the turn `turns`,
    // else the frame limit ends the run there.
    int RunWindowOnce(uint64_t turns, int signal, uint64_t& turnsRun, std::string& log)
    {
        qx::SDLHost::Options options;
        options.services = qx::ApplicationDelegate::Services();
        std::unique_ptr<Application> app;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app)
                app.reset(MakeApplication({}));
            return app.get();
        };
        options.services.systemShutdown = [&] { app.reset(); };
        options.windowWidth = kWindowWidth;
        options.windowHeight = kWindowHeight;
        // A bound only: a signal ends the run long before.
        options.frameLimit = signal ? turns + 600 : turns;
        if (signal)
            options.onTurn = [turns, signal](qx::SDLHost& host) {
                if (host.GetTurnCount() == turns)
                    std::raise(signal);
            };
        int result = -1;
        {
            qx::SDLHost host(options);
            log = qx::testsupport::CapturedStderr([&] { result = host.Run(); });
            turnsRun = host.GetTurnCount();
        }
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
        ForgetTheRunsMounts();
        EXPECT_FALSE(app) << "the application outlived termination";
        return result;
    }
};

TEST_F(ApplicationWindowShutdownTest, TheFrameLimitOrASignalEndsAWindowRunCleanlyInAnyOfTheFirstTurns)
{
    for (int signal : {0, SIGTERM, SIGINT}) {
        for (uint64_t turns : {1u, 2u, 3u, 5u, 10u, 30u}) {
            const std::string row = (signal == 0 ? std::string("frame limit") : "signal " + std::to_string(signal)) +
                                    " at turn " + std::to_string(turns);
            for (int run = 0; run < kRunsPerRow; ++run) {
                uint64_t turnsRun = 0;
                std::string log;
                ASSERT_EQ(qx::SDLHost::kExitOk, RunWindowOnce(turns, signal, turnsRun, log))
                    << row << ", run " << run << ":\n" << log;
                ASSERT_EQ(turns, turnsRun) << row << ", run " << run << ": the run did not end at its turn";
                ASSERT_EQ(std::string::npos, log.find("did not stop")) << row << ", run " << run << ":\n" << log;
            }
        }
    }
}

}  // namespace

// The game run headless from launch on the content the real
// make-sample-content writes, driven by its generated tutorial script: the
// intro splash, start-up, the front end's choice, the tutorial race's
// loading screen and the race layer drawing the track.

#include "zarn/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/pointer_cast.hpp>
#include <boost/weak_ptr.hpp>

#include "FramePixels.h"
#include "SampleContentTool.h"
#include "platform/linux/qx/FrameSink.h"
#include "platform/linux/qx/HeadlessHost.h"
#include "qx/GlyphBuffer.h"
#include "qx/LayerStack.h"
#include "qx/NetworkReachability.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/VFS.h"
#include "qx/audio/AudioEvent.h"
#include "qx/audio/AudioSystem.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenu.h"
#include "qx/pelio/MainThreadDriver.h"
#include "qx/pelio/PELIOImpl.h"
#include "qx/pelio/mgp/MgpMachine.h"
#include "qx/serialization/Database.h"
#include "support/BusyThreads.h"
#include "support/Captured.h"
#include "support/OwnProcess.h"
#include "support/TempDir.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/layers/IntroSplashLayer.h"
#include "zarn/layers/LoadingScreenLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/sound/SoundStartup.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "ApplicationServicesGuard.h"
#include "QuietDevice.h"

namespace {

using qx::app::Application;

// Keeps one frame of the run, by its number (from 1).
class OneFrameSink : public qx::IFrameSink {
public:
    explicit OneFrameSink(int wanted) : m_Wanted(wanted) {}
    bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) override
    {
        if (++m_Count == m_Wanted)
            return m_Kept.OnFrame(width, height, rgbaBottomUp);
        return true;
    }
    const qx::MemoryFrameSink::Frame* Get() const
    {
        return m_Kept.GetFrames().empty() ? nullptr : &m_Kept.GetFrames().front();
    }

private:
    int m_Wanted;
    int m_Count = 0;
    qx::MemoryFrameSink m_Kept;
};

// What the game thread saw, frame by frame; read once the run has ended.
struct Seen {
    std::vector<int> splashStates;
    std::vector<std::string> eventLoads;
    std::vector<int> mainMenuLoads;
    bool eventLoadingScreenShown = false;
    bool mainMenuLoadingScreenFrontEnd = false;
    // The first frame the race layer stood on the stack; -1 never.
    int raceLayerFrame = -1;
    bool raceHasTrack = false;
    bool raceCameraSet = false;
    bool splashGoneAtRace = false;
    // A second load of the same event, from the race: the frame the new
    // race layer took the old one's place in the application.
    int secondRaceFrame = -1;
    // The player's car at the probed frame: how far it went from its start
    // and what it was heard doing.
    bool racePlayer = false;
    float playerTravelled = 0.0f;
    bool playerEngineLoaded = false;
    // What the audio inspector heard during the race, frame by frame.
    bool enginePlaying = false;
    std::vector<float> engineRpm;
    bool asphaltTyresPlaying = false;
    // The autodriven lap, frame by frame once the player's car drives: the
    // least room it kept inside lo + 0.75 ... hi - 0.75 of the track, the
    // first frame its position was not a number, and whether the main path
    // distance wrapped at the start line.
    bool lapProbed = false;
    float worstInside = 1e9f;
    int nanFrame = -1;
    bool lapped = false;
    float lapTravelled = 0.0f;
    float lastDistance = -1.0f;
    // Every car's position, a line a frame from the race layer's first
    // frame, and the player's heading beside it.
    std::vector<std::string> positions;
    std::vector<Vectormath::Aos::Vector3> playerHeadings;
    // The race mode of the race layer, by its type's name, and whether it
    // was ever in its tutorial and in its race.
    std::string raceMode;
    bool raceInTutorial = false;
    bool raceInRaceState = false;
};

class ApplicationRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string documents = qx::StringToStdString(qx::Platform::GetPlatform().GetDocumentPath());
        m_SavePath = documents + "/var/zarn_save.sb";
        ASSERT_TRUE(m_Output.IsValid());
        std::remove(m_SavePath.c_str());
    }
    void TearDown() override { std::remove(m_SavePath.c_str()); }

    // A save whose tutorial is done, where the game reads its save.
    void WriteTutorialDoneSave()
    {
        qx::Platform& platform = qx::Platform::GetPlatform();
        const qx::String var = qx::Path::Join(platform.GetDocumentPath(), L"var");
        std::filesystem::create_directories(qx::StringToStdString(var));
        qx::VFS::GetVFS()->Mount(platform.GetFileSystem(), var, L"/var", qx::VFS::ReadWrite);
        qx::serialization::Database save;
        save.GetRoot().Set(qx::String(L"TutorialComplete"), true);
        ASSERT_TRUE(save.Save(qx::String(Application::kSavePath)));
        qx::VFS::GetVFS()->Clear();
    }

    // Runs the generated script (the tutorial's unless named) for the
    // frames; log, the stderr text.
    void Run(int frames, qx::IFrameSink* sink, const wchar_t* scriptPath = L"scripts/tutorial.script")
    {
        qx::HostScript script;
        const qx::String path = qx::Path::Join(qx::Platform::GetPlatform().GetResourcePath(), scriptPath);
        ASSERT_TRUE(script.Load(qx::StringToStdString(path)));
        RunScript(frames, sink, script);
    }
    // The main menu, then the police chase of the first tier raced from it
    // through the script's "race", continued by a tap, up to its first
    // frames.
    void RunMenuThenRace()
    {
        qx::HostScript script;
        ASSERT_TRUE(script.Parse("frames 760\n"
                                 "at 480 wait screen 16 2\n"
                                 "at 600 race cop_01_interceptor\n"
                                 "at 601 wait loaded\n"
                                 "at 602 press 1 384 512\n"
                                 "at 604 release 1\n"));
        RunScript(760, nullptr, script);
    }
    // The same with a script of the test's.
    void RunScript(int frames, qx::IFrameSink* sink, const qx::HostScript& script)
    {
        qx::HeadlessHost::Options options;
        options.script = script;
        options.frames = frames;
        options.outputFolder = m_Output.Path("frames");
        options.writeEveryFrame = false;
        if (sink)
            options.sinks.push_back(sink);
        std::unique_ptr<Application> app;
        int frame = 0;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app)
                app.reset(MakeApplication(frame));
            return app.get();
        };
        options.services.systemShutdown = [&] { app.reset(); };
        // A script's "event", as the program gives it to the game.
        options.loadEvent = [&](const std::string& name) { return app && app->ChooseEvent(name); };
        qx::HeadlessHost host(options);
        m_Log = qx::testsupport::CapturedStderr([&] { m_Result = host.Run(); });
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
        EXPECT_FALSE(app) << "the application outlived termination";
    }

    // The game's own application and factories, each wrapped to note what
    // it made; the frame probe runs on the game thread inside every update.
    Application* MakeApplication(int& frame)
    {
        Application* app = new Application;
        Application::Services& services = app->GetServices();
        zarntest::UseQuietDevice(services);
        Application::LayerFactories& factories = app->GetLayerFactories();
        const Application::LayerFactories real = factories;
        factories.m_IntroSplash = [this, real](Application& a) {
            const Application::LayerPointer splash = real.m_IntroSplash(a);
            m_Splash = boost::dynamic_pointer_cast<zarn::layers::IntroSplashLayer>(splash);
            return splash;
        };
        factories.m_EventLoadingScreen = [this, real](Application& a, const Application::RacePointer& race) {
            m_Seen.eventLoads.push_back(qx::StringToStdString(race->GetEventID()));
            const Application::LayerPointer screen = real.m_EventLoadingScreen(a, race);
            m_EventScreen = boost::dynamic_pointer_cast<zarn::layers::LoadingScreenLayer>(screen);
            return screen;
        };
        factories.m_MainMenuLoadingScreen = [this, real](Application& a, int startingScreen) {
            m_Seen.mainMenuLoads.push_back(startingScreen);
            const Application::LayerPointer screen = real.m_MainMenuLoadingScreen(a, startingScreen);
            const auto loading = boost::dynamic_pointer_cast<zarn::layers::LoadingScreenLayer>(screen);
            m_Seen.mainMenuLoadingScreenFrontEnd = loading && loading->IsFrontEnd();
            return screen;
        };
        services.m_UpdateConnection = [this, app, &frame](int32_t) { Probe(*app, ++frame); };
        return app;
    }

    void Probe(Application& app, int frame)
    {
        if (m_ExtraProbe)
            m_ExtraProbe(app, frame);
        if (frame == m_ReloadAtFrame && app.GetRaceLayer()) {
            m_FirstRace = app.GetRaceLayer();
            const qx::String event = app.GetProgressionManager()->GetSelectedEventID();
            app.LoadEvent(app.GetGameDescription()->GetRaceDescription(event), true);
        }
        if (const boost::shared_ptr<zarn::layers::RaceLayer> first = m_FirstRace.lock()) {
            if (m_Seen.secondRaceFrame < 0 && app.GetRaceLayer() && app.GetRaceLayer() != first)
                m_Seen.secondRaceFrame = frame;
        }
        if (const boost::shared_ptr<zarn::layers::IntroSplashLayer> splash = m_Splash.lock()) {
            if (m_Seen.splashStates.empty() || m_Seen.splashStates.back() != splash->GetState())
                m_Seen.splashStates.push_back(splash->GetState());
        }
        const qx::LayerStack::LayerVector& layers = app.GetLayerStack()->GetLayers();
        if (const boost::shared_ptr<zarn::layers::LoadingScreenLayer> screen = m_EventScreen.lock()) {
            for (const Application::LayerPointer& layer : layers)
                m_Seen.eventLoadingScreenShown |= layer == screen;
        }
        const boost::shared_ptr<zarn::layers::RaceLayer>& race = app.GetRaceLayer();
        if (race && race->GetRaceComponent()) {
            const zarn::layers::IRaceComponent& mode = *race->GetRaceComponent();
            if (mode.GetType())
                m_Seen.raceMode = qx::StringToStdString(mode.GetType()->GetName());
            m_Seen.raceInTutorial |= mode.IsInTutorial();
            m_Seen.raceInRaceState |= mode.IsInRaceState();
        }
        if (frame == m_PlayerProbeFrame && race && race->GetRaceScene())
            ProbePlayer(*race->GetRaceScene());
        if (m_Seen.raceLayerFrame > 0 && frame < m_ReloadAtFrame)
            ProbeSound();
        if (m_ProbeLap && m_Seen.raceLayerFrame > 0 && race && race->GetRaceScene())
            ProbeLap(*race->GetRaceScene(), frame);
        if (frame <= m_LastPositionFrame && race && race->GetRaceScene())
            ProbePositions(*race->GetRaceScene(), frame);
        if (!race || m_Seen.raceLayerFrame >= 0)
            return;
        for (const Application::LayerPointer& layer : layers) {
            if (layer != race)
                continue;
            m_Seen.raceLayerFrame = frame;
            m_Seen.splashGoneAtRace = m_Splash.expired();
            const boost::shared_ptr<zarn::layers::ZARNScene>& scene = race->GetRaceScene();
            m_Seen.raceHasTrack = scene && scene->GetTrackComponent() && !scene->GetTrackComponent()->pieces.empty();
            m_Seen.raceCameraSet = scene && scene->GetCameraControllerManager()->GetCameraComponent();
        }
    }

    void ProbePlayer(const zarn::layers::ZARNScene& scene)
    {
        const boost::shared_ptr<zarn::car::RaycastDriver>& player = scene.GetPlayer();
        if (!player || !player->GetCarActor())
            return;
        m_Seen.racePlayer = true;
        // Where the event loader puts the car on the oval's start line.
        const Vectormath::Aos::Vector3 start(-30.0f, zarn::event::EventLoaderTask::kPlayerCarRideHeightMetres, 30.0f);
        m_Seen.playerTravelled = Vectormath::Aos::length(player->GetCarPosition() - start);
        const qx::componentsold::component_ptr<zarn::car::CarSoundComponent> sound =
            player->GetCarActor()->FindComponent<zarn::car::CarSoundComponent>();
        if (!sound)
            return;
        m_Seen.playerEngineLoaded = static_cast<bool>(sound->GetEngineSound());
    }

    void ProbeLap(const zarn::layers::ZARNScene& scene, int frame)
    {
        const boost::shared_ptr<zarn::car::RaycastDriver>& player = scene.GetPlayer();
        if (!player || !player->GetTrackPositionComponent() || m_Seen.lapped)
            return;
        const Vectormath::Aos::Vector3 at = player->GetCarPosition();
        if (m_Seen.nanFrame < 0 && (std::isnan(at.getX()) || std::isnan(at.getY()) || std::isnan(at.getZ())))
            m_Seen.nanFrame = frame;
        const zarn::track::TrackPositionComponent& position = *player->GetTrackPositionComponent();
        if (!position.currentPath)
            return;
        m_Seen.lapProbed = true;
        const zarn::track::TrackSplinePointInfo& info = position.pointInfo;
        const float offset = position.pathCoordinate.offset;
        m_Seen.worstInside = std::min(m_Seen.worstInside, std::min(offset - (info.minimumTrackWidth + 0.75f),
                                                                   (info.maximumTrackWidth - 0.75f) - offset));
        const float distance = position.GetMainPathDistance();
        // The main path distance wraps at the start line.
        if (m_Seen.lastDistance >= 0.0f) {
            if (distance - m_Seen.lastDistance < -50.0f)
                m_Seen.lapped = true;
            else
                m_Seen.lapTravelled += distance - m_Seen.lastDistance;
        }
        m_Seen.lastDistance = distance;
    }

    // Every car of the race at this frame, one line, to the last bit of each
    // coordinate.
    void ProbePositions(const zarn::layers::ZARNScene& scene, int frame)
    {
        std::string line = std::to_string(frame);
        for (const boost::shared_ptr<zarn::car::Driver>& listed : scene.GetDrivers()) {
            const boost::shared_ptr<zarn::car::RaycastDriver> driver =
                boost::dynamic_pointer_cast<zarn::car::RaycastDriver>(listed);
            if (!driver || !driver->GetCarActor())
                continue;
            const Vectormath::Aos::Vector3 at = driver->GetCarPosition();
            char text[96];
            std::snprintf(text, sizeof text, " %a %a %a", static_cast<double>(at.getX()),
                          static_cast<double>(at.getY()), static_cast<double>(at.getZ()));
            line += text;
        }
        m_Seen.positions.push_back(line);
        if (scene.GetPlayer())
            m_Seen.playerHeadings.push_back(
                Vectormath::Aos::rotate(scene.GetPlayer()->GetCarRotation(), Vectormath::Aos::Vector3(0.0f, 0.0f, -1.0f)));
    }

    // Runs the body in a process of its own, forked before any game has run
    // here, so that it starts as the program does: from a fresh save, the
    // same random state and no singleton (the game's accelerometer among
    // them) left by an earlier game in the process. The child's exit
    // status: 0 when the body's game ran to its end and nothing failed in
    // the child; its own failures are printed there.
    int RunInChild(const char* what, const std::function<void()>& body)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            body();
            if (m_Result != 0)
                std::fprintf(stderr, "the %s run failed:\n%s\n", what, m_Log.c_str());
            std::fflush(nullptr);
            _exit(m_Result == 0 && !::testing::Test::HasFailure() ? 0 : 1);
        }
        int status = -1;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The player's engine and tyres as the audio layer plays them.
    void ProbeSound()
    {
        zarn::sound::SoundManager* manager = zarn::sound::SoundManager::GetSoundManager();
        if (!manager || !manager->GetEventSystem())
            return;
        const qx::audio::AudioInspection heard = manager->GetEventSystem()->Inspect();
        for (const qx::audio::InstanceInspection& instance : heard.m_Instances) {
            const bool playing = (instance.m_State & qx::audio::kEventPlaying) != 0;
            if (instance.m_Path == "effects/tyres/asphalt")
                m_Seen.asphaltTyresPlaying |= playing;
            if (instance.m_Path != "boxv8/car/boxv8/boxv8_engine" || !playing)
                continue;
            m_Seen.enginePlaying = true;
            for (const qx::audio::ParameterInspection& parameter : instance.m_Parameters) {
                if (parameter.m_Name == "RPM")
                    m_Seen.engineRpm.push_back(parameter.m_Value);
            }
        }
    }

    // Lines that say a file the game asked for is not there.
    static std::vector<std::string> MissingFileLines(const std::string& log)
    {
        static const char* const kMarks[] = {"No such file", "cannot open", "no string table", "does not load",
                                             "gave no", "not found"};
        std::vector<std::string> found;
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos)
                end = log.size();
            const std::string line = log.substr(start, end - start);
            for (const char* mark : kMarks) {
                if (line.find(mark) != std::string::npos) {
                    found.push_back(line);
                    break;
                }
            }
            start = end + 1;
        }
        return found;
    }

    qx::testsupport::TempDir m_Output;
    std::string m_SavePath;
    std::string m_Log;
    int m_Result = -1;
    Seen m_Seen;
    boost::weak_ptr<zarn::layers::IntroSplashLayer> m_Splash;
    boost::weak_ptr<zarn::layers::LoadingScreenLayer> m_EventScreen;
    int m_ReloadAtFrame = -1;
    int m_PlayerProbeFrame = -1;
    bool m_ProbeLap = false;
    // Every car's position is probed up to this frame.
    int m_LastPositionFrame = -1;
    boost::weak_ptr<zarn::layers::RaceLayer> m_FirstRace;
    // A test's own look at the game, on the game thread, every frame.
    std::function<void(Application&, int)> m_ExtraProbe;
};

// The script's taps once the race has loaded (the second for a slow
// machine), then a fade out and in; the race is on the screen after its
// "race" snapshot either way.
constexpr int kRaceFrame = 710;
constexpr int kReloadFrame = 720;
constexpr int kRaceFrames = 1000;
constexpr int kStartUpFrames = 480;
// The script's whole run: the race from its start through a lap.
constexpr int kLapFrames = 1800;
// The script from launch through its "race_late" snapshot, frame 899.
constexpr int kRepeatFrames = 900;

TEST_F(ApplicationRunTest, AFreshSaveGoesFromTheSplashThroughTheTutorialsLoadingScreenToTheRaceOnTheTrack)
{
    OneFrameSink last(kRaceFrame);
    m_ReloadAtFrame = kReloadFrame;
    m_PlayerProbeFrame = kRaceFrame;
    Run(kRaceFrames, &last);
    ASSERT_EQ(0, m_Result);

    using zarn::layers::IntroSplashLayer;
    // Seen before each update: the update that reaches kDone also takes the
    // splash off the stack, and nothing else holds it.
    EXPECT_EQ((std::vector<int>{IntroSplashLayer::kStart, IntroSplashLayer::kPreparingVideo,
                                IntroSplashLayer::kPlayingVideo, IntroSplashLayer::kNotice, IntroSplashLayer::kLoading}),
              m_Seen.splashStates);
    EXPECT_TRUE(m_Seen.splashGoneAtRace) << "the splash outlived its hand-over";
    EXPECT_EQ((std::vector<std::string>{"cop_tutorial", "cop_tutorial"}), m_Seen.eventLoads)
        << "the cop career's first event, then the same again from the race";
    EXPECT_TRUE(m_Seen.mainMenuLoads.empty());
    EXPECT_TRUE(m_Seen.eventLoadingScreenShown);
    ASSERT_GT(m_Seen.raceLayerFrame, 0) << "the race layer never reached the stack";
    EXPECT_TRUE(m_Seen.raceHasTrack);
    EXPECT_TRUE(m_Seen.raceCameraSet);
    // Loading the next race over the last one clears the object cache the
    // last race's variant filtered and lets the last race layer go.
    EXPECT_GT(m_Seen.secondRaceFrame, kReloadFrame) << "the second load never built its race layer";
    // The player's box car drives off the start line with its engine bank
    // loaded.
    EXPECT_TRUE(m_Seen.racePlayer) << "the race has no player car";
    EXPECT_GT(m_Seen.playerTravelled, 10.0f) << "the player's car did not drive off the start line";
    EXPECT_TRUE(m_Seen.playerEngineLoaded) << "the \"boxv8\" engine bank did not load";
    // Heard: the engine plays with its "RPM" following the car, the tyres
    // roll on the oval's asphalt.
    EXPECT_TRUE(m_Seen.enginePlaying) << "\"boxv8_engine\" never played";
    ASSERT_FALSE(m_Seen.engineRpm.empty()) << "the engine has no \"RPM\"";
    const auto rpm = std::minmax_element(m_Seen.engineRpm.begin(), m_Seen.engineRpm.end());
    EXPECT_GT(*rpm.second - *rpm.first, 500.0f) << "\"RPM\" did not follow the engine";
    EXPECT_TRUE(m_Seen.asphaltTyresPlaying) << "\"effects/tyres/asphalt\" never played";

    // The race camera follows the car from behind, low over the road: the
    // car in the middle of the view (near the right edge of the road, where
    // the autodrive hunts a cone), the textured asphalt beside it and ahead
    // below the horizon, the dusk variant's sky dome above, warm over the
    // horizon.
    const qx::MemoryFrameSink::Frame* frame = last.Get();
    ASSERT_NE(nullptr, frame);
    const auto channel = [](uint32_t rgba, int shift) { return static_cast<int>((rgba >> shift) & 0xFFu); };
    const auto isRoad = [](uint32_t rgba) { return zarntest::Near(0x505058FFu, rgba, 16); };
    const auto isGrass = [&](uint32_t rgba) {
        return channel(rgba, 16) > channel(rgba, 24) + 40 && channel(rgba, 16) > channel(rgba, 8) + 40;
    };
    const auto isDuskSky = [&](uint32_t rgba) {
        return channel(rgba, 24) > channel(rgba, 16) + 30 && channel(rgba, 24) > channel(rgba, 8) + 30;
    };
    // The tutorial's text panel lies across the bottom of the view, over the
    // road, its first prompt up.
    const auto isTutorialPanel = [](uint32_t rgba) { return zarntest::Near(0x1A212BFFu, rgba, 24); };
    const struct {
        const char* what;
        int x, y;
        std::function<bool(uint32_t)> is;
    } points[] = {
        {"road left of the car", 120, 560, isRoad},      {"road ahead", 420, 320, isRoad},
        {"tutorial panel left", 120, 700, isTutorialPanel}, {"tutorial panel right", 900, 700, isTutorialPanel},
        {"sky", 512, 100, isDuskSky},
    };
    for (const auto& p : points)
        EXPECT_TRUE(p.is(frame->PixelAt(p.x, p.y)))
            << p.what << " at (" << p.x << ", " << p.y << "): " << std::hex << frame->PixelAt(p.x, p.y);
    // The car's body fills the middle of the lower half: none of the
    // scenery's colours there.
    const uint32_t car = frame->PixelAt(512, 560);
    EXPECT_FALSE(isRoad(car) || isGrass(car) || isDuskSky(car)) << "no car in view at (512, 560): " << std::hex << car;

    EXPECT_EQ(std::vector<std::string>(), MissingFileLines(m_Log)) << m_Log;
}

// The script drives the tutorial's car itself from the fade on: a lap of
// the oval, hunting one roadside cone on the way.
TEST_F(ApplicationRunTest, TheScriptsAutodriveLapsTheOvalOnTheRoadAndKnocksOverACone)
{
#if defined(__SANITIZE_THREAD__)
    // The lap adds no thread hand-off the tutorial run above does not make;
    // under the thread checker its 1800 frames would only cost minutes.
    GTEST_SKIP() << "the lap's threads are those of the tutorial run";
#endif
    m_ProbeLap = true;
    Run(kLapFrames, nullptr);
    ASSERT_EQ(0, m_Result);
    ASSERT_TRUE(m_Seen.lapProbed) << "the player's car was never on the track";
    EXPECT_EQ(-1, m_Seen.nanFrame) << "the car's position was no number";
    EXPECT_TRUE(m_Seen.lapped) << "travelled " << m_Seen.lapTravelled << " m";
    EXPECT_GT(m_Seen.lapTravelled, 200.0f);
    EXPECT_GE(m_Seen.worstInside, 0.0f) << "the car left lo + 0.75 ... hi - 0.75";
    EXPECT_NE(std::string::npos, m_Log.find("knocked over a roadside prop (event 1072, 1 so far)")) << m_Log;
    EXPECT_EQ(std::vector<std::string>(), MissingFileLines(m_Log)) << m_Log;
}

// The snapshot files of the run, by name, with their bytes.
std::map<std::string, std::vector<char>> ReadSnapshots(const std::string& folder)
{
    std::map<std::string, std::vector<char>> snapshots;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        snapshots[entry.path().filename().string()] =
            std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return snapshots;
}

// What a run of the program starts from and a run in this process would
// otherwise take over from the one before: the generator that lives as long
// as the process (the shared one) at one seed, the clock-seeded ones counted
// from the start. (The AI's decision draws are each application's own.)
void ResetProcessRandom()
{
    constexpr uint32_t kSeed = 20240611u;
    Orvo::StdC::RandomLinearCongruential::ResetClockSeeds();
    Orvo::StdC::RandomLinearCongruential::GetShared()->Seed(kSeed);
}

// The game's script, once with the run's threads on one processor and once
// beside busy threads: the loading screen and the race behind it are loaded
// at other speeds, the snapshots are the same to the byte. Each run is a
// process of its own, forked before any game has run here, so that it
// starts as the program does: from a fresh save, the same random state and
// no singleton left by an earlier game in the process.
TEST_F(ApplicationRunTest, TheScriptsSnapshotsAreTheSameOnOneProcessorAndBesideBusyThreads)
{
#if defined(__SANITIZE_THREAD__)
    // The loader's lockstep has its own threaded tests; two more runs of
    // the tutorial under the thread checker would only cost minutes.
    GTEST_SKIP() << "the runs' threads are those of the tutorial run";
#endif
    // The runs are forked children: forked from a process whose earlier
    // tests left threads (the software renderer's), a child would wait on
    // them for ever, so the test runs in a copy of the program of its own.
    qx::testsupport::RunInOwnProcess([&] {
        const std::string folder = m_Output.Path("frames");
        const auto runInChild = [&](bool pinned) {
            return RunInChild(pinned ? "pinned" : "loaded", [&] {
                if (pinned) {
                    cpu_set_t all;
                    int first = 0;
                    if (sched_getaffinity(0, sizeof(all), &all) == 0) {
                        while (first < CPU_SETSIZE && !CPU_ISSET(first, &all))
                            ++first;
                    }
                    cpu_set_t one;
                    CPU_ZERO(&one);
                    CPU_SET(first, &one);
                    // The threads the run makes take the processor of the thread
                    // making them.
                    if (sched_setaffinity(0, sizeof(one), &one) != 0)
                        _exit(3);
                    ResetProcessRandom();
                    Run(kRepeatFrames, nullptr);
                } else {
                    // Two spinning threads take the processor from the game's own
                    // three often enough; more would only cost the other tests
                    // that run beside this one their time.
                    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
                    qx::testsupport::BusyThreads busy(static_cast<int>(std::min(2u, processors)));
                    ResetProcessRandom();
                    Run(kRepeatFrames, nullptr);
                }
            });
        };

        ASSERT_EQ(0, runInChild(true)) << "the run on one processor";
        const std::map<std::string, std::vector<char>> pinned = ReadSnapshots(folder);
        std::filesystem::remove_all(folder);
        std::remove(m_SavePath.c_str());

        ASSERT_EQ(0, runInChild(false)) << "the run beside busy threads";
        const std::map<std::string, std::vector<char>> loaded = ReadSnapshots(folder);

        std::vector<std::string> names;
        for (const auto& snapshot : pinned)
            names.push_back(snapshot.first);
        EXPECT_EQ((std::vector<std::string>{"fade.png", "loading.png", "notice.png", "race.png", "race_late.png",
                                            "splash.png"}),
                  names);
        for (const auto& snapshot : pinned) {
            const auto other = loaded.find(snapshot.first);
            ASSERT_NE(other, loaded.end()) << snapshot.first;
            EXPECT_TRUE(snapshot.second == other->second) << snapshot.first << " differs between the runs";
        }
    });
}

// The program's own script, driven by its tilt and brake taps: run twice,
// each in a process of its own (in one process a second game would get no
// tilt: the game's accelerometer keeps the first game's device), every car
// is at the same place on every frame of the race. The run stops a few
// hundred frames into the race, past the script's first steering.
TEST_F(ApplicationRunTest, TheGameScriptsDrivingGivesTheSamePositionsFrameForFrame)
{
#if defined(__SANITIZE_THREAD__)
    // As the repeat test above: no thread hand-off of its own, minutes under
    // the thread checker.
    GTEST_SKIP() << "the runs' threads are those of the tutorial run";
#endif
    // The runs are forked children: forked from a process whose earlier
    // tests left threads (the software renderer's), a child would wait on
    // them for ever, so the test runs in a copy of the program of its own.
    qx::testsupport::RunInOwnProcess([&] {
        constexpr int kDrivenFrames = 900;
        const auto runInChild = [&](const std::string& file) {
            return RunInChild("driven", [&] {
                // The game thread's last update or two may fall before or after
                // the host's end.
                m_LastPositionFrame = kDrivenFrames - 30;
                ResetProcessRandom();
                Run(kDrivenFrames, nullptr, L"scripts/game.script");
                std::ofstream out(file);
                for (const std::string& line : m_Seen.positions)
                    out << line << "\n";
                // The player's car turned from its heading on the grid: the
                // script's tilt steered it.
                float turned = 0.0f;
                for (const Vectormath::Aos::Vector3& heading : m_Seen.playerHeadings)
                    turned = std::max(turned, std::fabs(heading.getZ()));
                EXPECT_GT(turned, 0.02f) << "the tilt never turned the player's car";
                EXPECT_TRUE(out.good()) << file;
            });
        };
        const auto read = [](const std::string& file) {
            std::vector<std::string> lines;
            std::ifstream in(file);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            return lines;
        };

        const std::string first = m_Output.Path("first.txt");
        const std::string second = m_Output.Path("second.txt");
        ASSERT_EQ(0, runInChild(first)) << "the first run";
        std::remove(m_SavePath.c_str());
        ASSERT_EQ(0, runInChild(second)) << "the second run";

        const std::vector<std::string> once = read(first);
        const std::vector<std::string> again = read(second);
        // The race starts on frame 560: a few hundred frames of the race.
        ASSERT_GT(once.size(), 300u);
        EXPECT_EQ(once.size(), again.size());
        for (size_t n = 0; n < std::min(once.size(), again.size()); ++n)
            ASSERT_EQ(once[n], again[n]) << "the runs part at their " << n << "th race frame";
    });
}

TEST_F(ApplicationRunTest, ASaveWithTheTutorialDoneLoadsTheMainMenuInstead)
{
    WriteTutorialDoneSave();
    Run(kStartUpFrames, nullptr);
    ASSERT_EQ(0, m_Result);
    EXPECT_TRUE(m_Seen.eventLoads.empty());
    EXPECT_EQ((std::vector<int>{zarn::layers::IntroSplashLayer::kMainMenuScreen}), m_Seen.mainMenuLoads);
    EXPECT_TRUE(m_Seen.mainMenuLoadingScreenFrontEnd);
    EXPECT_EQ(-1, m_Seen.raceLayerFrame);
    EXPECT_EQ(std::vector<std::string>(), MissingFileLines(m_Log)) << m_Log;
}

// The script's "race" loads the event of the game description's id through
// its loading screen, "wait loaded" holds the script until that screen
// waits for the tap, and an id the description lacks fails the run with
// its line.
TEST_F(ApplicationRunTest, TheScriptsRaceLoadsTheDescriptionsEventAndAnUnknownIdFailsTheRun)
{
    WriteTutorialDoneSave();
    qx::HostScript script;
    ASSERT_TRUE(script.Parse("frames 500\n"
                             "at 480 race cop_tutorial\n"
                             "at 481 wait loaded\n"
                             "at 482 race nosuchid\n"));
    RunScript(500, nullptr, script);
    EXPECT_EQ(1, m_Result) << m_Log;
    EXPECT_EQ((std::vector<std::string>{"cop_tutorial"}), m_Seen.eventLoads);
    EXPECT_TRUE(m_Seen.eventLoadingScreenShown);
    EXPECT_EQ(std::string::npos, m_Log.find("nothing had loaded")) << "the race loaded within the wait";
    EXPECT_NE(std::string::npos, m_Log.find("the game description lists no event nosuchid")) << m_Log;
    EXPECT_NE(std::string::npos, m_Log.find("line 4: the game has no event nosuchid to load")) << m_Log;
}

// Every event of the careers, loaded by the script's "race" through the
// real loader on the generated content, races its mode. The tutorial's
// event runs the tutorial while it is not done, also after a race of the
// player's choosing (the game script's way: the road race first); every
// other event, from a save with the tutorial done, reaches its race.
struct CareerEventCase {
    const char* id;
    const char* mode;
    bool tutorial;
};

std::ostream& operator<<(std::ostream& out, const CareerEventCase& c)
{
    return out << c.id;
}

const CareerEventCase kCareerEventCases[] = {
    {"cop_tutorial", "InterceptorComponent", true},
    {"cop_01_interceptor", "InterceptorComponent", false},
    {"cop_02_apb", "RoadRaceComponent", false},
    {"cop_03_crackdown", "CrackdownComponent", false},
    {"cop_04_speedtrap", "SpeedTrapComponent", false},
    {"racer_tutorial", "SirenrunComponent", false},
    {"racer_01_roadrace", "RoadRaceComponent", false},
    {"racer_02_timeattack", "TimeAttackComponent", false},
    {"racer_03_sirenrun", "SirenrunComponent", false},
    {"racer_04_eliminator", "EliminatorComponent", false},
    {"racer_05_interceptor", "InterceptorComponent", false},
};

class ApplicationCareerEventTest : public ApplicationRunTest,
                                   public ::testing::WithParamInterface<CareerEventCase> {};

TEST_P(ApplicationCareerEventTest, TheScriptsRaceOfTheEventRacesItsMode)
{
    const CareerEventCase& c = GetParam();
#if defined(__SANITIZE_THREAD__)
    // Each load takes the script race's thread hand-off, which the tutorial's
    // case makes; under the thread checker the others would only cost
    // minutes.
    if (!c.tutorial)
        GTEST_SKIP() << "the load's threads are those of the tutorial's case";
#endif
    if (!c.tutorial)
        WriteTutorialDoneSave();
    // Start-up done (and the road race tapped through first, for the
    // tutorial), the race loaded and tapped through; the fade takes 1.5 s
    // each way.
    const int from = c.tutorial ? 700 : 480;
    std::string text = "frames " + std::to_string(from + 320) + "\n";
    if (c.tutorial)
        text += "at 0 event kit/road_oval\nat 480 wait loaded\nat 481 press 1 384 512\nat 483 release 1\n";
    const auto at = [&](int frame, const std::string& command) {
        text += "at " + std::to_string(frame) + " " + command + "\n";
    };
    at(from, std::string("race ") + c.id);
    at(from + 1, "wait loaded");
    at(from + 2, "press 1 384 512");
    at(from + 4, "release 1");
    qx::HostScript script;
    ASSERT_TRUE(script.Parse(text));
    RunScript(from + 320, nullptr, script);
    EXPECT_EQ(0, m_Result) << m_Log;
    ASSERT_FALSE(m_Seen.eventLoads.empty());
    EXPECT_EQ(c.id, m_Seen.eventLoads.back());
    EXPECT_EQ(c.mode, m_Seen.raceMode) << m_Log;
    EXPECT_EQ(std::string::npos, m_Log.find("nothing had loaded")) << "the race loaded within the wait";
    if (c.tutorial) {
        EXPECT_TRUE(m_Seen.raceInTutorial) << "the tutorial never started";
    } else {
        EXPECT_FALSE(m_Seen.raceInTutorial);
        EXPECT_TRUE(m_Seen.raceInRaceState) << "the race never started";
    }
}

INSTANTIATE_TEST_SUITE_P(Careers, ApplicationCareerEventTest, ::testing::ValuesIn(kCareerEventCases));

// The event map's way into a race, as a player takes it on the generated
// content: the police map of the first tier from the main menu, its two
// first-visit tips tapped away, the second marker, the map's OK to its
// details (7), and the details' OK, which saves the chosen event and loads
// it; its race then runs through the real loader.
TEST_F(ApplicationRunTest, AcceptFromTheEventDetailsSavesTheEventAndRacesIt)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the load's threads are those of the tutorial's case";
#endif
    WriteTutorialDoneSave();
    qx::HostScript script;
    ASSERT_TRUE(script.Parse("frames 1400\n"
                             "at 480 wait screen 16 2\n"
                             "at 490 screen 8\n"
                             "at 491 wait screen 8 2\n"
                             "at 530 tap 512 384\n"
                             "at 610 tap 512 384\n"
                             "at 670 tap UI_EVENT_SELECT_COP_1/EVENT_02\n"
                             "at 710 tap UI_EVENT_SELECT_COP_1/UI_BUTTON_EVENT_SELECT/BTN_OK\n"
                             "at 711 wait screen 7 2\n"
                             "at 730 tap UI_EVENT_DETAILS/UI_BUTTON_DUELNET_PRERACE/BTN_OK\n"
                             "at 731 wait loaded\n"
                             "at 732 press 1 384 512\n"
                             "at 734 release 1\n"));
    RunScript(1400, nullptr, script);
    EXPECT_EQ(0, m_Result) << m_Log;
    EXPECT_EQ(std::string::npos, m_Log.find("was not in state")) << m_Log;
    EXPECT_EQ(std::string::npos, m_Log.find("nothing to tap")) << m_Log;
    EXPECT_EQ((std::vector<std::string>{"cop_01_interceptor"}), m_Seen.eventLoads) << m_Log;
    EXPECT_TRUE(m_Seen.eventLoadingScreenShown);
    EXPECT_EQ(std::string::npos, m_Log.find("nothing had loaded")) << "the race loaded within the wait";
    EXPECT_GT(m_Seen.raceLayerFrame, 731);
    EXPECT_EQ("InterceptorComponent", m_Seen.raceMode) << m_Log;
    EXPECT_TRUE(m_Seen.raceInRaceState) << "the race never started";
    // The choice was saved as it was accepted.
    qx::Platform& platform = qx::Platform::GetPlatform();
    qx::VFS::GetVFS()->Mount(platform.GetFileSystem(), qx::Path::Join(platform.GetDocumentPath(), L"var"), L"/var",
                             qx::VFS::ReadOnly);
    const auto stream = qx::VFS::GetVFS()->OpenInputStream(Application::kSavePath);
    qx::serialization::Database save;
    const bool loaded = stream && save.Load(*stream);
    qx::VFS::GetVFS()->Clear();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(qx::String(L"cop_01_interceptor"),
              save.GetRoot().Get<qx::String>(qx::String(L"SelectedEvent"), qx::String()));
}

// The credits opened from the main menu, as a player who waits: once the
// generated text (one box high) has scrolled out, 20 s after the screen was
// built, the credits go back to the main menu by a screen change: no
// loading screen, no showroom.
TEST_F(ApplicationRunTest, TheCreditsFromTheMainMenuEndByThemselvesBackOnIt)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the screens' threads are those of the tutorial run";
#endif
    WriteTutorialDoneSave();
    qx::HostScript script;
    ASSERT_TRUE(script.Parse("frames 2000\n"
                             "at 480 wait screen 16 2\n"
                             "at 490 screen 56\n"
                             "at 491 wait screen 56 2\n"
                             "at 1950 wait screen 16 2\n"));
    RunScript(2000, nullptr, script);
    EXPECT_EQ(0, m_Result) << m_Log;
    EXPECT_EQ(std::string::npos, m_Log.find("was not in state")) << m_Log;
    EXPECT_EQ((std::vector<int>{zarn::layers::IntroSplashLayer::kMainMenuScreen}), m_Seen.mainMenuLoads)
        << "only start-up's loading screen";
    EXPECT_TRUE(m_Seen.eventLoads.empty());
}

// Keeps the run's last frame only.
class LastFrameSink : public qx::IFrameSink {
public:
    bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) override
    {
        m_Width = width;
        m_Height = height;
        m_Rgba = rgbaBottomUp;
        return true;
    }
    // The brightest colour channel of the frame, -1 without one.
    int Brightest() const
    {
        int brightest = m_Rgba.empty() ? -1 : 0;
        for (size_t i = 0; i + 3 < m_Rgba.size(); i += 4)
            brightest = std::max({brightest, int(m_Rgba[i]), int(m_Rgba[i + 1]), int(m_Rgba[i + 2])});
        return brightest;
    }
    int m_Width = 0;
    int m_Height = 0;

private:
    std::vector<uint8_t> m_Rgba;
};

// For a more-games run: offline, as the program's run, with the library's
// private folder (where a copy of an earlier visit would be shown instead
// of the static page) one of the test's own; both undone at the end.
class OfflineMoreGames {
public:
    OfflineMoreGames()
    {
        const char* const given = std::getenv("XDG_RUNTIME_DIR");
        m_Given = given != nullptr;
        m_Before = given ? given : "";
        EXPECT_EQ(0, setenv("XDG_RUNTIME_DIR", m_Runtime.Path().c_str(), 1));
        qx::NetworkReachability::SetSetting(qx::NetworkReachability::kOffline);
    }
    ~OfflineMoreGames()
    {
        qx::NetworkReachability::SetSetting(qx::NetworkReachability::kAuto);
        if (m_Given)
            setenv("XDG_RUNTIME_DIR", m_Before.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

private:
    qx::testsupport::TempDir m_Runtime;
    bool m_Given = false;
    std::string m_Before;
};

// The generated more-games script, offline as the program's run: the main
// menu's button fades the menu out and the library opens its page (the
// bundle's static page with the offline alert), which draws nothing here:
// the game stays under its cover while the page is up.
TEST_F(ApplicationRunTest, TheMoreGamesScriptOpensThePageBehindTheMainMenusCover)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the screens' threads are those of the tutorial run";
#endif
    WriteTutorialDoneSave();
    LastFrameSink last;
    {
        const OfflineMoreGames offline;
        Run(-1, &last, L"scripts/more_games.script");
    }
    ASSERT_EQ(0, m_Result) << m_Log;
    EXPECT_NE(std::string::npos, m_Log.find("taps: UI_MAIN_MENU/BTN_ORVO")) << m_Log;
    EXPECT_NE(std::string::npos, m_Log.find("MGP: alert: No network connection.")) << m_Log;
    EXPECT_NE(std::string::npos, m_Log.find("MGP: the more-games page is open (the bundle's static page)")) << m_Log;
    EXPECT_EQ(std::string::npos, m_Log.find("did not open")) << m_Log;
    EXPECT_EQ(std::string::npos, m_Log.find("no more-games page")) << m_Log;
    EXPECT_EQ(std::string::npos, m_Log.find("no static page")) << m_Log;
    EXPECT_EQ((std::vector<int>{zarn::layers::IntroSplashLayer::kMainMenuScreen}), m_Seen.mainMenuLoads);
    EXPECT_EQ(1024, last.m_Width);
    EXPECT_EQ(0, last.Brightest());
}

// The service module as the running game drives it, on its own library:
// before the menus nothing runs its timer; the menus' loader resumes its
// records, so under the main menu its own timer runs; it is ticked on
// while the race loads, and the load pauses its records again, so in the
// race the timer is stopped.
TEST_F(ApplicationRunTest, TheMenusResumeTheServiceModulesRecordsARaceLoadTicksThemAndPausesThem)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the load's threads are those of the tutorial's case";
#endif
    WriteTutorialDoneSave();
    struct {
        bool setUp = false;
        bool timerBeforeMenus = false;
        bool timerAtMenu = false;
        bool timerInRace = true;
        int ticksAtLoad = -1;
        int ticksAtRace = -1;
        bool raceSeen = false;
    } seen;
    m_ExtraProbe = [this, &seen](Application& app, int) {
        const auto* module = dynamic_cast<const qx::pelio::PELIOImpl*>(&qx::pelio::PELIO::GetPELIO());
        if (!module)
            return;
        seen.setUp = true;
        const qx::pelio::MainThreadDriver& driver = module->GetDriver();
        const zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
        const bool atMenu = factory && factory->GetCurrentScreenOnStack() == zarn::ui::kMainMenuScreen;
        if (m_Seen.mainMenuLoads.empty())
            seen.timerBeforeMenus |= driver.IsOwnTimerRunning();
        if (atMenu && !app.GetRaceLayer())
            seen.timerAtMenu |= driver.IsOwnTimerRunning();
        if (!seen.raceSeen && !app.GetRaceLayer() && !seen.timerAtMenu)
            return;
        if (seen.ticksAtLoad < 0 && !app.GetRaceLayer() && seen.timerAtMenu)
            seen.ticksAtLoad = driver.GetTicksRun();
        const qx::LayerStack::LayerVector& layers = app.GetLayerStack()->GetLayers();
        const bool racing = app.GetRaceLayer() &&
                            std::find(layers.begin(), layers.end(), app.GetRaceLayer()) != layers.end();
        if (racing && !seen.raceSeen) {
            seen.raceSeen = true;
            seen.ticksAtRace = driver.GetTicksRun();
            seen.timerInRace = driver.IsOwnTimerRunning();
        }
    };
    RunMenuThenRace();
    EXPECT_EQ(0, m_Result) << m_Log;
    ASSERT_TRUE(seen.setUp) << "the application set no service module up";
    EXPECT_FALSE(seen.timerBeforeMenus);
    EXPECT_TRUE(seen.timerAtMenu) << "the menus' loader did not resume the records";
    ASSERT_TRUE(seen.raceSeen) << m_Log;
    EXPECT_FALSE(seen.timerInRace) << "the race load did not pause the records";
    EXPECT_GT(seen.ticksAtRace, seen.ticksAtLoad);
}

// The more-games page in a window goes to the desktop's browser (here none
// may open: the static page offline), so that nothing of it is on the
// game's screen: the service module's next tick closes it, and the main
// menu comes back from under its cover.
TEST_F(ApplicationRunTest, InAWindowTheMoreGamesPageClosesAtTheNextTickAndTheMainMenuComesBack)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the screens' threads are those of the tutorial run";
#endif
    WriteTutorialDoneSave();
    qx::HostScript script;
    ASSERT_TRUE(script.Parse("frames 1000\n"
                             "at 600 wait screen 16 2\n"
                             "at 620 tap UI_MAIN_MENU/BTN_ORVO\n"
                             "at 900 wait screen 16 2\n"));
    LastFrameSink last;
    {
        const OfflineMoreGames offline;
        const qx::pelio::MgpWebViewHost host = qx::pelio::GetMgpWebViewHost();
        qx::pelio::SetMgpWebViewHost(qx::pelio::MgpWebViewHost::kWindow);
        RunScript(1000, &last, script);
        qx::pelio::SetMgpWebViewHost(host);
    }
    ASSERT_EQ(0, m_Result) << m_Log;
    EXPECT_NE(std::string::npos, m_Log.find("taps: UI_MAIN_MENU/BTN_ORVO")) << m_Log;
    EXPECT_NE(std::string::npos, m_Log.find("cannot be shown in this build")) << m_Log;
    EXPECT_EQ(std::string::npos, m_Log.find("did not open")) << m_Log;
    EXPECT_EQ(std::string::npos, m_Log.find("was not in state")) << m_Log;
    // The menu is drawn again: the cover is gone.
    EXPECT_GT(last.Brightest(), 0);
}

// The guard: every struct of hooks that the game must fill, built as the
// running game builds it (the menus' at the main menu, the race's in a
// race), with each function member filled or listed with its reason in
// app/tests/zarn/services-unfilled.txt; the list only shrinks.
TEST_F(ApplicationRunTest, EveryServicesMemberTheGameMustFillIsFilledOrListedWithItsReason)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the load's threads are those of the tutorial's case";
#endif
    namespace guard = zarntest::services;
    WriteTutorialDoneSave();
    const std::vector<guard::StructCheck> table = guard::Table();
    std::map<std::string, std::map<std::string, bool>> built;
    bool menuBuilt = false, raceBuilt = false;
    m_ExtraProbe = [&](Application& app, int) {
        const zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
        const bool atMenu = factory && factory->GetCurrentScreenOnStack() == zarn::ui::kMainMenuScreen;
        const bool inRace = app.GetRaceLayer() && app.GetRaceLayer()->GetRaceComponent();
        const guard::Phase phase = inRace ? guard::kRace : guard::kMenu;
        if ((phase == guard::kMenu && (!atMenu || menuBuilt)) || (phase == guard::kRace && raceBuilt))
            return;
        (phase == guard::kMenu ? menuBuilt : raceBuilt) = true;
        for (const guard::StructCheck& check : table)
            if (check.phase == phase)
                built[check.header + " " + check.name] = check.build(app);
    };
    RunMenuThenRace();
    ASSERT_EQ(0, m_Result) << m_Log;
    ASSERT_TRUE(menuBuilt && raceBuilt) << m_Log;

    const std::map<std::string, std::string> listed = guard::ReadUnfilledList();
    std::set<std::string> used;
    std::set<std::string> inTable;
    for (const guard::StructCheck& check : table) {
        const std::string key = check.header + " " + check.name;
        inTable.insert(key);
        // The table names exactly the header's function members.
        std::vector<std::string> declared =
            guard::ScanMembers(guard::ReadSource("app/src/" + check.header), check.name);
        std::vector<std::string> named = check.members;
        std::sort(declared.begin(), declared.end());
        std::sort(named.begin(), named.end());
        EXPECT_EQ(declared, named) << key << ": the guard's table and the header differ";
        for (const auto& member : built[key]) {
            const std::string entry = key + " " + member.first;
            const auto found = listed.find(entry);
            if (found != listed.end())
                used.insert(entry);
            if (member.second) {
                EXPECT_EQ(listed.end(), found) << entry << " is filled now: take it off the list";
                continue;
            }
            EXPECT_NE(listed.end(), found) << entry << " is left empty by the game and not listed";
            if (found != listed.end())
                EXPECT_FALSE(found->second.empty()) << entry << " is listed without a reason";
        }
    }
    // Every such struct of the tree is in the table or listed as a whole.
    const std::string root = std::string(QX_SOURCE_DIR) + "/app/src/";
    for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
        if (file.path().extension() != ".h")
            continue;
        const std::string header = file.path().string().substr(root.size());
        const std::string text = guard::ReadSource("app/src/" + header);
        for (size_t at = text.find("struct "); at != std::string::npos; at = text.find("struct ", at + 1)) {
            const size_t end = text.find(" {", at);
            const std::string name = text.substr(at + 7, end == std::string::npos ? 0 : end - at - 7);
            const auto endsWith = [&name](const std::string& tail) {
                return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
            };
            const bool hooks = !name.empty() && name.find_first_of(" :;<>(){}\n") == std::string::npos &&
                               (endsWith("Services") || endsWith("Sources") || endsWith("Hooks"));
            if (!hooks || guard::ScanMembers(text, name).empty())
                continue;
            const std::string key = header + " " + name;
            if (inTable.count(key))
                continue;
            const auto found = listed.find(key + " *");
            EXPECT_NE(listed.end(), found) << key << " is neither in the guard's table nor listed";
            if (found != listed.end()) {
                used.insert(found->first);
                EXPECT_FALSE(found->second.empty()) << key << " is listed without a reason";
            }
        }
    }
    // The list names nothing else.
    for (const auto& entry : listed)
        EXPECT_TRUE(used.count(entry.first)) << entry.first << " is listed but no longer left empty";
}

// A run of the generated content with one file of it damaged or taken
// away: the run the game could not load fails, with the lines that say why
// (the runs above show the content as generated running to its end with
// exit 0).
enum class ContentDamage { kMissing, kTruncated };

struct ApplicationRunStatusCase {
    const char* name;
    const wchar_t* file;  // in the game's file system
    ContentDamage damage;
    bool tutorialDone;
    int frames;
    int result;
    // Lines the run's log holds.
    std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& out, const ApplicationRunStatusCase& c)
{
    return out << c.name;
}

// The tutorial's loading screen is up by the end of start-up; its load
// fails at its first stages, well before the race would be drawn.
constexpr int kRaceLoadFrames = 720;

const ApplicationRunStatusCase kApplicationRunStatusCases[] = {
    {"AMissingGameDescription", Application::kGameDescriptionPath, ContentDamage::kMissing, false, kStartUpFrames, 1,
     {"application: /published/game/game.prefabs.sb gave no content",
      "HeadlessHost: the game could not load what the run must show: the game description "
      "/published/game/game.prefabs.sb did not load",
      "HeadlessHost: the run failed after 480 frames, "}},
    {"ATruncatedGameDescription", Application::kGameDescriptionPath, ContentDamage::kTruncated, true, kStartUpFrames,
     1,
     {"/published/game/game.prefabs.sb is not a readable .sb file",
      "HeadlessHost: the game could not load what the run must show: the game description "
      "/published/game/game.prefabs.sb did not load",
      "HeadlessHost: the run failed after 480 frames, "}},
    {"AMissingTutorialTrack", zarn::event::EventLoaderTask::kTutorialTrackPath, ContentDamage::kMissing, false,
     kRaceLoadFrames, 1,
     {"/published/tracks/mountain_07.scene.sb",
      "HeadlessHost: the game could not load what the run must show: the event cop_tutorial could not be loaded",
      "HeadlessHost: the run failed after 720 frames, "}},
    // An event whose race type is missing would race with no mode and never
    // end: the loader refuses it and the loading screen says so.
    {"AMissingRaceType", L"/published/racetypes/interceptor.prefabs.sb", ContentDamage::kMissing, false,
     kRaceLoadFrames, 1,
     {"the event's race type /published/racetypes/interceptor.prefabs.sb is not in the content",
      "the loader task failed; the screen returns to the menu",
      "HeadlessHost: the game could not load what the run must show: the event cop_tutorial could not be loaded",
      "HeadlessHost: the run failed after 720 frames, "}},
    {"ATruncatedPlayerCar", zarn::event::EventLoaderTask::kPlayerCarPath, ContentDamage::kTruncated, false,
     kRaceLoadFrames, 1,
     // The tutorial's chase cannot race without both its cars.
     {"/published/cars/models/box_car.prefabs.sb is not a readable .sb file",
      "one-on-one chase: the two cars did not both load",
      "HeadlessHost: the game could not load what the run must show: the event cop_tutorial could not be loaded",
      "HeadlessHost: the run failed after 720 frames, "}},
};

class ApplicationRunStatusTest : public ApplicationRunTest,
                                 public ::testing::WithParamInterface<ApplicationRunStatusCase> {
protected:
    void TearDown() override
    {
        // The content is the process's: later tests of it get it whole.
        if (!m_DamagedPath.empty()) {
            std::FILE* file = std::fopen(m_DamagedPath.c_str(), "wb");
            ASSERT_NE(nullptr, file) << m_DamagedPath;
            EXPECT_EQ(m_Original.size(), std::fwrite(m_Original.data(), 1, m_Original.size(), file));
            std::fclose(file);
        }
        ApplicationRunTest::TearDown();
    }

    // The file in the resource folder (where the game's "/" is), damaged.
    void Damage(const wchar_t* file, ContentDamage damage)
    {
        const std::string path =
            qx::StringToStdString(qx::Platform::GetPlatform().GetResourcePath()) + qx::StringToStdString(file);
        std::FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, in) << path;
        std::vector<uint8_t> bytes(1 << 20);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
        ASSERT_GT(bytes.size(), 64u) << path;
        m_Original = bytes;
        m_DamagedPath = path;
        if (damage == ContentDamage::kMissing) {
            ASSERT_EQ(0, std::remove(path.c_str())) << path;
            return;
        }
        // Cut inside its first section: the header is there, its contents not.
        // The cut and the repair go to bytes of the test's own.
        ASSERT_TRUE(zarntest::OwnContentFile(path));
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, out) << path;
        EXPECT_EQ(64u, std::fwrite(bytes.data(), 1, 64, out));
        std::fclose(out);
    }

    std::string m_DamagedPath;
    std::vector<uint8_t> m_Original;
};

TEST_P(ApplicationRunStatusTest, TheExitStatusSaysWhetherTheRunLoadedWhatItMustShow)
{
#if defined(__SANITIZE_THREAD__)
    // The failure report crosses threads in its own tests; these runs make
    // no other hand-off the tutorial run above does not, and under the
    // thread checker each would cost minutes.
    GTEST_SKIP() << "the runs' threads are those of the tutorial run";
#endif
    const ApplicationRunStatusCase& c = GetParam();
    if (c.tutorialDone)
        WriteTutorialDoneSave();
    Damage(c.file, c.damage);
    Run(c.frames, nullptr);
    EXPECT_EQ(c.result, m_Result) << m_Log;
    for (const std::string& line : c.lines)
        EXPECT_NE(std::string::npos, m_Log.find(line)) << "no \"" << line << "\" in\n" << m_Log;
}

INSTANTIATE_TEST_SUITE_P(Content, ApplicationRunStatusTest, ::testing::ValuesIn(kApplicationRunStatusCases),
                         [](const ::testing::TestParamInfo<ApplicationRunStatusCase>& tested) {
                             return std::string(tested.param.name);
                         });

}  // namespace

namespace {

// Keeps several frames of the run, by their numbers (from 1).
class FramesSink : public qx::IFrameSink {
public:
    explicit FramesSink(std::vector<int> wanted)
    {
        for (int frame : wanted)
            m_Sinks.emplace_back(new OneFrameSink(frame));
    }
    bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) override
    {
        bool ok = true;
        for (const auto& sink : m_Sinks)
            ok = sink->OnFrame(width, height, rgbaBottomUp) && ok;
        return ok;
    }
    const qx::MemoryFrameSink::Frame* Get(size_t index) const { return m_Sinks[index]->Get(); }

private:
    std::vector<std::unique_ptr<OneFrameSink>> m_Sinks;
};

// The debug menu's script: three quick taps at the top edge open the menu
// over the tutorial race, its first level down the left (the side column
// in the menu's grey, the back button's path empty), and a tap on "Cars"
// lists the race's cars (the back button then shows "Cars").
TEST_F(ApplicationRunTest, TheDebugMenuScriptOpensTheMenuOverTheRaceAndListsItsCars)
{
    // The menu's tree, as the program's start makes it.
    struct Tree {
        Tree() { qx::debug::ActionList::Init(); }
        ~Tree() { qx::debug::ActionList::Shutdown(); }
    } tree;
    // The machine's setting that lets taps open the menu.
    struct Gesture {
        Gesture() { qx::debug::DebugMenu::SetGestureEnabled(true); }
        ~Gesture() { qx::debug::DebugMenu::SetGestureEnabled(false); }
    } gesture;
    // Before the taps, with the menu open, with "Cars" listed.
    FramesSink frames({690, 735, 770});
    Run(780, &frames, L"scripts/debug_menu.script");
    ASSERT_EQ(0, m_Result);
    const qx::MemoryFrameSink::Frame* before = frames.Get(0);
    const qx::MemoryFrameSink::Frame* menu = frames.Get(1);
    const qx::MemoryFrameSink::Frame* cars = frames.Get(2);
    ASSERT_TRUE(before && menu && cars);
    const auto channel = [](uint32_t rgba, int shift) { return static_cast<int>((rgba >> shift) & 0xFFu); };
    // The menu's grey (50 at alpha 200) over whatever the race shows there.
    const auto isMenuGrey = [&](uint32_t rgba) {
        const int r = channel(rgba, 24), g = channel(rgba, 16), b = channel(rgba, 8);
        return std::max({r, g, b}) - std::min({r, g, b}) <= 25 && std::max({r, g, b}) < 110;
    };
    int greyBefore = 0, greyMenu = 0;
    for (int y = 100; y <= 700; y += 100) {
        greyBefore += isMenuGrey(before->PixelAt(20, y)) ? 1 : 0;
        greyMenu += isMenuGrey(menu->PixelAt(20, y)) ? 1 : 0;
    }
    EXPECT_EQ(7, greyMenu) << "the side column down the left";
    EXPECT_LT(greyBefore, 7) << "the race alone shows its colours there";
    // The back button's label runs down it below the close button: light
    // text once "Cars" is listed, none at the first level.
    const auto lightIn = [&](const qx::MemoryFrameSink::Frame& frame) {
        int light = 0;
        for (int y = 68; y < 130; ++y)
            for (int x = 20; x < 46; ++x)
                light += channel(frame.PixelAt(x, y), 24) > 180 ? 1 : 0;
        return light;
    };
    EXPECT_EQ(0, lightIn(*menu));
    EXPECT_GT(lightIn(*cars), 10) << "the path \"Cars\" on the back button";
}

// Without the machine's setting the same taps leave the menu shut: no
// side column down the left, and the debug layer stays hidden.
TEST_F(ApplicationRunTest, WithoutTheMachineSettingTheTapsLeaveTheDebugMenuShut)
{
    struct Tree {
        Tree() { qx::debug::ActionList::Init(); }
        ~Tree() { qx::debug::ActionList::Shutdown(); }
    } tree;
    ASSERT_FALSE(qx::debug::DebugMenu::IsGestureEnabled());
    FramesSink frames({735});
    Run(740, &frames, L"scripts/debug_menu.script");
    ASSERT_EQ(0, m_Result);
    const qx::MemoryFrameSink::Frame* after = frames.Get(0);
    ASSERT_TRUE(after);
    int grey = 0;
    for (int y = 100; y <= 700; y += 100) {
        const uint32_t rgba = after->PixelAt(20, y);
        const int r = (rgba >> 24) & 0xFF, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
        grey += std::max({r, g, b}) - std::min({r, g, b}) <= 25 && std::max({r, g, b}) < 110 ? 1 : 0;
    }
    EXPECT_LT(grey, 7) << "the race alone shows its colours down the left";
    const boost::shared_ptr<qx::Layer> layer = qx::debug::DebugMenu::GetDebugMenuLayer();
    EXPECT_FALSE(layer && layer->IsVisible());

}

}  // namespace

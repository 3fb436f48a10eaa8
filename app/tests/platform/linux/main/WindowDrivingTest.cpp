// The game in the SDL2 window (as --window runs it) on a real X server
// (Xvfb in the test run), driven as a person at the desk drives it: SDL's
// own events pushed into its queue, a click past the loaded race's loading
// screen, an arrow key held to tilt the device, the mouse held down low on
// the left as a finger on the brake region, a click on a charged gadget
// button as a finger's tap on it. The window's clock is the
// machine's, so nothing here is timed: each step waits for what the car
// does, the turn limit only guards against a hang. Needs a display: without
// one the case is skipped, unless QX_REQUIRE_DISPLAY is set (as the
// registered test sets it), when it fails.

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include <boost/pointer_cast.hpp>
#include <boost/weak_ptr.hpp>

#include "../../../zarn/SampleContentTool.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "platform/linux/qx/sdl/SDLHost.h"
#include "platform/linux/qx/sdl/VirtualPadFeed.h"
#include "qx/LayerStack.h"
#include "qx/Platform.h"
#include "qx/audio/AudioSystem.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "support/TempDir.h"
#include "vectormath/Vectormath.h"
#include "zarn/Application.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/control/GameAccelerometer.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/LoadingScreenLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/LayerLoaderTask.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/sound/SoundStartup.h"
#include "../../../zarn/QuietDevice.h"

// Blocks that other libraries keep for the life of the process: SDL's
// session-bus connection holds one of libdbus's, and Mesa's software
// rasteriser keeps two of its own after its first draw in a context.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

namespace {

using qx::app::Application;
using Vectormath::Aos::Vector3;

const char* const kRoadRace = "kit/road_oval";
// A safety net only: every step ends on what the car does long before.
constexpr uint64_t kTurnLimit = 20000;

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The window's layers see the window's own points: 1024 x 768, landscape.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;

class SampleContentEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        ASSERT_EQ(0, zarntest::RunSampleContentTool(m_Dir.Path("content")));
        qx::PlatformConfig config = qx::PlatformConfig::Defaults();
        config.resourcePath = m_Dir.Path("content");
        config.documentPath = m_Dir.Path("documents");
        ASSERT_TRUE(qx::Platform::Configure(config)) << "the platform was made before the content";
    }

private:
    qx::testsupport::TempDir m_Dir;
};

::testing::Environment* const g_SampleContent = ::testing::AddGlobalTestEnvironment(new SampleContentEnvironment);

// What the game thread saw of the player's car, read by the main thread.
struct Seen {
    std::mutex lock;
    bool loaded = false;
    bool racing = false;
    Vector3 forward{0.0f, 0.0f, -1.0f};
    float speed = 0.0f;
    // The gadget on the first button ("PU_1": the first of the side's
    // three) and the middle of its tap region in the window's points.
    bool gadgetReady = false;
    bool gadgetFired = false;
    float gadgetX = -1.0f, gadgetY = -1.0f;
    bool fading = false;
    bool paused = false;
    // The device's roll as the game reads it (to the left above 0).
    float drivingAngle = 0.0f;
};

SDL_Event MouseButton(uint32_t type, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event Key(uint32_t type, SDL_Scancode scancode)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}

void Push(SDL_Event event)
{
    ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError();
}

// Degrees from one heading to the other, to the car's left above 0.
float TurnedLeftDegrees(const Vector3& before, const Vector3& after)
{
    const Vector3 left = Vectormath::Aos::cross(Vector3(0.0f, 1.0f, 0.0f), before);
    return std::atan2(Vectormath::Aos::dot(after, left), Vectormath::Aos::dot(after, before)) * 57.29578f;
}

class WindowDrivingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay()) {
            if (std::getenv("QX_REQUIRE_DISPLAY"))
                FAIL() << "no X display";
            GTEST_SKIP() << "no X display; run under xvfb-run -a";
        }
    }

    Application* MakeApplication()
    {
        Application* app = new Application;
        Application::Services& services = app->GetServices();
        zarntest::UseQuietDevice(services);
        Application::LayerFactories& factories = app->GetLayerFactories();
        const Application::LayerFactories real = factories;
        factories.m_EventLoadingScreen = [this, real](Application& a, const Application::RacePointer& race) {
            const Application::LayerPointer screen = real.m_EventLoadingScreen(a, race);
            m_EventScreen = boost::dynamic_pointer_cast<zarn::layers::LoadingScreenLayer>(screen);
            return screen;
        };
        services.m_UpdateConnection = [this, app](int32_t) { Probe(*app); };
        return app;
    }

    // Game thread, at the top of every update.
    void Probe(Application& app)
    {
        std::lock_guard<std::mutex> guard(m_Seen.lock);
        if (const boost::shared_ptr<zarn::layers::LoadingScreenLayer> screen = m_EventScreen.lock())
            m_Seen.loaded = screen->GetState() == zarn::layers::LoadingScreenLayer::kStateTaskStarted &&
                            screen->GetTask() && screen->GetTask()->GetProgress() >= 1.0f;
        const boost::shared_ptr<zarn::layers::RaceLayer> race = app.GetRaceLayer();
        const boost::shared_ptr<zarn::car::RaycastDriver> player =
            race && race->GetRaceScene() ? race->GetRaceScene()->GetPlayer() : boost::shared_ptr<zarn::car::RaycastDriver>();
        if (!player || !player->GetController() || !race->GetRaceComponent())
            return;
        m_Seen.racing = race->GetRaceComponent()->IsInRaceState() && player->GetController()->IsActive();
        m_Seen.paused = race->IsPaused();
        if (const zarn::car::GameAccelerometer* tilt = zarn::car::GameAccelerometer::GetGameAccelerometer())
            m_Seen.drivingAngle = tilt->GetDrivingAngleDegrees();
        m_Seen.forward = Vectormath::Aos::rotate(player->GetCarRotation(), Vector3(0.0f, 0.0f, -1.0f));
        m_Seen.speed = player->GetSpeed();
        // The fade from the loading screen takes the touches while it runs.
        m_Seen.fading = false;
        for (const qx::LayerStack::LayerPointer& layer : app.GetLayerStack()->GetLayers())
            m_Seen.fading |= boost::dynamic_pointer_cast<zarn::layers::FadeLayer>(layer) != nullptr;
        // A cop's first button is the spike strip's, a racer's the
        // overdrive's.
        const zarn::powerups::PowerUpID first = player->IsCop() ? zarn::powerups::SpikeStrip : zarn::powerups::Overdrive;
        if (const zarn::powerups::PowerUpManager* gadgets = player->GetPowerUpManager().get()) {
            m_Seen.gadgetReady = gadgets->IsPowerUpReady(first);
            m_Seen.gadgetFired |= gadgets->IsPowerUpDischarging(first);
        }
        qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
        const boost::shared_ptr<qx::layout::Layout> hud =
            data ? data->GetLayout(zarn::layers::HUDLayer::kLayoutName) : boost::shared_ptr<qx::layout::Layout>();
        if (hud && hud->GetEntity(L"HLP_PU_1")) {
            const qx::BaseRectangle<float> tap = hud->GetEntityRect(L"HLP_PU_1", 0.0f, 0.0f, kWindowWidth, kWindowHeight);
            m_Seen.gadgetX = tap.x + tap.width * 0.5f;
            m_Seen.gadgetY = tap.y + tap.height * 0.5f;
        }
    }

    // The window's options for the first start's road race, the game made
    // into app on its first asking, as the program's own run makes it.
    qx::SDLHost::Options RaceOptions(std::unique_ptr<Application>& app)
    {
        qx::SDLHost::Options options;
        options.frameLimit = kTurnLimit;
        options.services.getApplication = [this, &app]() -> qx::IApplication* {
            if (!app) {
                app.reset(MakeApplication());
                app->ChooseEvent(kRoadRace);
            }
            return app.get();
        };
        options.services.systemShutdown = [&app] { app.reset(); };
        return options;
    }

    // A copy of what the game thread saw last, for the main thread.
    void Look(Seen& seen)
    {
        std::lock_guard<std::mutex> guard(m_Seen.lock);
        seen.loaded = m_Seen.loaded;
        seen.racing = m_Seen.racing;
        seen.forward = m_Seen.forward;
        seen.speed = m_Seen.speed;
        seen.gadgetReady = m_Seen.gadgetReady;
        seen.gadgetFired = m_Seen.gadgetFired;
        seen.gadgetX = m_Seen.gadgetX;
        seen.gadgetY = m_Seen.gadgetY;
        seen.fading = m_Seen.fading;
        seen.paused = m_Seen.paused;
        seen.drivingAngle = m_Seen.drivingAngle;
    }

    Seen m_Seen;
    boost::weak_ptr<zarn::layers::LoadingScreenLayer> m_EventScreen;
};

struct WindowTiltCase {
    const char* name;
    SDL_Scancode key;
    // To the car's left above 0.
    float sign;
};

class WindowTiltTest : public WindowDrivingTest, public ::testing::WithParamInterface<WindowTiltCase> {};

// The race under the player's hands: the car gathers speed by itself, the
// held key turns it to its side, the mouse held on the brake region slows
// it.
TEST_P(WindowTiltTest, KeysTurnTheCarAndTheMouseOnTheBrakeRegionSlowsIt)
{
    const WindowTiltCase& c = GetParam();
    std::unique_ptr<Application> app;
    // The first start's race is the road race, as the program's own run
    // chooses it.
    qx::SDLHost::Options options = RaceOptions(app);
    enum Step { kLoading, kTapped, kGathering, kTurning, kBraking, kDone } step = kLoading;
    Vector3 headingBefore(0.0f, 0.0f, -1.0f);
    float turned = 0.0f;
    float speedBefore = 0.0f;
    float slowest = 0.0f;
    int stepTurns = 0;
    // Events pushed in one turn are pumped at the start of the next.
    options.onTurn = [&](qx::SDLHost& host) {
        Seen seen;
        Look(seen);
        ++stepTurns;
        switch (step) {
        case kLoading:
            // A click anywhere continues past the loaded race's screen.
            if (seen.loaded) {
                Push(MouseButton(SDL_MOUSEBUTTONDOWN, kWindowWidth / 2, kWindowHeight / 2));
                Push(MouseButton(SDL_MOUSEBUTTONUP, kWindowWidth / 2, kWindowHeight / 2));
                step = kTapped;
            }
            break;
        case kTapped:
            if (seen.racing)
                step = kGathering;
            break;
        case kGathering:
            if (seen.speed > 12.0f) {
                headingBefore = seen.forward;
                Push(Key(SDL_KEYDOWN, c.key));
                step = kTurning;
                stepTurns = 0;
            }
            break;
        case kTurning:
            turned = TurnedLeftDegrees(headingBefore, seen.forward) * c.sign;
            // Held until the car has turned, or for a good while.
            if (turned > 12.0f || stepTurns > 600) {
                Push(Key(SDL_KEYUP, c.key));
                speedBefore = slowest = seen.speed;
                // Left half, low: the brake region.
                Push(MouseButton(SDL_MOUSEBUTTONDOWN, kWindowWidth / 4, kWindowHeight * 3 / 4));
                step = kBraking;
                stepTurns = 0;
            }
            break;
        case kBraking:
            slowest = std::min(slowest, seen.speed);
            if (slowest < speedBefore - 6.0f || stepTurns > 600) {
                Push(MouseButton(SDL_MOUSEBUTTONUP, kWindowWidth / 4, kWindowHeight * 3 / 4));
                step = kDone;
            }
            break;
        case kDone:
            host.RequestExit();
            break;
        }
    };
    qx::SDLHost host(options);
    EXPECT_EQ(qx::SDLHost::kExitOk, host.Run());
    ASSERT_GE(step, kGathering) << "the race never started";
    ASSERT_GE(step, kTurning) << "the car did not gather speed by itself";
    EXPECT_GT(turned, 10.0f) << c.name << ": the held key did not turn the car its way";
    ASSERT_GE(step, kBraking);
    EXPECT_LT(slowest, speedBefore - 5.0f) << "the mouse on the brake region did not slow the car";
}

// The mouse is a finger on the HUD too: a click on the first gadget
// button, once its gadget has charged, fires the gadget. Its charge is
// made short for the run, which takes the machine's time.
TEST_F(WindowDrivingTest, AClickOnAChargedGadgetButtonFiresTheGadget)
{
    zarn::debug::Tweaks& tweaks = *zarn::debug::Tweaks::GetInstance();
    const float keptSpikeStrip = tweaks.m_PowerUpsSpikeStripChargeupTime;
    const float keptOverdrive = tweaks.m_PowerUpsOverdriveChargeupTime;
    tweaks.m_PowerUpsSpikeStripChargeupTime = 1.0f;
    tweaks.m_PowerUpsOverdriveChargeupTime = 1.0f;
    std::unique_ptr<Application> app;
    qx::SDLHost::Options options = RaceOptions(app);
    enum Step { kLoading, kTapped, kCharging, kClicked, kDone } step = kLoading;
    bool firedBeforeClick = false;
    int stepTurns = 0;
    options.onTurn = [&](qx::SDLHost& host) {
        Seen seen;
        Look(seen);
        ++stepTurns;
        switch (step) {
        case kLoading:
            if (seen.loaded) {
                Push(MouseButton(SDL_MOUSEBUTTONDOWN, kWindowWidth / 2, kWindowHeight / 2));
                Push(MouseButton(SDL_MOUSEBUTTONUP, kWindowWidth / 2, kWindowHeight / 2));
                step = kTapped;
            }
            break;
        case kTapped:
            if (seen.racing)
                step = kCharging;
            break;
        case kCharging:
            firedBeforeClick |= seen.gadgetFired;
            // Once the fade from the loading screen is over, as a player
            // waits for it.
            if (seen.gadgetReady && !seen.fading && seen.gadgetX >= 0.0f) {
                const int x = static_cast<int>(seen.gadgetX), y = static_cast<int>(seen.gadgetY);
                Push(MouseButton(SDL_MOUSEBUTTONDOWN, x, y));
                Push(MouseButton(SDL_MOUSEBUTTONUP, x, y));
                step = kClicked;
                stepTurns = 0;
            }
            break;
        case kClicked:
            if (seen.gadgetFired || stepTurns > 600)
                step = kDone;
            break;
        case kDone:
            host.RequestExit();
            break;
        }
    };
    qx::SDLHost host(options);
    EXPECT_EQ(qx::SDLHost::kExitOk, host.Run());
    tweaks.m_PowerUpsSpikeStripChargeupTime = keptSpikeStrip;
    tweaks.m_PowerUpsOverdriveChargeupTime = keptOverdrive;
    ASSERT_GE(step, kCharging) << "the race never started";
    ASSERT_GE(step, kClicked) << "the first gadget never charged";
    EXPECT_FALSE(firedBeforeClick) << "the gadget fired by itself";
    std::lock_guard<std::mutex> guard(m_Seen.lock);
    EXPECT_TRUE(m_Seen.gadgetFired) << "the click on \"HLP_PU_1\" did not fire its gadget";
}

// The game's own controls on the keyboard and on a game pad, through the
// whole game: Space brakes, 1 fires the first gadget, Escape pauses the
// race and resumes it, and a pad plugged in mid-race leans the device
// with its stick (the keys' lean turns the car: WindowTiltTest).
TEST_F(WindowDrivingTest, TheGamesKeysBrakeFireAndPauseAndAPadSteers)
{
    zarn::debug::Tweaks& tweaks = *zarn::debug::Tweaks::GetInstance();
    const float keptSpikeStrip = tweaks.m_PowerUpsSpikeStripChargeupTime;
    const float keptOverdrive = tweaks.m_PowerUpsOverdriveChargeupTime;
    tweaks.m_PowerUpsSpikeStripChargeupTime = 1.0f;
    tweaks.m_PowerUpsOverdriveChargeupTime = 1.0f;
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER)) << SDL_GetError();
    std::unique_ptr<Application> app;
    qx::VirtualPadFeed pad;
    qx::SDLHost::Options options = RaceOptions(app);
    enum Step {
        kLoading,
        kTapped,
        kGathering,
        kBraking,
        kCharging,
        kFiring,
        kPausing,
        kResuming,
        kSteering,
        kDone
    } step = kLoading;
    float speedBefore = 0.0f, slowest = 0.0f, padAngle = 0.0f;
    int stepTurns = 0;
    const auto stick = [&pad](int value) {
        qx::VirtualPadFeed::Command command;
        command.axis = true;
        command.index = SDL_CONTROLLER_AXIS_LEFTX;
        command.value = value;
        pad.Apply(command);
    };
    const auto next = [&](Step to) {
        step = to;
        stepTurns = 0;
    };
    // A key pressed and let go: its tap.
    const auto press = [](SDL_Scancode key) {
        Push(Key(SDL_KEYDOWN, key));
        Push(Key(SDL_KEYUP, key));
    };
    options.onTurn = [&](qx::SDLHost& host) {
        Seen seen;
        Look(seen);
        ++stepTurns;
        // A step that does not come about ends the run: the checks below
        // say which.
        if (stepTurns > 900 && step != kDone)
            next(kDone);
        switch (step) {
        case kLoading:
            if (seen.loaded) {
                Push(MouseButton(SDL_MOUSEBUTTONDOWN, kWindowWidth / 2, kWindowHeight / 2));
                Push(MouseButton(SDL_MOUSEBUTTONUP, kWindowWidth / 2, kWindowHeight / 2));
                next(kTapped);
            }
            break;
        case kTapped:
            if (seen.racing && !seen.fading)
                next(kGathering);
            break;
        case kGathering:
            if (seen.speed > 12.0f) {
                speedBefore = slowest = seen.speed;
                Push(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
                next(kBraking);
            }
            break;
        case kBraking:
            slowest = std::min(slowest, seen.speed);
            if (slowest < speedBefore - 6.0f) {
                Push(Key(SDL_KEYUP, SDL_SCANCODE_SPACE));
                next(kCharging);
            }
            break;
        case kCharging:
            if (seen.gadgetReady) {
                press(SDL_SCANCODE_1);
                next(kFiring);
            }
            break;
        case kFiring:
            if (seen.gadgetFired) {
                press(SDL_SCANCODE_ESCAPE);
                next(kPausing);
            }
            break;
        case kPausing:
            // Paused, and the program goes on; once the pause screen is
            // up, Escape again taps its resume button.
            if (seen.paused && stepTurns > 60) {
                press(SDL_SCANCODE_ESCAPE);
                next(kResuming);
            }
            break;
        case kResuming:
            if (!seen.paused && seen.racing && stepTurns > 30) {
                ASSERT_TRUE(pad.Plug());
                stick(-32767);
                next(kSteering);
            }
            break;
        case kSteering:
            // The stick's full lean, as the game reads the device.
            padAngle = seen.drivingAngle;
            if (host.GetPadCount() == 1 && padAngle > 30.0f) {
                stick(0);
                next(kDone);
            }
            break;
        case kDone:
            host.RequestExit();
            break;
        }
    };
    qx::SDLHost host(options);
    EXPECT_EQ(qx::SDLHost::kExitOk, host.Run());
    pad.Close();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    tweaks.m_PowerUpsSpikeStripChargeupTime = keptSpikeStrip;
    tweaks.m_PowerUpsOverdriveChargeupTime = keptOverdrive;
    EXPECT_LT(slowest, speedBefore - 5.0f) << "Space did not slow the car";
    std::lock_guard<std::mutex> guard(m_Seen.lock);
    EXPECT_TRUE(m_Seen.gadgetFired) << "the 1 key did not fire the first gadget";
    EXPECT_GT(padAngle, 30.0f) << "the pad's stick pushed left did not lean the device left";
    EXPECT_FALSE(m_Seen.paused) << "Escape did not resume the race";
}

const WindowTiltCase kWindowTiltCases[] = {{"LeftArrow", SDL_SCANCODE_LEFT, 1.0f}, {"D", SDL_SCANCODE_D, -1.0f}};

INSTANTIATE_TEST_SUITE_P(Keys, WindowTiltTest, ::testing::ValuesIn(kWindowTiltCases),
                         [](const ::testing::TestParamInfo<WindowTiltCase>& tested) {
                             return std::string(tested.param.name);
                         });

}  // namespace

// The game run headless through the application into the sample kit's road
// race on the oval, the player's car driven as a person drives it: fingers
// on the driving input layer's regions and the device's tilt, each given to
// the application as the device gives it (touches through its event entry,
// tilt through the accelerometer), timed from the race's start. The load
// behind the loading screen takes as many frames as its worker needs, so
// the race's own start, not the run's frame, is the clock of the inputs.

#include "zarn/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/linux/qx/AccelerometerLinux.h"
#include "qx/IAccelerometer.h"
#include "platform/linux/qx/HeadlessHost.h"
#include "qx/GlyphBuffer.h"
#include "qx/LayerStack.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/PointerEvent.h"
#include "qx/SpriteGraphics.h"
#include "qx/VFS.h"
#include "qx/audio/AudioSystem.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/OwnProcess.h"
#include "support/TempDir.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/layers/DeviceInputLayer.h"
#include "zarn/layers/LoadingScreenLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/LayerLoaderTask.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/sound/SoundStartup.h"
#include "QuietDevice.h"
#include "SeededGameRun.h"

// Named, not anonymous: the tests are compiled in batches, beside the
// other game runs' files.
namespace applicationdriving {

using qx::app::Application;
using Vectormath::Aos::Vector3;

// The kit's road race: two laps of the oval against three computer racers,
// the player last on the grid.
const char* const kRoadRace = "kit/road_oval";
// The start-up's splash and notice before the race loads.
constexpr int kStartUpFrames = 480;

enum class Region { kAccelerate, kBrake };

// One input, in frames from the race's start (the first frame the player's
// car is its own).
struct Input {
    enum Kind { kPress, kRelease, kTilt } kind;
    int frame;
    Region region;
    // The tilt: gravity's lean along the device's y axis, in g, which the
    // game held landscape reads as sideways: above 0 the screen's left
    // edge goes down (as the window's left arrow tilts it).
    double lean;
};

Input Press(int frame, Region region) { return Input{Input::kPress, frame, region, 0.0}; }
Input Release(int frame, Region region) { return Input{Input::kRelease, frame, region, 0.0}; }
// Half a g sideways: 30 degrees of roll.
Input Tilt(int frame, double lean) { return Input{Input::kTilt, frame, Region::kAccelerate, lean}; }

// The player's car, frame by frame from the race's start.
struct Sample {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 forward{0.0f, 0.0f, -1.0f};
    float speed = 0.0f;
};

class ApplicationDrivingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string documents = qx::StringToStdString(qx::Platform::GetPlatform().GetDocumentPath());
        m_SavePath = documents + "/var/zarn_save.sb";
        ASSERT_TRUE(m_Output.IsValid());
        std::remove(m_SavePath.c_str());
    }
    void TearDown() override { std::remove(m_SavePath.c_str()); }

    // A first start's save, with the player's option for automatic
    // acceleration as given.
    void WriteSave(bool autoAccelerate)
    {
        if (autoAccelerate)
            return;
        qx::Platform& platform = qx::Platform::GetPlatform();
        const qx::String var = qx::Path::Join(platform.GetDocumentPath(), L"var");
        std::filesystem::create_directories(qx::StringToStdString(var));
        qx::VFS::GetVFS()->Mount(platform.GetFileSystem(), var, L"/var", qx::VFS::ReadWrite);
        qx::serialization::Database save;
        save.GetRoot().Set(qx::String(L"AutoAccelerate"), false);
        ASSERT_TRUE(save.Save(qx::String(Application::kSavePath)));
        qx::VFS::GetVFS()->Clear();
    }

    // Runs the game into the road race and on for the race frames with the
    // inputs; the player's car of every race frame in m_Samples.
    void Race(bool autoAccelerate, const std::vector<Input>& inputs, int raceFrames)
    {
        WriteSave(autoAccelerate);
        m_Inputs = inputs;
        m_RaceFrames = raceFrames;
        m_Samples.clear();
        m_Side = Side();
        m_Started = -1;
        qx::HeadlessHost::Options options;
        // The first start's race is the road race, as the program's own
        // run chooses it.
        ASSERT_TRUE(options.script.Parse(std::string("at 0 event ") + kRoadRace + "\n"));
        // Long enough for a slow load; the run ends when the race has run.
        options.frames = kStartUpFrames + 3000 + raceFrames;
        options.writeEveryFrame = false;
        int frame = 0;
        m_Result = zarntest::RunSeededGame(options, [&] { return MakeApplication(frame); }, m_Log);
    }

    Application* MakeApplication(int& frame)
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
        services.m_UpdateConnection = [this, app, &frame](int32_t) { Probe(*app, ++frame); };
        return app;
    }

    // On the game thread at the top of every update, before the layers.
    void Probe(Application& app, int frame)
    {
        // The player's tap on the loaded race's screen, on a frame of the
        // same place in the virtual clock's 16, 17, 17 ms steps, so that the
        // race runs the same steps however long its load took.
        if (const boost::shared_ptr<zarn::layers::LoadingScreenLayer> screen = m_EventScreen.lock()) {
            if (frame % 3 == 0 && screen->GetState() == zarn::layers::LoadingScreenLayer::kStateTaskStarted && screen->GetTask() &&
                screen->GetTask()->GetProgress() >= 1.0f && !screen->GetTask()->HasFailed())
                screen->LoadFinished();
        }
        const boost::shared_ptr<zarn::layers::RaceLayer> race = app.GetRaceLayer();
        if (!race || !race->GetRaceScene() || !OnStack(app, race))
            return;
        const boost::shared_ptr<zarn::car::RaycastDriver>& player = race->GetRaceScene()->GetPlayer();
        if (!player || !player->GetController())
            return;
        if (m_Started < 0) {
            if (!race->GetRaceComponent() || !race->GetRaceComponent()->IsInRaceState() ||
                !player->GetController()->IsActive())
                return;
            m_Started = frame;
            m_Layer = race->GetInputLayer();
            // The side the player races on, as the race took it.
            m_Side.playerCop = player->IsCop();
            m_Side.copEvent = race->GetRaceDescription() && race->GetRaceDescription()->IsCopEvent();
            if (const boost::shared_ptr<zarn::gamedata::ProgressionManager>& progression =
                    app.GetProgressionManager()) {
                m_Side.career = progression->GetSelectedCareer();
                m_Side.car = qx::StringToStdString(progression->GetSelectedCar(m_Side.career));
            }
        }
        const int raceFrame = frame - m_Started;
        for (const Input& input : m_Inputs) {
            if (input.frame == raceFrame)
                Give(app, input);
        }
        if (raceFrame <= m_RaceFrames) {
            Sample sample;
            sample.position = player->GetCarPosition();
            sample.forward = Vectormath::Aos::rotate(player->GetCarRotation(), Vector3(0.0f, 0.0f, -1.0f));
            sample.speed = player->GetSpeed();
            m_Samples.push_back(sample);
        }
        if (raceFrame == m_RaceFrames)
            qx::Platform::GetPlatform().Exit();
    }

    static bool OnStack(Application& app, const boost::shared_ptr<zarn::layers::RaceLayer>& race)
    {
        const qx::LayerStack::LayerVector& layers = app.GetLayerStack()->GetLayers();
        return std::find(layers.begin(), layers.end(), race) != layers.end();
    }

    // A finger in the middle of the region's lower half, in the input
    // layer's points; the tilt as the device reads it.
    void Give(Application& app, const Input& input)
    {
        if (input.kind == Input::kTilt) {
            const double z = -std::sqrt(1.0 - input.lean * input.lean);
            qx::AccelerometerLinux* device = dynamic_cast<qx::AccelerometerLinux*>(qx::IAccelerometer::GetAccelerometer());
            ASSERT_NE(nullptr, device) << "the host installed no accelerometer";
            device->OnAcceleration(m_TiltTime += 1.0, 0.0, input.lean, z);
            return;
        }
        const boost::shared_ptr<zarn::layers::DrivingPointerInputLayer> layer = m_Layer.lock();
        ASSERT_TRUE(layer) << "the race has no driving input layer";
        const int32_t x = input.region == Region::kBrake ? layer->GetWidth() / 4 : layer->GetWidth() * 3 / 4;
        const int32_t y = layer->GetHeight() * 2 / 3;
        const int32_t finger = input.region == Region::kBrake ? 2 : 3;
        if (input.kind == Input::kPress)
            app.OnEvent(qx::PointerPressEvent(x, y, finger));
        else
            app.OnEvent(qx::PointerReleaseEvent(x, y, finger));
    }

    const Sample& At(int raceFrame) const
    {
        static const Sample none;
        return raceFrame >= 0 && raceFrame < static_cast<int>(m_Samples.size()) ? m_Samples[raceFrame] : none;
    }

    // Degrees the car turned between the frames, to its own left above 0.
    float TurnedLeftDegrees(int from, int to) const
    {
        const Vector3 before = At(from).forward;
        const Vector3 after = At(to).forward;
        const Vector3 left = Vectormath::Aos::cross(Vector3(0.0f, 1.0f, 0.0f), before);
        return std::atan2(Vectormath::Aos::dot(after, left), Vectormath::Aos::dot(after, before)) * 57.29578f;
    }

    qx::testsupport::TempDir m_Output;
    std::string m_SavePath;
    std::string m_Log;
    int m_Result = -1;
    std::vector<Input> m_Inputs;
    int m_RaceFrames = 0;
    int m_Started = -1;
    double m_TiltTime = 1000.0;
    std::vector<Sample> m_Samples;
    struct Side {
        bool playerCop = true;
        bool copEvent = true;
        zarn::gamedata::CareerType::CareerType career = zarn::gamedata::CareerType::Cop;
        std::string car;
    } m_Side;
    boost::weak_ptr<zarn::layers::LoadingScreenLayer> m_EventScreen;
    boost::weak_ptr<zarn::layers::DrivingPointerInputLayer> m_Layer;
};

// Level from the start unless a case tilts.
const Input kLevel = Tilt(0, 0.0);

TEST_F(ApplicationDrivingTest, TheCarAcceleratesByItselfAndTheBrakeRegionSlowsIt)
{
    constexpr int kBrakeFrame = 150;
    constexpr int kBrakeFrames = 45;
    Race(true, {kLevel, Press(kBrakeFrame, Region::kBrake), Release(kBrakeFrame + kBrakeFrames, Region::kBrake)},
         kBrakeFrame + kBrakeFrames);
    ASSERT_EQ(0, m_Result) << m_Log;
    ASSERT_EQ(static_cast<size_t>(kBrakeFrame + kBrakeFrames + 1), m_Samples.size()) << "the race never started";
    EXPECT_LT(std::fabs(At(0).speed), 1.0f);
    EXPECT_GT(At(kBrakeFrame).speed, 10.0f) << "the car did not gather speed by itself";
    EXPECT_LT(At(kBrakeFrame + kBrakeFrames).speed, At(kBrakeFrame).speed - 5.0f)
        << "the brake region did not slow the car";
}

TEST_F(ApplicationDrivingTest, WithoutAutomaticAccelerationTheCarWaitsForTheAccelerateRegion)
{
    constexpr int kWaitFrames = 90;
    constexpr int kHoldFrames = 240;
    Race(false, {kLevel, Press(kWaitFrames, Region::kAccelerate)}, kWaitFrames + kHoldFrames);
    ASSERT_EQ(0, m_Result) << m_Log;
    ASSERT_EQ(static_cast<size_t>(kWaitFrames + kHoldFrames + 1), m_Samples.size()) << "the race never started";
    EXPECT_LT(Vectormath::Aos::length(At(kWaitFrames).position - At(0).position), 0.5f)
        << "the car left the start line untouched";
    float fastest = 0.0f;
    for (const Sample& sample : m_Samples)
        fastest = std::max(fastest, sample.speed);
    EXPECT_GT(fastest, 20.0f) << "holding the accelerate region did not bring the car up to speed";
}

// The kit's road race is listed by no tier of either career: the player
// takes the racer's side in it, in the racer career's car.
TEST_F(ApplicationDrivingTest, TheKitsRoadRaceIsRacedOnTheRacersSide)
{
    Race(true, {kLevel}, 10);
    ASSERT_EQ(0, m_Result) << m_Log;
    ASSERT_GE(m_Started, 0) << "the race never started";
    EXPECT_FALSE(m_Side.copEvent) << "the race is a cop event";
    EXPECT_FALSE(m_Side.playerCop) << "the player's car is a cop's";
    EXPECT_EQ(zarn::gamedata::CareerType::Racer, m_Side.career);
    EXPECT_EQ("racer_car_01", m_Side.car);
}

// A second of tilt on the straight after the start, then level again.
constexpr int kTiltFrame = 60;
constexpr int kTiltFrames = 60;

struct TiltCase {
    const char* name;
    double lean;
    // To the car's left above 0.
    float sign;
};

class ApplicationTiltTest : public ApplicationDrivingTest, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(ApplicationTiltTest, ASecondOfTiltTurnsTheCarToThatSide)
{    // The game's accelerometer keeps the device of the first game of the
    // process: a game of its own in a copy of the program of its own.
    qx::testsupport::RunInOwnProcess([&] {
        const TiltCase& c = GetParam();
        Race(true, {kLevel, Tilt(kTiltFrame, c.lean), Tilt(kTiltFrame + kTiltFrames, 0.0)}, kTiltFrame + kTiltFrames);
        ASSERT_EQ(0, m_Result) << m_Log;
        ASSERT_EQ(static_cast<size_t>(kTiltFrame + kTiltFrames + 1), m_Samples.size()) << "the race never started";
        // The most the car turned its way within the second, and the most it
        // turned the other way before that: a car that keeps turning may spin
        // on past a half turn, where the angle reads the other way.
        float turned = 0.0f;
        float wrongWay = 0.0f;
        for (int frame = kTiltFrame; frame <= kTiltFrame + kTiltFrames && turned <= 10.0f; ++frame) {
            const float now = TurnedLeftDegrees(kTiltFrame, frame) * c.sign;
            turned = std::max(turned, now);
            wrongWay = std::max(wrongWay, -now);
        }
        EXPECT_GT(turned, 10.0f) << c.name;
        EXPECT_LT(wrongWay, 2.0f) << c.name;
    });
}

const TiltCase kTiltCases[] = {{"Left", 0.5, 1.0f}, {"Right", -0.5, -1.0f}};

INSTANTIATE_TEST_SUITE_P(Sides, ApplicationTiltTest, ::testing::ValuesIn(kTiltCases),
                         [](const ::testing::TestParamInfo<TiltCase>& tested) {
                             return std::string(tested.param.name);
                         });

}  // namespace applicationdriving

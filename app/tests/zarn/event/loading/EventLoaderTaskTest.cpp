// The event loader's refusals, run on this thread as its worker would run
// it: an event it cannot build ends the load with a log line naming why and
// no layer, so that the loading screen hands over instead of waiting. The
// loads that succeed are run from launch in ApplicationRunTest; here the
// oval's race, loaded on a worker while this thread serves its render jobs
// as the game thread does, is driven a lap by the player's driving events.

#include "zarn/event/loading/EventLoaderTask.h"

#include "EventLoaderRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "../../FramePixels.h"
#include "../SampleContentTool.h"
#include "qx/FileOutputStream.h"
#include "qx/LayerStack.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Background.h"
#include "zarn/Application.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/control/SteeringAssistController.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/race/CheckLineManager.h"
#include "zarn/layers/DeviceInputLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/SkydomeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace event {
namespace {

using eventtest::MakeRace;

class EventLoaderTaskTest : public ::testing::Test {
protected:
    // Nothing is mounted: every file the events name is missing.
    void SetUp() override
    {
        zarn::RegisterComponentTypes();
        qx::VFS::GetVFS()->Clear();
    }
};

TEST_F(EventLoaderTaskTest, AnEventThatCannotBeBuiltEndsWithALogLineAndNoLayer)
{
    const struct {
        const char* name;
        bool noRace;
        const wchar_t* track;
        const wchar_t* variant;
        const char* logged;
    } cases[] = {
        {"no event", true, L"", L"", "no event to load"},
        {"no variant named", false, L"/published/tracks/none.scene.sb", L"", "gave no environment variant"},
        {"a missing variant", false, L"/published/tracks/none.scene.sb",
         L"/published/environments/none.prefabs.sb", "gave no environment variant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qx::app::Application app;
        // A quick race: no career is asked for.
        const std::unique_ptr<description::RaceDescriptionComponent> race =
            MakeRace(c.track, c.variant, L"", true);
        EventLoaderTask task(app, c.noRace ? EventLoaderTask::RacePointer() : EventLoaderTask::RacePointer(race.get()));
        EXPECT_FALSE(task.HadTwoPlayerSession());
        const std::string log = qx::testsupport::CapturedStderr([&] { task.Run(); });
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        EXPECT_FLOAT_EQ(1.0f, task.GetProgress()) << "the loading screen must not wait on a failed load";
        EXPECT_FALSE(task.GetGameLayer());
        EXPECT_FALSE(task.GetRaceScene());
        EXPECT_FALSE(app.GetRaceLayer());
        EXPECT_TRUE(task.HasFailed());
    }
}

// Counts the check-line crossings of a race by their direction.
class ForwardCrossings : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        if (event.GetEventId() != track::CrossedCheckLineEvent::kEventId)
            return false;
        const auto& crossed = static_cast<const track::CrossedCheckLineEvent&>(event);
        ++(crossed.direction == track::TrackCarDirection::Forwards ? forwards : backwards);
        return false;
    }
    int forwards = 0;
    int backwards = 0;
};

// The frames of the race, at the game's 30 a second.
constexpr int32_t kFrameMilliseconds = 33;
constexpr int kFramesPerSecond = 30;

// The oval's event on the sample content, loaded as the game loads it: on
// a worker while this thread serves the task's render jobs, as the loading
// screen does on the game thread.
class EventLoaderRaceTest : public EventLoaderTaskTest {
protected:
    void SetUp() override
    {
        EventLoaderTaskTest::SetUp();
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        m_Target = support::GLRendererTarget::Create(64, 64);
        ASSERT_TRUE(m_Target) << "no headless GL context";
        m_Race = MakeRace(eventtest::kOvalTrack, eventtest::kDuskVariant);
        m_Career.reset(new eventtest::CareerTier(false));
        m_Race->SetTierDescription(
            qx::componentsold::component_ptr<gamedata::TierDescriptionComponent>(&m_Career->tier));
    }
    void TearDown() override
    {
        m_Stack.reset();
        m_Player.reset();
        m_Layer.reset();
        m_Task.reset();
        qx::VFS::GetVFS()->Clear();
    }

    std::unique_ptr<EventLoaderTask> Load()
    {
        // The game's services, for an event of the box car alone: it names
        // no race type.
        EventLoaderTask::Services services = EventLoaderTask::GetApplicationServices();
        services.m_RequireRaceType = false;
        std::unique_ptr<EventLoaderTask> task(
            new EventLoaderTask(m_App, EventLoaderTask::RacePointer(m_Race.get()), services));
        std::thread worker([&task] { task->Run(); });
        while (task->GetProgress() < 1.0f) {
            task->UpdateRender(m_Target->GetRenderer());
            std::this_thread::yield();
        }
        worker.join();
        return task;
    }

    // The race loaded and started on a layer stack, with its player's car.
    ::testing::AssertionResult StartRace()
    {
        m_Task = Load();
        m_Layer = m_Task->GetRaceLayer();
        if (!m_Layer)
            return ::testing::AssertionFailure() << "no race layer";
        m_Player = m_Layer->GetRaceScene()->GetPlayer();
        if (!m_Player || !m_Player->GetRigidBody())
            return ::testing::AssertionFailure() << "no player car with a body";
        m_Stack = boost::make_shared<qx::LayerStack>();
        m_Stack->Push(m_Layer);
        return ::testing::AssertionSuccess();
    }

    qx::testsupport::TempDir m_Dir;
    std::unique_ptr<support::GLRendererTarget> m_Target;
    qx::app::Application m_App;
    std::unique_ptr<eventtest::CareerTier> m_Career;
    std::unique_ptr<description::RaceDescriptionComponent> m_Race;
    // What StartRace made.
    std::unique_ptr<EventLoaderTask> m_Task;
    boost::shared_ptr<layers::RaceLayer> m_Layer;
    boost::shared_ptr<car::RaycastDriver> m_Player;
    boost::shared_ptr<qx::LayerStack> m_Stack;
};

TEST_F(EventLoaderRaceTest, TheOvalsRaceGivesThePlayerABoxCarThatLapsFromDrivingEvents)
{
    const std::unique_ptr<EventLoaderTask> task = Load();
    const boost::shared_ptr<layers::RaceLayer> layer = task->GetRaceLayer();
    ASSERT_TRUE(layer);
    const boost::shared_ptr<layers::ZARNScene>& scene = layer->GetRaceScene();
    const boost::shared_ptr<car::RaycastDriver> player = scene->GetPlayer();
    ASSERT_TRUE(player) << "the race has no player car";
    const boost::shared_ptr<CheckLineManager>& checkLines = scene->GetCheckLineManager();
    ASSERT_TRUE(checkLines) << "the race watches no check lines";
    EXPECT_EQ(scene->GetCheckLines().size(), checkLines->GetCheckLines().size());
    ASSERT_EQ(1u, checkLines->GetDrivers().size());
    EXPECT_EQ(player, checkLines->GetDrivers()[0].driver);
    ForwardCrossings crossings;
    checkLines->RegisterEventListener(&crossings);
    // On the stack the race starts: its update manager runs and the car is
    // heard.
    const boost::shared_ptr<qx::LayerStack> stack = boost::make_shared<qx::LayerStack>();
    stack->Push(layer);

    const boost::shared_ptr<car::PlayerCarController> controller =
        boost::dynamic_pointer_cast<car::PlayerCarController>(player->GetController());
    ASSERT_TRUE(controller);
    const qx::componentsold::component_ptr<track::TrackPositionComponent>& position =
        player->GetTrackPositionComponent();
    ASSERT_TRUE(position);
    const qx::componentsold::component_ptr<car::RaycastCarComponent>& car = player->GetCar();
    ASSERT_TRUE(car && car->GetEngine());
    car::SteeringAssistController steering(car, position, car::SteeringAssistController::kAlongSpline);
    const float tyreAngle = car->GetMaxTyreForceSteeringAngle();
    ASSERT_GT(tyreAngle, 0.0f);
    EXPECT_TRUE(controller->OnEvent(car::StartAcceleratingEvent()));

    float previous = position->GetMainPathDistance();
    float travelled = 0.0f;
    float worstInside = 1e9f;
    int topGear = 0;
    float lowestRpm = 1e9f;
    float highestRpm = 0.0f;
    bool lapped = false;
    for (int frame = 0; frame < 120 * kFramesPerSecond && !lapped; ++frame) {
        // The tilt a player holds to follow the road: the assist's turn
        // towards the centre line, its limit the tyres' best angle.
        const float share = steering.SteerTowardsCenterLine(kFrameMilliseconds * 0.001f) / tyreAngle;
        controller->OnEvent(car::SteeringEvent(share * car::PlayerCarController::kMaxSteeringDegrees));
        layer->OnUpdate(qx::Timestep(kFrameMilliseconds));

        const Vectormath::Aos::Vector3 at = player->GetCarPosition();
        ASSERT_FALSE(std::isnan(at.getX()) || std::isnan(at.getY()) || std::isnan(at.getZ())) << "frame " << frame;
        const track::TrackSplinePointInfo& info = position->pointInfo;
        const float offset = position->pathCoordinate.offset;
        worstInside = std::min(worstInside, std::min(offset - (info.minimumTrackWidth + 0.75f),
                                                     (info.maximumTrackWidth - 0.75f) - offset));
        const float distance = position->GetMainPathDistance();
        // The main path distance wraps at the start line.
        if (distance - previous < -50.0f)
            lapped = true;
        else
            travelled += distance - previous;
        previous = distance;
        topGear = std::max(topGear, car->GetEngine()->GetCurrentGear());
        // The engine idles up to its range within the first second.
        if (frame > kFramesPerSecond) {
            lowestRpm = std::min(lowestRpm, car->GetEngine()->GetRpm());
            highestRpm = std::max(highestRpm, car->GetEngine()->GetRpm());
        }
    }
    EXPECT_TRUE(lapped) << "travelled " << travelled << " m";
    EXPECT_GT(travelled, 200.0f);
    EXPECT_GE(crossings.forwards, static_cast<int>(checkLines->GetCheckLines().size()))
        << "a lap crosses every check line forwards";
    EXPECT_EQ(0, crossings.backwards);
    EXPECT_GE(worstInside, 0.0f) << "the car left lo + 0.75 ... hi - 0.75";
    EXPECT_GE(topGear, 3);
    EXPECT_GE(lowestRpm, 900.0f);
    EXPECT_LE(highestRpm, 7000.0f);
    stack->Remove(*layer);
}

// The oval brings no sky of its own: the race takes the dusk variant's dome,
// which the first frame draws round the camera above the horizon where the
// clear colour would show through otherwise.
TEST_F(EventLoaderRaceTest, TheRaceFrameShowsTheVariantsSkyDomeAboveTheHorizon)
{
    const std::unique_ptr<EventLoaderTask> task = Load();
    const boost::shared_ptr<layers::RaceLayer> layer = task->GetRaceLayer();
    ASSERT_TRUE(layer);
    const boost::shared_ptr<layers::ZARNScene>& scene = layer->GetRaceScene();
    const qx::componentsold::component_ptr<track::SkydomeComponent>& dome = scene->GetTrackComponent()->skydome;
    ASSERT_TRUE(dome) << "the track has no sky";
    ASSERT_EQ(1u, dome->meshes.size()) << "the dome was not prepared in the race scene";
    const boost::shared_ptr<qx::LayerStack> stack = boost::make_shared<qx::LayerStack>();
    stack->Push(layer);
    layer->OnUpdate(qx::Timestep(kFrameMilliseconds));

    constexpr uint32_t kClear = 0x000000FFu;
    midp::ReferenceCountedPointer<m3g::Background> clear(new m3g::Background());
    clear->SetColor(static_cast<int>(0xFF000000u));
    m_Target->GetRenderer()->Clear(clear.get());
    layer->OnDraw(m_Target->GetRenderer());
    // Above the horizon (a third of the way down) the dome's dusk sky fills
    // the view, in the corners too, as far as the camera sees, but where
    // the oval's scenery (a lamp, a tree) stands in front of it: warm, its
    // red above its blue, brighter towards the horizon. Nowhere is the
    // clear colour.
    const auto red = [](uint32_t rgba) { return static_cast<int>(rgba >> 24); };
    const auto blue = [](uint32_t rgba) { return static_cast<int>((rgba >> 8) & 0xFFu); };
    const auto isDuskSky = [&](uint32_t rgba) { return red(rgba) > blue(rgba) + 8; };
    int sky = 0, points = 0;
    for (int y = 0; y <= 16; y += 8) {
        for (int x = 0; x < 64; x += 9) {
            const uint32_t got = m_Target->PixelAt(x, y);
            ++points;
            EXPECT_NE(kClear, got) << "the clear colour at (" << x << ", " << y << ")";
            sky += isDuskSky(got) ? 1 : 0;
        }
    }
    EXPECT_GE(sky, points - 4) << "the sky hidden at more than a few points";
    for (const int x : {0, 63}) {
        EXPECT_TRUE(isDuskSky(m_Target->PixelAt(x, 0))) << std::hex << m_Target->PixelAt(x, 0);
        EXPECT_GT(red(m_Target->PixelAt(x, 16)), red(m_Target->PixelAt(x, 0)) + 20) << "brighter lower down";
    }
    stack->Remove(*layer);
}

// "Collisions/Render Collision Info" draws the cars' swept collision boxes,
// green, over the race frame; off (the default) nothing green is drawn.
// The driving input layer holds the player's controller by a plain pointer:
// a controller replaced and let go leaves it, one replaced but kept (the
// race's own, put back later) goes on hearing it.
TEST_F(EventLoaderRaceTest, APlayerControllerReplacedAndLetGoNoLongerHearsTheInputLayer)
{
    ASSERT_TRUE(StartRace());
    const boost::shared_ptr<layers::DeviceInputLayer> input = m_Task->GetInputLayer();
    ASSERT_TRUE(input);
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept as the race's controller" : "let go");
        boost::weak_ptr<car::PlayerCarController> heard;
        {
            const boost::shared_ptr<car::PlayerCarController> controller =
                boost::make_shared<car::PlayerCarController>();
            m_Player->SetController(controller);
            m_Task->AddInputEventListener(controller.get());
            heard = controller;
            if (kept)
                m_Player->SetRaceController(controller);
        }
        m_Player->SetController(boost::make_shared<car::PlayerCarController>());
        EXPECT_EQ(kept, !heard.expired());
        // A freed controller called here is a use after free.
        input->PostEvent(car::SteeringEvent(12.0f));
        if (const boost::shared_ptr<car::PlayerCarController> still = heard.lock()) {
            EXPECT_FLOAT_EQ(12.0f, still->GetSteeringRequest());
        }
        m_Player->SetRaceController(car::Driver::ControllerPtr());
        EXPECT_TRUE(heard.expired());
        input->PostEvent(car::SteeringEvent(-12.0f));
    }
    // The loader's own controller of the player, replaced first of all.
    input->PostEvent(car::StartAcceleratingEvent());
}

TEST_F(EventLoaderRaceTest, TheSweptCollisionBoxesAreDrawnOnlyWhileCollisionInfoIsOn)
{
    const std::unique_ptr<EventLoaderTask> task = Load();
    const boost::shared_ptr<layers::RaceLayer> layer = task->GetRaceLayer();
    ASSERT_TRUE(layer);
    const boost::shared_ptr<qx::LayerStack> stack = boost::make_shared<qx::LayerStack>();
    stack->Push(layer);
    layer->OnUpdate(qx::Timestep(kFrameMilliseconds));

    bool& renderCollisionInfo = debug::Tweaks::GetInstance()->m_CollisionsRenderCollisionInfo;
    const bool before = renderCollisionInfo;
    midp::ReferenceCountedPointer<m3g::Background> clear(new m3g::Background());
    clear->SetColor(static_cast<int>(0xFF000000u));
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        renderCollisionInfo = on;
        m_Target->GetRenderer()->Clear(clear.get());
        layer->OnDraw(m_Target->GetRenderer());
        int green = 0;
        for (int y = 0; y < m_Target->GetHeight(); ++y) {
            for (int x = 0; x < m_Target->GetWidth(); ++x) {
                const uint32_t rgba = m_Target->PixelAt(x, y);
                const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xFFu, b = (rgba >> 8) & 0xFFu;
                green += g > 200u && r < 80u && b < 80u ? 1 : 0;
            }
        }
        if (on)
            EXPECT_GT(green, 0) << "no swept box in view";
        else
            EXPECT_EQ(0, green);
    }
    renderCollisionInfo = before;
    stack->Remove(*layer);
}

// The race's objects find the game's host through the race scene, from the
// track's first component on: the cars, and what the race lays later.
TEST_F(EventLoaderRaceTest, TheRaceSceneHandsTheGamesHostToWhatIsInIt)
{
    const std::unique_ptr<EventLoaderTask> task = Load();
    const boost::shared_ptr<layers::ZARNScene>& scene = task->GetRaceScene();
    ASSERT_TRUE(scene && scene->GetScene());
    const boost::shared_ptr<track::ISimulationHost> host = m_App.GetSimulationHost();
    ASSERT_TRUE(host);
    EXPECT_EQ(host.get(), track::GetSimulationHost(scene->GetScene().get()));
    ASSERT_TRUE(scene->GetPlayer());
    EXPECT_EQ(host.get(), track::GetSimulationHost(scene->GetPlayer()->GetCarActor().get()));
    const boost::shared_ptr<qx::componentsold::Actor> loose = boost::make_shared<qx::componentsold::Actor>(L"loose");
    EXPECT_EQ(nullptr, track::GetSimulationHost(loose.get())) << "an actor in no scene finds no host";
    scene->AddRootActor(loose);
    EXPECT_EQ(host.get(), track::GetSimulationHost(loose.get()));
}

TEST_F(EventLoaderRaceTest, ARaceLoadedOverAnotherLetsTheOtherGoAsItStartsOnTheGameThread)
{
    std::unique_ptr<EventLoaderTask> first = Load();
    const boost::weak_ptr<layers::RaceLayer> firstLayer = first->GetRaceLayer();
    ASSERT_FALSE(firstLayer.expired());
    first.reset();

    const std::unique_ptr<EventLoaderTask> second = Load();
    ASSERT_TRUE(second->GetRaceLayer());
    EXPECT_EQ(second->GetRaceLayer(), m_App.GetRaceLayer());
    // The worker let go of nothing of the first race: its scene is the game
    // thread's, and it unloads the sounds the second race loads as it
    // starts, so it goes first, on the game thread.
    EXPECT_FALSE(firstLayer.expired()) << "the first race went on the loader's worker";
    const boost::shared_ptr<qx::LayerStack> stack = boost::make_shared<qx::LayerStack>();
    stack->Push(second->GetRaceLayer());
    EXPECT_TRUE(firstLayer.expired()) << "the first race outlived the second's start";
    stack->Remove(*second->GetRaceLayer());
}


// A car off the track's bounds is taken back inside them by its track
// limits; one that falls below the road comes back at once, one on its side after the flip time; one upright
// on the road stays where it is. Each comes back upright on the road's
// centre line at rest.
TEST_F(EventLoaderRaceTest, ACarOffTheTrackBelowItOrOnItsSideIsPutBackOnTheRoad)
{
    using Vectormath::Aos::Quat;
    using Vectormath::Aos::Vector3;
    ASSERT_TRUE(StartRace());
    const boost::shared_ptr<layers::RaceLayer>& layer = m_Layer;
    const boost::shared_ptr<car::RaycastDriver>& player = m_Player;

    const Quat upright = Quat::identity();
    // The oval's north straight runs along +x at z = 30; its infield is
    // grass 30 m from either straight, outside every piece's bounds.
    const struct {
        const char* name;
        Vector3 at;
        Quat rotation;
        int frames;
        bool respawned;
    } cases[] = {
        {"upright on the road", Vector3(0.0f, 0.6f, 30.0f), upright, 5 * kFramesPerSecond, false},
        // Off the track's bounds the driver's track limits take it back
        // inside them at once, onto the road's edge; no respawn is needed.
        {"on the infield's grass", Vector3(0.0f, 0.6f, 0.0f), upright, 4 * kFramesPerSecond, false},
        {"fallen below the road", Vector3(0.0f, -30.0f, 30.0f), upright, 2, true},
        {"on its side on the road, 2 s", Vector3(0.0f, 1.0f, 30.0f), Quat::rotationX(1.5707964f),
         2 * kFramesPerSecond, false},
        {"on its side on the road, 5 s", Vector3(0.0f, 1.0f, 30.0f), Quat::rotationX(1.5707964f),
         5 * kFramesPerSecond, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->SetCarPosition(c.at);
        player->GetRigidBody()->SetRotation(c.rotation);
        player->SetCarVelocity(Vector3(0.0f));
        player->SetCarAngularVelocity(Vector3(0.0f));
        float lowest = c.at.getY();
        const std::string log = qx::testsupport::CapturedStderr([&] {
            for (int frame = 0; frame < c.frames; ++frame) {
                layer->OnUpdate(qx::Timestep(kFrameMilliseconds));
                lowest = std::min(lowest, player->GetCarPosition().getY());
            }
        });
        EXPECT_EQ(c.respawned, log.find("put back on the road") != std::string::npos) << log;
        const Vector3 at = player->GetCarPosition();
        if (c.respawned) {
            const Vector3 up = Vectormath::Aos::rotate(player->GetCarRotation(), Vector3(0.0f, 1.0f, 0.0f));
            EXPECT_GT(up.getY(), 0.9f) << "not upright";
            EXPECT_TRUE(player->IsOnTrack()) << "at (" << at.getX() << ", " << at.getY() << ", " << at.getZ() << ")";
        } else if (c.at.getY() > 0.0f) {
            // Back on the track, on the ground.
            EXPECT_GT(lowest, -0.5f) << "sank to " << lowest;
            EXPECT_TRUE(player->IsOnTrack()) << "at (" << at.getX() << ", " << at.getY() << ", " << at.getZ() << ")";
        }
    }
    m_Stack->Remove(*layer);
}

// The grass beside the oval's road holds a car driven onto it: from the
// start straight at full throttle and a steady lock either way, the car
// runs with its wheels on the grass (off-road) and stays upright on the
// ground, never sinking below the road and never put back on it.
TEST_F(EventLoaderRaceTest, ACarDrivenOffTheRoadOntoTheGrassStaysOnTheGround)
{
    using Vectormath::Aos::Vector3;
    ASSERT_TRUE(StartRace());
    const boost::shared_ptr<layers::RaceLayer>& layer = m_Layer;
    const boost::shared_ptr<car::RaycastDriver>& player = m_Player;
    const boost::shared_ptr<car::PlayerCarController> controller =
        boost::dynamic_pointer_cast<car::PlayerCarController>(player->GetController());
    ASSERT_TRUE(controller);
    const qx::componentsold::component_ptr<car::RaycastCarComponent>& car = player->GetCar();
    ASSERT_TRUE(car);

    const struct {
        const char* name;
        float lock;  // of the steering's range
    } cases[] = {{"a half lock one way", 0.5f}, {"a half lock the other way", -0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On the north straight's centre line, heading along it (+x).
        player->SetCarPosition(Vector3(-20.0f, 0.6f, 30.0f));
        player->GetRigidBody()->SetRotation(Vectormath::Aos::Quat::rotationY(-1.5707964f));
        player->SetCarVelocity(Vector3(0.0f));
        player->SetCarAngularVelocity(Vector3(0.0f));
        EXPECT_TRUE(controller->OnEvent(car::StartAcceleratingEvent()));
        float lowest = 1e9f;
        int offroadFrames = 0;
        const std::string log = qx::testsupport::CapturedStderr([&] {
            for (int frame = 0; frame < 8 * kFramesPerSecond; ++frame) {
                controller->OnEvent(car::SteeringEvent(c.lock * car::PlayerCarController::kMaxSteeringDegrees));
                layer->OnUpdate(qx::Timestep(kFrameMilliseconds));
                lowest = std::min(lowest, player->GetCarPosition().getY());
                offroadFrames += car->IsOffroad() ? 1 : 0;
            }
        });
        controller->OnEvent(car::StopAcceleratingEvent());
        EXPECT_GT(offroadFrames, 0) << "no wheel reached the grass";
        EXPECT_GT(lowest, -0.5f) << "sank to " << lowest;
        EXPECT_EQ(std::string::npos, log.find("put back on the road")) << log;
        const Vector3 at = player->GetCarPosition();
        EXPECT_TRUE(car->IsOnGround()) << "at (" << at.getX() << ", " << at.getY() << ", " << at.getZ() << ")";
        const Vector3 up = Vectormath::Aos::rotate(player->GetCarRotation(), Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_GT(up.getY(), 0.9f) << "not upright";
    }
    m_Stack->Remove(*layer);
}

// A track file whose piece boxes are inverted (a hand-edited or damaged
// file: the maximum below the minimum across the road, on one piece for
// each axis): the pieces load with their corners as the file gives them,
// each with a line, hold no position, and the race still loads and runs.
TEST_F(EventLoaderRaceTest, PiecesWhoseBoxesAreInvertedLoadAsGivenAndTheRaceRuns)
{
    using Vectormath::Aos::Vector3;
    namespace sb = qx::serialization;
    // The content is mounted read-only: the edit goes to a file beside the
    // track's, which then takes its name (the tree it was linked from is
    // left as it is).
    const std::string file = m_Dir.Path("content/published/tracks/oval.scene.sb");
    const std::string edited = file + ".edited";
    {
        sb::Database scene(eventtest::kOvalTrack, false);
        ASSERT_TRUE(scene.IsValid());
        int inverted = 0;
        for (int i = 0; i < scene.GetObjectCount() && inverted < 2; ++i) {
            const sb::Object piece = scene.GetObject(i);
            if (piece.IsNull() || !piece.HasField(L"MinBounds") || !piece.HasField(L"MaxBounds"))
                continue;
            const sb::Object low = piece.Get<sb::Object>(L"MinBounds");
            const sb::Object high = piece.Get<sb::Object>(L"MaxBounds");
            const wchar_t* axis = inverted == 0 ? L"X" : L"Z";
            const float a = low.Get<float>(axis, 0.0f), b = high.Get<float>(axis, 0.0f);
            ASSERT_LT(a, b);
            ASSERT_TRUE(low.Set(axis, b));
            ASSERT_TRUE(high.Set(axis, a));
            ++inverted;
        }
        ASSERT_EQ(inverted, 2);
        std::FILE* out = std::fopen(edited.c_str(), "wb");
        ASSERT_NE(nullptr, out) << edited;
        qx::FileOutputStream stream(out);
        ASSERT_TRUE(scene.Save(stream));
        ASSERT_TRUE(stream.Close());
    }
    ASSERT_EQ(0, std::rename(edited.c_str(), file.c_str()));
    std::string log;
    ::testing::AssertionResult started = ::testing::AssertionSuccess();
    log = qx::testsupport::CapturedStderr([&] { started = StartRace(); });
    ASSERT_TRUE(started);
    size_t lines = 0;
    for (size_t at = log.find("the piece holds no position"); at != std::string::npos;
         at = log.find("the piece holds no position", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << log;
    EXPECT_NE(std::string::npos, log.find("left out of the grid")) << log;
    const boost::shared_ptr<car::PlayerCarController> controller =
        boost::dynamic_pointer_cast<car::PlayerCarController>(m_Player->GetController());
    ASSERT_TRUE(controller);
    const Vector3 from = m_Player->GetCarPosition();
    EXPECT_TRUE(controller->OnEvent(car::StartAcceleratingEvent()));
    for (int frame = 0; frame < 6 * kFramesPerSecond; ++frame)
        m_Layer->OnUpdate(qx::Timestep(kFrameMilliseconds));
    controller->OnEvent(car::StopAcceleratingEvent());
    const Vector3 at = m_Player->GetCarPosition();
    EXPECT_TRUE(std::isfinite(at.getX()) && std::isfinite(at.getY()) && std::isfinite(at.getZ()));
    EXPECT_GT(at.getY(), -0.5f) << "sank to " << at.getY();
    EXPECT_GT(Vectormath::Aos::length(at - from), 5.0f) << "the car does not drive";
    m_Stack->Remove(*m_Layer);
}

}  // namespace
}  // namespace event
}  // namespace zarn

/*
 * Tests the race scene by assembling a small one from recording doubles and comparing what they
 * log. The drivers, traffic, camera controller, query and update components all append to one
 * shared CallLog, so a single comparison proves both which calls a frame makes and their order.
 * The fixtures build on each other: the base gives the scene a component scene, then a track, then
 * drivers, and the derived ones add the frame's participants, check lines or race objects. Later
 * groups cover ownership, event delivery, name lookup, the free-road query on a looping path, and
 * a scene without a track.
 */
#include "zarn/layers/scene/ZARNScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../../general/components/RecordingUpdateComponent.h"
#include "../track/TrackSceneTest.h"
#include "general/components/EventsComponent.h"
#include "qx/Event.h"
#include "qx/IEventListener.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/M3GAnimatorComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/effects/BrakelightComponent.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/effects/LightsComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/CheckLineManager.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/queries/TrackObjectQueryManager.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackCuller.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/traffic/TrafficManager.h"

namespace zarn {
namespace layers {
namespace {

namespace cs = qx::componentsold;
using general::components::recording::AttachUpdate;
using general::components::recording::CallLog;
using Vectormath::Aos::Vector3;
using ActorPtr = boost::shared_ptr<cs::Actor>;

// The length of the test track's main path, metres.
constexpr float kPathLength = 1000.0f;

// A driver that writes its calls into the shared log as "name.Call(ms)".
// Its actor carries an events component and a track position.
class TestDriver : public car::RaycastDriver {
public:
    // The base class needs a finished actor before this object's own members exist, which is why a
    // static function builds it. The log may be null: the driver then records no calls, as tests
    // that only look at tracks, lights or events want.
    TestDriver(const std::string& name, CallLog* log)
        : car::RaycastDriver(MakeActor(name)), m_Name(name), m_Log(log)
    {
    }

    static ActorPtr MakeActor(const std::string& name)
    {
        ActorPtr actor = boost::make_shared<cs::Actor>(qx::String(name.begin(), name.end()).c_str());
        actor->AddComponent(cs::transforms::TransformComponent::Create());
        actor->AddComponent(cs::component_ptr<cs::Component>(new general::components::EventsComponent()));
        actor->AddComponent(track::TrackPositionComponent::Create());
        return actor;
    }

    // The call is logged before the hook runs, so the hook can inspect the scene as it stands at
    // this point of the frame without disturbing the logged order.
    void FrameUpdate(const qx::Timestep& step) override
    {
        Record("FrameUpdate", step);
        if (onFrameUpdate)
            onFrameUpdate();
    }
    void Update(const qx::Timestep& step) override { Record("Update", step); }
    void UpdateSounds(const qx::Timestep& step) override { Record("UpdateSounds", step); }
    // Keeps every track it is handed, so a test can count the deliveries as well as compare them.
    // The track position gets a plain pointer, which holds no ownership, and the free-road query
    // later depends on that pointer being set.
    void SetTrackComponent(const TrackPtr& track) override
    {
        tracksReceived.push_back(track);
        if (m_TrackPosition)
            m_TrackPosition->track = track.get();
    }

    // Puts the driver on the track at a main-path distance (on a piece).
    void PlaceAt(float distance, track::TrackPieceComponent* piece)
    {
        // The track position is used unchecked here, unlike in SetTrackComponent, and its track
        // pointer is left alone. A driver therefore has to be added to a scene that has a track
        // before the query can count it as being on the road.
        m_TrackPosition->currentPiece = piece;
        m_TrackPosition->pathCoordinate = track::TrackSplineCoordinate(distance, 0.0f);
    }

    std::vector<TrackPtr> tracksReceived;
    std::function<void()> onFrameUpdate;

private:
    void Record(const char* call, const qx::Timestep& step)
    {
        if (m_Log)
            m_Log->push_back(m_Name + "." + call + "(" + std::to_string(step.GetMilliseconds()) + ")");
    }

    std::string m_Name;
    CallLog* m_Log;
};

// Logs each move and keeps the player it was given, empty ones included, so a test can tell
// "called without a player" from "not called". Unlike the driver's, its log pointer is not checked
// and must not be null if Update runs.
class TestTraffic : public traffic::TrafficManager {
public:
    explicit TestTraffic(CallLog* log) : m_Log(log) {}
    void Update(const qx::Timestep& step, const boost::shared_ptr<car::RaycastDriver>& player) override
    {
        m_Log->push_back("traffic.Update(" + std::to_string(step.GetMilliseconds()) + ")");
        players.push_back(player);
    }
    // Hands out the list itself, so a test that edits the drivers between two queries changes what
    // the second one sees.
    const DriverList& GetTrafficDrivers() const override { return drivers; }

    DriverList drivers;
    std::vector<boost::shared_ptr<car::RaycastDriver>> players;

private:
    CallLog* m_Log;
};

// Runs a function supplied by the test instead of logging a fixed text, because the frame fixture
// wants to read the piece's culled flag at the very moment the check lines are updated. The
// function must not be empty, or calling it throws.
class TestCheckLineManager : public event::CheckLineManager {
public:
    explicit TestCheckLineManager(std::function<void(const qx::Timestep&)> call) : m_Call(std::move(call)) {}
    void OnUpdate(const qx::Timestep& step) override { m_Call(step); }

private:
    std::function<void(const qx::Timestep&)> m_Call;
};

// Its log entry has no milliseconds because a query's OnUpdate is given no time step.
class TestQuery : public queries::TrackObjectQuery {
public:
    explicit TestQuery(CallLog* log) : m_Log(log) {}
    void OnUpdate() override { m_Log->push_back("queries.Update"); }

private:
    CallLog* m_Log;
};

// Records when the cameras are updated but leaves the camera where it is, so the camera keeps its
// initial transform while the culling tests run.
class TestCameraController : public cameras::CameraController {
public:
    explicit TestCameraController(CallLog* log) : m_Log(log) {}
    void OnUpdate(const qx::Timestep& step) override
    {
        m_Log->push_back("cameras.Update(" + std::to_string(step.GetMilliseconds()) + ")");
    }

private:
    CallLog* m_Log;
};

// Stands in for the race behind the free-road query. The tests fill the public lists directly, and
// the three gadget getters overwrite the caller's vector rather than append to it. The scene is
// given only a plain pointer to this object, so the object has to stay alive until that pointer is
// taken back.
class TestRaceObjects : public ZARNScene::IRaceObjects {
public:
    ZARNScene::DriverList GetRaceDrivers() const override { return drivers; }
    void GetOilSlickPositions(orvostl::vector<Vector3>& out) const override { out = oilSlicks; }
    void GetRoadBlockDistances(orvostl::vector<float>& out) const override { out = roadBlocks; }
    void GetSpikeStripPositions(orvostl::vector<Vector3>& out) const override { out = spikeStrips; }

    ZARNScene::DriverList drivers;
    orvostl::vector<Vector3> oilSlicks;
    orvostl::vector<float> roadBlocks;
    orvostl::vector<Vector3> spikeStrips;
};

// Counts before it answers, so a listener that consumes the event is still seen to have heard it.
class CountingListener : public qx::IEventListener {
public:
    explicit CountingListener(bool consume) : m_Consume(consume) {}
    bool OnEvent(const qx::Event&) override
    {
        ++heard;
        return m_Consume;
    }
    int heard = 0;

private:
    bool m_Consume;
};

// The actor takes the component; the handle then names it.
template <class T>
cs::component_ptr<T> Attach(cs::Actor& actor, const cs::component_ptr<cs::Component>& component)
{
    // T cannot be deduced from the arguments, so callers name it, and it must match the type of
    // the component they pass.
    actor.AddComponent(component);
    return cs::component_ptr_cast<T>(component);
}

// A track actor with one road piece around the origin (x and z in
// -50 .. 50) and a main path of kPathLength metres. The piece carries one
// 3D animator, so the scene collects it from the track.
struct TestTrack {
    // Builds the tree from the track down: the track actor holds "piece0" and the path "main", and
    // "piece0" holds the mesh, the scenery and the sign. The track component also lists the piece
    // and the path itself, since being a child actor alone does not put them into its lists here.
    TestTrack()
    {
        actor = boost::make_shared<cs::Actor>(L"track");
        component = Attach<track::TrackComponent>(*actor, track::TrackComponent::Create());

        pieceActor = boost::make_shared<cs::Actor>(L"piece0");
        pieceActor->AddComponent(cs::transforms::TransformComponent::Create());
        piece = Attach<track::TrackPieceComponent>(*pieceActor, track::TrackPieceComponent::Create());
        piece->bounds =
            track::TrackPieceBounds::FromCorners(Vector3(-50.0f, -1.0f, -50.0f), Vector3(50.0f, 1.0f, 50.0f));
        // Both boxes are the same, so a test gets one answer whichever of them is consulted. They
        // surround the origin, where the camera's untouched transform leaves it.
        piece->renderBounds = piece->bounds;
        ActorPtr meshActor = boost::make_shared<cs::Actor>(L"mesh");
        ActorPtr sceneryActor = boost::make_shared<cs::Actor>(L"scenery");
        piece->mesh = Attach<cs::m3g::MeshComponent>(*meshActor, cs::m3g::MeshComponent::Create());
        piece->sceneryGroup = Attach<cs::m3g::NodeComponent>(*sceneryActor, cs::m3g::NodeComponent::Create());
        pieceActor->AddChild(meshActor);
        pieceActor->AddChild(sceneryActor);
        // The animator sits two levels below the track actor, so collecting it requires a walk
        // through the whole tree and not just the direct children.
        ActorPtr animated = boost::make_shared<cs::Actor>(L"sign");
        animator = Attach<cs::m3g::M3GAnimatorComponent>(*animated, cs::m3g::M3GAnimatorComponent::Create());
        pieceActor->AddChild(animated);
        actor->AddChild(pieceActor);
        component->pieces.push_back(piece);

        pathActor = boost::make_shared<cs::Actor>(L"main");
        path = Attach<track::PathComponent>(*pathActor, track::PathComponent::Create());
        // The path starts at 0 and ends at 1000, which makes it a loop of 1000 m for the free-road
        // query: 1150 wraps to 150, and -100 wraps to 900.
        path->startDistance = 0.0f;
        path->endDistance = kPathLength;
        actor->AddChild(pathActor);
        component->paths.push_back(path);
    }

    ActorPtr actor;
    cs::component_ptr<track::TrackComponent> component;
    ActorPtr pieceActor;
    cs::component_ptr<track::TrackPieceComponent> piece;
    cs::component_ptr<cs::m3g::M3GAnimatorComponent> animator;
    ActorPtr pathActor;
    cs::component_ptr<track::PathComponent> path;
};

// A race scene assembled as the event loader does it: a component scene
// holding the track, then the track, then drivers. The physics world runs
// one sub-step per frame unless a test asks for the reduced-physics steps.
class ZARNSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Scene.reset(new ZARNScene);
        // With reduced physics off, a 33 ms frame gives one sub-step of 33 ms, so the expected
        // logs can use the same number for the sub-step and for the frame.
        m_Scene->GetPhysicsWorld()->SetUseReducedPhysics(false);
        m_ComponentScene = boost::make_shared<cs::Scene>();
        // The track actor goes into the component scene here by hand; the destruction test later
        // checks that the race scene takes it out again.
        m_ComponentScene->AddRootActor(m_Track.actor);
        m_Scene->SetScene(m_ComponentScene);
        m_Scene->SetTrackComponent(m_Track.component);
    }

    // Destroys the scene while everything it was given still exists. Left to the members' own
    // order, the fixture would let go of the controller and the camera actor first, because they
    // are declared after the scene.
    void TearDown() override { m_Scene.reset(); }

    // The driver joins after the track was set, so it receives the track during this call. It
    // writes into the fixture's log under its own name, which is how the expected lists tell
    // drivers apart.
    boost::shared_ptr<TestDriver> AddDriver(const std::string& name)
    {
        boost::shared_ptr<TestDriver> driver = boost::make_shared<TestDriver>(name, &m_Log);
        m_Scene->AddDriver(driver);
        return driver;
    }

    // A camera actor the camera controllers write and the culler reads.
    void AddCamera()
    {
        m_CameraActor = boost::make_shared<cs::Actor>(L"camera");
        m_CameraActor->AddComponent(cs::transforms::TransformComponent::Create());
        m_CameraActor->AddComponent(cs::component_ptr<cs::Component>(new cs::cameras::CameraComponent()));
        m_Scene->GetCameraControllerManager()->SetCameraComponent(
            m_CameraActor->FindComponent<cs::cameras::CameraComponent>());
        // The fixture keeps its own reference to the controller and SnapTo puts it in charge, so
        // each camera update reaches the log.
        m_Controller = boost::make_shared<TestCameraController>(&m_Log);
        m_Scene->GetCameraControllerManager()->SnapTo(m_Controller);
    }

    // Declared first and so destroyed last: the drivers, the traffic, the query and the controller
    // hold plain pointers to it.
    CallLog m_Log;
    TestTrack m_Track;
    boost::shared_ptr<cs::Scene> m_ComponentScene;
    boost::shared_ptr<ZARNScene> m_Scene;
    ActorPtr m_CameraActor;
    boost::shared_ptr<TestCameraController> m_Controller;
};

// ---------------------------------------------------------------- the frame

class ZARNSceneFrameTest : public ZARNSceneTest {
protected:
    void SetUp() override
    {
        ZARNSceneTest::SetUp();
        AddCamera();
        m_Traffic = boost::make_shared<TestTraffic>(&m_Log);
        m_Scene->SetTrafficManager(m_Traffic);

        // A root actor with one component in each update layer, added in
        // an order unlike the layers' own.
        ActorPtr root = boost::make_shared<cs::Actor>(L"root");
        // The insertion order is shadow, chopper, rules, animation, brakelight, while the expected
        // frame order is animation, rules, brakelight, shadow. A scene that ran components in the
        // order they were added would fail. The chopper belongs to the sub-step instead.
        AttachUpdate(root, "shadow", &m_Log, ZARNScene::kShadowLayer);
        AttachUpdate(root, "chopper", &m_Log, ZARNScene::kChopperLayer);
        AttachUpdate(root, "rules", &m_Log, ZARNScene::kRaceRuleCheckerLayer);
        AttachUpdate(root, "animation", &m_Log, ZARNScene::kAnimationLayer);
        AttachUpdate(root, "brakelight", &m_Log, ZARNScene::kBrakelightLayer);
        m_Scene->AddRootActor(root);

        // The player is added before the rival, and every expected list relies on that order.
        m_Player = AddDriver("player");
        m_Scene->SetPlayer(m_Player);
        AddDriver("rival");
        m_Scene->GetUpdateManager().Activate();

        // The race layer's own fixed update sits between the scene's two
        // post-transform callbacks.
        m_Scene->GetPhysicsWorld()->AddPostTransformUpdateCallback(
            [this](const qx::Timestep& step) {
                m_Log.push_back("raceLayer.FixedUpdate(" + std::to_string(step.GetMilliseconds()) + ")");
            },
            ZARNScene::kRaceLayerFixedUpdatePriority);

        // The fixture holds the query because the manager drops one that nobody else holds;
        // without this member it would be gone before the first frame.
        m_Query = boost::make_shared<TestQuery>(&m_Log);
        m_Scene->GetTrackObjectQueryManager()->AddQuery(m_Query);
        // Giving the culler its track hides every piece, which is why the check lines later log
        // "culled=yes" during the first frame.
        m_Scene->GetTrackCuller()->SetTrackComponent(m_Track.component);
        m_Scene->SetCheckLineManager(boost::make_shared<TestCheckLineManager>([this](const qx::Timestep& step) {
            m_Log.push_back("checkLines.OnUpdate(" + std::to_string(step.GetMilliseconds()) + ") culled=" +
                            (m_Track.piece->culled ? "yes" : "no"));
        }));
        // Discards whatever the assembly above may have logged, so the tests compare only the
        // calls made by the frame they run.
        m_Log.clear();
    }

    // The calls expected from one physics sub-step: traffic first, then the drivers in list order,
    // the chopper layer, the race layer's callback and finally the cameras, all with the
    // sub-step's own time. Cameras come last so that they follow cars that have already moved.
    static CallLog SubStep(int ms)
    {
        const std::string s = "(" + std::to_string(ms) + ")";
        return {"traffic.Update" + s,      "player.Update" + s,      "rival.Update" + s,
                "chopper.Update" + s,      "raceLayer.FixedUpdate" + s, "cameras.Update" + s};
    }

    // The calls expected once per frame after all sub-steps, with the whole frame's time. The
    // entry for the check lines also proves that culling has not run yet, since the piece is still
    // hidden at that point.
    static CallLog FrameTail(int ms)
    {
        const std::string s = "(" + std::to_string(ms) + ")";
        return {"animation.Update" + s,     "rules.Update" + s,
                "brakelight.Update" + s,    "shadow.Update" + s,
                "queries.Update",           "checkLines.OnUpdate" + s + " culled=yes",
                "player.FrameUpdate" + s,   "rival.FrameUpdate" + s};
    }

    boost::shared_ptr<TestTraffic> m_Traffic;
    boost::shared_ptr<TestDriver> m_Player;
    boost::shared_ptr<TestQuery> m_Query;
};

TEST_F(ZARNSceneFrameTest, OneFrameRunsTheSubStepThenTheFrameLayersInOrder)
{
    m_Scene->Update(qx::Timestep(33));

    CallLog expected = SubStep(33);
    const CallLog tail = FrameTail(33);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(expected, m_Log);
    // The log shows only that the traffic was moved; this checks that it was told about the right
    // player.
    ASSERT_EQ(1u, m_Traffic->players.size());
    EXPECT_EQ(m_Player, m_Traffic->players[0]);
}

TEST_F(ZARNSceneFrameTest, CullingRunsAfterTheCheckLinesAndBeforeTheDriversFrameUpdate)
{
    // Setting the culler's track hid every piece; the check lines still
    // see it hidden, the drivers' frame update sees the camera's piece.
    bool culledAtFrameUpdate = true;
    // The flag starts as true, so the test also fails if the driver's frame update is never
    // called.
    m_Player->onFrameUpdate = [&] { culledAtFrameUpdate = m_Track.piece->culled; };
    m_Scene->Update(qx::Timestep(33));
    EXPECT_FALSE(culledAtFrameUpdate);
    ASSERT_EQ(1u, m_Scene->GetTrackCuller()->visiblePieces.size());
    EXPECT_EQ(m_Track.piece, m_Scene->GetTrackCuller()->visiblePieces[0]);
}

TEST_F(ZARNSceneFrameTest, ReducedPhysicsRunsTwoFixedSubStepsBeforeTheFrameLayers)
{
    m_Scene->GetPhysicsWorld()->SetUseReducedPhysics(true);
    // 70 ms holds two fixed steps of 33 ms, 66 in all, and the remaining 4 ms are too short for a
    // third. The frame layers still receive the full 70 ms, not the 66 that were simulated.
    m_Scene->Update(qx::Timestep(70));

    CallLog expected = SubStep(33);
    const CallLog second = SubStep(33);
    expected.insert(expected.end(), second.begin(), second.end());
    const CallLog tail = FrameTail(70);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(expected, m_Log);
}

TEST_F(ZARNSceneFrameTest, WithoutAPlayerTheTrafficIsMovedWithAnEmptyPlayer)
{
    // Only the player's role is taken away. The driver stays in the scene's list, and the traffic
    // is still updated once, with an empty pointer it has to cope with.
    m_Scene->SetPlayer(boost::shared_ptr<car::RaycastDriver>());
    m_Scene->Update(qx::Timestep(33));
    ASSERT_EQ(1u, m_Traffic->players.size());
    EXPECT_FALSE(m_Traffic->players[0]);
}

TEST_F(ZARNSceneFrameTest, MissingTrafficAndCheckLineManagerAreSkipped)
{
    m_Scene->SetTrafficManager(boost::shared_ptr<traffic::TrafficManager>());
    m_Scene->SetCheckLineManager(boost::shared_ptr<event::CheckLineManager>());
    m_Scene->Update(qx::Timestep(33));
    for (const std::string& call : m_Log) {
        EXPECT_EQ(std::string::npos, call.find("traffic")) << call;
        EXPECT_EQ(std::string::npos, call.find("checkLines")) << call;
    }
    // Without this check the loop above would pass on an empty log, that is, if the frame had done
    // nothing at all.
    EXPECT_FALSE(m_Log.empty());
}

TEST_F(ZARNSceneFrameTest, DriverSoundsGoToEveryDriverInListOrder)
{
    // Sounds have an entry point of their own: this call makes no other updates, and the logs
    // expected from Update contain no sound calls.
    m_Scene->UpdateDriverSounds(qx::Timestep(20));
    EXPECT_EQ((CallLog{"player.UpdateSounds(20)", "rival.UpdateSounds(20)"}), m_Log);
}

TEST_F(ZARNSceneFrameTest, AQueryNobodyHoldsIsDroppedOnTheRefresh)
{
    // Drops the last strong reference outside the manager. The query must then be skipped and its
    // entry removed as well, or dead entries would pile up over a race.
    m_Query.reset();
    m_Scene->Update(qx::Timestep(33));
    for (const std::string& call : m_Log)
        EXPECT_NE("queries.Update", call);
    EXPECT_TRUE(m_Scene->GetTrackObjectQueryManager()->GetEntries().empty());
}

TEST(ZARNSceneLayers, TheConstructorAddsTheFiveUpdateLayers)
{
    ZARNScene scene;
    struct Layer {
        const wchar_t* name;
        int order;
        bool perFrame;
    };
    // Higher order numbers run earlier, as the frame test shows: animation 5, rules 4, brakelight
    // 3, shadow 2. The chopper layer is the one that is not per frame, since it has to move with
    // the physics sub-steps.
    const Layer layers[] = {
        {ZARNScene::kAnimationLayer, 5, true},  {ZARNScene::kRaceRuleCheckerLayer, 4, true},
        {ZARNScene::kBrakelightLayer, 3, true}, {ZARNScene::kShadowLayer, 2, true},
        {ZARNScene::kChopperLayer, 1, false},
    };
    general::components::ComponentUpdateManager& manager = scene.GetUpdateManager();
    for (const Layer& layer : layers) {
        const general::components::ComponentUpdateManager::ComponentLayer* found = manager.GetLayer(layer.name);
        // Stops the test at a missing layer, because the next line reads through the pointer.
        ASSERT_NE(nullptr, found) << qx::String(layer.name);
        EXPECT_EQ(layer.order, found->GetOrderNumber()) << qx::String(layer.name);
        // A layer has to be in the list of its own kind; in the wrong one it would run at a
        // different point of the frame and with a different time step.
        const auto& kind = layer.perFrame ? manager.GetFrameLayers() : manager.GetFixedLayers();
        EXPECT_NE(kind.end(), std::find(kind.begin(), kind.end(), found)) << qx::String(layer.name);
    }
}

// ---------------------------------------------------------------- assembly

TEST_F(ZARNSceneTest, DriversReceiveTheTrackOncePerCallWhenAddedBeforeOrAfterIt)
{
    // The track's actor is in no component scene here and its last outside
    // holder goes first: the scene keeps it for its own destructor.
    ZARNScene scene;
    // This driver joins while the scene has no track, so it must receive nothing yet and be served
    // later by SetTrackComponent.
    boost::shared_ptr<TestDriver> early = boost::make_shared<TestDriver>("early", nullptr);
    scene.SetScene(boost::make_shared<cs::Scene>());
    scene.AddDriver(early);
    EXPECT_TRUE(early->tracksReceived.empty());

    std::unique_ptr<TestTrack> track(new TestTrack);
    // The local variable called track does not hide the namespace here, because a name in front of
    // "::" is looked up among namespaces and types only.
    const cs::component_ptr<track::TrackComponent> trackComponent = track->component;
    scene.SetTrackComponent(trackComponent);
    track.reset();
    boost::shared_ptr<TestDriver> late = boost::make_shared<TestDriver>("late", nullptr);
    scene.AddDriver(late);

    // Each driver gets the track by one route: the early one from SetTrackComponent, the late one
    // from AddDriver. A count of two would mean that both routes served the same driver.
    ASSERT_EQ(1u, early->tracksReceived.size());
    EXPECT_EQ(trackComponent, early->tracksReceived[0]);
    ASSERT_EQ(1u, late->tracksReceived.size());
    EXPECT_EQ(trackComponent, late->tracksReceived[0]);
    // The track also points back at its race scene, a link that SetTrackComponent has to make.
    EXPECT_EQ(&scene, trackComponent->raceScene);
}

TEST_F(ZARNSceneTest, AddDriverListsTheDriverAndPutsItsActorInTheScene)
{
    boost::shared_ptr<TestDriver> first = AddDriver("first");
    boost::shared_ptr<TestDriver> second = AddDriver("second");
    // An empty driver must be ignored; the count of 2 below would be 3 if it were listed.
    m_Scene->AddDriver(boost::shared_ptr<car::Driver>());

    ASSERT_EQ(2, m_Scene->GetDriverCount());
    EXPECT_EQ(first, m_Scene->GetDriver(0));
    EXPECT_EQ(second, m_Scene->GetDriver(1));
    const cs::Scene::ActorList& roots = m_ComponentScene->GetRootActors();
    EXPECT_NE(roots.end(), std::find(roots.begin(), roots.end(), first->GetActor()));
    EXPECT_NE(roots.end(), std::find(roots.begin(), roots.end(), second->GetActor()));
}

// The track's animator is already in the list, collected when SetUp set the track. Extracting
// another actor appends to that list, with the actor's own animator ahead of its child's.
TEST_F(ZARNSceneTest, TheTracksAnimatorsAndThoseOfExtractedActorsAreCollectedInOrder)
{
    ActorPtr line = boost::make_shared<cs::Actor>(L"line");
    const cs::component_ptr<cs::m3g::M3GAnimatorComponent> own =
        Attach<cs::m3g::M3GAnimatorComponent>(*line, cs::m3g::M3GAnimatorComponent::Create());
    ActorPtr child = boost::make_shared<cs::Actor>(L"flag");
    const cs::component_ptr<cs::m3g::M3GAnimatorComponent> childs =
        Attach<cs::m3g::M3GAnimatorComponent>(*child, cs::m3g::M3GAnimatorComponent::Create());
    line->AddChild(child);

    m_Scene->ExtractM3GAnimators(line);

    const orvostl::vector<ZARNScene::AnimatorPtr>& animators = m_Scene->GetAnimators();
    ASSERT_EQ(3u, animators.size());
    EXPECT_EQ(m_Track.animator, animators[0]);
    EXPECT_EQ(own, animators[1]);
    EXPECT_EQ(childs, animators[2]);
}

TEST_F(ZARNSceneTest, SetSceneWithAnEmptyPointerStillReplacesTheEffectsManager)
{
    // Holding the old manager keeps its memory in use, so the new one cannot end up at the same
    // address and make the comparison below fail by chance.
    const boost::shared_ptr<rendering::EffectsManager> before = m_Scene->GetEffectsManager();
    ASSERT_TRUE(before);
    m_Scene->SetScene(boost::shared_ptr<cs::Scene>());
    EXPECT_TRUE(m_Scene->GetEffectsManager());
    EXPECT_NE(before, m_Scene->GetEffectsManager());
    EXPECT_FALSE(m_Scene->GetScene());
}

TEST_F(ZARNSceneTest, TheEnvironmentVariantKeepsItsActorAndAnEmptyHandleClearsBoth)
{
    ActorPtr actor = boost::make_shared<cs::Actor>(L"variant");
    const cs::component_ptr<track::EnvironmentVariantComponent> variant =
        Attach<track::EnvironmentVariantComponent>(*actor, track::EnvironmentVariantComponent::Create());
    m_Scene->SetEnvironmentVariant(variant);
    // The weak pointer observes the actor without keeping it alive. Once the local reference is
    // gone, only the scene can be holding it.
    boost::weak_ptr<cs::Actor> watch = actor;
    actor.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(variant, m_Scene->GetEnvironmentVariant());

    m_Scene->SetEnvironmentVariant(cs::component_ptr<track::EnvironmentVariantComponent>());
    // The component handle is still in scope here, so this also shows that a handle does not keep
    // its actor alive; the scene has to hold the actor separately.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(m_Scene->GetEnvironmentVariant());
}

TEST_F(ZARNSceneTest, TheEnvironmentVariantSwitchesTheLightsOfEveryDriverAdded)
{
    struct Case {
        const char* name;
        bool variant;
        bool lightsOn;
    };
    // The first case passes an empty handle and the other two pass a variant with the lights off
    // and on. The same scene serves all three, so the empty handle must count as lights off.
    for (const Case& c : {Case{"no variant", false, false}, Case{"a day variant", true, false},
                          Case{"a night variant", true, true}}) {
        ActorPtr variantActor = boost::make_shared<cs::Actor>(L"variant");
        const cs::component_ptr<track::EnvironmentVariantComponent> variant =
            Attach<track::EnvironmentVariantComponent>(*variantActor, track::EnvironmentVariantComponent::Create());
        variant->enableRaycastCarLights = c.lightsOn;
        // The variant is set before the driver is added, because the lights are switched at the
        // moment a driver joins.
        m_Scene->SetEnvironmentVariant(c.variant ? variant : cs::component_ptr<track::EnvironmentVariantComponent>());
        boost::shared_ptr<TestDriver> driver = boost::make_shared<TestDriver>(c.name, nullptr);
        // The lights and the brakelight sit on child actors and are attached before AddDriver,
        // which has to find them below the driver's own actor.
        ActorPtr lightsActor = boost::make_shared<cs::Actor>(L"lights");
        Attach<car::LightsComponent>(*lightsActor, car::LightsComponent::Create());
        ActorPtr brake = boost::make_shared<cs::Actor>(L"brakelight");
        const cs::component_ptr<car::BrakelightComponent> light =
            Attach<car::BrakelightComponent>(*brake, car::BrakelightComponent::Create());
        driver->GetActor()->AddChild(lightsActor);
        driver->GetActor()->AddChild(brake);
        m_Scene->AddDriver(driver);
        EXPECT_EQ(c.lightsOn, light->IsTailLightsEnabled()) << c.name;
    }
}

TEST_F(ZARNSceneTest, DestroyingTheSceneTakesTheTrackOutOfTheComponentScene)
{
    // The fixture still holds the component scene, so its roots can be examined after the race
    // scene has gone. TearDown then resets an already empty pointer, which does nothing.
    m_Scene.reset();
    const cs::Scene::ActorList& roots = m_ComponentScene->GetRootActors();
    EXPECT_EQ(roots.end(), std::find(roots.begin(), roots.end(), m_Track.actor));
}

// Two races side by side, each given its own road-object record: a scene
// that goes forgets the gadgets of its own record only, and one given none
// (a bare race scene) touches no record.
TEST_F(ZARNSceneTest, DestroyingTheSceneForgetsTheGadgetsOfItsOwnRoadObjectRecordOnly)
{
    // Returning its own address gives each slick a driver that is not null and differs from the
    // other slick's.
    struct OilSlick : track::IRoadObjectGadget {
        const void* GetDriver() const override { return this; }
    };
    const boost::shared_ptr<track::SpecialObjectManager> mine = boost::make_shared<track::SpecialObjectManager>();
    const boost::shared_ptr<track::SpecialObjectManager> theirs = boost::make_shared<track::SpecialObjectManager>();
    OilSlick laidHere;
    OilSlick laidThere;
    // Both records must really hold one slick before anything is destroyed, or the zero counts
    // below would prove nothing.
    ASSERT_TRUE(mine->TriggerOilSlick(&laidHere));
    ASSERT_TRUE(theirs->TriggerOilSlick(&laidThere));
    m_Scene->SetSpecialObjectManager(mine);
    boost::shared_ptr<ZARNScene> other = boost::make_shared<ZARNScene>();
    other->SetSpecialObjectManager(theirs);
    boost::shared_ptr<ZARNScene> bare = boost::make_shared<ZARNScene>();

    // The scenes go one at a time, with both records counted after the first two: the bare scene
    // leaves them at 1 and 1, the fixture's scene empties only its own, and the other scene then
    // empties the second.
    bare.reset();
    EXPECT_EQ(1u, mine->GetNumOilSlicks());
    EXPECT_EQ(1u, theirs->GetNumOilSlicks());
    m_Scene.reset();
    EXPECT_EQ(0u, mine->GetNumOilSlicks());
    EXPECT_EQ(1u, theirs->GetNumOilSlicks());
    other.reset();
    EXPECT_EQ(0u, theirs->GetNumOilSlicks());
}

// ---------------------------------------------------------------- events and the camera switch

TEST_F(ZARNSceneTest, EveryDriverHearsAnEventEvenAfterOneConsumedIt)
{
    // The scene's answer is true as soon as one driver consumed the event, whichever it was. The
    // case where the first consumes is the one that catches a loop stopping early, since the
    // second listener would then have heard nothing.
    struct Case {
        const char* name;
        bool firstConsumes;
        bool secondConsumes;
        bool handled;
    };
    const Case cases[] = {
        {"nobody consumes", false, false, false},
        {"the first consumes", true, false, true},
        {"the last consumes", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZARNScene scene;
        scene.SetScene(boost::make_shared<cs::Scene>());
        CountingListener first(c.firstConsumes);
        CountingListener second(c.secondConsumes);
        boost::shared_ptr<TestDriver> a = boost::make_shared<TestDriver>("a", nullptr);
        boost::shared_ptr<TestDriver> b = boost::make_shared<TestDriver>("b", nullptr);
        // Listeners are registered on the events component that MakeActor put on the driver's
        // actor, which is the path an event takes from the scene to a driver.
        a->GetActor()->FindComponent<general::components::EventsComponent>()->RegisterEvent(&first);
        b->GetActor()->FindComponent<general::components::EventsComponent>()->RegisterEvent(&second);
        scene.AddDriver(a);
        scene.AddDriver(b);

        EXPECT_EQ(c.handled, scene.OnEvent(qx::Event(1113)));
        EXPECT_EQ(1, first.heard);
        EXPECT_EQ(1, second.heard);
    }
}

TEST_F(ZARNSceneTest, SwitchingTheCameraTurnsThePlayersReflectionExceptForTheBonnetView)
{
    boost::shared_ptr<TestDriver> player = AddDriver("player");
    ActorPtr body = boost::make_shared<cs::Actor>(L"body");
    // The map sits on a child of the player's actor, so the scene has to search below the actor to
    // find it.
    const cs::component_ptr<car::HemisphereMapComponent> map =
        Attach<car::HemisphereMapComponent>(*body, car::HemisphereMapComponent::Create());
    player->GetActor()->AddChild(body);
    m_Scene->SetPlayer(player);

    struct Case {
        cameras::CameraType type;
        bool rotates;
    };
    // The bonnet view comes up again after the chase view, so the test sees the rotation being
    // switched off as well as on. A version that only ever enabled it would fail at the third
    // case.
    for (const Case& c : {Case{cameras::kCameraTypeBonnet, false}, Case{cameras::kCameraTypeChase, true},
                          Case{cameras::kCameraTypeBonnet, false}, Case{cameras::kCameraTypeBumper, true}}) {
        m_Scene->SwitchInGameCamera(c.type);
        EXPECT_EQ(c.rotates, map->rotateWithCar) << "camera type " << c.type;
        EXPECT_EQ(c.type, m_Scene->GetCameraControllerManager()->GetInGameCameraType());
    }
}

TEST_F(ZARNSceneTest, SwitchingTheCameraWithoutAPlayerOnlySwitchesTheCamera)
{
    // No driver was added and no player set, so the switch has to skip the reflection step instead
    // of reaching through an empty player.
    m_Scene->SwitchInGameCamera(cameras::kCameraTypeBonnet);
    EXPECT_EQ(cameras::kCameraTypeBonnet, m_Scene->GetCameraControllerManager()->GetInGameCameraType());
}

// ---------------------------------------------------------------- check lines

class ZARNSceneCheckLineTest : public ZARNSceneTest {
protected:
    // The name belongs to the actor, not to the component, so every line needs an actor of its
    // own. The fixture stores these actors because the returned handle would not keep them alive
    // after this function ends.
    template <class T>
    cs::component_ptr<T> Line(const wchar_t* name)
    {
        ActorPtr actor = boost::make_shared<cs::Actor>(name);
        m_LineActors.push_back(actor);
        return Attach<T>(*actor, T::Create());
    }

    std::vector<ActorPtr> m_LineActors;
};

TEST_F(ZARNSceneCheckLineTest, LookupByNameFindsTheFirstExactMatch)
{
    const ZARNScene::CheckLinePtr start = Line<track::CheckLineComponent>(L"start");
    const ZARNScene::CheckLinePtr first = Line<track::CheckLineComponent>(L"checkpoint_1");
    const ZARNScene::CheckLinePtr twin = Line<track::CheckLineComponent>(L"checkpoint_1");
    // Two lines share one name, and the handles are compared by identity, so the lookup has to
    // return the one listed first and not merely one with the right name.
    m_Scene->SetCheckLines({start, first, twin});
    const ZARNScene::CheckLineListPtr traps = Line<track::CheckLineListComponent>(L"speedtraps");
    const ZARNScene::CheckLineListPtr again = Line<track::CheckLineListComponent>(L"speedtraps");
    m_Scene->SetCheckLineLists({traps, again});

    EXPECT_EQ(start, m_Scene->GetCheckLine(L"start"));
    EXPECT_EQ(first, m_Scene->GetCheckLine(L"checkpoint_1"));
    EXPECT_EQ(traps, m_Scene->GetCheckLineList(L"speedtraps"));

    // Actor names are stored in lower case; a caller's capitals, a prefix
    // or a longer name find nothing.
    const wchar_t* misses[] = {L"Start", L"star", L"start ", L"", L"checkpoint_2"};
    // Each name is tried on both lookups, and a miss must give an empty handle rather than the
    // nearest match. The empty string is included because a prefix comparison would accept it for
    // any line.
    for (const wchar_t* miss : misses) {
        EXPECT_FALSE(m_Scene->GetCheckLine(miss)) << qx::String(miss);
        EXPECT_FALSE(m_Scene->GetCheckLineList(miss)) << qx::String(miss);
    }
}

TEST_F(ZARNSceneCheckLineTest, LookupInEmptyListsFindsNothing)
{
    EXPECT_FALSE(m_Scene->GetCheckLine(L"start"));
    EXPECT_FALSE(m_Scene->GetCheckLineList(L"start"));
}

// ---------------------------------------------------------------- the free-road query

class ZARNSceneSpawnTest : public ZARNSceneTest {
protected:
    void SetUp() override
    {
        ZARNSceneTest::SetUp();
        // The scene keeps a plain pointer to this member, so TearDown withdraws it before the
        // scene is destroyed.
        m_Scene->SetRaceObjects(&m_RaceObjects);
    }
    void TearDown() override
    {
        m_Scene->SetRaceObjects(nullptr);
        ZARNSceneTest::TearDown();
    }

    // A race driver on the track at a main-path distance.
    boost::shared_ptr<TestDriver> RaceDriverAt(float distance)
    {
        // The driver has to be in two places: in the scene, which gives it the track, and in the
        // race objects, whose list the query reads. Being in the scene alone does not make it
        // block the road.
        boost::shared_ptr<TestDriver> driver = AddDriver("racer");
        driver->PlaceAt(distance, m_Track.piece.get());
        m_RaceObjects.drivers.push_back(driver);
        return driver;
    }

    // Takes the flags as an int so that tests can pass combinations of bits that have no name of
    // their own.
    bool Clear(float from, float to, int flags = GameObjectFlags::kCarsAndGadgetObjects) const
    {
        return m_Scene->IsSpawnPointClear(from, to, static_cast<GameObjectFlags::GameObjectFlags>(flags));
    }

    TestRaceObjects m_RaceObjects;
};

TEST_F(ZARNSceneSpawnTest, AnEmptyRoadIsClear)
{
    EXPECT_TRUE(Clear(100.0f, 200.0f));
    // A start beyond the end means the stretch runs over the end of the loop, here 900 to 1000 and
    // then 0 to 100.
    EXPECT_TRUE(Clear(900.0f, 100.0f));
}

TEST_F(ZARNSceneSpawnTest, StretchEndsCountInsideAPlainStretchAndOutsideAWrappedOne)
{
    struct Case {
        const char* name;
        float from;
        float to;
        float car;
        bool clear;
    };
    // A plain stretch includes both ends, so cars at 100 and 200 block 100 to 200. A wrapped
    // stretch excludes them, so cars at exactly 900 and 100 leave 900 to 100 clear. In the last
    // case -100 and -50 become 900 and 950, with the car at 925 between them.
    const Case cases[] = {
        {"plain, car inside", 100.0f, 200.0f, 150.0f, false},
        {"plain, car at the start", 100.0f, 200.0f, 100.0f, false},
        {"plain, car at the end", 100.0f, 200.0f, 200.0f, false},
        {"plain, car before", 100.0f, 200.0f, 99.0f, true},
        {"plain, car after", 100.0f, 200.0f, 201.0f, true},
        {"wrapped, car past the path's end", 900.0f, 100.0f, 950.0f, false},
        {"wrapped, car past the loop's start", 900.0f, 100.0f, 50.0f, false},
        {"wrapped, car at its start", 900.0f, 100.0f, 900.0f, true},
        {"wrapped, car at its end", 900.0f, 100.0f, 100.0f, true},
        {"wrapped, car in the middle of the loop", 900.0f, 100.0f, 500.0f, true},
        // Distances are wrapped into the path first: 1150 .. 1250 is 150 .. 250.
        {"beyond a lap, car inside", 1150.0f, 1250.0f, 200.0f, false},
        {"below zero, car inside", -100.0f, -50.0f, 925.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cars of earlier cases stay in the scene but leave the race.
        m_RaceObjects.drivers.clear();
        RaceDriverAt(c.car);
        EXPECT_EQ(c.clear, Clear(c.from, c.to));
    }
}

TEST_F(ZARNSceneSpawnTest, OnlyTheCarBitExaminesAnything)
{
    RaceDriverAt(150.0f);
    struct Case {
        int flags;
        bool clear;
    };
    // The car stands inside the stretch throughout, so only the flags decide. 2 and 4 lack the
    // lowest bit and find nothing, whereas 3 and 31 contain it and find the car.
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{4, true}, Case{1, false}, Case{3, false}, Case{31, false}})
        EXPECT_EQ(c.clear, Clear(100.0f, 200.0f, c.flags)) << "flags " << c.flags;
}

TEST_F(ZARNSceneSpawnTest, DriversOffTheTrackOrDisabledNeverBlock)
{
    struct Case {
        const char* name;
        std::function<void(TestDriver&)> spoil;
    };
    const Case cases[] = {
        {"actor disabled", [](TestDriver& d) { d.GetActor()->SetEnabled(false); }},
        {"parent disabled", [](TestDriver& d) { d.GetActor()->SetParentEnabled(false); }},
        {"no current piece yet", [](TestDriver& d) { d.GetTrackPositionComponent()->currentPiece = nullptr; }},
        {"no track", [](TestDriver& d) { d.GetTrackPositionComponent()->track = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_RaceObjects.drivers.clear();
        boost::shared_ptr<TestDriver> driver = RaceDriverAt(150.0f);
        // The unspoiled driver must block first. Otherwise a driver placed wrongly would make the
        // check after the spoiling pass for no reason.
        EXPECT_FALSE(Clear(100.0f, 200.0f));
        c.spoil(*driver);
        EXPECT_TRUE(Clear(100.0f, 200.0f));
    }
}

TEST_F(ZARNSceneSpawnTest, TrafficCarsBlockTheStretch)
{
    boost::shared_ptr<TestTraffic> traffic = boost::make_shared<TestTraffic>(&m_Log);
    m_Scene->SetTrafficManager(traffic);
    // AddDriver is needed to give the car its track, without which the query would ignore it even
    // though it is in the traffic's list.
    boost::shared_ptr<TestDriver> car = AddDriver("traffic0");
    car->PlaceAt(400.0f, m_Track.piece.get());
    traffic->drivers.push_back(car);

    EXPECT_FALSE(Clear(350.0f, 450.0f));
    EXPECT_TRUE(Clear(100.0f, 200.0f));
    // Only the traffic manager's and the race's lists count, not every
    // driver of the scene.
    traffic->drivers.clear();
    EXPECT_TRUE(Clear(350.0f, 450.0f));
}

// The test track's piece with a straight spline loaded from a scene file:
// along +X from x = -50 (track distance 0) to x = 50 (track distance 100),
// so that gadget positions map to real track distances.
class ZARNSceneGadgetTest : public track::TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        // A real spline is needed because slicks and spike strips are reported as positions, and
        // the query has to turn them into distances. With this one the distance is x + 50, so x =
        // 20 lies at 70 m.
        support::SceneRecord spline("TrackSplineComponent");
        spline
            .Objects("NodesStructs", {support::TrackSceneBuilder::SplineNode(0.0f, 100.0f, -50.0f, 0.0f),
                                      support::TrackSceneBuilder::SplineNode(100.0f, 0.0f, 50.0f, 0.0f)})
            .Float("Length", 100.0f)
            .Float("StartDistance", 0.0f);
        ASSERT_TRUE(Load({{"road", {spline}, {}}}));
        const cs::component_ptr<track::TrackSplineComponent> loaded =
            cs::component_ptr_cast<track::TrackSplineComponent>(
                m_Deserializer->FindComponent(L"/road", track::TrackSplineComponent::Type()));
        // A failed cast gives an empty handle, and stopping here keeps it out of the piece's
        // spline list.
        ASSERT_TRUE(loaded);
        // The spline joins the piece before the race scene receives the track, so the scene is
        // handed a road that is already complete.
        m_Track.piece->splines.push_back(loaded);

        m_RaceScene.reset(new ZARNScene);
        m_ComponentScene = boost::make_shared<cs::Scene>();
        m_ComponentScene->AddRootActor(m_Track.actor);
        m_RaceScene->SetScene(m_ComponentScene);
        m_RaceScene->SetTrackComponent(m_Track.component);
        m_RaceScene->SetRaceObjects(&m_RaceObjects);
    }
    void TearDown() override
    {
        // The race scene goes before the base fixture is torn down, because its track uses a
        // spline that was loaded through that fixture.
        m_RaceScene.reset();
        m_ComponentScene.reset();
        TrackSceneTest::TearDown();
    }

    bool Clear(float from, float to, int flags = GameObjectFlags::kCarsAndGadgetObjects) const
    {
        return m_RaceScene->IsSpawnPointClear(from, to, static_cast<GameObjectFlags::GameObjectFlags>(flags));
    }

    TestTrack m_Track;
    boost::shared_ptr<cs::Scene> m_ComponentScene;
    boost::shared_ptr<ZARNScene> m_RaceScene;
    TestRaceObjects m_RaceObjects;
};

TEST_F(ZARNSceneGadgetTest, GadgetObjectsOnTheRoadBlockTheStretch)
{
    // Checks the mapping the cases rest on. The 3 m to the side must not change the distance along
    // the road.
    ASSERT_NEAR(70.0f, m_Track.component->GetSplineCoordinate(Vector3(20.0f, 0.0f, 3.0f)).distance, 0.01f);
    struct Case {
        const char* name;
        std::function<void(TestRaceObjects&)> lay;
    };
    // Each lies 70 m down the road.
    const Case cases[] = {
        {"a roadblock", [](TestRaceObjects& o) { o.roadBlocks.push_back(70.0f); }},
        {"an oil slick", [](TestRaceObjects& o) { o.oilSlicks.push_back(Vector3(20.0f, 0.0f, 3.0f)); }},
        {"the second slick",
         [](TestRaceObjects& o) {
             o.oilSlicks = {Vector3(-45.0f, 0.0f, 0.0f), Vector3(20.0f, 0.0f, -3.0f)};
         }},
        {"a spike strip", [](TestRaceObjects& o) { o.spikeStrips.push_back(Vector3(20.0f, 0.0f, 0.0f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object empties all four lists at once. The scene's pointer stays valid because
        // the member is assigned to and not replaced.
        m_RaceObjects = TestRaceObjects();
        c.lay(m_RaceObjects);
        EXPECT_FALSE(Clear(60.0f, 80.0f));
        // The same gadget is tested on a wrapped stretch, 900 to 1000 and then 0 to 75, which
        // contains 70. The two stretches after it end and begin just short of the gadget, and the
        // last call shows that flags without the car bit ignore gadgets too.
        EXPECT_FALSE(Clear(900.0f, 75.0f));
        EXPECT_TRUE(Clear(20.0f, 60.0f));
        EXPECT_TRUE(Clear(80.0f, 900.0f));
        EXPECT_TRUE(Clear(60.0f, 80.0f, GameObjectFlags::kRoadBlockSurroundings));
    }
}

TEST_F(ZARNSceneGadgetTest, TheSceneDeletesTheDeserializersItWasGiven)
{
    // The sanitizer's leak check sees one that is never deleted, and a
    // double delete stops the run.
    m_RaceScene->SetSceneDeserializer(m_Deserializer.release());
    cs::SceneDeserializer* second = cs::SceneDeserializer::NewInstance(L"/tracks/test.scene.sb", m_Cache);
    ASSERT_NE(nullptr, second);
    m_RaceScene->SetSceneDeserializer(second);
    // Setting the pointer it already holds must neither delete the object nor record it for a
    // second deletion when the scene goes.
    m_RaceScene->SetSceneDeserializer(second);
    m_RaceScene.reset();
}

TEST_F(ZARNSceneSpawnTest, WithoutRaceObjectsOnlyTheTrafficIsExamined)
{
    RaceDriverAt(150.0f);
    m_RaceObjects.roadBlocks.push_back(150.0f);
    // With the race objects withdrawn, neither the car nor the roadblock at 150 m can be seen, and
    // this fixture has no traffic, so the stretch counts as clear.
    m_Scene->SetRaceObjects(nullptr);
    EXPECT_TRUE(Clear(100.0f, 200.0f));
}

TEST_F(ZARNSceneSpawnTest, BadDistancesAreRefusedWithALogLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float from;
        float to;
    };
    // Covers a NaN on either side and an infinity of either sign. The road is empty, so a false
    // answer can come only from the refusal and not from something standing in the way.
    for (const Case& c : {Case{nan, 10.0f}, Case{10.0f, nan}, Case{-inf, 10.0f}, Case{10.0f, inf}}) {
        // Starts as true, the opposite of the expected result, so a call that was not made would
        // be noticed.
        bool clear = true;
        const std::string log = qx::testsupport::CapturedStderr([&] { clear = Clear(c.from, c.to); });
        EXPECT_FALSE(clear) << c.from << " .. " << c.to;
        EXPECT_NE(std::string::npos, log.find("IsSpawnPointClear")) << log;
    }
}

// ---------------------------------------------------------------- a scene without a track

TEST(ZARNSceneWithoutTrack, IsGuardedWithALogLine)
{
    CallLog log;
    std::string output;
    bool clear = true;
    // The scene's whole life lies inside the capture, from construction to reset, so that
    // complaints raised while it is assembled or destroyed are part of the searched text too.
    output = qx::testsupport::CapturedStderr([&] {
        boost::shared_ptr<ZARNScene> scene(new ZARNScene);
        scene->GetPhysicsWorld()->SetUseReducedPhysics(false);
        scene->SetScene(boost::make_shared<cs::Scene>());
        ActorPtr cameraActor = boost::make_shared<cs::Actor>(L"camera");
        cameraActor->AddComponent(cs::transforms::TransformComponent::Create());
        cameraActor->AddComponent(cs::component_ptr<cs::Component>(new cs::cameras::CameraComponent()));
        scene->GetCameraControllerManager()->SetCameraComponent(
            cameraActor->FindComponent<cs::cameras::CameraComponent>());
        boost::shared_ptr<TestDriver> driver = boost::make_shared<TestDriver>("lonely", &log);
        scene->AddDriver(driver);
        scene->Update(qx::Timestep(33));
        // The second frame is what makes the check for a single complaint meaningful.
        scene->Update(qx::Timestep(33));
        // Without a track the query cannot tell where anything is, so it answers "not clear" and
        // nothing gets placed on an unknown road.
        clear = scene->IsSpawnPointClear(0.0f, 10.0f, GameObjectFlags::kCarsAndGadgetObjects);
        // Nothing to look for needs no road.
        EXPECT_TRUE(scene->IsSpawnPointClear(0.0f, 10.0f, GameObjectFlags::kRoadBlockSurroundings));
        scene->SwitchInGameCamera(cameras::kCameraTypeChase);
        // Destroying a scene that had no track to take out must work as well. It happens while the
        // camera actor and the driver are still alive.
        scene.reset();
    });
    EXPECT_FALSE(clear);
    // The missing track costs the frame its sky and its culling only; the driver still gets its
    // sub-step and its frame update in both frames.
    EXPECT_EQ((CallLog{"lonely.Update(33)", "lonely.FrameUpdate(33)", "lonely.Update(33)", "lonely.FrameUpdate(33)"}),
              log);
    // The frame's complaint comes once, not every frame.
    const std::string line = "the scene has no track; no sky, no culling";
    const size_t first = output.find(line);
    ASSERT_NE(std::string::npos, first) << output;
    // Searching on from one character past the first match finds any repeat of the line.
    EXPECT_EQ(std::string::npos, output.find(line, first + 1)) << output;
    EXPECT_NE(std::string::npos, output.find("IsSpawnPointClear")) << output;
}

}  // namespace
}  // namespace layers
}  // namespace zarn

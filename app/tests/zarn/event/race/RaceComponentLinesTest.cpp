// The race component's services around the track, on a straight road
// built in code and prefabs read from a memory file system through the
// race's own object cache.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "TestRaceComponent.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneRecord.h"
#include "vectormath/Quat.h"
#include "zarn/ComponentTypes.h"
#include "zarn/cameras/BonnetCameraController.h"
#include "zarn/cameras/BumperCameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/ChaseCameraController.h"
#include "zarn/car/effects/WheelEffectsComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"
#include "zarn/traffic/TrafficManager.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// SetUp mounts the root of the memory file system at /t, so the file added there as
// /line.prefabs.sb is opened under this path.
const wchar_t kLinePrefab[] = L"/t/line.prefabs.sb";
// No file is added under this name, which makes it the path for the load failures.
const wchar_t kMissingPrefab[] = L"/t/none.prefabs.sb";
constexpr float kRoadLength = 200.0f;
// The edges lie at different distances from the spline, so a swapped or mirrored side shows. It
// also tells the spline from the middle of the road, which would be at (-6 + 5) / 2 = -0.5.
constexpr float kLeftEdge = -6.0f;
constexpr float kRightEdge = 5.0f;

// A line prefab whose two flares the test asks for, added to what the file
// gives; counts its calls so that the line is seen to come through here.
class LineRace : public racetest::TestRaceComponent {
public:
    // Leaves the placing to the base method and then hangs the wanted flares below the actor it
    // returns. A failed load is passed on as an empty pointer, with no flares made, but the call
    // is still counted.
    ActorPtr InstancePrefabAtPosition(const TrackPositionPtr& position, const qx::String& path) override
    {
        ++instanced;
        const ActorPtr actor = RaceComponent::InstancePrefabAtPosition(position, path);
        if (!actor)
            return actor;
        for (const wchar_t* name : flares) {
            const ActorPtr flare = boost::make_shared<cs::Actor>(qx::String(name));
            // The flare needs a transform of its own before its place can be set, and before the
            // race moves it to the edge of the road.
            flare->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
            flare->GetTransformComponent()->SetLocalPosition(kPrefabFlarePosition);
            actor->AddChild(flare);
        }
        return actor;
    }

    // Away from zero on two axes, so a flare left where the prefab put it can be told from one
    // moved to a road edge, whose y is 0.
    static const Vector3 kPrefabFlarePosition;
    std::vector<const wchar_t*> flares;
    int instanced = 0;
};

const Vector3 LineRace::kPrefabFlarePosition(0.0f, 1.0f, 2.0f);

// Gives each test a fresh road, scene, object cache and race. The spline, node, path and position
// are plain members that the component pointers merely refer to, so they have to live as long as
// anything that was handed such a pointer. SetUp leaves a road along +x; a test that needs another
// direction calls Road again before it asks for a position.
class RaceLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The prefab names its component by type name, so the types have to be registered before a
        // prefab is read.
        zarn::RegisterComponentTypes();
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        support::SceneRecord transform("TransformComponent");
        m_Files->AddFile(L"/line.prefabs.sb", support::ContentPrefabBuilder::Prefab({transform}));
        // The file system is reached through one global object, so mounts left by another test are
        // dropped here, and TearDown drops this one.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/t", qx::VFS::ReadOnly);

        m_Scene = boost::make_shared<layers::ZARNScene>();
        m_Scene->SetScene(boost::make_shared<cs::Scene>());
        m_Race.SetServices(Services());
        // InstancePrefabAtPosition takes no scene argument and places its actor in the scene set
        // here.
        m_Race.SetZARNScene(m_Scene);
        Road(Vector3(1.0f, 0.0f, 0.0f));
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // The lambdas capture the fixture and look at its fields when they are called. A test can
    // therefore change reducedPhysics after SetUp and the race sees the new value.
    RaceComponent::Services Services()
    {
        RaceComponent::Services services;
        services.m_PlayWhiteFlash = [this](float seconds) { flashes.push_back(seconds); };
        services.m_GetObjectCache = [this]() { return &m_Cache; };
        services.m_UseReducedPhysics = [this]() { return reducedPhysics; };
        return services;
    }

    // A straight road from the origin along the tangent.
    void Road(const Vector3& tangent)
    {
        // Emptied first, because SetUp has already built one road when a test asks for another.
        m_Spline.nodes.clear();
        for (float at : {0.0f, kRoadLength}) {
            boost::shared_ptr<track::TrackSplineNode> node = boost::make_shared<track::TrackSplineNode>();
            node->startDistance = at;
            // The first node spans the whole road and the second one just closes it, with a length
            // of 0.
            node->length = at == 0.0f ? kRoadLength : 0.0f;
            node->cornerRadius = 0.0f;
            node->minimumRoadWidth = kLeftEdge;
            node->maximumRoadWidth = kRightEdge;
            // The track reaches 1 m further than the road on both sides, from -7 to 6, so a flare
            // set by the track's width instead of the road's would miss its expected place.
            node->minimumTrackWidth = kLeftEdge - 1.0f;
            node->maximumTrackWidth = kRightEdge + 1.0f;
            node->position = tangent * at;
            node->tangent = tangent;
            // The second value is the inverse of the node's length, 1 / 200 = 0.005 for the first
            // node. The end node has length 0 and gets 0 here, which avoids a division by zero.
            m_Spline.nodes.push_back({node, at == 0.0f ? 1.0f / kRoadLength : 0.0f});
        }
        m_Spline.length = kRoadLength;
        m_Spline.startDistance = 0.0f;
        m_Node.parentSpline = cs::component_ptr<track::TrackSplineComponent>(&m_Spline);
        m_Path.pathNodes.clear();
        m_Path.pathNodes.push_back(cs::component_ptr<track::PathNodeComponent>(&m_Node));
        m_Path.startDistance = 0.0f;
        m_Path.endDistance = kRoadLength;
    }

    // Returns a pointer to the fixture's single position and not a new one. A second call moves
    // the position that an earlier pointer refers to, so a test can work with one place at a time,
    // or has to take the spline point info first.
    RaceComponent::TrackPositionPtr At(float distance, float offset)
    {
        m_Position.path = cs::component_ptr<track::PathComponent>(&m_Path);
        m_Position.distance = distance;
        m_Position.offset = offset;
        return RaceComponent::TrackPositionPtr(&m_Position);
    }

    static void ExpectNear(const Vector3& expected, const Vector3& actual)
    {
        EXPECT_NEAR(expected.getX(), actual.getX(), 1e-4f);
        EXPECT_NEAR(expected.getY(), actual.getY(), 1e-4f);
        EXPECT_NEAR(expected.getZ(), actual.getZ(), 1e-4f);
    }
    // Compares component by component, so q and -q count as different although they describe the
    // same turn. The expected values have to carry the sign that the race's own calculation gives.
    static void ExpectNear(const Quat& expected, const Quat& actual)
    {
        EXPECT_NEAR(expected.getX(), actual.getX(), 1e-5f);
        EXPECT_NEAR(expected.getY(), actual.getY(), 1e-5f);
        EXPECT_NEAR(expected.getZ(), actual.getZ(), 1e-5f);
        EXPECT_NEAR(expected.getW(), actual.getW(), 1e-5f);
    }

    // One entry for each white flash asked of the services, holding its length in seconds.
    std::vector<float> flashes;
    bool reducedPhysics = false;
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<layers::ZARNScene> m_Scene;
    track::TrackSplineComponent m_Spline;
    track::PathNodeComponent m_Node;
    track::PathComponent m_Path;
    track::TrackFixedPositionComponent m_Position;
    // Declared last and so destroyed first, while the cache, the scene and the road it refers to
    // still exist.
    LineRace m_Race;
};

TEST_F(RaceLinesTest, APrefabIsTurnedToTheRoadAtItsPosition)
{
    // A turn by an angle has the sine and cosine of half that angle in its quaternion. For a
    // quarter turn both are sin 45° = cos 45° = 0.7071; for the half turn in the second case they
    // are 1 and 0.
    const float kHalf = std::sqrt(0.5f);
    const struct {
        const char* name;
        Vector3 tangent;
        Quat rotation;
    } cases[] = {
        // Sideways (-1, 0, 0): a = atan2(1, 0), a quarter turn about y.
        {"sideways (-1, 0, 0)", Vector3(0.0f, 0.0f, 1.0f), Quat(0.0f, kHalf, 0.0f, kHalf)},
        // Sideways (0, 0, 1): a = atan2(0, -1), a half turn.
        {"sideways (0, 0, 1)", Vector3(1.0f, 0.0f, 0.0f), Quat(0.0f, 1.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The road is rebuilt before the position is asked for its point, so the info belongs to
        // the new tangent.
        Road(c.tangent);
        const RaceComponent::TrackPositionPtr position = At(50.0f, 2.0f);
        const RaceComponent::ActorPtr actor = m_Race.InstancePrefabAtPosition(position, qx::String(kLinePrefab));
        ASSERT_TRUE(actor);
        ASSERT_TRUE(actor->GetTransformComponent());
        EXPECT_EQ(actor->GetScene(), m_Scene->GetScene().get()) << "placed in the race scene";
        // The prefab stands at the point with the 2 m offset applied. A crossable line differs
        // here: it goes on the spline itself.
        ExpectNear(position->GetSplinePointInfo().position, actor->GetTransformComponent()->GetLocalPosition());
        ExpectNear(c.rotation, actor->GetTransformComponent()->GetLocalRotation());
    }
}

TEST_F(RaceLinesTest, ALineIsCentredOnTheRoadWithItsFlaresAtTheEdges)
{
    // The flares' expected tilt about x. The quaternion takes half the angle, so -0.1745155 rad
    // stands for a turn of -0.349031 rad, close to -20 degrees.
    const Quat tilt(std::sin(-0.1745155f), 0.0f, 0.0f, std::cos(-0.1745155f));
    // The three cases cover both flares moved, one flare absent from the prefab, and edges too
    // near the spline to be used. With edges at -0.00005 and 0.00005 the flares keep their prefab
    // place but are still tilted. In the second case leftAt is not looked at, since there is no
    // left flare to compare.
    const struct {
        const char* name;
        std::vector<const wchar_t*> flares;
        float left;
        float right;
        Vector3 leftAt;
        Vector3 rightAt;
    } cases[] = {
        {"both flares", {L"flare1", L"flare2"}, kLeftEdge, kRightEdge, Vector3(0.0f, 0.0f, kLeftEdge),
         Vector3(0.0f, 0.0f, kRightEdge)},
        {"the left flare missing", {L"flare2"}, kLeftEdge, kRightEdge, Vector3(0.0f), Vector3(0.0f, 0.0f, kRightEdge)},
        {"edges on the centre keep the prefab's place", {L"flare1", L"flare2"}, -0.00005f, 0.00005f,
         LineRace::kPrefabFlarePosition, LineRace::kPrefabFlarePosition},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the widths change from case to case; the spline, its length and its direction stay
        // as SetUp built them.
        for (auto& node : m_Spline.nodes) {
            node.node->minimumRoadWidth = c.left;
            node.node->maximumRoadWidth = c.right;
        }
        m_Race.flares = c.flares;
        // The race is shared by the cases, so the counter starts again for each of them.
        m_Race.instanced = 0;
        const RaceComponent::TrackPositionPtr position = At(80.0f, 3.0f);
        const RaceComponent::ActorPtr line =
            m_Race.CreateCrossableLine(m_Scene, qx::String(kLinePrefab), position);
        ASSERT_TRUE(line);
        // CreateCrossableLine has to reach the override, because a direct call to the base method
        // would give a line without the test's flares and leave the counter at 0.
        EXPECT_EQ(1, m_Race.instanced) << "made through the virtual table";
        const track::TrackSplinePointInfo info = position->GetSplinePointInfo();
        ExpectNear(info.splinePosition, line->GetTransformComponent()->GetLocalPosition());
        // The road runs along x, so the offset shows in z alone. The two points lie 3 m apart
        // there, which proves that the check above really tells the spline point from the offset
        // one.
        EXPECT_GT(std::fabs(info.position.getZ() - info.splinePosition.getZ()), 2.9f) << "the offset was 3 m";
        const RaceComponent::ActorPtr left = line->FindChild(qx::String(L"flare1"));
        const RaceComponent::ActorPtr right = line->FindChild(qx::String(L"flare2"));
        // Two wanted flares mean that the left one exists. With only flare2 in the list the line
        // has to come out whole without it.
        EXPECT_EQ(c.flares.size() == 2, static_cast<bool>(left));
        if (left) {
            ExpectNear(c.leftAt, left->GetTransformComponent()->GetLocalPosition());
            // Children are placed relative to the line, so the tilt and the edge distances are
            // local values that do not depend on the road's direction.
            ExpectNear(tilt, left->GetTransformComponent()->GetLocalRotation());
        }
        ASSERT_TRUE(right);
        ExpectNear(c.rightAt, right->GetTransformComponent()->GetLocalPosition());
        ExpectNear(tilt, right->GetTransformComponent()->GetLocalRotation());
    }
}

TEST_F(RaceLinesTest, NoPositionOrNoPrefabGivesNoLineAndALogLine)
{
    // A position that exists but has no path. It has to be refused like an empty pointer, before
    // its point on the spline is asked for.
    track::TrackFixedPositionComponent pathless;
    const struct {
        const char* name;
        RaceComponent::TrackPositionPtr position;
        const wchar_t* prefab;
        const char* logged;
    } cases[] = {
        {"an empty position", RaceComponent::TrackPositionPtr(), kLinePrefab, "no track position"},
        {"a position on no path", RaceComponent::TrackPositionPtr(&pathless), kLinePrefab, "no track position"},
        {"a prefab that does not load", At(10.0f, 0.0f), kMissingPrefab, "does not load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceComponent::ActorPtr line;
        RaceComponent::ActorPtr placed;
        // Both calls run under one capture, so the log holds the lines of both. Looking for the
        // name CreateCrossableLine as well shows that this method reports its own failure.
        const std::string log = qx::testsupport::CapturedStderr([&] {
            line = m_Race.CreateCrossableLine(m_Scene, qx::String(c.prefab), c.position);
            placed = m_Race.InstancePrefabAtPosition(c.position, qx::String(c.prefab));
        });
        EXPECT_FALSE(line);
        EXPECT_FALSE(placed);
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        EXPECT_NE(std::string::npos, log.find("CreateCrossableLine")) << log;
    }
    // Position and prefab are good this time, so the lack of a scene is the one thing that can
    // make the call fail.
    m_Race.SetZARNScene(boost::shared_ptr<layers::ZARNScene>());
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { EXPECT_FALSE(m_Race.InstancePrefabAtPosition(At(10.0f, 0.0f), qx::String(kLinePrefab))); });
    EXPECT_NE(std::string::npos, log.find("no race scene")) << log;
}

TEST_F(RaceLinesTest, ALineIsFoundByTheNameOfARootActor)
{
    // Has the right kind of name but no position component, so finding the actor alone is not
    // enough.
    const RaceComponent::ActorPtr bare = boost::make_shared<cs::Actor>(qx::String(L"finish"));
    const RaceComponent::ActorPtr placed = boost::make_shared<cs::Actor>(qx::String(L"start"));
    // The plain pointer is kept for the comparison below; the component itself is handed to the
    // actor.
    track::TrackFixedPositionComponent* fixed = new track::TrackFixedPositionComponent();
    placed->AddComponent(cs::component_ptr<cs::Component>(fixed));
    m_Scene->GetScene()->AddRootActor(bare);
    m_Scene->GetScene()->AddRootActor(placed);

    EXPECT_EQ(fixed, RaceComponent::GetPositionOfLine(qx::String(L"start"), m_Scene).get());
    // The first name belongs to the actor without a position. The others differ from "start" in
    // case, in length or altogether, which shows that the whole name has to match exactly.
    for (const wchar_t* name : {L"finish", L"Start", L"star", L"nothing"}) {
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { EXPECT_FALSE(RaceComponent::GetPositionOfLine(qx::String(name), m_Scene)); });
        EXPECT_NE(std::string::npos, log.find("no line")) << log;
    }
    // An empty scene has to give an empty position too. The capture keeps the expected message out
    // of the test's output.
    qx::testsupport::CapturedStderr([&] {
        EXPECT_FALSE(RaceComponent::GetPositionOfLine(qx::String(L"start"), boost::shared_ptr<layers::ZARNScene>()));
    });
}

TEST_F(RaceLinesTest, ARespawnResetsTheChaseCameraAndFlashesWhiteOnce)
{
    const boost::shared_ptr<cameras::CameraControllerManager>& cameras = m_Scene->GetCameraControllerManager();
    ASSERT_TRUE(cameras);
    boost::shared_ptr<cameras::ChaseCameraController> chase = boost::make_shared<cameras::ChaseCameraController>();
    cameras->SetInGameCameras(boost::make_shared<cameras::BumperCameraController>(),
                              boost::make_shared<cameras::BonnetCameraController>(), chase);
    // The chase camera follows this car's transform. It is a separate actor from the driver's
    // body, so the camera check does not depend on where the body is put.
    const RaceComponent::ActorPtr car = boost::make_shared<cs::Actor>(qx::String(L"car"));
    car->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
    chase->carTransform = cs::component_ptr<cs::transforms::TransformComponent>(car->GetTransformComponent());
    // Cleared by hand so that a true value after the respawn can only come from the respawn.
    chase->resetSprings = false;

    // A car lying on its side off the road, still rolling.
    const RaceComponent::ActorPtr body = boost::make_shared<cs::Actor>(qx::String(L"player"));
    body->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
    physics::RigidBodyComponent* rigid = new physics::RigidBodyComponent();
    body->AddComponent(cs::component_ptr<cs::Component>(rigid));
    track::TrackPositionComponent* position = new track::TrackPositionComponent();
    body->AddComponent(cs::component_ptr<cs::Component>(position));
    const boost::shared_ptr<car::RaycastDriver> driver = boost::make_shared<car::RaycastDriver>(body);
    rigid->SetPosition(Vector3(40.0f, 3.0f, 25.0f));
    // A quarter turn about z, which tips the car's up axis from +y to -x. The check of column 1
    // below sees it back at +y.
    rigid->SetRotation(Quat(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    rigid->SetLinearVelocity(Vector3(5.0f, 0.0f, 0.0f));

    // Taken as a value here, so the later call of At for the missing driver does not change it.
    const track::TrackSplinePointInfo info = At(30.0f, 2.0f)->GetSplinePointInfo();
    position->pointInfo = info;
    m_Race.RespawnDriver(driver, info);
    EXPECT_EQ(std::vector<float>{1.0f}, flashes);
    EXPECT_TRUE(chase->resetSprings) << "the chase camera was turned behind the car";
    const Vectormath::Aos::Matrix4 world = rigid->GetWorldTransform();
    ExpectNear(info.position, world.getTranslation());
    // The car's own z axis points against the tangent, so the car looks along -z. On this road
    // column 2 has to be (-1, 0, 0).
    ExpectNear(-info.tangent, world.getCol(2).getXYZ());
    ExpectNear(Vector3(0.0f, 1.0f, 0.0f), world.getCol(1).getXYZ());
    // The 5 m/s sideways roll has to be gone, or the car would drift away from the place it was
    // just put.
    ExpectNear(Vector3(0.0f), rigid->GetLinearVelocity());

    // Without a driver the call has to return before the flash; the size check compares with the
    // one flash from above.
    qx::testsupport::CapturedStderr([&] {
        m_Race.RespawnDriver(boost::shared_ptr<car::RaycastDriver>(), At(30.0f, 0.0f)->GetSplinePointInfo());
    });
    EXPECT_EQ(1u, flashes.size()) << "no driver, no flash";
}

// A traffic pool without cars: only its spawning switch shows.
class StandInTraffic : public traffic::TrafficManager {
public:
    StandInTraffic() {}
};

TEST_F(RaceLinesTest, TrafficIsSwitchedWithItsSpawning)
{
    const boost::shared_ptr<StandInTraffic> traffic = boost::make_shared<StandInTraffic>();
    m_Scene->SetTrafficManager(traffic);
    m_Race.EnableTraffic();
    EXPECT_TRUE(traffic->spawningEnabled);
    m_Race.DisableTraffic();
    EXPECT_FALSE(traffic->spawningEnabled);

    // The pool is taken out of the scene but kept alive by the local pointer, so its switch can
    // still be read. Enabling with no pool must leave it at false, and disabling with no scene
    // must return without touching one.
    m_Scene->SetTrafficManager(boost::shared_ptr<traffic::TrafficManager>());
    m_Race.EnableTraffic();
    m_Race.SetZARNScene(boost::shared_ptr<layers::ZARNScene>());
    m_Race.DisableTraffic();
    EXPECT_FALSE(traffic->spawningEnabled) << "no scene or no traffic: nothing changes";
}

TEST_F(RaceLinesTest, WheelSmokeGoesUnderEveryAnchorUnlessPhysicsIsReduced)
{
    // Both settings go through the same race. A new car is built for each pass, so children from
    // the first pass cannot be counted in the second.
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced physics" : "full physics");
        reducedPhysics = reduced;
        const RaceComponent::ActorPtr car = boost::make_shared<cs::Actor>(qx::String(L"car"));
        std::vector<RaceComponent::ActorPtr> anchors;
        // The anchors sit one level below the wheels, so a search through the car's direct
        // children would miss them.
        for (const wchar_t* wheel : {L"wheel_fl", L"wheel_rr"}) {
            const RaceComponent::ActorPtr w = boost::make_shared<cs::Actor>(qx::String(wheel));
            // Both anchors carry the same name, so the search has to go on after its first find.
            anchors.push_back(boost::make_shared<cs::Actor>(qx::String(L"wheelsmoke")));
            w->AddChild(anchors.back());
            car->AddChild(w);
        }
        // An actor that is no anchor, to show that smoke depends on the name and is not hung under
        // each part of the car.
        const RaceComponent::ActorPtr plain = boost::make_shared<cs::Actor>(qx::String(L"body"));
        car->AddChild(plain);

        // Any prefab that loads will do as smoke here, so the line's prefab is used again.
        m_Race.InitWheelSmoke(car, qx::String(kLinePrefab));
        for (const RaceComponent::ActorPtr& anchor : anchors) {
            // Full physics gives one child, the smoke prefab's actor, and a wheel effects
            // component on the anchor itself. Reduced physics gives neither.
            EXPECT_EQ(reduced ? 0u : 1u, anchor->GetChildren().size());
            EXPECT_EQ(!reduced, static_cast<bool>(anchor->FindComponent<car::WheelEffectsComponent>()));
        }
        EXPECT_TRUE(plain->GetChildren().empty());
        EXPECT_FALSE(plain->FindComponent<car::WheelEffectsComponent>());
    }
}

TEST_F(RaceLinesTest, ASmokePrefabThatDoesNotLoadAddsNoWheelEffects)
{
    const RaceComponent::ActorPtr car = boost::make_shared<cs::Actor>(qx::String(L"car"));
    const RaceComponent::ActorPtr anchor = boost::make_shared<cs::Actor>(qx::String(L"wheelsmoke"));
    car->AddChild(anchor);
    // The prefab has to be loaded before the effects component is added, or the anchor would be
    // left with effects that have no smoke to drive.
    qx::testsupport::CapturedStderr([&] { m_Race.InitWheelSmoke(car, qx::String(kMissingPrefab)); });
    EXPECT_TRUE(anchor->GetChildren().empty());
    EXPECT_FALSE(anchor->FindComponent<car::WheelEffectsComponent>());
}

}  // namespace
}  // namespace event
}  // namespace zarn

namespace zarn {
namespace event {
namespace {

// Stand-ins for the modes' tutorial and cinematic states, known to the race
// only by their type's name.
class TutorialState : public racetest::PlaceholderState {
public:
    TutorialState() : racetest::PlaceholderState(0.0f) {}
    static const qx::componentsold::ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<TutorialState>(L"TutorialStateComponent",
                                                                     RaceStateComponent::Type(), nullptr, nullptr);
    }
    // The race asks the state object for its type, so without this override the state would pass
    // for the placeholder it derives from.
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }
};

class CinematicState : public racetest::PlaceholderState {
public:
    CinematicState() : racetest::PlaceholderState(0.0f) {}
    static const qx::componentsold::ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<CinematicState>(L"CinematicStateComponent",
                                                                      RaceStateComponent::Type(), nullptr, nullptr);
    }
    // Overridden for the same reason as in the tutorial state: the two differ from a plain
    // placeholder by this answer alone.
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }
};

TEST_F(RaceLinesTest, TheHUDIsDrawnOnlyInTheInRaceAndTutorialStates)
{
    // Owns the actors of the states made below, so it has to stay alive for the whole test.
    const RaceComponent::ActorPtr holder = boost::make_shared<cs::Actor>(qx::String(L"states"));
    const RaceComponent::StatePtr intro = m_Race.CreatePlaceholderState<racetest::PlaceholderState>(
        holder.get(), new racetest::PlaceholderState(0.0f));
    const RaceComponent::StatePtr inRace = m_Race.CreatePlaceholderState<state::InRaceStateComponent>(holder.get());
    const RaceComponent::StatePtr tutorial = m_Race.CreatePlaceholderState<TutorialState>(holder.get());
    const RaceComponent::StatePtr outro = m_Race.CreatePlaceholderState<CinematicState>(holder.get());
    const RaceComponent::StatePtr quietOutro = m_Race.CreatePlaceholderState<CinematicState>(holder.get());
    // Just one of the two outros gets the flag, so its messages come from the flag and not from
    // the type.
    outro->SetShowHUDMessages(true);
    // The flag must not turn the in-race state into an outro: the HUD is drawn there, yet the
    // question about outro messages is still answered with false.
    inRace->SetShowHUDMessages(true);
    m_Race.SetInRaceState(inRace);

    // The two answers exclude each other in this table: a state draws the full HUD, or only
    // messages, or nothing.
    const struct {
        const char* name;
        RaceComponent::StatePtr state;
        bool hud;
        bool outroMessages;
    } cases[] = {
        {"no state", RaceComponent::StatePtr(), false, false},
        {"intro", intro, false, false},
        {"in race, its own flag set", inRace, true, false},
        {"tutorial", tutorial, true, false},
        {"an outro that shows messages", outro, false, true},
        {"an outro that does not", quietOutro, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Race.SetNextState(c.state);
        m_Race.AdvanceState(false);
        // Stops the case if the switch did not happen, since both answers depend on the current
        // state.
        ASSERT_EQ(c.state, m_Race.GetCurrentState());
        EXPECT_EQ(c.hud, m_Race.ShouldDrawHUD());
        EXPECT_EQ(c.outroMessages, m_Race.ShouldDrawHUDMessagesInOutro());
    }
}

}  // namespace
}  // namespace event
}  // namespace zarn

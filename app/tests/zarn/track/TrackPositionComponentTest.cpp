/*
 * Checks how a track position component turns an actor's world transform, or a spline coordinate
 * given directly, into path distance, spline offset, path node and driving direction. The fixture
 * loads a square loop of four side actors from an in-memory scene, collects their path nodes in a
 * search object and hooks that into the component as its track. Tests then place the actor, run an
 * update and compare the getters with the numbers they put in. The search holds plain pointers to
 * the loaded nodes, so it is usable only while the scene is loaded.
 */
#include "zarn/track/TrackPositionComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "TrackSceneTest.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "vectormath/Quat.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackPositionSearch.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using support::SceneActor;
using support::SceneRecord;
using Vectormath::Aos::Vector3;

constexpr float kSide = 100.0f;
constexpr float kLoop = 4.0f * kSide;
constexpr float kPi = 3.14159265f;

// Corner and direction of travel of each side of the square loop.
const float kCorners[4][2] = {{0.0f, 0.0f}, {kSide, 0.0f}, {kSide, -kSide}, {0.0f, -kSide}};
const float kTangents[4][2] = {{1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}};

// Stands in for the track: projects onto the nearest of the given path
// nodes' splines; an empty list is a track without pieces.
class NearestSplineSearch : public TrackPositionSearch {
public:
    // Asks each node's spline for its point nearest to the position and keeps the one with the
    // smallest squared distance in x and z; height does not count. The comparison is strict, so of
    // two equally near splines the earlier in the list wins. An empty list returns false and
    // leaves placement untouched.
    bool Project(const Vector3& position, TrackPlacement& placement) const override
    {
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i < nodes.size(); ++i) {
            const TrackSplinePointInfo info = nodes[i]->parentSpline->CalculateSplineInfo(position);
            const float dx = info.splinePosition.getX() - position.getX();
            const float dz = info.splinePosition.getZ() - position.getZ();
            if (dx * dx + dz * dz < best) {
                best = dx * dx + dz * dz;
                placement.pointInfo = info;
                placement.pathIndex = static_cast<int>(i);
                placement.pathNode = cs::component_ptr<PathNodeComponent>(nodes[i]);
            }
        }
        return !nodes.empty();
    }
    TrackPieceComponent* GetTrackPieceComponent(const Vector3&) const override { return nullptr; }

    std::vector<PathNodeComponent*> nodes;
};

// Builds one side as an actor carrying both a path node and the spline it refers to, so
// ParentSpline names the actor itself. The previous neighbour adds 3 before the modulo instead of
// subtracting 1, so that side 0 gives 3 and not -1.
SceneActor SideActor(int side)
{
    const std::string name = "s" + std::to_string(side);
    SceneRecord node("PathNodeComponent");
    node.Reference("ParentPath", "/loop")
        .Reference("ParentSpline", "/" + name)
        .Reference("NextPathNodeInPath", "/s" + std::to_string((side + 1) % 4))
        .Reference("PreviousPathNodeInPath", "/s" + std::to_string((side + 3) % 4));
    const float* c = kCorners[side];
    const float* t = kTangents[side];
    const auto splineNode = [&](float start, float length, float along) {
        return SceneRecord()
            .Float("StartDistance", start)
            .Float("Length", length)
            .Float("CornerRadius", 0.0f)
            .Vector("Position", c[0] + t[0] * along, 0.0f, c[1] + t[1] * along)
            .Vector("Tangent", t[0], 0.0f, t[1]);
    };
    SceneRecord spline("TrackSplineComponent");
    // Node start distances count from the start of this side, 0 and 100, while the spline's
    // StartDistance counts round the whole loop, 200 for side 2. The second node closes the side
    // and has length 0 because no segment follows it.
    spline.Objects("NodesStructs", {splineNode(0.0f, kSide, 0.0f), splineNode(kSide, 0.0f, kSide)})
        .Float("Length", kSide)
        .Float("StartDistance", side * kSide);
    return SceneActor{name, {node, spline}, {}};
}

// A square loop of four 100 m sides and an actor with a track position.
class TrackPositionTest : public TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        SceneRecord path("PathComponent");
        path.References("PathNodesArray", {"/s0", "/s1", "/s2", "/s3"})
            .Float("StartDistance", 0.0f)
            .Float("EndDistance", kLoop);
        ASSERT_TRUE(Load({{"loop", {path}, {}}, SideActor(0), SideActor(1), SideActor(2), SideActor(3)}));
        // Checking the references here makes a name that did not resolve fail in SetUp, not later
        // in Project, which uses parentSpline unchecked.
        for (const wchar_t* name : {L"/s0", L"/s1", L"/s2", L"/s3"}) {
            PathNodeComponent* node = Find<PathNodeComponent>(name);
            ASSERT_TRUE(node && node->parentSpline && node->parentPath);
            m_Search.nodes.push_back(node);
        }
        m_Actor = boost::make_shared<cs::Actor>(L"car");
        m_Actor->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
        m_Actor->AddComponent(TrackPositionComponent::Create());
        m_Position = cs::component_ptr_cast<TrackPositionComponent>(m_Actor->GetComponent(TrackPositionComponent::Type()));
        ASSERT_TRUE(m_Position && m_Position->transform);
        m_Position->track = &m_Search;
    }
    void TearDown() override
    {
        // The component and its actor go first, while the scene whose path nodes the component
        // refers to still exists; the base class then releases the scene.
        m_Position.reset();
        m_Actor.reset();
        TrackSceneTest::TearDown();
    }

    // Puts the actor at a distance round the loop and an offset along the
    // normal, turned by yaw from facing along the track, and updates.
    void PlaceAt(float distance, float offset, float yaw = 0.0f)
    {
        // Distance 350 with offset -1.5 gives side 3 and 50 along it, which is the point (1.5, 0,
        // -50). Positive offsets lie outside the loop. The distance must not be negative: fmod
        // keeps the sign, and -150 would index side -1.
        const float wrapped = std::fmod(distance, kLoop);
        const int side = static_cast<int>(wrapped / kSide);
        const float along = wrapped - side * kSide;
        const float* c = kCorners[side];
        const float* t = kTangents[side];
        const Vector3 at(c[0] + t[0] * along - t[1] * offset, 0.0f, c[1] + t[1] * along + t[0] * offset);
        m_Actor->GetTransformComponent()->SetLocalPosition(at);
        // A rotation about Y by an angle a turns the -Z axis to (-sin a, 0, -cos a), so this angle
        // points the actor's -Z along the tangent. On side 0 it is -pi / 2, facing +X.
        m_Actor->GetTransformComponent()->SetLocalRotation(
            Vectormath::Aos::Quat::rotationY(std::atan2(-t[0], -t[1]) + yaw));
        m_Position->UpdateFromTransformComponent();
    }

    NearestSplineSearch m_Search;
    boost::shared_ptr<cs::Actor> m_Actor;
    cs::component_ptr<TrackPositionComponent> m_Position;
};

TEST_F(TrackPositionTest, ANewPositionIsZeroed)
{
    TrackPositionComponent fresh;
    EXPECT_EQ(nullptr, fresh.track);
    EXPECT_EQ(nullptr, fresh.currentPiece);
    EXPECT_FALSE(fresh.currentPath);
    EXPECT_EQ(0, fresh.pathIndex);
    EXPECT_FLOAT_EQ(0.0f, fresh.GetLocalPathDistance());
    EXPECT_FLOAT_EQ(0.0f, fresh.GetSplineOffset());
    fresh.UpdateFromTransformComponent();
    EXPECT_FLOAT_EQ(0.0f, fresh.GetMainPathDistance());
}

TEST_F(TrackPositionTest, DrivingRoundTheLoopRaisesTheDistanceAndWrapsAtTheLoopLength)
{
    float previous = -1.0f;
    int wraps = 0;
    // Two laps in steps of one metre, sampled at half metres so that no sample falls on a corner.
    // The offset points outwards, which keeps the actor's own side the nearest: at 0.5 m it is 2 m
    // from side 0 and about 2.06 m from side 3. The same offset inwards would be 0.5 m from side
    // 3.
    for (int metre = 0; metre < 2 * static_cast<int>(kLoop); ++metre) {
        const float distance = metre + 0.5f;
        PlaceAt(distance, 2.0f);
        const float main = m_Position->GetMainPathDistance();
        ASSERT_NEAR(std::fmod(distance, kLoop), main, 0.05f) << "at " << distance;
        if (main < previous)
            ++wraps;
        else
            ASSERT_GT(main, previous) << "at " << distance;
        previous = main;
        ASSERT_EQ(m_Search.nodes[static_cast<size_t>(std::fmod(distance, kLoop) / kSide)], m_Position->currentPathNode.get());
        ASSERT_EQ(Find<PathComponent>(L"/loop"), m_Position->currentPath.get());
        ASSERT_EQ(TrackCarDirection::Forwards, m_Position->GetDirection()) << "at " << distance;
    }
    // The drop from 399.5 to 0.5 is the single wrap; the run ends at 799.5, before the second lap
    // closes.
    EXPECT_EQ(1, wraps);
}

TEST_F(TrackPositionTest, TheOffsetSignFollowsTheSideAndFacingGivesTheDirection)
{
    // The first four cases stand in the middle of the four sides, so sign and direction are
    // checked for each direction of travel. Half and quarter turns count as Backwards, a turn of
    // 0.3 radians still as Forwards.
    const struct {
        const char* name;
        float distance;
        float offset;
        float yaw;
        TrackCarDirection::CarDirection direction;
    } cases[] = {
        {"left, forwards", 50.0f, 3.0f, 0.0f, TrackCarDirection::Forwards},
        {"right, backwards", 150.0f, -3.0f, kPi, TrackCarDirection::Backwards},
        {"left, perpendicular", 250.0f, 4.0f, 0.5f * kPi, TrackCarDirection::Backwards},
        {"right, slightly turned", 350.0f, -1.5f, 0.3f, TrackCarDirection::Forwards},
        // Beside the track, still placed on the nearest spline.
        {"far off the road", 60.0f, 40.0f, 0.0f, TrackCarDirection::Forwards},
    };
    for (const auto& c : cases) {
        PlaceAt(c.distance, c.offset, c.yaw);
        EXPECT_NEAR(c.offset, m_Position->GetSplineOffset(), 0.05f) << c.name;
        EXPECT_NEAR(std::fmod(c.distance, kSide), m_Position->GetSplineDistance(), 0.05f) << c.name;
        EXPECT_NEAR(c.distance, m_Position->GetLocalPathDistance(), 0.05f) << c.name;
        EXPECT_EQ(c.direction, m_Position->GetDirection()) << c.name;
    }
}

TEST_F(TrackPositionTest, NonFinitePlacesAreLoggedAndChangeNothing)
{
    PlaceAt(120.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad component is enough for a refusal, even the height, which the search does not
    // measure.
    for (const Vector3& bad : {Vector3(nan, 0.0f, 0.0f), Vector3(0.0f, inf, 0.0f), Vector3(0.0f, 0.0f, -inf)}) {
        m_Actor->GetTransformComponent()->SetLocalPosition(bad);
        const std::string log = qx::testsupport::CapturedStderr([&] { m_Position->UpdateFromTransformComponent(); });
        EXPECT_NE(std::string::npos, log.find("keeping its last place")) << log;
        EXPECT_NEAR(120.0f, m_Position->GetMainPathDistance(), 0.05f);
        EXPECT_NEAR(1.0f, m_Position->GetSplineOffset(), 0.05f);
    }
    for (const TrackSplineCoordinate& bad : {TrackSplineCoordinate(nan, 0.0f), TrackSplineCoordinate(1.0f, inf)}) {
        const std::string log = qx::testsupport::CapturedStderr([&] { m_Position->UpdateFromSplineCoordinate(bad); });
        EXPECT_NE(std::string::npos, log.find("keeping its last place")) << log;
        EXPECT_NEAR(120.0f, m_Position->GetLocalPathDistance(), 0.05f);
    }
}

TEST_F(TrackPositionTest, ATrackWithoutPiecesKeepsTheLastPlace)
{
    PlaceAt(220.0f, -2.0f);
    const NearestSplineSearch empty;
    m_Position->track = &empty;
    // With the full search this point would land on side 0, so still finding 220 and node 2 shows
    // that the failed projection changed nothing.
    m_Actor->GetTransformComponent()->SetLocalPosition(Vector3(5.0f, 0.0f, 5.0f));
    m_Position->UpdateFromTransformComponent();
    EXPECT_EQ(nullptr, m_Position->currentPiece);
    EXPECT_NEAR(220.0f, m_Position->GetMainPathDistance(), 0.05f);
    EXPECT_EQ(m_Search.nodes[2], m_Position->currentPathNode.get());
}

TEST_F(TrackPositionTest, ASplineCoordinatePlacesTheActorOnItsCurrentPath)
{
    TrackPositionComponent loose;
    loose.UpdateFromSplineCoordinate(TrackSplineCoordinate(30.0f, 1.0f));
    EXPECT_FLOAT_EQ(30.0f, loose.GetLocalPathDistance());
    EXPECT_FALSE(loose.currentPathNode);
    EXPECT_FLOAT_EQ(0.0f, loose.GetSplineDistance());

    PlaceAt(10.0f, 0.0f);
    const int index = m_Position->pathIndex;
    // The node is looked up on the path that PlaceAt made current: 330 falls on side 3, which
    // starts at 300, leaving 30 along its spline. The index is expected to keep its earlier value
    // although the node changes.
    m_Position->UpdateFromSplineCoordinate(TrackSplineCoordinate(330.0f, 2.0f));
    EXPECT_FLOAT_EQ(330.0f, m_Position->GetLocalPathDistance());
    EXPECT_NEAR(30.0f, m_Position->GetSplineDistance(), 0.05f);
    EXPECT_NEAR(2.0f, m_Position->GetSplineOffset(), 0.05f);
    EXPECT_EQ(m_Search.nodes[3], m_Position->currentPathNode.get());
    EXPECT_EQ(index, m_Position->pathIndex);
}

}  // namespace
}  // namespace track
}  // namespace zarn

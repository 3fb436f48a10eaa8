/*
 * Checks where a start position stands a car: a distance behind the start line, a sideways shift,
 * the ground height and the direction of the track. Each test takes the fixture's straight course,
 * alters the start line or the path where it needs to, then builds the component and asks it to
 * place the driver. The outcome is read back from the driver and from the car's physics body.
 * Changes to the line or path are made before the component is built, since its start spot and its
 * complaint about an unusable line are expected from construction on.
 */
#include "zarn/event/race/StartPositionComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "../car/CarRig.h"
#include "support/Captured.h"
#include "support/VectormathNear.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;
using cartest::ActorPtr;
using qx::testsupport::ExpectNear;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Half the box car's wheel radius above its 0.33 m wheels at height 0 in the
// car: a car stands at ground + 1.5 * 0.33.
constexpr float kStandingHeight = 1.5f * 0.33f;

// One straight 200 m spline along +X from (10, 0, 5), covering path
// distances 100 .. 300, as the only node of an open path; the start line
// sits at path distance 150 on the centre line. The box car on flat
// ground, held by a raycast driver on a track without pieces (ground 0).
struct StartPositionFixture : public ::testing::Test {
    // Members are built in the order they are declared, not the order listed here. trackActor must
    // therefore stay declared above track, which is added to it, and the rig must exist before the
    // body hands its car to the driver.
    StartPositionFixture()
        : path(new track::PathComponent()), node(new track::PathNodeComponent()),
          spline(new track::TrackSplineComponent()), line(new track::TrackFixedPositionComponent()),
          trackActor(cartest::NamedActor(L"track", Vector3(0.0f))),
          track(cartest::Add<track::TrackComponent>(trackActor)),
          driver(boost::make_shared<car::RaycastDriver>(L"player", false))
    {
        // Path distance d lies at x = 10 + (d - 100), so the start line at 150 is x = 60. The
        // expected positions in the tests follow from this.
        spline->startDistance = 100.0f;
        spline->length = 200.0f;
        spline->nodes.push_back(SplineNode(0.0f, 200.0f, Vector3(10.0f, 0.0f, 5.0f)));
        spline->nodes.push_back(SplineNode(200.0f, 0.0f, Vector3(210.0f, 0.0f, 5.0f)));
        // Only the first node begins a span, the 200 m up to the second node, so only it needs the
        // inverse length.
        spline->nodes[0].inverseSpan = 1.0f / 200.0f;
        // The component_ptrs here wrap raw pointers whose objects belong to the fixture's
        // unique_ptr members, so the links are valid only while the fixture lives.
        node->parentSpline = cs::component_ptr<track::TrackSplineComponent>(spline.get());
        node->parentPath = cs::component_ptr<track::PathComponent>(path.get());
        path->pathNodes.push_back(cs::component_ptr<track::PathNodeComponent>(node.get()));
        path->startDistance = 100.0f;
        path->endDistance = 300.0f;
        line->path = cs::component_ptr<track::PathComponent>(path.get());
        line->distance = 150.0f;
        line->offset = 0.0f;
        driver->SetVehicleActor(rig.CarActor());
        driver->SetTrackComponent(track);
    }

    // Makes a node whose tangent is +X, with road and track reaching 8 m to either side. The
    // constructor fills in inverseSpan afterwards where a span begins.
    static track::LoadedSplineNode SplineNode(float start, float length, const Vector3& position)
    {
        const boost::shared_ptr<track::TrackSplineNode> node = boost::make_shared<track::TrackSplineNode>();
        node->startDistance = start;
        node->length = length;
        node->position = position;
        node->tangent = Vector3(1.0f, 0.0f, 0.0f);
        node->maximumRoadWidth = node->maximumTrackWidth = 8.0f;
        node->minimumRoadWidth = node->minimumTrackWidth = -8.0f;
        return track::LoadedSplineNode{node, 0.0f};
    }

    // Builds a component for the line as it is at the time of the call, always with grid slot 4. A
    // positive behind moves the spot back to a smaller path distance.
    StartPositionComponent Make(float behind, float sideways)
    {
        return StartPositionComponent(driver, track, cs::component_ptr<track::TrackFixedPositionComponent>(line.get()),
                                      4, behind, sideways);
    }

    // Where the car's nose points: the body's -Z.
    Vector3 Facing() const { return Vectormath::Aos::rotate(driver->GetCarRotation(), Vector3(0.0f, 0.0f, -1.0f)); }

    std::unique_ptr<track::PathComponent> path;
    std::unique_ptr<track::PathNodeComponent> node;
    std::unique_ptr<track::TrackSplineComponent> spline;
    std::unique_ptr<track::TrackFixedPositionComponent> line;
    cartest::CarRig rig;
    ActorPtr trackActor;
    cs::component_ptr<track::TrackComponent> track;
    boost::shared_ptr<car::RaycastDriver> driver;
};

TEST_F(StartPositionFixture, TheCarStandsAtRestOnTheSpotFacingAlongTheTrack)
{
    // The sideways offset also moves the car that far along the track.
    const struct {
        // Expected x is 60 - behind + sideways and expected z is 5 + sideways: 10 behind and 2 to
        // the side gives x = 60 - 10 + 2 = 52 and z = 7.
        const char* name;
        float behind;
        float sideways;
        Vector3 expected;
    } cases[] = {
        {"on the line's centre", 0.0f, 0.0f, Vector3(60.0f, kStandingHeight, 5.0f)},
        {"a rank behind", 10.0f, 0.0f, Vector3(50.0f, kStandingHeight, 5.0f)},
        // The normal (-t.z, 0, t.x) of +X is +Z.
        {"to the side", 10.0f, 2.0f, Vector3(52.0f, kStandingHeight, 7.0f)},
        {"the other side", 0.0f, -3.0f, Vector3(57.0f, kStandingHeight, 2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The car is set moving before each placement, otherwise the zero velocity checked below
        // would prove nothing after the first case.
        driver->SetCarVelocity(Vector3(3.0f, 0.0f, 1.0f));
        StartPositionComponent start = Make(c.behind, c.sideways);
        EXPECT_EQ(start.GetGridSlot(), 4);
        // The spot's distance takes in only the distance behind the line; the sideways shift shows
        // up in the position alone.
        EXPECT_FLOAT_EQ(start.GetStartSpot().distance, 150.0f - c.behind);
        start.SetDriverToStartPosition(false);
        ExpectNear(driver->GetCarPosition(), c.expected);
        ExpectNear(Facing(), Vector3(1.0f, 0.0f, 0.0f));
        ExpectNear(rig.Body().GetLinearVelocity(), Vector3(0.0f));
    }
}

TEST_F(StartPositionFixture, ReversedTurnsTheCarHalfWayInPlace)
{
    // Both offsets are non-zero, so a reversal that mirrored the sideways shift or the distance
    // behind would move the car and fail the position check.
    StartPositionComponent start = Make(5.0f, 1.0f);
    start.SetDriverToStartPosition(false);
    const Vector3 forward = driver->GetCarPosition();
    start.SetDriverToStartPosition(true);
    ExpectNear(driver->GetCarPosition(), forward);
    ExpectNear(Facing(), Vector3(-1.0f, 0.0f, 0.0f));
}

// The fixture's path closed on itself: 200 m round, its start at 100.
TEST_F(StartPositionFixture, OnACircuitAGridBehindThePathsStartStandsAtTheEndOfTheLoop)
{
    // Linking the only node to itself is what makes the path a circuit.
    node->nextPathNodeInPath = cs::component_ptr<track::PathNodeComponent>(node.get());
    line->distance = 105.0f;
    StartPositionComponent start = Make(15.0f, 0.0f);
    // The start spot keeps the plain difference, 105 - 15 = 90, although the path starts at 100.
    // The wrap shows in the position: 10 m before the start is 290 on the 200 m loop, so x = 10 +
    // 190 = 200.
    EXPECT_FLOAT_EQ(start.GetStartSpot().distance, 90.0f);
    start.SetDriverToStartPosition(false);
    ExpectNear(driver->GetCarPosition(), Vector3(200.0f, kStandingHeight, 5.0f));
    ExpectNear(Facing(), Vector3(1.0f, 0.0f, 0.0f));
}

TEST_F(StartPositionFixture, ACarDestroyedFirstIsLeftAlone)
{
    // The component holds the car weakly: once its driver is gone, the car's
    // body is neither moved nor stopped.
    StartPositionComponent start = Make(0.0f, 0.0f);
    // The body belongs to the rig, so it can still be inspected after the driver is released.
    const Vector3 before = rig.Body().GetWorldTransform().getTranslation();
    rig.Body().SetLinearVelocity(Vector3(3.0f, 0.0f, 1.0f));
    driver.reset();
    start.SetDriverToStartPosition(false);
    ExpectNear(rig.Body().GetWorldTransform().getTranslation(), before);
    ExpectNear(rig.Body().GetLinearVelocity(), Vector3(3.0f, 0.0f, 1.0f));
}

TEST_F(StartPositionFixture, AStartLineOffThePathsSplinesGivesTheZeroPointWithALogLine)
{
    const struct {
        const char* name;
        float lineDistance;
        bool onPath;
    } cases[] = {{"past the path's spline", 900.0f, true}, {"no path", 150.0f, false}};
    // 900 lies beyond the path's end at 300, while the second case keeps a good distance but has
    // no path. Both must end in the same fallback.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line->distance = c.lineDistance;
        line->path = c.onPath ? cs::component_ptr<track::PathComponent>(path.get())
                              : cs::component_ptr<track::PathComponent>();
        std::unique_ptr<StartPositionComponent> start;
        // Only construction runs inside the capture, so the log line has to come from the
        // constructor and not from the later placement.
        const std::string log = qx::testsupport::CapturedStderr([&] { start.reset(new StartPositionComponent(
                                                                          driver, track,
                                                                          cs::component_ptr<track::TrackFixedPositionComponent>(line.get()),
                                                                          0, 0.0f, 0.0f)); });
        EXPECT_NE(log.find("refused"), std::string::npos) << log;
        ExpectNear(start->GetSplinePointInfo().position, Vector3(0.0f));
        start->SetDriverToStartPosition(false);
        // The height still comes from the ground, so even the zero point leaves the car on its
        // wheels at 0.495.
        EXPECT_EQ(driver->GetCarPosition().getY(), kStandingHeight);
    }

    // With no line at all, neither building the component nor placing the car may crash. The
    // capture covers both steps and does not tell which one logs.
    const std::string log = qx::testsupport::CapturedStderr([&] {
        StartPositionComponent none(driver, track, cs::component_ptr<track::TrackFixedPositionComponent>(), 0, 0.0f,
                                    0.0f);
        none.SetDriverToStartPosition(false);
    });
    EXPECT_NE(log.find("no start line"), std::string::npos) << log;
}

}  // namespace
}  // namespace event
}  // namespace zarn

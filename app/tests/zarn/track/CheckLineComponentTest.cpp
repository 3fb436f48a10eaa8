/*
 * Loads small track scenes built from records and checks what the check line, the line list and
 * the fixed position marker make of their data. LoadWith adds the same straight path to the actors
 * of each case, so a marker's distance along the path is also its X coordinate. Components refer
 * to each other by actor name, and a name that leads nowhere ends as a null pointer or is left out
 * of a list. Two tests also build a line or a marker directly in code, without reading it from a
 * record.
 */
#include "zarn/track/CheckLineComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "TrackSceneTest.h"
#include "qx/componentsold/Actor.h"
#include "support/Captured.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/CrossableLine.h"
#include "zarn/track/TrackFixedPositionComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using support::SceneActor;
using support::SceneRecord;

// A straight open path along X, 0 .. 100, and the check lines and markers
// of each case on top.
class CheckLineTest : public TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        // Registered before any case loads a scene, since the records name their components by
        // type.
        for (const cs::ComponentType* type : {CheckLineComponent::Type(), CheckLineListComponent::Type(),
                                              TrackFixedPositionComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
    }

    // The list is taken by value so that the path and its node can be appended. They come after
    // the case's own actors, so a marker refers to a path that stands later in the data.
    bool LoadWith(std::vector<SceneActor> actors)
    {
        SceneRecord node("PathNodeComponent");
        node.Reference("ParentPath", "/path").Reference("ParentSpline", "/n0");
        SceneRecord spline("TrackSplineComponent");
        spline
            .Objects("NodesStructs", {support::TrackSceneBuilder::SplineNode(0.0f, 100.0f, 0.0f, 0.0f),
                                      support::TrackSceneBuilder::SplineNode(100.0f, 0.0f, 100.0f, 0.0f)})
            .Float("Length", 100.0f);
        SceneRecord path("PathComponent");
        // The distances run from 0 to 100, the same as the spline's Length, so that distance 40
        // lies at X = 40.
        path.References("PathNodesArray", {"/n0"}).Float("StartDistance", 0.0f).Float("EndDistance", 100.0f);
        actors.push_back({"path", {path}, {}});
        actors.push_back({"n0", {node, spline}, {}});
        return Load(actors);
    }

    static SceneRecord Fixed(float distance, float offset)
    {
        SceneRecord fixed("TrackFixedPositionComponent");
        fixed.Float("Distance", distance).Float("Offset", offset).Reference("PathComponent", "/path");
        return fixed;
    }
};

TEST_F(CheckLineTest, ALineTakesItsPlaceAndSpeedFromTheData)
{
    SceneRecord fast("CheckLineComponent");
    fast.Float("SpeedRequirement", 55.0f);
    ASSERT_TRUE(LoadWith({
        {"fast", {fast, Fixed(40.0f, 2.0f)}, {}},
        // The position after the line in the data: found all the same.
        {"after", {SceneRecord("CheckLineComponent"), Fixed(70.0f, -1.0f)}, {}},
        {"bare", {SceneRecord("CheckLineComponent")}, {}},
    }));
    // A line whose data has no SpeedRequirement gets 100, which differs from the 0 of a line
    // constructed in code. Only "/fast" sets its own.
    const struct {
        const wchar_t* actor;
        float speed;
        bool onPath;
        float distance;
        float offset;
    } cases[] = {
        {L"/fast", 55.0f, true, 40.0f, 2.0f},
        {L"/after", 100.0f, true, 70.0f, -1.0f},
        // No position in the data: a default one is added.
        {L"/bare", 100.0f, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const CheckLineComponent* line = Find<CheckLineComponent>(c.actor);
        ASSERT_NE(nullptr, line);
        ASSERT_TRUE(line->position) << c.actor;
        // The line points at the marker component of its own actor and does not keep a copy.
        EXPECT_EQ(Find<TrackFixedPositionComponent>(c.actor), line->position.get());
        EXPECT_FLOAT_EQ(c.speed, line->speedRequirement);
        EXPECT_EQ(c.onPath, static_cast<bool>(line->position->path));
        EXPECT_FLOAT_EQ(c.distance, line->position->GetDistance());
        EXPECT_FLOAT_EQ(c.offset, line->position->offset);
    }
    const TrackSplinePointInfo at = Find<CheckLineComponent>(L"/fast")->position->GetSplinePointInfo();
    EXPECT_NEAR(40.0f, at.position.getX(), 1e-3f);
    EXPECT_NEAR(2.0f, at.coordinate.offset, 1e-3f);
    // No path: the zero point, not a crash.
    EXPECT_FLOAT_EQ(0.0f, Find<CheckLineComponent>(L"/bare")->position->GetSplinePointInfo().position.getX());
}

TEST_F(CheckLineTest, ALineAddedInCodeGetsAPositionOnce)
{
    CheckLineComponent made;
    EXPECT_FLOAT_EQ(0.0f, made.speedRequirement);

    const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"line");
    // Adding the line to an actor is enough to give it a position; no scene data is involved.
    actor->AddComponent(CheckLineComponent::Create());
    const CheckLineComponent* line =
        cs::component_ptr_cast<CheckLineComponent>(actor->GetComponent(CheckLineComponent::Type())).get();
    ASSERT_NE(nullptr, line);
    ASSERT_TRUE(line->position);
    const cs::Component* first = line->position.get();
    // Asks a second time for what AddComponent has already provided. The existing position has to
    // be found and kept, or the actor would end up with two and the line's pointer would change.
    const_cast<CheckLineComponent*>(line)->AddRequiredComponents(actor.get());
    EXPECT_EQ(first, line->position.get());
    int positions = 0;
    for (const auto& component : actor->GetComponents())
        positions += component.component->GetType() == TrackFixedPositionComponent::Type() ? 1 : 0;
    EXPECT_EQ(1, positions);
}

TEST_F(CheckLineTest, TheListKeepsTheResolvedLinesInDataOrder)
{
    SceneRecord list("CheckLineListComponent");
    // "/missing" names no actor, and "/plain" is an actor without a check line. Both are dropped
    // without leaving a null entry, so five references give three lines. The order c, a, b comes
    // from this list, not from the order of the actors.
    list.References("CheckLines", {"/c", "/missing", "/a", "/plain", "/b"});
    ASSERT_TRUE(LoadWith({
        {"race", {list}, {}},
        {"a", {SceneRecord("CheckLineComponent")}, {}},
        {"b", {SceneRecord("CheckLineComponent")}, {}},
        {"c", {SceneRecord("CheckLineComponent")}, {}},
        {"plain", {Fixed(5.0f, 0.0f)}, {}},
    }));
    const CheckLineListComponent* race = Find<CheckLineListComponent>(L"/race");
    ASSERT_NE(nullptr, race);
    ASSERT_EQ(3u, race->checkLines.size());
    EXPECT_EQ(Find<CheckLineComponent>(L"/c"), race->checkLines[0].get());
    EXPECT_EQ(Find<CheckLineComponent>(L"/a"), race->checkLines[1].get());
    EXPECT_EQ(Find<CheckLineComponent>(L"/b"), race->checkLines[2].get());
}

TEST_F(CheckLineTest, MarkersReadTheirKeysWithDefaultsAndRefuseNonFiniteNumbers)
{
    // A marker without a path still keeps the distance and offset it read.
    SceneRecord noPath("TrackFixedPositionComponent");
    noPath.Float("Distance", 12.0f).Float("Offset", -3.0f);
    SceneRecord broken("TrackFixedPositionComponent");
    broken.Float("Distance", std::numeric_limits<float>::infinity())
        .Float("Offset", std::numeric_limits<float>::quiet_NaN())
        .Reference("PathComponent", "/nowhere");
    SceneRecord brokenLine("CheckLineComponent");
    brokenLine.Float("SpeedRequirement", std::numeric_limits<float>::quiet_NaN());
    // An ASSERT inside the lambda returns only from the lambda, so the null checks after it are
    // what stop the test when the load fails.
    const std::string log = qx::testsupport::CapturedStderr([&] {
        ASSERT_TRUE(LoadWith({{"nopath", {noPath}, {}}, {"broken", {broken, brokenLine}, {}}}));
    });
    const TrackFixedPositionComponent* marker = Find<TrackFixedPositionComponent>(L"/nopath");
    ASSERT_NE(nullptr, marker);
    EXPECT_FALSE(marker->path);
    EXPECT_FLOAT_EQ(12.0f, marker->distance);
    EXPECT_FLOAT_EQ(-3.0f, marker->offset);
    const TrackFixedPositionComponent* bad = Find<TrackFixedPositionComponent>(L"/broken");
    ASSERT_NE(nullptr, bad);
    EXPECT_FALSE(bad->path);
    // A number that is not finite is treated like a missing key: 0 for the distance and offset of
    // a marker, 100 for the speed of a line.
    EXPECT_FLOAT_EQ(0.0f, bad->distance);
    EXPECT_FLOAT_EQ(0.0f, bad->offset);
    EXPECT_FLOAT_EQ(100.0f, Find<CheckLineComponent>(L"/broken")->speedRequirement);
    // The log has to name the refused key, so that bad data can be traced to its field.
    EXPECT_NE(std::string::npos, log.find("Distance")) << log;
    EXPECT_NE(std::string::npos, log.find("SpeedRequirement")) << log;
}

TEST_F(CheckLineTest, ACrossableLineHoldsItsPosition)
{
    // No actors of its own: the scene holds just the path and its node.
    ASSERT_TRUE(LoadWith({}));
    // Declared before the pointers that refer to it, so this local marker is destroyed after both
    // start and line.
    TrackFixedPositionComponent marker(cs::component_ptr<PathComponent>(Find<PathComponent>(L"/path")), 60.0f, 1.0f);
    const cs::component_ptr<TrackFixedPositionComponent> start(&marker);
    const CrossableLine line(start, CrossableLine::Default);
    EXPECT_EQ(CrossableLine::Default, line.lineType);
    ASSERT_EQ(start.get(), line.position.get());
    const TrackSplinePointInfo at = line.position->GetSplinePointInfo();
    EXPECT_NEAR(60.0f, at.splinePosition.getX(), 1e-3f);
    EXPECT_NEAR(1.0f, at.coordinate.offset, 1e-3f);
}

}  // namespace
}  // namespace track
}  // namespace zarn

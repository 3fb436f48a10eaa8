/*
 * Checks a lane's lateral offset as a function of distance along the spline, and how lanes are
 * read from a scene. The offset tests fill the node list directly, in ascending distance, and ask
 * GetLateralOffset. The load test goes through scene records, so it also covers value conversion
 * and the links between lanes. Offsets come from pairs of neighbouring nodes, so the order of the
 * nodes matters.
 */
#include "zarn/track/TrafficLaneComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "TrackSceneTest.h"
#include "support/Captured.h"
#include "support/VectormathNear.h"

namespace zarn {
namespace track {
namespace {

using qx::testsupport::ExpectNear;
using support::SceneRecord;
using Vectormath::Aos::Vector3;

// A lane built in code from (splineDistance, lateralOffset) pairs.
void Fill(TrafficLaneComponent& lane, const std::vector<std::pair<float, float>>& nodes)
{
    // Emptying the list first makes a call replace the lane's nodes rather than add to them.
    lane.nodes.clear();
    for (const auto& n : nodes) {
        boost::shared_ptr<TrafficLaneNode> node(new TrafficLaneNode(qx::serialization::Object()));
        node->splineDistance = n.first;
        node->lateralOffset = n.second;
        lane.nodes.push_back(node);
    }
}

TEST(TrafficLaneTest, OffsetsInterpolateBetweenNodesAndHoldAtTheEnds)
{
    TrafficLaneComponent lane;
    // At 75 the pair from 50 to 100 is half covered: -2 + 0.5 x (1.5 + 2) = -0.25.
    Fill(lane, {{0.0f, -2.0f}, {50.0f, -2.0f}, {100.0f, 1.5f}});
    TrafficLaneComponent single;
    // One node makes no pair. Distances strictly before or after it hold its 4, but exactly 30 is
    // neither, so the answer falls through to 0.
    Fill(single, {{30.0f, 4.0f}});
    TrafficLaneComponent empty;
    TrafficLaneComponent shared;
    // At 10 the pair from 0 to 10 encloses the distance first and ends at 3. At 15 the pair from
    // 10 to 20 gives 7. Interpolating across the pair from 10 to 10 would divide by its zero
    // length.
    Fill(shared, {{0.0f, 0.0f}, {10.0f, 3.0f}, {10.0f, 7.0f}, {20.0f, 7.0f}});

    const struct {
        const char* name;
        const TrafficLaneComponent* lane;
        float distance;
        float offset;
    } cases[] = {
        {"before the first node", &lane, -10.0f, -2.0f},
        {"after the last node", &lane, 120.0f, 1.5f},
        {"between two nodes", &lane, 75.0f, -0.25f},
        {"on a node two pairs share: the earlier pair", &lane, 50.0f, -2.0f},
        {"on the last node", &lane, 100.0f, 1.5f},
        {"single node, before it", &single, 10.0f, 4.0f},
        {"single node, after it", &single, 40.0f, 4.0f},
        {"single node, at it: no pair encloses it", &single, 30.0f, 0.0f},
        {"no nodes", &empty, 12.0f, 0.0f},
        {"two nodes at one distance: the earlier", &shared, 10.0f, 3.0f},
        {"after two nodes at one distance", &shared, 15.0f, 7.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.offset, c.lane->GetLateralOffset(c.distance)) << c.name;
}

// NaN compares false with every node distance, so range tests alone would not catch it. Infinity
// would otherwise count as past the last node and give 1.5.
TEST(TrafficLaneTest, ANonFiniteDistanceAnswersZeroWithALogLine)
{
    TrafficLaneComponent lane;
    Fill(lane, {{0.0f, -2.0f}, {100.0f, 1.5f}});
    for (float distance : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Starts away from 0, so the 0 expected below has to come from the call.
        float offset = 5.0f;
        const std::string log = qx::testsupport::CapturedStderr([&] { offset = lane.GetLateralOffset(distance); });
        EXPECT_EQ(0.0f, offset) << distance;
        EXPECT_NE(std::string::npos, log.find("GetLateralOffset: refused, not finite: distance")) << log;
    }
}

using TrafficLaneLoadTest = TrackSceneTest;

TEST_F(TrafficLaneLoadTest, NodesAndNeighbourLanesComeFromTheScene)
{
    SceneRecord lane("TrafficLaneComponent");
    lane.Objects("Nodes", {SceneRecord()
                               .Float("SplineDistance", 10.0f)
                               .Float("VerticalOffset", 0.5f)
                               .Float("LateralOffset", -3.5f)
                               .Vector("Normal", 0.0f, 1.0f, 0.0f),
                           SceneRecord().Float("SplineDistance", 60.0f).String("LateralOffset", "wide"),
                           SceneRecord().Int("SplineDistance", 90).Int("LateralOffset", 2)})
        .References("NextTrafficLanes", {"/next", "/nowhere", ""})
        .References("PrevTrafficLanes", {"/previous"});
    ASSERT_TRUE(Load({{"lane", {lane}, {}},
                      {"next", {SceneRecord("TrafficLaneComponent")}, {}},
                      {"previous", {SceneRecord("TrafficLaneComponent")}, {}}}));
    const TrafficLaneComponent* loaded = Find<TrafficLaneComponent>(L"/lane");
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(3u, loaded->nodes.size());
    EXPECT_FLOAT_EQ(10.0f, loaded->nodes[0]->splineDistance);
    EXPECT_FLOAT_EQ(0.5f, loaded->nodes[0]->verticalOffset);
    EXPECT_FLOAT_EQ(-3.5f, loaded->nodes[0]->lateralOffset);
    ExpectNear(loaded->nodes[0]->normal, Vector3(0.0f, 1.0f, 0.0f));
    // Text is no number, and no "Normal" is the zero vector.
    EXPECT_EQ(0.0f, loaded->nodes[1]->lateralOffset);
    ExpectNear(loaded->nodes[1]->normal, Vector3(0.0f, 0.0f, 0.0f));
    // Integers convert.
    EXPECT_FLOAT_EQ(90.0f, loaded->nodes[2]->splineDistance);
    EXPECT_FLOAT_EQ(2.0f, loaded->nodes[2]->lateralOffset);
    // Half way from 10 to 60, between -3.5 and the 0 that the text was read as: -3.5 + 25 / 50 x
    // 3.5 = -1.75.
    EXPECT_FLOAT_EQ(-1.75f, loaded->GetLateralOffset(35.0f));

    // Unresolved references keep their places as null entries.
    ASSERT_EQ(3u, loaded->nextTrafficLanes.size());
    // Code that walks these lists has to test an entry for null before using it. An empty path
    // counts as unresolved too.
    EXPECT_EQ(Find<TrafficLaneComponent>(L"/next"), loaded->nextTrafficLanes[0].get());
    EXPECT_EQ(nullptr, loaded->nextTrafficLanes[1].get());
    EXPECT_EQ(nullptr, loaded->nextTrafficLanes[2].get());
    ASSERT_EQ(1u, loaded->prevTrafficLanes.size());
    EXPECT_EQ(Find<TrafficLaneComponent>(L"/previous"), loaded->prevTrafficLanes[0].get());

    // Being named in another lane's NextTrafficLanes adds no link back: this lane's own record has
    // no properties, so its lists stay empty.
    const TrafficLaneComponent* bare = Find<TrafficLaneComponent>(L"/next");
    ASSERT_NE(nullptr, bare);
    EXPECT_TRUE(bare->nodes.empty());
    EXPECT_TRUE(bare->nextTrafficLanes.empty());
    EXPECT_TRUE(bare->prevTrafficLanes.empty());
}

TEST(TrafficLaneTest, TheTypeIsNamedForSceneFiles)
{
    const qx::componentsold::ComponentType* type = TrafficLaneComponent::Type();
    EXPECT_EQ(qx::String(L"TrafficLaneComponent"), type->GetName());
    EXPECT_EQ(qx::componentsold::Component::Type(), type->GetParent());
    const qx::componentsold::component_ptr<qx::componentsold::Component> made = type->Create();
    ASSERT_NE(nullptr, dynamic_cast<TrafficLaneComponent*>(made.get()));
    EXPECT_EQ(type, made->GetType());
    // No actor owns a component made straight from its type, so the test frees it.
    delete made.get();
}

}  // namespace
}  // namespace track
}  // namespace zarn

/*
 * Checks the geometry queries of a track spline component and the loading of its nodes, widths and
 * lanes. The geometry tests build splines in code through SplineBuilder, which also fills in the
 * inverse spans, so they need no scene file; the loading tests write a scene, load it through the
 * TrackSceneTest fixture and look the component up by path. Distances given to the queries count
 * from the spline's own start, and offsets are measured along the normal, which is the horizontal
 * tangent (x, z) turned to (-z, x). Splines with too few nodes and non-finite input are expected
 * to give zero results, not NaNs.
 */
#include "zarn/track/TrackSplineComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "TrackSceneTest.h"
#include "support/Captured.h"
#include "support/VectormathNear.h"
#include "zarn/track/TrafficLaneComponent.h"

namespace zarn {
namespace track {
namespace {

using qx::testsupport::ExpectNear;
using support::SceneRecord;
using Vectormath::Aos::Vector3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The projection halves its range down to a centimetre.
constexpr float kSearchTolerance = 0.01f;

// Corner radius and widths have defaults so that tests about positions alone can leave them out of
// the braces.
struct NodeSpec {
    float start;
    float length;
    Vector3 position;
    Vector3 tangent;
    float cornerRadius = 0.0f;
    // minimum road, maximum road, minimum track, maximum track
    float widths[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A spline built in code from its nodes, as LoadData leaves it.
class SplineBuilder {
public:
    SplineBuilder& Node(const NodeSpec& spec)
    {
        boost::shared_ptr<TrackSplineNode> node(new TrackSplineNode());
        node->startDistance = spec.start;
        node->length = spec.length;
        node->position = spec.position;
        node->tangent = spec.tangent;
        node->cornerRadius = spec.cornerRadius;
        node->minimumRoadWidth = spec.widths[0];
        node->maximumRoadWidth = spec.widths[1];
        node->minimumTrackWidth = spec.widths[2];
        node->maximumTrackWidth = spec.widths[3];
        m_Nodes.push_back(node);
        return *this;
    }

    // Spline length: the last node's start unless given.
    void Into(TrackSplineComponent& spline, float length = -1.0f) const
    {
        // Replaces what the spline held. The nodes are shared, not copied, so splines filled from
        // one builder point at the same node objects.
        spline.nodes.clear();
        for (size_t i = 0; i < m_Nodes.size(); ++i) {
            float inverse = 0.0f;
            // The span comes from the two start distances, not from the node's length field. The
            // last node has no successor and gets an inverse of 0, as does a node whose successor
            // has the same start, which would otherwise divide by zero. Nodes at 0 and 100 give
            // 0.01 and 0.
            const float span =
                i + 1 < m_Nodes.size() ? m_Nodes[i + 1]->startDistance - m_Nodes[i]->startDistance : 0.0f;
            if (span != 0.0f)
                inverse = 1.0f / span;
            spline.nodes.push_back(LoadedSplineNode{m_Nodes[i], inverse});
        }
        spline.length = length >= 0.0f ? length : (m_Nodes.empty() ? 0.0f : m_Nodes.back()->startDistance);
    }

private:
    std::vector<boost::shared_ptr<TrackSplineNode>> m_Nodes;
};

const Vector3 kAlongX(1.0f, 0.0f, 0.0f);

// (0,0,0) to (100,0,0) with tangents (1,0,0): the Hermite curve of a
// tangent scaled by the segment length is the straight line itself, so
// local distance d stands at x = d.
class StraightSplineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second node's widths are not symmetric about the centre line, so swapped minimum and
        // maximum values or a missing interpolation change the expected numbers.
        SplineBuilder()
            .Node({0.0f, 100.0f, Vector3(0.0f, 0.0f, 0.0f), kAlongX, 25.0f, {-4.0f, 4.0f, -6.0f, 6.0f}})
            .Node({100.0f, 0.0f, Vector3(100.0f, 0.0f, 0.0f), kAlongX, 0.0f, {-2.0f, 8.0f, -3.0f, 9.0f}})
            .Into(m_Spline);
    }

    TrackSplineComponent m_Spline;
};

// Beyond the ends the distance clamps and the offset becomes the whole horizontal distance to the
// end point, signed by the side: (-10, 0, 1) is sqrt(100 + 1), about 10.05, from the first node.
// Such a coordinate does not lead back to the point, since distance 0 with offset 10.05 lies at
// (0, 0, 10.05).
TEST_F(StraightSplineTest, WorldPointsProjectToDistanceAndSignedOffsetAndBack)
{
    const struct {
        const char* name;
        Vector3 point;
        float distance;
        float offset;
    } cases[] = {
        {"on the normal's side", Vector3(40.0f, 0.0f, 3.0f), 40.0f, 3.0f},
        {"opposite the normal", Vector3(40.0f, 0.0f, -3.0f), 40.0f, -3.0f},
        {"on the centre line", Vector3(40.0f, 0.0f, 0.0f), 40.0f, 0.0f},
        {"height does not count", Vector3(70.0f, 12.0f, 2.0f), 70.0f, 2.0f},
        {"behind the first node", Vector3(-10.0f, 0.0f, 1.0f), 0.0f, std::sqrt(101.0f)},
        {"ahead of the last node", Vector3(110.0f, 0.0f, -1.0f), 100.0f, -std::sqrt(101.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackSplineCoordinate found = m_Spline.calculateSplineCoordinate(c.point);
        EXPECT_NEAR(c.distance, found.distance, kSearchTolerance);
        EXPECT_NEAR(c.offset, found.offset, kSearchTolerance);

        const TrackSplinePointInfo info = m_Spline.CalculateSplineInfo(c.point);
        EXPECT_FLOAT_EQ(found.distance, info.coordinate.distance);
        EXPECT_FLOAT_EQ(found.offset, info.coordinate.offset);
        // The point passed in is expected back unchanged, height included, even where the
        // coordinate alone would give another place.
        ExpectNear(info.position, c.point);
        ExpectNear(info.splinePosition, Vector3(found.distance, 0.0f, 0.0f), 1e-4f);
        ExpectNear(info.tangent, kAlongX);
        ExpectNear(info.normal, Vector3(0.0f, 0.0f, 1.0f));
        // The radius is not interpolated: the first node's 25 holds up to the far end, although
        // the last node has 0.
        EXPECT_FLOAT_EQ(25.0f, info.cornerRadius);
    }
}

TEST_F(StraightSplineTest, ACoordinateGivesThePointBesideTheCentreLine)
{
    const TrackSplinePointInfo info = m_Spline.CalculateSplineInfo(TrackSplineCoordinate(40.0f, 3.0f));
    ExpectNear(info.position, Vector3(40.0f, 0.0f, 3.0f));
    ExpectNear(info.splinePosition, Vector3(40.0f, 0.0f, 0.0f));
    ExpectNear(info.tangent, kAlongX);
    EXPECT_FLOAT_EQ(40.0f, info.coordinate.distance);
    EXPECT_FLOAT_EQ(3.0f, info.coordinate.offset);
    // The widths are interpolated between the nodes' (40% of the way).
    EXPECT_FLOAT_EQ(-3.2f, info.minimumRoadWidth);
    // From 4 at the first node to 8 at the last: 4 + 0.4 * 4 = 5.6.
    EXPECT_FLOAT_EQ(5.6f, info.maximumRoadWidth);
    EXPECT_FLOAT_EQ(-4.8f, info.minimumTrackWidth);
    EXPECT_FLOAT_EQ(7.2f, info.maximumTrackWidth);

    // Minus zero is no offset: the point stays exactly on the centre line.
    const TrackSplinePointInfo centred = m_Spline.CalculateSplineInfo(TrackSplineCoordinate(40.0f, -0.0f));
    EXPECT_EQ(centred.splinePosition.getZ(), centred.position.getZ());
    EXPECT_FALSE(std::signbit(centred.position.getZ()));
}

TEST_F(StraightSplineTest, DistancesOutsideTheSegmentClampToItsEnds)
{
    // The straight curve would carry on past its nodes if evaluated there, giving x = 130 for
    // distance 130, so these cases fail when the clamp is missing.
    const struct {
        const char* name;
        float distance;
        float x;
    } cases[] = {{"below the first node", -20.0f, 0.0f},
                 {"at the last node", 100.0f, 100.0f},
                 {"past the segment's end", 130.0f, 100.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(m_Spline.CalculateSplineInfo(TrackSplineCoordinate(c.distance, 0.0f)).position,
                   Vector3(c.x, 0.0f, 0.0f));
    }
}

TEST_F(StraightSplineTest, WidthsInterpolateInsideAndCopyTheEndNodesOutside)
{
    // Both end nodes count as inside. Outside, the result is false but the nearer end's widths are
    // still written, so false does not by itself mean that the outputs are unset. Half way, the
    // minimum road width is -4 + 0.5 * 2 = -3.
    const struct {
        const char* name;
        float distance;
        bool inside;
        float widths[4];
    } cases[] = {
        {"at the first node", 0.0f, true, {-4.0f, 4.0f, -6.0f, 6.0f}},
        {"half way", 50.0f, true, {-3.0f, 6.0f, -4.5f, 7.5f}},
        {"at the last node", 100.0f, true, {-2.0f, 8.0f, -3.0f, 9.0f}},
        {"below 0", -1.0f, false, {-4.0f, 4.0f, -6.0f, 6.0f}},
        {"above the length", 101.0f, false, {-2.0f, 8.0f, -3.0f, 9.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start at a value that no case expects, so one left unwritten shows up.
        float w[4] = {99.0f, 99.0f, 99.0f, 99.0f};
        EXPECT_EQ(c.inside, m_Spline.GetWidth(c.distance, &w[0], &w[1], &w[2], &w[3]));
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.widths[i], w[i]) << "width " << i;
    }

    // Only the pairs asked for are written.
    float road[2] = {99.0f, 99.0f};
    EXPECT_TRUE(m_Spline.GetWidth(50.0f, &road[0], &road[1], nullptr, nullptr));
    EXPECT_FLOAT_EQ(-3.0f, road[0]);
    float track[2] = {99.0f, 99.0f};
    EXPECT_TRUE(m_Spline.GetWidth(50.0f, nullptr, nullptr, &track[0], &track[1]));
    EXPECT_FLOAT_EQ(7.5f, track[1]);
}

TEST(TrackSplineTest, PastTheLastNodesStartButWithinTheLengthTheWidthsAreLeftAlone)
{
    // The length of 120 leaves a gap after the last node at 100. Distance 110 is not above the
    // length, so the end widths are not copied, and no segment contains it, so nothing is
    // interpolated: the result is false and the outputs keep their old values.
    TrackSplineComponent spline;
    SplineBuilder()
        .Node({0.0f, 100.0f, Vector3(0.0f, 0.0f, 0.0f), kAlongX})
        .Node({100.0f, 0.0f, Vector3(100.0f, 0.0f, 0.0f), kAlongX})
        .Into(spline, 120.0f);
    float w[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(spline.GetWidth(110.0f, &w[0], &w[1], &w[2], &w[3]));
    EXPECT_FLOAT_EQ(7.0f, w[0]);
    // Still evaluated, on the last segment at its end.
    ExpectNear(spline.CalculateSplineInfo(TrackSplineCoordinate(110.0f, 0.0f)).position,
               Vector3(100.0f, 0.0f, 0.0f));
}

// Three nodes along a bend: (0,0,0) -> (50,0,0) -> (50,0,50).
class BentSplineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SplineBuilder()
            .Node({0.0f, 50.0f, Vector3(0.0f, 0.0f, 0.0f), kAlongX, 10.0f})
            .Node({50.0f, 50.0f, Vector3(50.0f, 0.0f, 0.0f), Vector3(0.6f, 0.0f, 0.8f), 20.0f})
            .Node({100.0f, 0.0f, Vector3(50.0f, 0.0f, 50.0f), Vector3(0.0f, 0.0f, 1.0f), 30.0f})
            .Into(m_Spline);
    }

    TrackSplineComponent m_Spline;
};

TEST_F(BentSplineTest, ADistanceOnANodeBelongsToTheSegmentThatEndsThere)
{
    // At exactly 50 the first segment answers, evaluated at its end, which gives the middle node's
    // position and tangent but node 0's radius. Half a metre further on, the second segment
    // answers with node 1's radius of 20.
    const TrackSplinePointInfo info = m_Spline.CalculateSplineInfo(TrackSplineCoordinate(50.0f, 0.0f));
    ExpectNear(info.position, Vector3(50.0f, 0.0f, 0.0f));
    // The segment's first node gives the radius: node 0, not node 1.
    EXPECT_FLOAT_EQ(10.0f, info.cornerRadius);
    ExpectNear(info.tangent, Vector3(0.6f, 0.0f, 0.8f));
    EXPECT_FLOAT_EQ(20.0f, m_Spline.CalculateSplineInfo(TrackSplineCoordinate(50.5f, 0.0f)).cornerRadius);
}

TEST_F(BentSplineTest, TheNearestNodeAndTheSideOfItChooseTheSegment)
{
    // For (45, 0, -2) the middle node is nearest; the difference (-5, -2) against its tangent
    // (0.6, 0.8) gives -4.6, which is behind, so segment 0. For (52, 0, 5) the same sum gives 5.2,
    // ahead, so segment 1. The first and last nodes touch a single segment, which is taken
    // whichever side the point is on. The tie at (25, 0, -10) ends in segment 0 from either node.
    const struct {
        const char* name;
        Vector3 point;
        size_t first;
    } cases[] = {
        {"behind the first node", Vector3(-5.0f, 0.0f, 0.0f), 0},
        {"ahead of the first node", Vector3(5.0f, 0.0f, 0.0f), 0},
        {"behind the middle node", Vector3(45.0f, 0.0f, -2.0f), 0},
        {"ahead of the middle node", Vector3(52.0f, 0.0f, 5.0f), 1},
        {"ahead of the last node", Vector3(50.0f, 0.0f, 60.0f), 1},
        {"equally near the first two nodes", Vector3(25.0f, 0.0f, -10.0f), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedSplineNode* a = nullptr;
        const LoadedSplineNode* b = nullptr;
        ASSERT_TRUE(m_Spline.findAdjacentNodes(c.point, a, b));
        EXPECT_EQ(&m_Spline.nodes[c.first], a);
        EXPECT_EQ(&m_Spline.nodes[c.first + 1], b);
    }
}

TEST_F(BentSplineTest, ProjectedPointsEvaluateBackToThemselves)
{
    for (const Vector3& point :
         {Vector3(20.0f, 1.0f, 3.0f), Vector3(48.0f, 0.0f, 30.0f), Vector3(60.0f, 0.0f, 40.0f)}) {
        const TrackSplineCoordinate found = m_Spline.calculateSplineCoordinate(point);
        const TrackSplinePointInfo back = m_Spline.CalculateSplineInfo(found);
        // Height is left out of the comparison: the first point is 1 above the flat spline, and a
        // coordinate has no place for height. The tolerance is wider than the search's centimetre
        // because an error in distance also turns the normal along which the offset is laid.
        EXPECT_NEAR(point.getX(), back.position.getX(), 0.05f) << found.distance;
        EXPECT_NEAR(point.getZ(), back.position.getZ(), 0.05f) << found.distance;
    }
}

TEST(TrackSplineTest, TheNormalIsTheTangentTurnedInTheHorizontalPlane)
{
    // The horizontal part (3, 4) has length 5, giving (-4 / 5, 0, 3 / 5); the height of 5 drops
    // out.
    ExpectNear(TrackSplineComponent::getNormalFromTangent(Vector3(3.0f, 5.0f, 4.0f)), Vector3(-0.8f, 0.0f, 0.6f));
    // Straight up has no horizontal direction: no normal rather than NaNs.
    ExpectNear(TrackSplineComponent::getNormalFromTangent(Vector3(0.0f, 1.0f, 0.0f)), Vector3(0.0f, 0.0f, 0.0f));

    // The constructor is given no normal and derives it from the tangent by the same rule.
    const TrackSplinePointInfo info(TrackSplineCoordinate(1.0f, 2.0f), Vector3(), Vector3(0.6f, 0.0f, 0.8f),
                                    Vector3(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectNear(info.normal, Vector3(-0.8f, 0.0f, 0.6f));
}

TEST(TrackSplineTest, ASegmentOfNoLengthTakesTheNodesTangent)
{
    TrackSplineComponent spline;
    SplineBuilder()
        .Node({0.0f, 0.0f, Vector3(5.0f, 0.0f, 5.0f), Vector3(0.0f, 0.0f, 2.0f)})
        .Node({0.0f, 0.0f, Vector3(5.0f, 0.0f, 5.0f), Vector3(0.0f, 0.0f, 2.0f)})
        .Into(spline);
    // Both nodes share one place and one start, so the curve has no direction of its own and the
    // node's tangent (0, 0, 2) is used, scaled to unit length. Its normal is (-1, 0, 0), so offset
    // 1 moves x from 5 to 4.
    const TrackSplinePointInfo info = spline.CalculateSplineInfo(TrackSplineCoordinate(0.0f, 1.0f));
    ExpectNear(info.tangent, Vector3(0.0f, 0.0f, 1.0f));
    ExpectNear(info.position, Vector3(4.0f, 0.0f, 5.0f));
    for (float value : {info.position.getX(), info.normal.getX(), info.minimumRoadWidth})
        EXPECT_FALSE(std::isnan(value));
}

TEST(TrackSplineTest, SplinesOfFewerThanTwoNodesAnswerTheZeroPoint)
{
    TrackSplineComponent empty;
    TrackSplineComponent single;
    SplineBuilder()
        .Node({0.0f, 10.0f, Vector3(3.0f, 4.0f, 5.0f), kAlongX, 0.0f, {-1.0f, 1.0f, -2.0f, 2.0f}})
        .Into(single, 10.0f);
    for (TrackSplineComponent* spline : {&empty, &single}) {
        SCOPED_TRACE(spline->nodes.size());
        // One node makes no segment, so its position (3, 4, 5) must not show in the answer;
        // projecting that very point gives zero as well.
        const TrackSplinePointInfo at = spline->CalculateSplineInfo(TrackSplineCoordinate(5.0f, 1.0f));
        ExpectNear(at.position, Vector3(0.0f, 0.0f, 0.0f));
        const TrackSplinePointInfo projected = spline->CalculateSplineInfo(Vector3(3.0f, 4.0f, 5.0f));
        ExpectNear(projected.position, Vector3(0.0f, 0.0f, 0.0f));
        const TrackSplineCoordinate coordinate = spline->calculateSplineCoordinate(Vector3(3.0f, 4.0f, 5.0f));
        EXPECT_EQ(0.0f, coordinate.distance);
        EXPECT_EQ(0.0f, coordinate.offset);
        const LoadedSplineNode* a = nullptr;
        const LoadedSplineNode* b = nullptr;
        EXPECT_FALSE(spline->findAdjacentNodes(Vector3(), a, b));
    }
    // A single node's widths hold everywhere, but were not interpolated.
    float w[4] = {};
    EXPECT_FALSE(single.GetWidth(5.0f, &w[0], &w[1], &w[2], &w[3]));
    EXPECT_FLOAT_EQ(-2.0f, w[2]);
    EXPECT_FALSE(empty.GetWidth(5.0f, &w[0], &w[1], &w[2], &w[3]));
}

TEST_F(StraightSplineTest, NonFiniteInputIsRefusedWithALogLine)
{
    // The pair (a, b) is used twice, as distance and offset and then as x and z of a world point,
    // so both queries see a bad first and a bad second value.
    const struct {
        const char* name;
        float a;
        float b;
    } cases[] = {{"NaN", kNaN, 0.0f}, {"infinity", kInfinity, 0.0f}, {"minus infinity", 0.0f, -kInfinity}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackSplinePointInfo info = TrackSplinePointInfo::Zero();
        std::string log = qx::testsupport::CapturedStderr(
            [&] { info = m_Spline.CalculateSplineInfo(TrackSplineCoordinate(c.a, c.b)); });
        EXPECT_NE(std::string::npos, log.find("CalculateSplineInfo: refused, not finite")) << log;
        ExpectNear(info.position, Vector3(0.0f, 0.0f, 0.0f));

        // Starts at (1, 1) so that the zeros expected below must come from the refused call.
        TrackSplineCoordinate coordinate(1.0f, 1.0f);
        log = qx::testsupport::CapturedStderr(
            [&] { coordinate = m_Spline.calculateSplineCoordinate(Vector3(c.a, 0.0f, c.b)); });
        EXPECT_NE(std::string::npos, log.find("refused, not finite")) << log;
        EXPECT_EQ(0.0f, coordinate.distance);
        EXPECT_EQ(0.0f, coordinate.offset);
    }
}

TEST(TrackSplineTest, TheProjectionEndsOnRangesTooFarOutToHalveToACentimetre)
{
    // At a billion metres floats are 64 m apart: halving cannot reach the
    // tolerance, and the search has to stop on its own.
    TrackSplineComponent spline;
    // The segment covers distances 1e9 to 2e9 and x from 0 to 1e9, so x = 4e8 belongs to distance
    // 1.4e9. The margin of 1000 leaves room for the coarse floats.
    SplineBuilder()
        .Node({1.0e9f, 1.0e9f, Vector3(0.0f, 0.0f, 0.0f), kAlongX})
        .Node({2.0e9f, 0.0f, Vector3(1.0e9f, 0.0f, 0.0f), kAlongX})
        .Into(spline);
    const TrackSplineCoordinate found = spline.calculateSplineCoordinate(Vector3(4.0e8f, 0.0f, 3.0f));
    EXPECT_NEAR(1.4e9f, found.distance, 1.0e3f);
    EXPECT_TRUE(std::isfinite(found.offset));
}

// --- loading ----------------------------------------------------------------

SceneRecord NodeRecord(float start, float length, float x, float z, float radius)
{
    return support::TrackSceneBuilder::SplineNode(start, length, x, z, radius);
}

SceneRecord WidthRecord(float minimumRoad, float maximumRoad, float minimumTrack, float maximumTrack)
{
    // The arguments follow the order of NodeSpec::widths, while the record lists the same four in
    // reverse.
    return SceneRecord()
        .Float("MaximumTrackWidth", maximumTrack)
        .Float("MinimumTrackWidth", minimumTrack)
        .Float("MaximumRoadWidth", maximumRoad)
        .Float("MinimumRoadWidth", minimumRoad);
}

using TrackSplineLoadTest = TrackSceneTest;

TEST_F(TrackSplineLoadTest, NodesWidthsAndLanesComeFromTheScene)
{
    // Widths are matched to nodes by their place in the two lists, so the third record belongs to
    // the node at 100.
    SceneRecord spline("TrackSplineComponent");
    spline
        .Objects("NodesStructs",
                 {NodeRecord(0, 40, 0, 0, 12), NodeRecord(40, 60, 40, 0, 0), NodeRecord(100, 0, 100, 0, 5)})
        .Objects("TrackWidths", {WidthRecord(-4, 4, -6, 6), WidthRecord(-3, 3, -5, 5), WidthRecord(-1, 1, -2, 2),
                                 WidthRecord(-9, 9, -9, 9)})
        .Float("Length", 100.0f)
        .Float("StartDistance", 250.0f)
        .References("ForwardTrafficLanes", {"/lanes/a", "/lanes/missing", "/lanes/b"})
        .References("ReverseTrafficLanes", {"/lanes/b"});
    ASSERT_TRUE(Load({{"track", {spline}, {}},
                      {"lanes",
                       {},
                       {{"a", {SceneRecord("TrafficLaneComponent")}, {}},
                        {"b", {SceneRecord("TrafficLaneComponent")}, {}}}}}));
    const TrackSplineComponent* loaded = Find<TrackSplineComponent>(L"/track");
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(3u, loaded->nodes.size());
    EXPECT_FLOAT_EQ(100.0f, loaded->length);
    EXPECT_FLOAT_EQ(250.0f, loaded->startDistance);
    // Loading has to derive the same inverses as SplineBuilder::Into: the spans are 40 - 0 and 100
    // - 40, and the last node has none.
    EXPECT_FLOAT_EQ(1.0f / 40.0f, loaded->nodes[0].inverseSpan);
    EXPECT_FLOAT_EQ(1.0f / 60.0f, loaded->nodes[1].inverseSpan);
    EXPECT_EQ(0.0f, loaded->nodes[2].inverseSpan);
    EXPECT_FLOAT_EQ(12.0f, loaded->nodes[0].node->cornerRadius);
    EXPECT_FLOAT_EQ(60.0f, loaded->nodes[1].node->length);
    ExpectNear(loaded->nodes[1].node->position, Vector3(40.0f, 0.0f, 0.0f));
    ExpectNear(loaded->nodes[2].node->tangent, kAlongX);
    // The fourth widths record has no node and is ignored.
    EXPECT_FLOAT_EQ(-2.0f, loaded->nodes[2].node->minimumTrackWidth);
    EXPECT_FLOAT_EQ(3.0f, loaded->nodes[1].node->maximumRoadWidth);

    const TrafficLaneComponent* a = Find<TrafficLaneComponent>(L"/lanes/a");
    const TrafficLaneComponent* b = Find<TrafficLaneComponent>(L"/lanes/b");
    ASSERT_EQ(3u, loaded->forwardTrafficLanes.size());
    EXPECT_EQ(a, loaded->forwardTrafficLanes[0].get());
    // A lane that is not found keeps its place as null, so the lanes after it keep their index and
    // users of the list have to check for null.
    EXPECT_EQ(nullptr, loaded->forwardTrafficLanes[1].get());
    EXPECT_EQ(b, loaded->forwardTrafficLanes[2].get());
    ASSERT_EQ(1u, loaded->reverseTrafficLanes.size());
    EXPECT_EQ(b, loaded->reverseTrafficLanes[0].get());

    // Loaded data answers like the straight spline built in code.
    const TrackSplineCoordinate found = loaded->calculateSplineCoordinate(Vector3(70.0f, 0.0f, -3.0f));
    // The spline's StartDistance of 250 is not part of the result: the answer is 70, not 320.
    EXPECT_NEAR(70.0f, found.distance, kSearchTolerance);
    EXPECT_NEAR(-3.0f, found.offset, 1e-3f);
}

TEST_F(TrackSplineLoadTest, MissingKeysAndNodesWithoutWidthsTakeZero)
{
    SceneRecord spline("TrackSplineComponent");
    // The second node has text where its length should be a number, which reads as 0 like a
    // missing key. The single widths record covers the first node alone.
    spline.Objects("NodesStructs", {SceneRecord().Float("StartDistance", 0.0f), SceneRecord().String("Length", "long")})
        .Objects("TrackWidths", {WidthRecord(-4, 4, -6, 6)});
    // Loading runs inside the capture because the message about the empty spline is written then.
    const std::string log = qx::testsupport::CapturedStderr([&] {
        ASSERT_TRUE(Load({{"track", {spline}, {}}, {"bare", {SceneRecord("TrackSplineComponent")}, {}}}));
    });
    const TrackSplineComponent* loaded = Find<TrackSplineComponent>(L"/track");
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(2u, loaded->nodes.size());
    EXPECT_EQ(0.0f, loaded->length);
    EXPECT_EQ(0.0f, loaded->nodes[1].node->length);
    ExpectNear(loaded->nodes[1].node->position, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0.0f, loaded->nodes[1].node->maximumTrackWidth);
    EXPECT_FLOAT_EQ(6.0f, loaded->nodes[0].node->maximumTrackWidth);
    EXPECT_TRUE(loaded->forwardTrafficLanes.empty());

    const TrackSplineComponent* bare = Find<TrackSplineComponent>(L"/bare");
    ASSERT_NE(nullptr, bare);
    EXPECT_TRUE(bare->nodes.empty());
    EXPECT_NE(std::string::npos, log.find("has 0 nodes; its queries answer the zero point")) << log;
}

TEST_F(TrackSplineLoadTest, NonFiniteNumbersInTheSceneAreReadAsZeroWithALogLine)
{
    SceneRecord spline("TrackSplineComponent");
    // Bad numbers sit in two nodes and in the spline itself, since the log line names the kind of
    // record it comes from. The load as a whole still succeeds.
    spline.Objects("NodesStructs", {NodeRecord(0, kNaN, 0, 0, 0), NodeRecord(50, 0, 50, 0, kInfinity)})
        .Float("Length", -kInfinity);
    std::string log = qx::testsupport::CapturedStderr([&] { ASSERT_TRUE(Load({{"track", {spline}, {}}})); });
    const TrackSplineComponent* loaded = Find<TrackSplineComponent>(L"/track");
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(0.0f, loaded->nodes[0].node->length);
    EXPECT_EQ(0.0f, loaded->nodes[1].node->cornerRadius);
    EXPECT_EQ(0.0f, loaded->length);
    EXPECT_NE(std::string::npos, log.find("TrackSplineNode: Length is nan; read as 0")) << log;
    EXPECT_NE(std::string::npos, log.find("TrackSplineNode: CornerRadius is inf; read as 0")) << log;
    EXPECT_NE(std::string::npos, log.find("TrackSplineComponent: Length is -inf; read as 0")) << log;
}

TEST(TrackSplineTest, TheTypeIsNamedForSceneFiles)
{
    // Scene records select their component type by this string, so a changed name would no longer
    // match the records written in these tests.
    const qx::componentsold::ComponentType* type = TrackSplineComponent::Type();
    EXPECT_EQ(qx::String(L"TrackSplineComponent"), type->GetName());
    EXPECT_EQ(qx::componentsold::Component::Type(), type->GetParent());
    const qx::componentsold::component_ptr<qx::componentsold::Component> made = type->Create();
    const TrackSplineComponent* spline = dynamic_cast<TrackSplineComponent*>(made.get());
    ASSERT_NE(nullptr, spline);
    EXPECT_EQ(type, spline->GetType());
    EXPECT_TRUE(spline->nodes.empty());
    EXPECT_EQ(0.0f, spline->length);
    EXPECT_EQ(0.0f, spline->startDistance);
    delete spline;
}

}  // namespace
}  // namespace track
}  // namespace zarn

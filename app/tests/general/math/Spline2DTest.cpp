// Response curves: the nodes built from points, the Hermite segments and
// what holds outside the nodes, and the editing of single nodes.

#include "general/math/Spline2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/Captured.h"

namespace general {
namespace math {
namespace {

using Vectormath::Aos::Vector2;

const float kTolerance = 1e-5f;
// Both sides of the hump run at 45 degrees, so their unit directions have components of this size,
// and each side is the square root of 2 long.
const float kRootHalf = std::sqrt(0.5f);
const float kRootTwo = std::sqrt(2.0f);

// A hump: up from the origin to (1, 1) and down to (2, 0).
Spline2D Hump(bool closed = false)
{
    return Spline2D({Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(2.0f, 0.0f)}, closed, 0.0f);
}

// Tangents are compared as unit vectors, and distance as the sum of the straight lines from the
// first node, not as the length of the curved path.
void ExpectNode(const SplineNode2D& node, float x, float y, float tangentX, float tangentY, float distance)
{
    EXPECT_NEAR(x, node.x, kTolerance);
    EXPECT_NEAR(y, node.y, kTolerance);
    EXPECT_NEAR(tangentX, node.tangentX, kTolerance);
    EXPECT_NEAR(tangentY, node.tangentY, kTolerance);
    EXPECT_NEAR(distance, node.distance, kTolerance);
}

TEST(Spline2DTest, OpenCurveTakesItsEndTangentsFromTheNearestNeighbours)
{
    const Spline2D hump = Hump();
    ASSERT_EQ(3u, hump.GetNodes().size());
    // An end node has one neighbour, so the line between the two gives its direction: (1, 1)
    // scaled to length 1. The middle node looks from node 0 to node 2, which is (2, 0) and so
    // level.
    ExpectNode(*hump.GetNodes()[0], 0.0f, 0.0f, kRootHalf, kRootHalf, 0.0f);
    ExpectNode(*hump.GetNodes()[1], 1.0f, 1.0f, 1.0f, 0.0f, kRootTwo);
    ExpectNode(*hump.GetNodes()[2], 2.0f, 0.0f, kRootHalf, -kRootHalf, 2.0f * kRootTwo);
    EXPECT_NEAR(2.0f * kRootTwo, hump.GetLength(), kTolerance);
    EXPECT_FALSE(hump.IsClosed());
}

TEST(Spline2DTest, ClosedCurveWrapsItsNeighboursAndLength)
{
    const Spline2D ring = Hump(true);
    // Node 0 looks from the last node to node 1, the last from node 1 to node 0.
    ExpectNode(*ring.GetNodes()[0], 0.0f, 0.0f, -kRootHalf, kRootHalf, 0.0f);
    ExpectNode(*ring.GetNodes()[1], 1.0f, 1.0f, 1.0f, 0.0f, kRootTwo);
    ExpectNode(*ring.GetNodes()[2], 2.0f, 0.0f, -kRootHalf, -kRootHalf, 2.0f * kRootTwo);
    // The closing line from (2, 0) back to (0, 0) adds 2 to the length. No node lies at its end,
    // so the distance of the last node does not include it.
    EXPECT_NEAR(2.0f * kRootTwo + 2.0f, ring.GetLength(), kTolerance);
}

struct ValueCase {
    const char* name;
    float x;
    float y;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class Spline2DValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(Spline2DValues, FollowTheHermiteSegments)
{
    // Halfway up, h10(0.5) = 0.125 times sqrt 2 times the start's tangentY of sqrt 0.5 gives
    // 0.125, and the mean of the end heights adds 0.5. Halfway down the start is level and the
    // end's tangent gives the same 0.125. Outside 0 to 2 the height of the nearest end node holds,
    // with no extrapolation.
    EXPECT_NEAR(GetParam().y, Hump().GetYValueAt(GetParam().x), kTolerance);
}

// Between the nodes: h10(0.5) d A.tangentY + the mean of the ends, with
// d = sqrt 2 and the tangents above.
INSTANTIATE_TEST_SUITE_P(
    Hump, Spline2DValues,
    ::testing::Values(ValueCase{"FirstNode", 0.0f, 0.0f}, ValueCase{"MiddleNode", 1.0f, 1.0f},
                      ValueCase{"LastNode", 2.0f, 0.0f}, ValueCase{"HalfwayUp", 0.5f, 0.625f},
                      ValueCase{"HalfwayDown", 1.5f, 0.625f}, ValueCase{"BelowHoldsTheFirstNode", -1.0f, 0.0f},
                      ValueCase{"AboveHoldsTheLastNode", 3.0f, 0.0f},
                      ValueCase{"FarAboveHoldsTheLastNode", 1e6f, 0.0f}),
    [](const ::testing::TestParamInfo<ValueCase>& param) { return std::string(param.param.name); });

TEST(Spline2DTest, MovingANodeTurnsOnlyThatNodesTangent)
{
    Spline2D hump = Hump();
    // Recalculates the tangent of node 0 and of no other, although node 1 has node 0 as a
    // neighbour.
    hump.SetYOfNode(0, 0.5f);
    EXPECT_EQ(0.5f, hump.GetYOfNode(0));
    // From itself (0, 0.5) to node 1 (1, 1).
    const float norm = std::sqrt(1.25f);
    ExpectNode(*hump.GetNodes()[0], 0.0f, 0.5f, 1.0f / norm, 0.5f / norm, 0.0f);
    // Node 1 still looks from (0, 0) to (2, 0); the distances are as built.
    ExpectNode(*hump.GetNodes()[1], 1.0f, 1.0f, 1.0f, 0.0f, kRootTwo);
    EXPECT_NEAR(0.5f, hump.GetYValueAt(0.0f), kTolerance);

    hump.SetXOfNode(2, 3.0f);
    EXPECT_EQ(3.0f, hump.GetXOfNode(2));
    EXPECT_EQ(1.0f, hump.GetXOfNode(1));
    const float slant = std::sqrt(5.0f);
    // From node 1 (1, 1) to the moved node (3, 0), which is (2, -1) over the square root of 5.
    ExpectNode(*hump.GetNodes()[2], 3.0f, 0.0f, 2.0f / slant, -1.0f / slant, 2.0f * kRootTwo);
    // Both neighbours have moved by now, and a fresh tangent would point along (3, -0.5). The old
    // level one stays until CalculateTangent(1) is called.
    ExpectNode(*hump.GetNodes()[1], 1.0f, 1.0f, 1.0f, 0.0f, kRootTwo);
    // The length is not measured again either: the straight lines between the moved nodes would
    // now add up to about 3.35, not 2.83.
    EXPECT_NEAR(2.0f * kRootTwo, hump.GetLength(), kTolerance);
}

TEST(Spline2DTest, CalculateTangentUsesTheNeighboursAsTheyAreNow)
{
    Spline2D hump = Hump();
    hump.GetNodes()[2]->y = 1.0f;  // as an editor writing the node directly
    // A plain write to a node's field updates no tangent, so the node beside it needs this call
    // before the curve bends to the new position.
    hump.CalculateTangent(1);
    // From node 0 (0, 0) to node 2 (2, 1).
    const float slant = std::sqrt(5.0f);
    ExpectNode(*hump.GetNodes()[1], 1.0f, 1.0f, 2.0f / slant, 1.0f / slant, kRootTwo);
}

TEST(Spline2DTest, CurvesWithoutASegmentGiveAFiniteValue)
{
    // Without any node the value is 0; a single node gives its own height at every x, here 4 even
    // to the left of it.
    EXPECT_EQ(0.0f, Spline2D({}, false, 0.0f).GetYValueAt(1.0f));
    EXPECT_EQ(4.0f, Spline2D({Vector2(2.0f, 4.0f)}, false, 0.0f).GetYValueAt(-3.0f));
    // Two nodes at one x: the segment has no width and gives its start.
    const Spline2D step({Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f)}, false, 0.0f);
    const float y = step.GetYValueAt(0.0f);
    EXPECT_TRUE(std::isfinite(y));
    // x = 0 fits both of the first two nodes, and the lower one wins. Dividing by the segment's
    // zero width would give NaN or infinity instead.
    EXPECT_EQ(0.0f, y);
    EXPECT_TRUE(std::isfinite(step.GetYValueAt(0.5f)));
}

TEST(Spline2DTest, NonFinitePointIsReadAsTheOrigin)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vector2> points = {Vector2(0.0f, 0.0f), Vector2(1.0f, nan), Vector2(2.0f, 0.0f)};
    const std::string logged = qx::testsupport::CapturedStderr([&] {
        // Built inside the capture because it is the constructor that logs.
        const Spline2D curve(points, false, 0.0f);
        // The whole point is replaced, not just its bad half: x was a valid 1 and still becomes 0.
        // The first two nodes then coincide, so the length and value checks below also cover a
        // segment of length zero.
        EXPECT_EQ(0.0f, curve.GetNodes()[1]->x);
        EXPECT_EQ(0.0f, curve.GetYOfNode(1));
        EXPECT_TRUE(std::isfinite(curve.GetLength()));
        EXPECT_TRUE(std::isfinite(curve.GetYValueAt(1.5f)));
    });
    // The message must name the index of the point, so that bad data can be traced.
    EXPECT_NE(std::string::npos, logged.find("node 1")) << logged;
}

struct EditCase {
    const char* name;
    // A single call that the curve must refuse. The cases for getters check the returned value in
    // here as well.
    std::function<void(Spline2D&)> edit;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class Spline2DRefusedEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(Spline2DRefusedEdit, LeavesTheCurveAsItWas)
{
    Spline2D hump = Hump();
    const std::string logged = qx::testsupport::CapturedStderr([&] { GetParam().edit(hump); });
    EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    // A second, untouched hump gives the expected nodes, tangents and distances included, so a
    // refused edit that had changed a field halfway would be noticed.
    const Spline2D fresh = Hump();
    for (size_t i = 0; i < fresh.GetNodes().size(); ++i) {
        const SplineNode2D& f = *fresh.GetNodes()[i];
        ExpectNode(*hump.GetNodes()[i], f.x, f.y, f.tangentX, f.tangentY, f.distance);
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// Valid indices are 0 to 2, so -1 and 3 are the nearest wrong ones on either side. Getters out of
// range log as well and return 0. The last two cases use a valid index, so it is the value that is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Edits, Spline2DRefusedEdit,
    ::testing::Values(EditCase{"SetYBeforeTheFirst", [](Spline2D& s) { s.SetYOfNode(-1, 2.0f); }},
                      EditCase{"SetYPastTheLast", [](Spline2D& s) { s.SetYOfNode(3, 2.0f); }},
                      EditCase{"SetXPastTheLast", [](Spline2D& s) { s.SetXOfNode(3, 2.0f); }},
                      EditCase{"TangentPastTheLast", [](Spline2D& s) { s.CalculateTangent(3); }},
                      EditCase{"GetYPastTheLast", [](Spline2D& s) { EXPECT_EQ(0.0f, s.GetYOfNode(3)); }},
                      EditCase{"GetXPastTheLast", [](Spline2D& s) { EXPECT_EQ(0.0f, s.GetXOfNode(3)); }},
                      EditCase{"GetXBeforeTheFirst", [](Spline2D& s) { EXPECT_EQ(0.0f, s.GetXOfNode(-1)); }},
                      EditCase{"SetYNaN", [](Spline2D& s) { s.SetYOfNode(1, kNaN); }},
                      EditCase{"SetXInfinite", [](Spline2D& s) { s.SetXOfNode(1, kInfinity); }}),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace math
}  // namespace general

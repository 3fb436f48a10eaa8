/*
 * Records the quads that clipping hands over and gives tests the geometry to judge them by. The
 * recorder copies each quad as it arrives; Outline joins the quads back into one polygon, and
 * Covers tests a point against their triangles. TestVertexAt derives every value of a vertex from
 * its x and y, so the corners of a TestQuad and the vertices made by clipping can be held to the
 * same formula. The remaining helpers compare vertices, outlines and coverage, and supply shapes
 * with the vertex and quad counts expected of them.
 */
#include "support/ClipQuadRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace support {

namespace {

using Vectormath::Aos::Vector2;

// Which side of the line a to b the point p lies: the sign of the cross
// product.
float Side(float ax, float ay, float bx, float by, float px, float py)
{
    // For a = (0, 0), b = (10, 0) and p = (5, 3) this is 10 * 3 - 0 * 5 = 30; swapping a and b
    // turns the sign.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Accepts either winding, as the three signs need only agree. A point on an edge gives a zero and
// counts as outside, and so does every point for a triangle with a repeated vertex.
bool InTriangle(const qx::ClipVertex& a, const qx::ClipVertex& b, const qx::ClipVertex& c, float x, float y)
{
    const float ax = a.position.getX(), ay = a.position.getY();
    const float bx = b.position.getX(), by = b.position.getY();
    const float cx = c.position.getX(), cy = c.position.getY();
    const float d1 = Side(ax, ay, bx, by, x, y);
    const float d2 = Side(bx, by, cx, cy, x, y);
    const float d3 = Side(cx, cy, ax, ay, x, y);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

// Compares exactly, without a tolerance: neighbouring quads of a fan are expected to carry the
// same vertex, not one computed again.
bool SameValues(const qx::ClipVertex& a, const qx::ClipVertex& b)
{
    return a.position.getX() == b.position.getX() && a.position.getY() == b.position.getY() &&
           a.position.getZ() == b.position.getZ() && a.position.getW() == b.position.getW() && a.s0 == b.s0 &&
           a.t0 == b.t0 && a.s1 == b.s1 && a.t1 == b.t1;
}

float Distance(const qx::ClipVertex& a, const qx::ClipVertex& b)
{
    return std::hypot(a.position.getX() - b.position.getX(), a.position.getY() - b.position.getY());
}

}  // namespace

void ClipQuadRecorder::operator()(const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                                  const float* texCoords1)
{
    // The values are copied, as the arrays belong to the caller; the pointer is kept as an address
    // to compare.
    RecordedClipQuad q;
    for (int i = 0; i < 4; ++i) {
        q.vertices[i].position = positions[i];
        q.vertices[i].s0 = texCoords0[2 * i];
        q.vertices[i].t0 = texCoords0[2 * i + 1];
        // Zeros stand in when there is no second set; withUnit1 tells them from real zeros.
        q.vertices[i].s1 = texCoords1 ? texCoords1[2 * i] : 0.0f;
        q.vertices[i].t1 = texCoords1 ? texCoords1[2 * i + 1] : 0.0f;
    }
    q.withUnit1 = texCoords1 != nullptr;
    q.positions = positions;
    quads.push_back(q);
}

// The first quad gives four vertices. Each later one must repeat the centre and the previous
// quad's last vertex, and adds two more. Five corners arrive as (0, 1, 2, 3) and (0, 3, 4, 4),
// which makes six entries until the repeat at the end is dropped. A triangle arrives as (0, 1, 2,
// 2) and ends as three.
std::vector<qx::ClipVertex> ClipQuadRecorder::Outline() const
{
    std::vector<qx::ClipVertex> outline;
    for (size_t k = 0; k < quads.size(); ++k) {
        const auto& v = quads[k].vertices;
        if (k == 0) {
            outline.assign(v.begin(), v.end());
            continue;
        }
        EXPECT_TRUE(SameValues(v[0], outline.front())) << "quad " << k << " does not start at the fan's centre";
        EXPECT_TRUE(SameValues(v[1], outline.back())) << "quad " << k << " does not follow the one before";
        outline.push_back(v[2]);
        outline.push_back(v[3]);
    }
    if (outline.size() >= 4 && SameValues(outline[outline.size() - 1], outline[outline.size() - 2]))
        outline.pop_back();
    return outline;
}

// A point exactly on the diagonal from 0 to 2 is in neither triangle, so sample points should keep
// off the edges.
bool ClipQuadRecorder::Covers(float x, float y) const
{
    for (const RecordedClipQuad& q : quads) {
        const auto& v = q.vertices;
        if (InTriangle(v[0], v[1], v[2], x, y) || InTriangle(v[0], v[2], v[3], x, y))
            return true;
    }
    return false;
}

qx::ClipVertex TestVertexAt(float x, float y)
{
    qx::ClipVertex v;
    // Each value has its own slopes, so a mixed-up pair shows. Halfway between (0, 0) and (100,
    // 50), interpolating z from 0 to 0.2 gives 0.1, the same as the formula at (50, 25).
    v.position = Vectormath::Aos::Vector4(x, y, 0.001f * x + 0.002f * y, 1.0f);
    v.s0 = 0.01f * x;
    v.t0 = 1.0f - 0.02f * y;
    v.s1 = 0.5f + 0.003f * x - 0.001f * y;
    v.t1 = -0.004f * y;
    return v;
}

TestQuad::TestQuad(const std::array<Vector2, 4>& corners)
{
    for (int i = 0; i < 4; ++i) {
        const qx::ClipVertex v = TestVertexAt(corners[i].getX(), corners[i].getY());
        positions[i] = v.position;
        texCoords0[2 * i] = v.s0;
        texCoords0[2 * i + 1] = v.t0;
        texCoords1[2 * i] = v.s1;
        texCoords1[2 * i + 1] = v.t1;
    }
}

void ExpectTestValues(const qx::ClipVertex& v)
{
    // The expected vertex is made from the vertex's own x and y, so this checks the other values
    // and says nothing about where the vertex lies.
    ExpectSameVertex(v, TestVertexAt(v.position.getX(), v.position.getY()));
}

void ExpectSameVertex(const qx::ClipVertex& actual, const qx::ClipVertex& expected, float tolerance)
{
    EXPECT_NEAR(actual.position.getX(), expected.position.getX(), tolerance);
    EXPECT_NEAR(actual.position.getY(), expected.position.getY(), tolerance);
    EXPECT_NEAR(actual.position.getZ(), expected.position.getZ(), tolerance) << "z at " << actual.position.getX()
                                                                             << ", " << actual.position.getY();
    EXPECT_NEAR(actual.position.getW(), expected.position.getW(), tolerance);
    EXPECT_NEAR(actual.s0, expected.s0, tolerance);
    EXPECT_NEAR(actual.t0, expected.t0, tolerance);
    EXPECT_NEAR(actual.s1, expected.s1, tolerance);
    EXPECT_NEAR(actual.t1, expected.t1, tolerance);
}

void ExpectSameOutline(const std::vector<qx::ClipVertex>& actual, const std::vector<qx::ClipVertex>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    if (expected.empty())
        return;
    // Looks for the expected first vertex by x and y alone; the full comparison follows below.
    size_t start = 0;
    while (start < actual.size() && Distance(actual[start], expected[0]) > 1e-4f)
        ++start;
    ASSERT_LT(start, actual.size()) << "the first expected vertex is not in the outline";
    // The index wraps round: with five vertices and a start of 3, the third expected vertex is
    // compared with entry 0. The same polygon in the opposite winding fails.
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectSameVertex(actual[(start + i) % actual.size()], expected[i]);
}

int CoverageMismatches(const ClipQuadRecorder& recorder, float x0, float y0, float x1, float y1,
                       const std::function<bool(float, float)>& expected)
{
    int mismatches = 0;
    // Samples lie one unit apart, at x0 + 0.29, x0 + 1.29 and so on. The offsets keep them off
    // whole and half coordinates only when x0 and y0 are whole numbers.
    for (float y = y0 + 0.37f; y < y1; y += 1.0f) {
        for (float x = x0 + 0.29f; x < x1; x += 1.0f)
            mismatches += recorder.Covers(x, y) != expected(x, y);
    }
    return mismatches;
}

bool InsideConvex(const std::vector<Vector2>& corners, float x, float y)
{
    const size_t n = corners.size();
    size_t positive = 0;
    size_t negative = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector2& a = corners[i];
        const Vector2& b = corners[(i + 1) % n];
        const float side = Side(a.getX(), a.getY(), b.getX(), b.getY(), x, y);
        positive += side > 0;
        negative += side < 0;
    }
    // A point on an edge line adds to neither count, so neither can reach n. Without the n >= 3
    // test an empty polygon would contain every point, as 0 equals 0.
    return n >= 3 && (positive == n || negative == n);
}

const qx::BaseRectangle<float> kClipTestRect(10.0f, 20.0f, 100.0f, 50.0f);

bool InClipTestRect(float x, float y)
{
    const qx::BaseRectangle<float>& r = kClipTestRect;
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

std::array<Vector2, 4> ClipBox(float x1, float y1, float x2, float y2)
{
    // Goes round the outline, so the diagonal from corner 0 to corner 2 splits the box into two
    // proper triangles.
    return {Vector2(x1, y1), Vector2(x1, y2), Vector2(x2, y2), Vector2(x2, y1)};
}

// GoogleTest finds this overload through the argument's namespace and prints the name in place of
// the raw bytes.
void PrintTo(const ClipShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string ClipShapeCaseName(const ::testing::TestParamInfo<ClipShapeCase>& caseInfo)
{
    return caseInfo.param.name;
}

const std::vector<ClipShapeCase>& ClipShapeCases()
{
    // The quad counts follow from the vertex counts: n vertices make n - 2 triangles, two to a
    // quad, rounded up. So 8 vertices need 3 quads, 5 need 2 and 3 need 1.
    static const std::vector<ClipShapeCase> cases = {
        {"Inside", ClipBox(20, 30, 60, 60), 4, 1},
        {"HalfAcrossTheRightEdge", ClipBox(60, 30, 160, 60), 4, 1},
        {"TouchingTheRightAndBottomEdges", ClipBox(20, 30, 110, 70), 4, 1},
        {"BoxOverTheTopLeftCorner", ClipBox(0, 10, 50, 40), 4, 1},
        // A diamond over the top-left corner with two of its corners inside.
        {"DiamondOverACorner", {Vector2(-5, 25), Vector2(15, 45), Vector2(35, 25), Vector2(15, 5)}, 5, 2},
        // A slanted quad over the top-left corner with three corners inside.
        {"ThreeCornersInsideOneBeyondACorner", {Vector2(0, 10), Vector2(20, 60), Vector2(60, 60), Vector2(60, 30)},
         6, 2},
        // A square turned by 45 degrees, larger than the rectangle: every
        // edge of the rectangle cuts it twice.
        {"TurnedSquareLargerThanTheRectangle",
         {Vector2(0, 45), Vector2(60, 105), Vector2(120, 45), Vector2(60, -15)}, 8, 3},
        // One corner of a diamond pokes in across the left edge.
        {"TriangleLeft", {Vector2(-20, 45), Vector2(0, 65), Vector2(20, 45), Vector2(0, 25)}, 3, 1},
        {"WhollyRightOf", ClipBox(120, 30, 160, 60), 0, 0},
        {"WhollyAbove", ClipBox(20, -30, 60, 19), 0, 0},
        // Its bounds overlap the rectangle's corner, the diamond does not.
        {"DiamondNearACornerButOutside", {Vector2(-18, 10), Vector2(0, 28), Vector2(18, 10), Vector2(0, -8)}, 0, 0},
    };
    return cases;
}

}  // namespace support

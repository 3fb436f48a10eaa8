/*
 * Checks how a convex polygon cuts textured quads. A region takes a quad's four corners and
 * texture coordinates and sends the pieces that remain to a recorder, or to the sprite renderer in
 * the last test. The results are compared with a rectangle region, with point-in-polygon sampling
 * and finally with real pixels. Vertices must be listed clockwise on a screen whose y axis points
 * down; the reverse order leaves nothing. An empty list means no clipping, while one or two
 * vertices, or a region made from refused vertices, clip everything away.
 */
#include "qx/ClipPolygon.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/ClipRectangle.h"
#include "qx/SpriteGraphics.h"
#include "support/Captured.h"
#include "support/ClipQuadRecorder.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"

namespace {

using Vectormath::Aos::Vector2;
using Corners = std::array<Vector2, 4>;
using Polygon = std::vector<Vector2>;
using support::ClipBox;
using support::ClipQuadRecorder;
using support::ClipShapeCase;
using support::kClipTestRect;
using support::TestQuad;

// The test rectangle's corners clockwise on the screen (y down), and the
// other way round.
const Polygon kClockwise = {Vector2(10, 20), Vector2(110, 20), Vector2(110, 70), Vector2(10, 70)};
// Exactly the clockwise list read backwards, so the direction is the only difference between the
// two.
const Polygon kCounterClockwise = {Vector2(10, 70), Vector2(110, 70), Vector2(110, 20), Vector2(10, 20)};

// Takes either kind of region, so that both can be given the same quad. A fresh quad and recorder
// are made per call, which keeps one clip from affecting the next; without unit 1 a null pointer
// is passed for its coordinates.
template <class Region>
ClipQuadRecorder ClipWith(Region& region, const Corners& corners, bool withUnit1 = true)
{
    TestQuad quad(corners);
    ClipQuadRecorder recorder;
    region.ClipTo(quad.positions, quad.texCoords0, withUnit1 ? quad.texCoords1 : nullptr, recorder);
    return recorder;
}

// Runs each test below once for every entry in the shared table of shapes, so a shape added there
// is tried in both directions.
class ClipPolygonShapes : public ::testing::TestWithParam<ClipShapeCase> {};

// Listed clockwise, the rectangle's corners leave what the rectangle
// leaves: the same polygon (the passes start at another edge, so at another
// vertex), interpolated the same way.
TEST_P(ClipPolygonShapes, ClockwiseLeavesWhatTheRectangleLeaves)
{
    const ClipShapeCase& c = GetParam();
    qx::ClipPolygon polygon(kClockwise);
    qx::ClipRectangle rectangle(kClipTestRect);
    const ClipQuadRecorder byPolygon = ClipWith(polygon, c.corners);
    const ClipQuadRecorder byRectangle = ClipWith(rectangle, c.corners);

    // The rectangle's result is not a fixed reference by itself, so the number of quads is also
    // held against the table.
    EXPECT_EQ(static_cast<int>(byPolygon.quads.size()), c.quads);
    support::ExpectSameOutline(byPolygon.Outline(), byRectangle.Outline());
    for (const qx::ClipVertex& v : byPolygon.Outline())
        support::ExpectTestValues(v);
    // The sampled area starts at (-60, -40) and reaches past the clip rectangle's far corner at
    // (110, 70), so pieces left outside the rectangle are counted as mismatches too.
    EXPECT_EQ(support::CoverageMismatches(byPolygon, -60.0f, -40.0f, 180.0f, 130.0f,
                                          [&](float x, float y) { return byRectangle.Covers(x, y); }),
              0);
}

// Reversing the list turns every edge's inner side outwards. A point would have to lie left of x =
// 10 and right of x = 110 at once, so nothing is left for quads of whatever shape.
TEST_P(ClipPolygonShapes, CounterClockwiseClipsEverythingAway)
{
    qx::ClipPolygon polygon(kCounterClockwise);
    EXPECT_TRUE(ClipWith(polygon, GetParam().corners).quads.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ClipPolygonShapes, ::testing::ValuesIn(support::ClipShapeCases()),
                         support::ClipShapeCaseName);

// A bar meter's filled part: a slanted five-sided shape cutting a bar.
TEST(ClipPolygon, CutsAQuadToAConvexPolygon)
{
    const Polygon pentagon = {Vector2(20, 10), Vector2(90, 10), Vector2(110, 40), Vector2(70, 80), Vector2(0, 50)};
    qx::ClipPolygon polygon(pentagon);
    const Corners bar = ClipBox(10, 20, 100, 60);
    const ClipQuadRecorder recorder = ClipWith(polygon, bar);

    // Without this, an empty result would pass the vertex loop below by checking nothing.
    ASSERT_FALSE(recorder.quads.empty());
    for (const qx::ClipVertex& v : recorder.Outline())
        support::ExpectTestValues(v);
    // The expected area is worked out separately from the clipping: a sample must be covered
    // exactly if it lies inside both the pentagon and the bar.
    EXPECT_EQ(support::CoverageMismatches(recorder, -10.0f, 0.0f, 120.0f, 90.0f,
                                          [&](float x, float y) {
                                              return support::InsideConvex(pentagon, x, y) &&
                                                     support::InsideConvex({bar.begin(), bar.end()}, x, y);
                                          }),
              0);
}

TEST(ClipPolygon, WithoutVerticesTheQuadGoesOnUnclipped)
{
    // The braces matter: with parentheses the line would declare a function instead of a region.
    qx::ClipPolygon polygon{Polygon()};
    TestQuad quad(ClipBox(-50, -50, 500, 500));
    ClipQuadRecorder recorder;
    polygon.ClipTo(quad.positions, quad.texCoords0, nullptr, recorder);

    ASSERT_EQ(recorder.quads.size(), 1u);
    // The corners are compared exactly, because a quad that is not clipped must go on without
    // being recomputed.
    EXPECT_EQ(recorder.quads[0].positions, quad.positions);
    EXPECT_FALSE(recorder.quads[0].withUnit1);
}

// One or two vertices enclose nothing.
TEST(ClipPolygon, FewerThanThreeVerticesClipEverythingAway)
{
    // One point and one line segment. They must not be treated like the empty list, which lets the
    // quad through.
    for (const Polygon& vertices : {Polygon{Vector2(50, 50)}, Polygon{Vector2(0, 0), Vector2(100, 100)}}) {
        qx::ClipPolygon polygon(vertices);
        EXPECT_TRUE(ClipWith(polygon, ClipBox(20, 30, 60, 60)).quads.empty()) << vertices.size() << " vertices";
    }
}

// One region follows a moving shape: the next quad is cut by the new
// vertices, and unit 1 stays absent when the quad came without it.
TEST(ClipPolygon, SetVerticesReplacesTheShape)
{
    // The starting shape clips everything away, so a quad recorded later can only come from the
    // new vertices.
    qx::ClipPolygon polygon(kCounterClockwise);
    const Polygon leftHalf = {Vector2(10, 20), Vector2(60, 20), Vector2(60, 70), Vector2(10, 70)};
    polygon.SetVertices(leftHalf);
    const ClipQuadRecorder recorder = ClipWith(polygon, ClipBox(0, 30, 100, 60), false);

    ASSERT_EQ(recorder.quads.size(), 1u);
    EXPECT_FALSE(recorder.quads[0].withUnit1);
    for (const qx::ClipVertex& v : recorder.quads[0].vertices) {
        EXPECT_GE(v.position.getX(), 10.0f);
        // The upper bound leaves a little room for rounding where the cut at x = 60 is calculated.
        EXPECT_LE(v.position.getX(), 60.0001f);
    }
    EXPECT_EQ(polygon.GetVertices().size(), 4u);
}

TEST(ClipPolygon, VerticesThatAreNotFiniteAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first vertex is good and the others have one bad coordinate each, yet the list is
    // refused as a whole and not trimmed to its good part.
    const Polygon bad = {Vector2(10, 20), Vector2(inf, 20), Vector2(110, nan)};

    // Made from them, the region clips everything away until it gets good ones.
    std::unique_ptr<qx::ClipPolygon> polygon;
    // The region is built inside the capture because the message comes from the constructor; the
    // pointer lets it live on afterwards.
    std::string log = qx::testsupport::CapturedStderr([&] { polygon.reset(new qx::ClipPolygon(bad)); });
    EXPECT_NE(log.find("ClipPolygon: refused 3 vertices"), std::string::npos) << log;
    // Refused vertices must not end up as an ordinary empty list, which would let the quad through
    // whole.
    EXPECT_TRUE(ClipWith(*polygon, ClipBox(20, 30, 60, 60)).quads.empty());
    polygon->SetVertices(kClockwise);
    EXPECT_EQ(ClipWith(*polygon, ClipBox(20, 30, 60, 60)).quads.size(), 1u);

    // Set later, they are refused and the previous shape stays.
    log = qx::testsupport::CapturedStderr([&] { polygon->SetVertices(bad); });
    EXPECT_NE(log.find("SetVertices: refused"), std::string::npos) << log;
    // The size is asserted first so that the loop cannot index past the end of a shorter list.
    ASSERT_EQ(polygon->GetVertices().size(), kClockwise.size());
    for (size_t i = 0; i < kClockwise.size(); ++i) {
        EXPECT_EQ(polygon->GetVertices()[i].getX(), kClockwise[i].getX());
        EXPECT_EQ(polygon->GetVertices()[i].getY(), kClockwise[i].getY());
    }
    EXPECT_EQ(ClipWith(*polygon, ClipBox(20, 30, 60, 60)).quads.size(), 1u);
}

TEST(ClipPolygon, RefusesQuadsWithCornersThatAreNotFinite)
{
    qx::ClipPolygon polygon(kClockwise);
    TestQuad quad(ClipBox(20, 30, 60, 60));
    // One infinite coordinate in one corner is enough to drop the entire quad, although the other
    // three corners are fine.
    quad.positions[1].setY(std::numeric_limits<float>::infinity());
    ClipQuadRecorder recorder;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { polygon.ClipTo(quad.positions, quad.texCoords0, quad.texCoords1, recorder); });
    EXPECT_NE(log.find("a corner is not finite"), std::string::npos) << log;
    EXPECT_TRUE(recorder.quads.empty());
}

// Through the sprite renderer onto real pixels: a triangle listed clockwise
// on the screen leaves a triangle of a full-screen rectangle; listed the
// other way it leaves nothing; once the region is cleared, quads are whole.
TEST(ClipPolygon, TheSpriteRendererDrawsOnlyWhatLiesInside)
{
    auto target = support::GLRendererTarget::Create(64, 48);
    ASSERT_TRUE(target) << "no headless GL context";
    // Bottom left, top, bottom right: clockwise with y pointing down.
    const Polygon triangle = {Vector2(8, 40), Vector2(32, 4), Vector2(56, 40)};
    support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) {
        graphics.SetColor(qx::Color::RED);
        graphics.SetClipRegion(boost::make_shared<qx::ClipPolygon>(triangle));
        graphics.FillRect(0, 0, 64, 48);
        // An empty pointer ends the clipping. The blue square drawn next lies outside the
        // triangle, so it shows up only if the region is really gone.
        graphics.SetClipRegion(boost::shared_ptr<qx::IClipRegion>());
        graphics.SetColor(qx::Color::BLUE);
        graphics.FillRect(0, 0, 4, 4);
    });
    // Colours are written as red, green, blue, alpha. At y = 10 the triangle spans only x = 28 to
    // 36, so the samples at 10 and 54 lie outside it but within its bounding box; clipping to the
    // box alone would paint them red.
    support::ExpectPixels(*target, {
                                       {"inside the triangle", 32, 30, 0xFF0000FF},
                                       {"inside, by the left edge", 20, 38, 0xFF0000FF},
                                       {"left of the triangle", 10, 10, 0x000000FF},
                                       {"right of the triangle", 54, 10, 0x000000FF},
                                       {"below its base", 32, 44, 0x000000FF},
                                       {"unclipped after the region is cleared", 1, 1, 0x0000FFFF},
                                   });

    const Polygon reversed(triangle.rbegin(), triangle.rend());
    support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) {
        graphics.SetColor(qx::Color::RED);
        graphics.SetClipRegion(boost::make_shared<qx::ClipPolygon>(reversed));
        graphics.FillRect(0, 0, 64, 48);
        graphics.SetClipRegion(boost::shared_ptr<qx::IClipRegion>());
    });
    // This pixel was red in the first drawing. Expecting black relies on the second drawing
    // starting from a cleared target.
    EXPECT_EQ(target->PixelAt(32, 30), 0x000000FFu);
}

}  // namespace

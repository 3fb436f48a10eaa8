#include "qx/ClipRectangle.h"

#include <gtest/gtest.h>

#include <cmath>

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qx/SpriteGraphics.h"
#include "support/Captured.h"
#include "support/ClipQuadRecorder.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"

namespace {

using Vectormath::Aos::Vector2;
using Corners = std::array<Vector2, 4>;
using support::ClipQuadRecorder;
using support::TestQuad;
using support::TestVertexAt;

using support::ClipBox;
using support::ClipShapeCase;
using support::InClipTestRect;
using support::kClipTestRect;

ClipQuadRecorder ClipWith(qx::ClipRectangle& region, const Corners& corners)
{
    TestQuad quad(corners);
    ClipQuadRecorder recorder;
    region.ClipTo(quad.positions, quad.texCoords0, quad.texCoords1, recorder);
    return recorder;
}

class ClipRectangleShapes : public ::testing::TestWithParam<ClipShapeCase> {};

// Whatever the shape, the pieces cover exactly the part of the quad inside
// the rectangle, every vertex lies on or inside it, and every value of a
// made vertex is interpolated to its position.
TEST_P(ClipRectangleShapes, CoversTheQuadInsideTheRectangleAsAFan)
{
    const ClipShapeCase& c = GetParam();
    qx::ClipRectangle region(kClipTestRect);
    const ClipQuadRecorder recorder = ClipWith(region, c.corners);

    EXPECT_EQ(static_cast<int>(recorder.quads.size()), c.quads);
    const std::vector<qx::ClipVertex> outline = recorder.Outline();
    EXPECT_EQ(static_cast<int>(outline.size()), c.vertices);
    for (const qx::ClipVertex& v : outline) {
        EXPECT_TRUE(InClipTestRect(v.position.getX(), v.position.getY()))
            << v.position.getX() << ", " << v.position.getY();
        support::ExpectTestValues(v);
    }
    for (const support::RecordedClipQuad& q : recorder.quads)
        EXPECT_TRUE(q.withUnit1);
    EXPECT_EQ(support::CoverageMismatches(recorder, -60.0f, -40.0f, 180.0f, 130.0f,
                                          [&](float x, float y) {
                                              return InClipTestRect(x, y) && support::InsideConvex({c.corners.begin(), c.corners.end()}, x, y);
                                          }),
              0);
}

INSTANTIATE_TEST_SUITE_P(Table, ClipRectangleShapes, ::testing::ValuesIn(support::ClipShapeCases()),
                         support::ClipShapeCaseName);

// A quad wholly inside goes on unchanged without copying. The quick accept
// stops short of the far edges while the passes include them: a quad that
// touches the right and bottom edges is copied through the passes and
// comes out whole, its corners in their order.
TEST(ClipRectangle, AWholeQuadComesOutUnchanged)
{
    struct Case {
        const char* name;
        Corners corners;
        bool sameArrays;
    };
    const Case cases[] = {
        {"inside", ClipBox(20, 30, 60, 60), true},
        {"touching the right and bottom edges", ClipBox(20, 30, 110, 70), false},
    };
    for (const Case& c : cases) {
        qx::ClipRectangle region(kClipTestRect);
        TestQuad quad(c.corners);
        ClipQuadRecorder recorder;
        region.ClipTo(quad.positions, quad.texCoords0, quad.texCoords1, recorder);

        ASSERT_EQ(recorder.quads.size(), 1u) << c.name;
        EXPECT_EQ(recorder.quads[0].positions == quad.positions, c.sameArrays) << c.name;
        for (int i = 0; i < 4; ++i) {
            support::ExpectSameVertex(recorder.quads[0].vertices[i],
                                      TestVertexAt(c.corners[i].getX(), c.corners[i].getY()), 0.0f);
        }
    }
}

// The right corners move onto x = 110 and take the texture coordinates
// halfway along the top and bottom edges; the quad starts at the crossing
// of its last edge, as the pass walks it.
TEST(ClipRectangle, HalfAcrossTheRightEdgeTheRightCornersLieOnTheEdge)
{
    qx::ClipRectangle region(kClipTestRect);
    const float st[8] = {0, 1, 0, 0, 1, 0, 1, 1};  // (s0, t1), (s0, t0), (s1, t0), (s1, t1)
    const Vectormath::Aos::Vector4 positions[4] = {{60, 30, 0, 1}, {60, 60, 0, 1}, {160, 60, 0, 1}, {160, 30, 0, 1}};
    ClipQuadRecorder recorder;
    region.ClipTo(positions, st, nullptr, recorder);

    ASSERT_EQ(recorder.quads.size(), 1u);
    EXPECT_FALSE(recorder.quads[0].withUnit1);
    const float expected[4][4] = {{110, 30, 0.5f, 1}, {60, 30, 0, 1}, {60, 60, 0, 0}, {110, 60, 0.5f, 0}};
    for (int i = 0; i < 4; ++i) {
        const qx::ClipVertex& v = recorder.quads[0].vertices[i];
        EXPECT_EQ(v.position.getX(), expected[i][0]) << "corner " << i;
        EXPECT_EQ(v.position.getY(), expected[i][1]) << "corner " << i;
        EXPECT_EQ(v.s0, expected[i][2]) << "corner " << i;
        EXPECT_EQ(v.t0, expected[i][3]) << "corner " << i;
    }
}

TEST(ClipRectangle, ATriangleIsDrawnAsOneQuadRepeatingItsThirdCorner)
{
    qx::ClipRectangle region(kClipTestRect);
    const ClipQuadRecorder recorder =
        ClipWith(region, {Vector2(-20, 45), Vector2(0, 65), Vector2(20, 45), Vector2(0, 25)});

    ASSERT_EQ(recorder.quads.size(), 1u);
    support::ExpectSameVertex(recorder.quads[0].vertices[3], recorder.quads[0].vertices[2], 0.0f);
}

// A quad that crosses itself can make a pass go past the 8 vertices the
// lists hold: the pass stops adding, says so, and what is drawn still lies
// inside the rectangle.
TEST(ClipRectangle, AResultPastEightVerticesIsCutShortWithALogLine)
{
    qx::ClipRectangle region(kClipTestRect);
    ClipQuadRecorder recorder;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        recorder = ClipWith(region, {Vector2(60, -10), Vector2(150, 100), Vector2(-40, -10), Vector2(140, 100)});
    });

    EXPECT_NE(log.find("ClipRectangle: a clipped quad went past 8 vertices"), std::string::npos) << log;
    EXPECT_GE(recorder.quads.size(), 1u);
    EXPECT_LE(recorder.quads.size(), 3u);
    for (const support::RecordedClipQuad& q : recorder.quads) {
        for (const qx::ClipVertex& v : q.vertices) {
            EXPECT_TRUE(InClipTestRect(v.position.getX(), v.position.getY()))
                << v.position.getX() << ", " << v.position.getY();
        }
    }

    // The region is not left in a bad state: the next quad clips as usual.
    const ClipQuadRecorder next = ClipWith(region, ClipBox(60, 30, 160, 60));
    EXPECT_EQ(next.quads.size(), 1u);
}

TEST(ClipRectangle, RefusesQuadsItCannotClip)
{
    qx::ClipRectangle region(kClipTestRect);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TestQuad quad(ClipBox(20, 30, 60, 60));
    quad.positions[2].setX(nan);
    ClipQuadRecorder recorder;
    std::string log = qx::testsupport::CapturedStderr(
        [&] { region.ClipTo(quad.positions, quad.texCoords0, quad.texCoords1, recorder); });
    EXPECT_NE(log.find("a corner is not finite"), std::string::npos) << log;

    log = qx::testsupport::CapturedStderr([&] { region.ClipTo(nullptr, quad.texCoords0, nullptr, recorder); });
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    EXPECT_TRUE(recorder.quads.empty());
}

TEST(ClipRectangle, ARectangleThatIsNotFiniteClipsEverythingAway)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const qx::BaseRectangle<float> bad[] = {{nan, 0, 10, 10}, {0, 0, nan, 10}, {-inf, 0, inf, 10}};
    for (const qx::BaseRectangle<float>& rect : bad) {
        std::unique_ptr<qx::ClipRectangle> region;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { region.reset(new qx::ClipRectangle(rect)); });
        EXPECT_NE(log.find("is not finite"), std::string::npos) << log;
        EXPECT_TRUE(ClipWith(*region, ClipBox(2, 2, 8, 8)).quads.empty());
    }
}

// Through the sprite renderer onto real pixels. SetClip installs a
// rectangle in the renderer's transformed coordinates: a rectangle across
// its corner comes out as one quad, a square turned by 45 degrees around
// the clip's centre (so under a turned transform) as three.
TEST(ClipRectangle, TheSpriteRendererDrawsOnlyWhatLiesInside)
{
    auto target = support::GLRendererTarget::Create(64, 48);
    ASSERT_TRUE(target) << "no headless GL context";
    const qx::BaseRectangle<float> clip(16, 8, 24, 16);  // x 16 to 40, y 8 to 24
    int vertices = -1;
    support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) {
        graphics.SetColor(qx::Color::RED);
        graphics.SetClip(clip);
        graphics.FillRect(8, 4, 32, 20);
        vertices = graphics.GetVertexCount();
    });
    EXPECT_EQ(vertices, 4);
    support::ExpectPixels(*target, {
                                       {"inside both, top left", 16, 8, 0xFF0000FF},
                                       {"inside both, bottom right", 31, 19, 0xFF0000FF},
                                       {"the rectangle left of the clip", 12, 10, 0x000000FF},
                                       {"the rectangle above the clip", 20, 6, 0x000000FF},
                                       {"the clip right of the rectangle", 35, 15, 0x000000FF},
                                       {"the clip below the rectangle", 20, 22, 0x000000FF},
                                   });

    // Half a diagonal of 16 reaches past the clip's sides (12 and 8 from
    // its centre) and short of its corners (20 away along the axes).
    const float half = 16.0f / std::sqrt(2.0f);
    support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) {
        graphics.SetColor(qx::Color::RED);
        graphics.SetClip(clip);
        graphics.RotateAlongPoint(0.78539816f, 28, 16, 0);
        graphics.FillRect(28 - half, 16 - half, 28 + half, 16 + half);
        vertices = graphics.GetVertexCount();
    });
    EXPECT_EQ(vertices, 12);
    support::ExpectPixels(*target, {
                                       {"centre", 28, 16, 0xFF0000FF},
                                       {"by the left side", 16, 15, 0xFF0000FF},
                                       {"by the top side", 28, 8, 0xFF0000FF},
                                       {"by the right side", 39, 16, 0xFF0000FF},
                                       {"the top-left corner, outside the square", 16, 8, 0x000000FF},
                                       {"the bottom-right corner, outside the square", 39, 23, 0x000000FF},
                                       {"the square left of the clip", 14, 15, 0x000000FF},
                                       {"the square below the clip", 28, 26, 0x000000FF},
                                   });
}

}  // namespace

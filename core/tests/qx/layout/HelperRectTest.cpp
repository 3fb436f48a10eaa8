/*
 * Checks how a helper rectangle measures itself: each corner is resolved to a position, cut to a
 * whole number, and only then subtracted. One table serves both axes, as the corners are
 * transposed for the height.
 */
#include "qx/layout/HelperRect.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "support/LayoutBuilder.h"

namespace {

using qx::layout::HelperRect;
using support::At;

// The anchored row resolves to 0 * 200 + 5 = 5 and 1 * 200 - 5 = 195, hence 190. Swapped corners
// keep their sign, so a caller can receive a negative size.
TEST(HelperRect, SizesAreTheSignedSpansOfTheTruncatedCorners)
{
    struct Case {
        const char* name;
        qx::layout::Vertex a;
        qx::layout::Vertex b;
        float origin;
        float size;
        float width;
    };
    const Case cases[] = {
        {"plain", At(10, 0), At(30, 0), 0, 100, 20},
        {"anchored at both edges", At(5, 0, 0, 0), At(-5, 0, 1, 0), 0, 200, 190},
        {"vertex 1 left of vertex 0: negative", At(30, 0), At(10, 0), 0, 100, -20},
        // 0.4 + 10.5 truncates to 10, 0.4 + 20.7 to 21: the origin matters
        // only through the truncation.
        {"origin moves the truncation", At(10.5f, 0), At(20.7f, 0), 0.4f, 100, 11},
        {"the same corners from origin 0", At(10.5f, 0), At(20.7f, 0), 0, 100, 10},
    };
    for (const Case& c : cases) {
        const auto rect = boost::make_shared<HelperRect>();
        rect->GetVertices() = {c.a, c.b};
        EXPECT_EQ(rect->GetWidth(c.origin, c.size), c.width) << c.name;
        // The same on y with the vertices turned on their side.
        qx::layout::Vertex a = c.a, b = c.b;
        std::swap(a.x, a.y);
        // Anchors must move with their offsets, or the anchored row would measure a different span
        // on y.
        std::swap(a.anchorX, a.anchorY);
        std::swap(b.x, b.y);
        std::swap(b.anchorX, b.anchorY);
        rect->GetVertices() = {a, b};
        EXPECT_EQ(rect->GetHeight(c.origin, c.size), c.width) << c.name;
    }
}

// The kind is fixed by the class and not by the vertex count, so a caller that sees IsRectangle
// must still expect a size of 0.
TEST(HelperRect, IsARectangleWhateverItHoldsAndMeasuresNothingWithoutTwoCorners)
{
    const auto rect = boost::make_shared<HelperRect>();
    EXPECT_TRUE(rect->IsRectangle());
    EXPECT_FALSE(rect->IsPoint());
    EXPECT_EQ(rect->GetWidth(0, 100), 0.0f);
    // One corner is the edge case: a vertex exists, but there is no second one to subtract it
    // from.
    rect->GetVertices() = {At(10, 10)};
    EXPECT_EQ(rect->GetHeight(0, 100), 0.0f);
    EXPECT_EQ(rect->GetWidth(), 0.0f);
}

}  // namespace

// Fills on real pixels: the box between the two corners, the draw mask, and
// the blending in force rather than the entity's own blend code.

#include "qx/layout/FillRect.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "LayoutTestKit.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/layout/Layout.h"
#include "support/LayoutBuilder.h"

namespace {

using layouttest::kBlack;
using layouttest::kGreen;
using layouttest::kRed;
using qx::Color;
using support::At;
using support::LayoutBuilder;

// The layouts drawn here hold nothing but fills, so the texture pack can be null. The layout's
// area starts at the origin, which makes vertex offsets with anchor 0 equal to pixel coordinates.
class FillRectPixels : public layouttest::LayoutPixelTest {
protected:
    void DrawLayout(const boost::shared_ptr<qx::layout::Layout>& layout, int mask)
    {
        Draw([&](qx::SpriteGraphics& graphics) {
            layout->Draw(graphics, boost::shared_ptr<qx::TexturePack>(), 0, 0, kWidth, kHeight, mask);
        });
    }
};

// Boxes are half open: corners 10 and 20 colour pixels 10 to 19 on both axes. In an area of 64 by
// 48, the swapped pair spans x 50 to 60 and y 40 to 44, so pixel 60 and row 39 stay black.
TEST_F(FillRectPixels, CoversTheBoxBetweenItsCornersWithItsColour)
{
    // Corners given bottom-right first: the same box.
    const auto layout =
        LayoutBuilder().Fill(L"a", At(10, 10), At(20, 20), Color::RED).Fill(L"b", At(-4, -4, 1, 1), At(-14, -8, 1, 1), Color::GREEN).Build();
    DrawLayout(layout, 255);
    Expect({
        {"top-left pixel", 10, 10, kRed},
        {"bottom-right pixel", 19, 19, kRed},
        {"right of the box", 20, 15, kBlack},
        {"left of the box", 9, 15, kBlack},
        {"below the box", 15, 20, kBlack},
        {"anchored bottom-right, corners swapped", 55, 42, kGreen},
        {"past its right edge", 60, 42, kBlack},
        {"above its top edge", 55, 39, kBlack},
    });
}

TEST_F(FillRectPixels, DrawsOnlyWithTheImageBitOfTheMask)
{
    const auto layout = LayoutBuilder().Fill(L"a", At(10, 10), At(20, 20), Color::RED).Build();
    struct Case {
        const char* name;
        int mask;
        uint32_t pixel;
    };
    // Masks 1 and 255 share the lowest bit, which 2 lacks. The black row comes after two red ones,
    // so it also relies on Draw starting from a cleared target.
    const Case cases[] = {{"mask 1", 1, kRed}, {"mask 255", 255, kRed}, {"mask 2: texts only", 2, kBlack}};
    for (const Case& c : cases) {
        DrawLayout(layout, c.mask);
        EXPECT_EQ(PixelAt(15, 15), c.pixel) << c.name;
    }
}

TEST_F(FillRectPixels, KeepsTheBlendingInForceWhateverItsBlendCode)
{
    // Additive blending would make the overlap yellow.
    const auto layout =
        LayoutBuilder().Fill(L"under", At(10, 10), At(30, 30), Color::RED).Fill(L"over", At(20, 10), At(40, 30), Color::GREEN).Build();
    // Set on the fill that is drawn last, because its blending is what decides the overlap at x 20
    // to 29.
    layout->GetColoredEntity(L"over")->blendMode = qx::layout::FillRect::kBlendAdd;
    DrawLayout(layout, 255);
    Expect({
        {"red alone", 15, 20, kRed},
        {"the overlap: the later fill", 25, 20, kGreen},
        {"green alone", 35, 20, kGreen},
    });
}

TEST_F(FillRectPixels, AFillWithoutTwoCornersDrawsNothing)
{
    const auto layout = LayoutBuilder().Build();
    // Made by hand, since the builder's Fill takes both corners.
    const auto fill = boost::make_shared<qx::layout::FillRect>();
    fill->SetColor(Color::RED);
    fill->GetVertices() = {At(0, 0)};
    layout->GetEntities().push_back(fill);
    DrawLayout(layout, 255);
    EXPECT_EQ(PixelAt(0, 0), kBlack);
    // A fill that used the area's far corner in place of the missing vertex would colour this
    // pixel as well.
    EXPECT_EQ(PixelAt(32, 24), kBlack);
}

}  // namespace

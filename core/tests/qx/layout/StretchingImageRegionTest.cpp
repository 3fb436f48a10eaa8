// Stretching images: the whole picture between the two corners, mirrored
// when they are swapped, trimmed margins kept at their size, no clip; the
// hit box is the corners' box with every edge inside.

#include "qx/layout/StretchingImageRegion.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "LayoutTestKit.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/layout/Layout.h"
#include "support/LayoutBuilder.h"
#include "support/TexturePackBuilder.h"

namespace {

using layouttest::kBlack;
using layouttest::kBlue;
using layouttest::kGreen;
using layouttest::kRed;
using layouttest::kWhite;
using qx::BaseRectangle;
using qx::layout::StretchingImageRegion;
using qx::layout::Vertex;
using support::At;
using support::LayoutBuilder;

class StretchingImageRegionPixels : public layouttest::LayoutPixelTest {
protected:
    // Builds a new layout for each draw, with one entity named "bar". The change runs after the
    // build and before the draw, so it can alter the entity. It is tested first because calling an
    // empty std::function throws.
    void DrawStretch(const Vertex& a, const Vertex& b, const std::function<void(qx::layout::Layout&)>& change = {})
    {
        const auto layout = LayoutBuilder().Stretch(L"bar", L"tiles", a, b).Build();
        if (change)
            change(*layout);
        Draw([&](qx::SpriteGraphics& graphics) { layout->Draw(graphics, m_Pack, 0, 0, kWidth, kHeight, 255); });
    }

    // GoogleTest makes a new fixture object for each test, so each test gets its own pack.
    boost::shared_ptr<qx::TexturePack> m_Pack = [] {
        support::TexturePackBuilder pack;
        pack.Quadrants("tiles", 4, kRed, kGreen, kBlue, kWhite);
        // 64 texels are the 8 x 8 kept part. It sits at (2, 2) in a 12 x 12 picture, which leaves
        // a trimmed margin of 2 on each side.
        std::vector<uint32_t> texels(64, kRed);
        pack.Image("trimmed", 8, 8, texels, 12, 12, BaseRectangle<int>(2, 2, 8, 8));
        return pack.Build();
    }();
};

TEST_F(StretchingImageRegionPixels, ThePictureRunsFromCornerToCornerMirroredWhenTheyAreSwapped)
{
    struct Case {
        const char* name;
        Vertex a;
        Vertex b;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {"corners in order", At(8, 8), At(40, 24), kRed, kGreen, kBlue, kWhite},
        {"mirrored across", At(40, 8), At(8, 24), kGreen, kRed, kWhite, kBlue},
        {"mirrored up and down", At(8, 24), At(40, 8), kBlue, kWhite, kRed, kGreen},
        // Anchored to the far corner of the area: the same 32 x 16 box.
        {"anchored", At(-56, -40, 1, 1), At(-24, -24, 1, 1), kRed, kGreen, kBlue, kWhite},
    };
    // The four cases share the box from (8, 8) to (40, 24), with its middle at (24, 16). Columns
    // 12 and 36 and rows 10 and 21 fall in different quadrants, while x = 7, x = 40 and y = 24 are
    // the first pixels outside. The anchored case gives 64 - 56 = 8 and 64 - 24 = 40 across.
    for (const Case& c : cases) {
        DrawStretch(c.a, c.b);
        Expect({
            {c.name, 12, 10, c.topLeft},
            {c.name, 36, 10, c.topRight},
            {c.name, 12, 21, c.bottomLeft},
            {c.name, 36, 21, c.bottomRight},
            {c.name, 7, 16, kBlack},
            {c.name, 40, 16, kBlack},
            {c.name, 24, 24, kBlack},
        });
    }
}

TEST_F(StretchingImageRegionPixels, TrimmedMarginsKeepTheirSize)
{
    // Scaled with the picture, a margin of 2 would grow to 2 * 32 / 12, about 5 pixels. It stays
    // at 2, so the red runs from column 2 to column 29.
    DrawStretch(At(0, 0), At(32, 32), [](qx::layout::Layout& layout) {
        layout.GetEntity<StretchingImageRegion>(L"bar")->imageName = L"trimmed";
    });
    Expect({
        {"left margin", 1, 16, kBlack},
        {"first kept column", 2, 16, kRed},
        {"last kept column", 29, 16, kRed},
        {"right margin", 30, 16, kBlack},
        {"top margin", 16, 1, kBlack},
        {"bottom margin", 16, 30, kBlack},
    });
}

TEST_F(StretchingImageRegionPixels, AClipChangesNothingButAScaleShrinksItAboutItsCentre)
{
    DrawStretch(At(8, 8), At(40, 24), [](qx::layout::Layout& layout) {
        layout.GetEntity<StretchingImageRegion>(L"bar")->SetClip(0, 0.5f, 0, 1);
    });
    // The probe lies at (36 - 8) / 32 = 0.875 of the width, past the 0.5 handed to SetClip.
    EXPECT_EQ(PixelAt(36, 10), kGreen) << "a clip does not apply to a stretching image";

    // Half size about (24, 16): from (16, 12) to (32, 20).
    DrawStretch(At(8, 8), At(40, 24), [](qx::layout::Layout& layout) { layout.SetEntityScale(L"bar", 0.5f); });
    Expect({
        {"scaled: top-left", 17, 13, kRed},
        {"scaled: bottom-right", 30, 19, kWhite},
        {"scaled: outside", 12, 10, kBlack},
        {"scaled: outside, right", 33, 16, kBlack},
    });
}

TEST(StretchingImageRegion, TheHitBoxIsTheCornersBoxWithEveryEdgeInside)
{
    const auto bar = boost::make_shared<StretchingImageRegion>(qx::String(L"tiles"));
    // The corners are given bottom-right first. The hit box and GetRect put them in order, while
    // GetWidth and GetHeight subtract the first from the second, so the width is 10 - 30 = -20.
    bar->GetVertices() = {At(30, 20), At(10, 10)};
    layouttest::ExpectContains(*bar, 100, 100, {
        {"top-left corner", 10, 10, true},
        {"bottom-right corner", 30, 20, true},
        {"one pixel right", 31, 15, false},
        {"one pixel above", 20, 9, false},
    });
    EXPECT_EQ(bar->GetRect(0, 0, 100, 100), BaseRectangle<float>(10, 10, 20, 10));
    EXPECT_EQ(bar->GetWidth(0, 100), -20.0f) << "signed";
    EXPECT_EQ(bar->GetHeight(0, 100), -10.0f) << "signed";
    // Without an area to lay the corners out in, the width is reported as zero.
    EXPECT_EQ(bar->GetWidth(), 0.0f);

    const auto copy = boost::dynamic_pointer_cast<StretchingImageRegion>(bar->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->imageName, qx::String(L"tiles"));
    EXPECT_EQ(copy->GetRect(0, 0, 100, 100), BaseRectangle<float>(10, 10, 20, 10));
}

}  // namespace

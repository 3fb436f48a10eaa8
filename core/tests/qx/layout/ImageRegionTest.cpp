// Image regions: the picture at its own size at vertex 0, clipped to
// fractions of its kept part, turned about the centre of its hit box,
// tinted by its colour; and the hit box, which is its width and height.

#include "qx/layout/ImageRegion.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "LayoutTestKit.h"
#include "qx/ClipRectangle.h"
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
using qx::layout::ImageRegion;
using support::At;
using support::LayoutBuilder;

// 8 x 8: red, green over blue, white, in 4 x 4 quadrants. "trimmed" is the
// same picture kept at (2, 2) of a 12 x 12 image.
boost::shared_ptr<qx::TexturePack> Pack()
{
    // Four distinct colours let a single pixel tell which part of the picture landed there, which
    // the clip and rotation tests depend on.
    support::TexturePackBuilder pack;
    pack.Quadrants("tiles", 4, kRed, kGreen, kBlue, kWhite);
    std::vector<uint32_t> texels;
    // Rows run in the outer loop, so the texels are stored row by row from the top.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            texels.push_back(y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite));
    }
    // 8 by 8 texels are stored for a 12 by 12 image, which leaves an empty margin of 2 on each
    // side.
    pack.Image("trimmed", 8, 8, texels, 12, 12, BaseRectangle<int>(2, 2, 8, 8));
    return pack.Build();
}

// Each test gets a fresh layout with one image, "icon", at (10, 8), so changes made through
// Region() do not reach other tests. The 8 by 8 picture covers x 10 to 17 and y 8 to 15, and the
// sampled pixels follow from that.
class ImageRegionPixels : public layouttest::LayoutPixelTest {
protected:
    void DrawLayout(int mask = 255)
    {
        Draw([&](qx::SpriteGraphics& graphics) { m_Layout->Draw(graphics, m_Pack, 0, 0, kWidth, kHeight, mask); });
    }
    // The reference is to the entity held by m_Layout, so it is valid as long as the layout keeps
    // that entity. A lookup that found nothing would be dereferenced here.
    ImageRegion& Region() { return *m_Layout->GetImageRegion(L"icon"); }

    boost::shared_ptr<qx::TexturePack> m_Pack = Pack();
    // The hit box (100 x 100) does not scale the picture.
    boost::shared_ptr<qx::layout::Layout> m_Layout = LayoutBuilder().Image(L"icon", L"tiles", At(10, 8), 100, 100).Build();
};

TEST_F(ImageRegionPixels, ThePictureIsDrawnAtItsOwnSizeAtItsVertex)
{
    DrawLayout();
    // Samples sit on both sides of the quadrant borders at x 14 and y 12. Pixel (18, 12) is the
    // telling one: it is inside the hit box, which reaches x 110, yet one past the picture.
    Expect({
        {"top-left quadrant", 11, 9, kRed},
        {"top-right quadrant", 16, 9, kGreen},
        {"bottom-left quadrant", 11, 14, kBlue},
        {"bottom-right quadrant", 16, 14, kWhite},
        {"first column", 10, 12, kBlue},
        {"left of the picture", 9, 12, kBlack},
        {"right of the picture, inside the hit box", 18, 12, kBlack},
        {"below the picture", 12, 16, kBlack},
    });
}

TEST_F(ImageRegionPixels, AClipShowsFractionsOfThePicture)
{
    struct Case {
        const char* name;
        float left, right, top, bottom;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    // Fractions are taken of 8 pixels: a right edge of 0.5 leaves x 10 to 13, and a top edge of
    // 0.75 leaves y 14 and 15. The lower samples are therefore read at y 15.
    const Case cases[] = {
        {"all of it", 0, 1, 0, 1, kRed, kGreen, kBlue, kWhite},
        {"its left half", 0, 0.5f, 0, 1, kRed, kBlack, kBlue, kBlack},
        {"its bottom quarter", 0, 1, 0.75f, 1, kBlack, kBlack, kBlue, kWhite},
        {"nothing", 0, 0, 0, 0, kBlack, kBlack, kBlack, kBlack},
    };
    for (const Case& c : cases) {
        Region().SetClip(c.left, c.right, c.top, c.bottom);
        // The flag matters most in the last row: four zeros are a clip that shows nothing and must
        // not be taken for no clip.
        EXPECT_TRUE(Region().clipRectSet);
        DrawLayout();
        Expect({
            {c.name, 11, 9, c.topLeft},
            {c.name, 16, 9, c.topRight},
            {c.name, 11, 15, c.bottomLeft},
            {c.name, 16, 15, c.bottomRight},
        });
    }
}

// The visible half is 12 to 15 across. A clip of the same width counted from the vertex would end
// at 13 and lose the blue sample at x 15.
TEST_F(ImageRegionPixels, AClipCountsFromTheKeptPartOfATrimmedImage)
{
    Region().imageName = L"trimmed";
    Region().SetClip(0, 0.5f, 0, 1);
    DrawLayout();
    // The kept part starts 2 in: 12 to 19 across, 10 to 17 down.
    Expect({
        {"the trimmed margin", 11, 12, kBlack},
        {"kept, left half, top", 13, 11, kRed},
        {"kept, left half, bottom", 15, 16, kBlue},
        {"kept, right half: clipped", 17, 11, kBlack},
    });
}

TEST_F(ImageRegionPixels, AClipRegionTakesThePlaceOfTheClipRectangle)
{
    Region().SetClip(0, 0.5f, 0, 1);
    // The region covers x 14 to 21 and y 8 to 11, which has no pixel in common with the left half,
    // x 10 to 13. Were the two clips intersected, nothing would be drawn, so the green sample
    // proves a replacement.
    Region().SetClipRegion(boost::make_shared<qx::ClipRectangle>(BaseRectangle<float>(14, 8, 8, 4)));
    DrawLayout();
    Expect({
        {"inside the region only: top-right", 16, 9, kGreen},
        {"outside the region: top-left", 11, 9, kBlack},
        {"outside the region: bottom-right", 16, 14, kBlack},
    });
}

TEST_F(ImageRegionPixels, TheClipEndsWithTheImage)
{
    // The fixture's layout has no second entity, so this one adds a fill well outside the clip. It
    // would vanish if the clip were still in force when it is drawn.
    const auto layout = LayoutBuilder()
                            .Image(L"icon", L"tiles", At(10, 8), 8, 8)
                            .Fill(L"after", At(30, 8), At(40, 16), qx::Color::RED)
                            .Build();
    layout->GetImageRegion(L"icon")->SetClip(0, 0.5f, 0, 1);
    Draw([&](qx::SpriteGraphics& graphics) { layout->Draw(graphics, m_Pack, 0, 0, kWidth, kHeight, 255); });
    EXPECT_EQ(PixelAt(35, 12), kRed) << "a later entity is not clipped";
}

TEST_F(ImageRegionPixels, ARotationTurnsThePictureAboutTheCentreOfItsHitBox)
{
    // With an 8 by 8 hit box the turning point is (14, 12), the middle of the picture. The
    // fixture's 100 by 100 box would turn it about (60, 58) and move it to x 102 to 110.
    Region().width = 8;
    Region().height = 8;
    // Half a turn in radians, which swaps diagonally opposite quadrants.
    m_Layout->SetImageRotation(L"icon", 3.14159265f);
    DrawLayout();
    Expect({
        {"red turned to the bottom-right", 16, 14, kRed},
        {"white turned to the top-left", 11, 9, kWhite},
        {"green turned to the bottom-left", 11, 14, kGreen},
    });
}

TEST_F(ImageRegionPixels, TheColourTintsThePictureAndTheMaskCanLeaveItOut)
{
    // The tint multiplies channel by channel: white keeps only its red, while green has no red to
    // keep and turns black.
    Region().SetColor(qx::Color::RED);
    DrawLayout(1);
    Expect({
        {"white times red", 16, 14, kRed},
        {"green times red", 16, 9, kBlack},
        {"red times red", 11, 9, kRed},
    });
    DrawLayout(2);
    EXPECT_EQ(PixelAt(16, 14), kBlack) << "mask 2 draws texts only";
}

TEST_F(ImageRegionPixels, AMissingImageOrPackDrawsNothing)
{
    Region().imageName = L"absent";
    DrawLayout();
    EXPECT_EQ(PixelAt(11, 9), kBlack);
    // The valid name is restored first, so that the null pack alone accounts for the empty result.
    Region().imageName = L"tiles";
    Draw([&](qx::SpriteGraphics& graphics) {
        m_Layout->Draw(graphics, boost::shared_ptr<qx::TexturePack>(), 0, 0, kWidth, kHeight, 255);
    });
    EXPECT_EQ(PixelAt(11, 9), kBlack);
}

TEST(ImageRegion, TheHitBoxIsItsWidthAndHeightWithEveryEdgeInside)
{
    const auto layout = LayoutBuilder().Image(L"icon", L"tiles", At(10, 20), 100, 50).Build();
    ImageRegion& region = *layout->GetImageRegion(L"icon");
    // The box runs from (10, 20) to (110, 70) with both ends included, unlike a fill, whose right
    // and bottom edges are outside.
    layouttest::ExpectContains(region, 320, 240, {
        {"top-left corner", 10, 20, true},
        {"bottom-right corner", 110, 70, true},
        {"half a pixel right of it", 110.5f, 70, false},
        {"one pixel below it", 60, 71, false},
        {"one pixel left of it", 9, 40, false},
    });
    EXPECT_EQ(region.GetRect(0, 0, 320, 240), BaseRectangle<float>(10, 20, 100, 50));
    EXPECT_EQ(region.GetWidth(), 100.0f);
    EXPECT_EQ(region.GetHeight(), 50.0f);

    // Without a size it is hit only at the point of its vertex.
    region.width = 0;
    region.height = 0;
    // Inclusive edges make an empty box contain exactly one point, its vertex.
    EXPECT_TRUE(region.ContainsPoint(0, 0, 320, 240, 10, 20));
    EXPECT_FALSE(region.ContainsPoint(0, 0, 320, 240, 10.5f, 20));
}

TEST(ImageRegion, ACopyKeepsImageColourBlendFadeClipAndSizeButNotTheTint)
{
    // Every copied field is given a value other than its default, so a field that Duplicate forgot
    // would show up as a mismatch.
    const auto region = boost::make_shared<ImageRegion>(qx::String(L"badge"));
    EXPECT_EQ(region->color, qx::Color::WHITE);
    region->GetVertices() = {At(1, 2)};
    region->SetColor(qx::Color(1, 2, 3, 4));
    region->blendMode = ImageRegion::kBlendAlphaAdd;
    region->alphaFactor = 0.5f;
    // The one value expected to be dropped: the copy goes back to white, while the colour set
    // above is kept.
    region->modulationColor = qx::Color::RED;
    region->SetClip(0.1f, 0.2f, 0.3f, 0.4f);
    region->width = 30;
    region->height = 40;

    const auto copy = boost::dynamic_pointer_cast<ImageRegion>(region->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->imageName, qx::String(L"badge"));
    EXPECT_EQ(copy->color, qx::Color(1, 2, 3, 4));
    // The literal pins the value of kBlendAlphaAdd as well as the copy.
    EXPECT_EQ(copy->blendMode, 65);
    EXPECT_EQ(copy->alphaFactor, 0.5f);
    EXPECT_EQ(copy->modulationColor, qx::Color::WHITE);
    EXPECT_TRUE(copy->clipRectSet);
    EXPECT_EQ(copy->clipLeft, 0.1f);
    EXPECT_EQ(copy->clipRight, 0.2f);
    EXPECT_EQ(copy->clipTop, 0.3f);
    EXPECT_EQ(copy->clipBottom, 0.4f);
    EXPECT_EQ(copy->width, 30.0f);
    EXPECT_EQ(copy->height, 40.0f);
    // The position comes from the copied vertex and the size from the copied width and height.
    EXPECT_EQ(copy->GetRect(0, 0, 10, 10), BaseRectangle<float>(1, 2, 30, 40));

    // The colour given earlier was (1, 2, 3, 4), so a reset that restored a remembered colour
    // would fail here.
    region->ResetColor();
    EXPECT_EQ(region->color, qx::Color::WHITE) << "white, not the colour it was given";
}

}  // namespace

// What every image entity shares: finding its picture in a list of packs,
// and refusing a clip that is not a number.

#include "qx/layout/AbstractImageEntity.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "LayoutTestKit.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"
#include "support/TexturePackBuilder.h"

namespace {

using layouttest::kBlack;
using layouttest::kGreen;
using layouttest::kRed;
using support::At;
using support::LayoutBuilder;
using support::TexturePackBuilder;

class PackListPixels : public layouttest::LayoutPixelTest {};

TEST_F(PackListPixels, TheImageComesFromTheFirstPackThatHoldsIt)
{
    // Each picture is a single solid colour, so the colour of a drawn pixel tells which pack it
    // came from. Two packs use the same name, "icon", on purpose.
    const auto other = TexturePackBuilder().Solid("other", 4, 4, kRed).Build();
    const auto red = TexturePackBuilder().Solid("icon", 4, 4, kRed).Build();
    const auto green = TexturePackBuilder().Solid("icon", 4, 4, kGreen).Build();
    // Two kinds of image entity share the lookup, so both are drawn. The probes at (9, 9) and (24,
    // 12) lie inside the one and the other.
    const auto layout = LayoutBuilder()
                            .Image(L"image", L"icon", At(8, 8), 4, 4)
                            .Stretch(L"stretch", L"icon", At(20, 8), At(28, 16))
                            .Build();
    struct Case {
        const char* name;
        qx::layout::Layout::PackList packs;
        int mask;
        uint32_t pixel;
    };
    // Black is the untouched background and means that nothing was drawn. In the last case the
    // pack does hold the icon, so the mask alone keeps it off the screen.
    const Case cases[] = {
        {"the first lacks it, the second has it", {other, green}, 255, kGreen},
        {"both have it: the first", {red, green}, 255, kRed},
        {"an empty entry is passed over", {boost::shared_ptr<qx::TexturePack>(), green}, 255, kGreen},
        {"no pack has it", {other}, 255, kBlack},
        {"an empty list", {}, 255, kBlack},
        {"mask 2: nothing", {red}, 2, kBlack},
    };
    for (const Case& c : cases) {
        // Cases that expect black follow ones that drew green, so each pass relies on Draw
        // starting from a black picture.
        Draw([&](qx::SpriteGraphics& graphics) { layout->Draw(graphics, c.packs, 0, 0, kWidth, kHeight, c.mask); });
        Expect({{c.name, 9, 9, c.pixel}, {c.name, 24, 12, c.pixel}});
    }
}

TEST(AbstractImageEntity, AClipThatIsNotFiniteIsRefusedWithALogLine)
{
    qx::layout::ImageRegion region(L"icon");
    // A valid clip goes in first, so that the refused call has something to leave alone: the NaN
    // comes in as the second argument, the right edge, which must stay at 0.5.
    region.SetClip(0, 0.5f, 0, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const layouttest::LayoutChannelOn on;
    const std::string log = qx::testsupport::CapturedStderr([&] { region.SetClip(0, nan, 0, 1); });
    EXPECT_NE(log.find("SetClip: refused, not finite"), std::string::npos) << log;
    EXPECT_EQ(region.clipRight, 0.5f);

    // The region above is already marked as clipped by its valid call, so a new one is needed to
    // show that a refusal does not set the mark.
    qx::layout::ImageRegion fresh(L"icon");
    (void)qx::testsupport::CapturedStderr([&] { fresh.SetClip(nan, 1, 0, 1); });
    EXPECT_FALSE(fresh.clipRectSet) << "a refused clip does not mark the image clipped";
}

}  // namespace

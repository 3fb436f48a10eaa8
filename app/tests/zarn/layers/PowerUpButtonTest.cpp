// One gadget button over the small test layout: its icon names, the pieces
// its layout must hold, its own copy of that layout, the jam shake, and
// its look drawn on real pixels (the charge fill, ready, jammed).

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "GadgetHUDRig.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"
#include "support/TexturePackBuilder.h"

namespace zarn {
namespace layers {
namespace {

using gadgethudtest::Charge;

// Each image is opaque white, so a pixel read back shows the tint the button gave its region and
// nothing of any artwork.
boost::shared_ptr<qx::TexturePack> ButtonPack()
{
    support::TexturePackBuilder pack;
    pack.Solid("pu_solid", 64, 64, 0xFFFFFFFFu);
    pack.Solid("pu_frame", 64, 4, 0xFFFFFFFFu);
    pack.Solid("pu_icon", 8, 8, 0xFFFFFFFFu);
    return pack.Build();
}

class PowerUpButtonTest : public ::testing::Test, public gadgethudtest::GadgetHUDRig {
protected:
    // Takes the place and the tap entity from the rig's current layout, so a button made after a
    // reload is built on the reloaded one.
    boost::shared_ptr<PowerUpButton> MakeButton(powerups::PowerUpID id, const wchar_t* place = L"PU_3",
                                                const wchar_t* tap = L"HLP_PU_3")
    {
        const boost::shared_ptr<qx::layout::Layout> layout = m_Fixture->Layout();
        return boost::make_shared<PowerUpButton>(id, layout->GetSubLayout(place), layout->GetEntity(tap), m_Driver,
                                                 m_Input);
    }
};

TEST_F(PowerUpButtonTest, EachGadgetHasItsIconAndNitroNone)
{
    // The ids are cast straight to the enum, so 7 and -1 check that a value without an icon gives
    // an empty name rather than a neighbour's icon.
    const struct {
        int id;
        const wchar_t* icon;
    } cases[] = {{0, L"PU_OVERDRIVE_ICON"}, {1, L"PU_OILSLICK_ICON"},   {2, L"PU_JAMMER_ICON"}, {3, L""},
                 {4, L"PU_ROADBLOCK_ICON"}, {5, L"PU_STRIPSPIKE_ICON"}, {6, L"PU_EMP_ICON"},    {7, L""},
                 {-1, L""}};
    for (const auto& c : cases)
        EXPECT_EQ(qx::String(c.icon), PowerUpButton::GetIconImageName(static_cast<powerups::PowerUpID>(c.id))) << c.id;
}

TEST_F(PowerUpButtonTest, ALayoutMustHoldEveryRegionOfTheButton)
{
    // An empty leftOut removes nothing, so nothing is missing. Leaving out HUD_POWERUPS takes away
    // the whole button layout: the place PU_2 is still found, but has no button inside, and the
    // place itself is the name reported.
    const struct {
        const char* leftOut;
        const wchar_t* missing;
    } cases[] = {{"", L""},
                 {"PU_FILL", L"PU_FILL"},
                 {"PU_JAMMED", L"PU_JAMMED"},
                 {"PU_GLOW", L"PU_GLOW"},
                 {"PU_FRAME", L"PU_FRAME"},
                 {"PU_OVERDRIVE_ICON", L"PU_OVERDRIVE_ICON"},
                 {"HUD_POWERUPS", L"PU_2"}};
    for (const auto& c : cases) {
        Reload({c.leftOut});
        // Fetched again after each reload, so the check runs on the layout that has just lost its
        // piece.
        const auto place = m_Fixture->Layout()->GetSubLayout(L"PU_2");
        ASSERT_TRUE(place) << c.leftOut;
        EXPECT_EQ(qx::String(c.missing), PowerUpButton::FindMissingRegion(*place, powerups::Overdrive)) << c.leftOut;
    }
    // Nitro has no button icon.
    Reload({});
    // With no region name to report, the answer is a fixed phrase. It is still not empty, so a
    // caller testing for an empty string sees the layout refused.
    EXPECT_EQ(qx::String(L"the icon"),
              PowerUpButton::FindMissingRegion(*m_Fixture->Layout()->GetSubLayout(L"PU_2"), powerups::Nitro));
}

TEST_F(PowerUpButtonTest, EachButtonChangesOnlyItsOwnCopyOfTheButtonLayout)
{
    const auto first = MakeButton(powerups::Overdrive, L"PU_1", L"HLP_PU_1");
    const auto second = MakeButton(powerups::EMP, L"PU_2", L"HLP_PU_2");
    ASSERT_TRUE(first->GetLayout() && second->GetLayout());
    EXPECT_NE(first->GetLayout(), second->GetLayout());
    const boost::shared_ptr<qx::layout::Layout> shared = qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_POWERUPS");
    EXPECT_NE(shared, first->GetLayout());
    EXPECT_TRUE(first->GetIcon()->visible);
    EXPECT_FALSE(first->GetLayout()->GetImageRegion(L"PU_EMP_ICON")->visible) << "only its own icon";
    EXPECT_TRUE(second->GetLayout()->GetImageRegion(L"PU_EMP_ICON")->visible);
    // The second button has shown this icon in its own copy. If buttons shared the loaded layout,
    // the icon would show here and in the first button too.
    EXPECT_FALSE(shared->GetImageRegion(L"PU_EMP_ICON")->visible);
    // Region colours are ARGB, so opaque red is 0xFFFF0000 here. The pixels read back further down
    // are RGBA, where the same red is 0xFF0000FF.
    EXPECT_EQ(0xFFFF0000u, first->GetJammedOverlay()->color.GetARGB());
    EXPECT_TRUE(second->IsCopSide());
    EXPECT_FALSE(first->IsCopSide());

    // The offset must reach each vertex of this button's place and leave the other button's place
    // at zero.
    first->SetPositionOffset(0.01f, -0.02f);
    for (const auto& vertex : first->GetSubLayout()->GetVertices()) {
        EXPECT_FLOAT_EQ(0.01f, vertex.anchorOffsetX);
        EXPECT_FLOAT_EQ(-0.02f, vertex.anchorOffsetY);
    }
    EXPECT_FLOAT_EQ(0.0f, second->GetSubLayout()->GetAnchorOffsetX());
}

TEST_F(PowerUpButtonTest, AButtonWithoutItsGadgetShowsEmptyGreyAndDoesNothing)
{
    const auto button = MakeButton(powerups::Jammer);
    // The glow is asked for at full strength, so finding it hidden below is due to the absent
    // gadget and not to a zero level.
    button->SetGlowLevel(1.0f);
    button->Update(qx::Timestep(16));
    EXPECT_EQ(PowerUpButton::kLookGrey, button->GetLook());
    // A clipTop of 1 cuts the fill away from the top edge right down to the bottom, which leaves
    // an empty button.
    EXPECT_FLOAT_EQ(1.0f, button->GetFill()->clipTop);
    EXPECT_FALSE(button->GetGlow()->visible);
    EXPECT_EQ(hudtest::kGrey1ARGB, button->GetIcon()->color.GetARGB());
    button->OnTap();
    EXPECT_EQ("", m_Heard.Take());
}

TEST_F(PowerUpButtonTest, TheButtonDrawsItsChargeReadinessAndJamOnRealPixels)
{
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(64, 64);
    ASSERT_TRUE(target) << "no headless GL context";
    const boost::shared_ptr<qx::TexturePack> pack = ButtonPack();
    powerups::PowerUpState* overdrive = Give(powerups::Overdrive);
    const auto button = MakeButton(powerups::Overdrive);
    const struct {
        const char* name;
        float charge;
        float jam;
        // Expected RGBA pixels. On 64 rows a 35 % fill covers the bottom 22 or so, from about row
        // 42 down, so row 50 lies in the grey and row 20 stays black.
        uint32_t low, high, frame;
    } cases[] = {
        // The frame is the 4-row strip on top; low at row 50, high at row 20.
        {"35 % charged: the bottom 35 % grey", 0.35f, 0.0f, 0x404040FFu, 0x000000FFu, 0xFFFFFFFFu},
        {"charged: all in the racer's orange", 1.0f, 0.0f, 0xFF8000FFu, 0xFF8000FFu, 0xFFFFFFFFu},
        {"fully jammed: the red overlay only", 1.0f, 1.0f, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu},
    };
    float charged = 0.0f;
    for (const auto& c : cases) {
        // Charge is given the increment, so the rows must not go down in charge. The full row
        // passes a whole 1.0 rather than the remaining 0.65, and the jammed row, at the same
        // charge, adds nothing.
        if (c.charge > charged) {
            Charge(*overdrive, c.charge >= 1.0f ? 1.0f : c.charge - charged);
            charged = c.charge;
        }
        button->SetJamAmount(c.jam);
        // The glow is put out so that it adds nothing to the pixels compared.
        button->SetGlowLevel(0.0f);
        button->Update(qx::Timestep(3000));
        support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) {
            button->GetLayout()->Draw(graphics, pack, 0.0f, 0.0f, 64.0f, 64.0f, 255);
        });
        EXPECT_EQ(c.low, target->PixelAt(32, 50)) << c.name << std::hex << " " << target->PixelAt(32, 50);
        EXPECT_EQ(c.high, target->PixelAt(32, 20)) << c.name << std::hex << " " << target->PixelAt(32, 20);
        EXPECT_EQ(c.frame, target->PixelAt(32, 1)) << c.name << std::hex << " " << target->PixelAt(32, 1);
    }
}

}  // namespace
}  // namespace layers
}  // namespace zarn

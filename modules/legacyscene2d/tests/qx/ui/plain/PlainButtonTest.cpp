#include "qx/ui/plain/PlainButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qx/SpriteGraphics.h"
#include "qx/Timestep.h"
#include "support/Captured.h"

#include "PlainSkinFixture.h"

namespace {

using qx::BaseRectangle;
using qx::ui::Button;
using qx::ui::Constraint;
using qx::ui::plain::PlainButton;
using namespace plaintest;

class PlainButtonTest : public PlainSkinFixture {
protected:
    boost::shared_ptr<PlainButton> MakeButton(const qx::String& name)
    {
        boost::shared_ptr<PlainButton> button = boost::dynamic_pointer_cast<PlainButton>(skin.Button(name));
        EXPECT_TRUE(button) << "the plain skin makes plain buttons";
        return button;
    }
};

TEST_F(PlainButtonTest, SizeIsTheMeasuredLabelPlusTheLabelSpaceAndKeepsTheOwnersStretch)
{
    // The label "W" is one box of 100 x 20 points.
    font->SetBox(L'W', BaseRectangle<int>(0, -15, 100, 20));
    struct Case {
        const char* what;
        const wchar_t* label;
        int labelSpace;
        Constraint width, height;
    };
    const Case cases[] = {
        {"one box of 100 x 20", L"W", 32, {132, 1}, {52, 2}},
        // Two default boxes (8 x 10) one advance (10) apart: 18 wide.
        {"two boxes along the pen", L"AB", 32, {50, 1}, {42, 2}},
        {"empty label", L"", 32, {32, 1}, {32, 2}},
        {"the skin's own label space", L"W", 10, {110, 1}, {30, 2}},
    };
    for (const Case& c : cases) {
        skin.labelSpace = c.labelSpace;
        const boost::shared_ptr<PlainButton> button = MakeButton(c.label);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetLabel(), qx::String(c.label)) << c.what;
        button->widthConstraint = Constraint(7, 1);
        button->heightConstraint = Constraint(9, 2);
        button->UpdateSizeConstraints();
        EXPECT_EQ(button->widthConstraint, c.width) << c.what;
        EXPECT_EQ(button->heightConstraint, c.height) << c.what;
    }
}

TEST_F(PlainButtonTest, WithoutAFontTheLabelMeasuresNothingAndIsNotDrawn)
{
    skin.font.reset();
    const boost::shared_ptr<PlainButton> button = MakeButton(L"W");
    ASSERT_TRUE(button);
    button->UpdateSizeConstraints();
    EXPECT_EQ(button->widthConstraint, Constraint(32, 0));
    EXPECT_EQ(button->heightConstraint, Constraint(32, 0));

    button->bounds = BaseRectangle<int>(8, 8, 48, 32);
    const std::string log = qx::testsupport::CapturedStderr([&] { Draw(*button); });
    // The rectangle still shows; no text is attempted (and so nothing is
    // refused for want of a font).
    support::ExpectPixels(Target(), {{"fill", 30, 23, kDarkGray}});
    EXPECT_EQ(log.find("DrawString"), std::string::npos) << log;
}

// Drives the real button through its states with pointer events and
// updates, and reads the frame after each: only a finger held inside shows
// the pressed colours.
TEST_F(PlainButtonTest, ColoursFollowTheShownState)
{
    // The two border colours are both black by default; a red normal
    // border tells them apart on the black target.
    skin.borderColor = qx::Color::RED;
    using widgettest::PointerKind;
    struct Touch {
        PointerKind kind;
        int x, y;
    };
    const Touch press{PointerKind::Press, 30, 20};
    struct Case {
        const char* what;
        std::vector<Touch> touches;
        int updates;
        Button::ButtonState shown;
        uint32_t fill, border, text;
    };
    const Case cases[] = {
        {"untouched", {}, 1, Button::Normal, kDarkGray, kRed, kWhite},
        {"held inside", {press}, 1, Button::Pressed, kPaleYellow, kBlack, kBlack},
        {"held outside", {press, {PointerKind::Move, 60, 45}}, 1, Button::PressedOutside, kDarkGray, kRed, kWhite},
        // Pressed in the first update, the click and Released in the second.
        {"released inside", {press, {PointerKind::Release, 30, 20}}, 2, Button::Released, kDarkGray, kRed, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const boost::shared_ptr<PlainButton> button = MakeButton(L"A");
        ASSERT_TRUE(button);
        button->bounds = BaseRectangle<int>(8, 8, 48, 32);
        button->SetClickHandler([] {});
        // A child over the whole button: a plain button draws only itself.
        const auto child = boost::make_shared<widgettest::RecordingWidget>();
        child->bounds = BaseRectangle<int>(0, 0, kWidth, kHeight);
        child->fill = true;
        child->fillColor = qx::Color::BLUE;
        button->AppendChild(child);
        for (const Touch& t : c.touches)
            EXPECT_TRUE(widgettest::SendPointer(*button, t.kind, t.x, t.y, 1));
        for (int i = 0; i < c.updates; ++i)
            button->OnUpdate(qx::Timestep(16));
        ASSERT_EQ(button->GetState(), c.shown);

        Draw(*button);
        // The font is set in the current appearance and stays set.
        EXPECT_EQ(fontAfterDraw, boost::shared_ptr<qx::IFont>(font));

        // Fill from (8, 8) to (55, 39); the outline's left and top edges lie
        // on its first column and row. The label "A" is one 8 x 10 box
        // centred on (32, 24): its pen at 27, its baseline at 27 (a third of
        // the ascent of 8 below the centre, rounded), so it covers x 27 to
        // 34 and y 19 to 28.
        support::ExpectPixels(Target(), {
                                            {"fill inside the top-left corner", 10, 10, c.fill},
                                            {"fill beside the label", 20, 24, c.fill},
                                            {"fill at the bottom-right corner", 55, 39, c.fill},
                                            {"left edge", 8, 24, c.border},
                                            {"top edge", 40, 8, c.border},
                                            {"label's first column", 27, 19, c.text},
                                            {"label's last pixel", 34, 28, c.text},
                                            {"right of the label", 35, 24, c.fill},
                                            {"outside", 60, 44, kBlack},
                                        });
    }
}

}  // namespace

/*
 * Sends press, move, release and cancel events to buttons and to a two-half toggle, and checks the
 * taps counted, the sounds, the state and the pressed look. The button works on its own copy of
 * the face layout, reached through the sub-layout, and shows a press by revealing three hidden
 * fills and recolouring its down entity. The touch table runs each sequence on a new button; the
 * other tests cover the looks, disabling, a button with no sub-layout, and the toggle.
 */
#include "zarn/ui/Button.h"

#include <gtest/gtest.h>

#include <vector>

#include <boost/make_shared.hpp>

#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "support/LayoutBuilder.h"
#include "WidgetTestKit.h"

namespace zarn {
namespace ui {
namespace {

using support::At;
using support::LayoutBuilder;

const qx::BaseRectangle<float> kButtonScreen(0.0f, 0.0f, 1024.0f, 768.0f);
const qx::Color kButtonPressedColour(0, 54, 68, 255);

// A button face: the three fills (hidden as loaded), a coloured back and
// the label, the down entity.
boost::shared_ptr<qx::layout::Layout> ButtonFace()
{
    // Stretched to the 200 by 60 button below, the left fill covers x 0..10, the middle 10..190
    // and the right 190..200, so together they span the face without overlap.
    return LayoutBuilder(L"UI_TEST_BUTTON")
        .Fill(L"BACK", At(0, 0), At(0, 0, 1, 1), qx::Color::BLUE)
        .Fill(Button::kFillLeft, At(0, 0), At(10, 0, 0, 1)).Hidden()
        .Fill(Button::kFillMiddle, At(10, 0), At(-10, 0, 1, 1)).Hidden()
        .Fill(Button::kFillRight, At(-10, 0, 1, 0), At(0, 0, 1, 1)).Hidden()
        .Text(L"LABEL", At(0, 0), At(0, 0, 1, 1), L"OK")
        .Build();
}

// A screen with the button "BTN" from (100, 100) to (300, 160).
struct ButtonScreen {
    // Members are built in the order they are declared: the button needs sub, sub needs the screen
    // and the screen needs the face, so the order must stay. The tap callback captures this, which
    // ties the button to this very object.
    boost::shared_ptr<qx::layout::Layout> face = ButtonFace();
    boost::shared_ptr<qx::layout::Layout> screen =
        LayoutBuilder(L"SCREEN").Sub(L"BTN", face, At(100, 100), At(300, 160)).Build();
    boost::shared_ptr<qx::layout::SubLayout> sub = screen->GetSubLayout(L"BTN");
    int taps = 0;
    boost::shared_ptr<Button> button =
        Button::Create(sub, L"LABEL", [this] { ++taps; }, L"ui/generic/tap");
    // This is a copy and not face itself, so what the button does to it leaves face as it was.
    qx::layout::Layout& Own() const { return *sub->referencedLayout(); }
    bool FillShown() const
    {
        return Own().GetEntity(Button::kFillLeft)->visible && Own().GetEntity(Button::kFillMiddle)->visible &&
               Own().GetEntity(Button::kFillRight)->visible;
    }
};

class ButtonTest : public ::testing::Test {
protected:
    zarntest::WidgetSounds m_Sounds;
};

// A plain TEST and not the fixture, because each case needs a sound recorder of its own to count
// from zero.
TEST(ButtonTouchTest, TouchesMakeATapOnlyWhenPressedAndReleasedInside)
{
    // The kinds are p press, m move and r release; c, like any other letter, falls to the default
    // and sends a cancel.
    struct Step {
        char kind;
        int32_t x, y;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        // What the last event of the sequence returned; earlier results are overwritten.
        bool lastResult;
        int taps;
        int32_t state;
    } cases[] = {
        {"a tap inside", {{'p', 150, 130}, {'r', 150, 130}}, true, 1, Button::Released},
        {"the box's edges are inside", {{'p', 100, 100}, {'r', 300, 160}}, true, 1, Button::Released},
        {"press inside, slide out, release outside", {{'p', 150, 130}, {'m', 400, 130}, {'r', 400, 130}}, false, 0,
         Button::Released},
        {"press inside, slide out and back, release inside",
         {{'p', 150, 130}, {'m', 400, 130}, {'m', 200, 130}, {'r', 200, 130}}, true, 1, Button::Released},
        {"a touch that starts outside and slides on", {{'p', 50, 130}, {'m', 150, 130}, {'r', 150, 130}}, false, 0,
         Button::Released},
        {"a release without a press", {{'r', 150, 130}}, false, 0, Button::Released},
        {"a press then a cancel", {{'p', 150, 130}, {'c', 150, 130}}, false, 0, Button::Cancelled},
        {"only a press", {{'p', 150, 130}}, false, 0, Button::Pressed},
    };
    for (const auto& c : cases) {
        zarntest::WidgetSounds sounds;
        ButtonScreen s;
        bool result = false;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case 'p':
                result = s.button->OnEvent(zarntest::Press(step.x, step.y));
                break;
            case 'm':
                result = s.button->OnEvent(zarntest::Move(step.x, step.y));
                break;
            case 'r':
                result = s.button->OnEvent(zarntest::Release(step.x, step.y));
                break;
            default:
                result = s.button->OnEvent(zarntest::Cancel(step.x, step.y));
                break;
            }
        }
        EXPECT_EQ(c.lastResult, result) << c.name;
        EXPECT_EQ(c.taps, s.taps) << c.name;
        EXPECT_EQ(c.taps, sounds.Count("ui/generic/tap")) << c.name;
        EXPECT_EQ(c.state, s.button->GetState()) << c.name;
        EXPECT_EQ(c.state == Button::Pressed, s.FillShown()) << c.name;
        // A tap leaves the button selected after its fills have gone, so selection and the pressed
        // look are separate things.
        EXPECT_EQ(c.taps > 0, s.button->IsSelected()) << c.name;
    }
}

TEST_F(ButtonTest, ThePressedLookShowsTheFillsAndTheDownColourAndTheCopyIsTheButtonsOwn)
{
    ButtonScreen s;
    const boost::shared_ptr<qx::layout::AbstractColoredEntity> label = s.Own().GetColoredEntity(L"LABEL");
    ASSERT_TRUE(label);
    EXPECT_EQ(label, s.button->GetDownEntity());
    EXPECT_EQ(3u, s.button->GetFillEntities().size());
    EXPECT_EQ(kButtonPressedColour, s.button->GetDownColour());
    // The alpha 10 passed in is not kept: the button puts its own in, 255 when enabled and 76 when
    // disabled.
    s.button->SetUpUIEntityColour(qx::Color(200, 100, 50, 10));
    EXPECT_EQ(qx::Color(200, 100, 50, 255), label->GetColor());
    s.button->OnEvent(zarntest::Press(150, 130));
    EXPECT_TRUE(s.FillShown());
    EXPECT_TRUE(s.button->IsFillVisible());
    EXPECT_EQ(kButtonPressedColour, label->GetColor());
    // The layout the screen was built from is left alone.
    EXPECT_NE(s.face, s.sub->referencedLayout());
    EXPECT_FALSE(s.face->GetEntity(Button::kFillMiddle)->visible);
    s.button->OnEvent(zarntest::Release(150, 130));
    EXPECT_FALSE(s.FillShown());
    EXPECT_EQ(qx::Color(200, 100, 50, 255), label->GetColor());
}

TEST_F(ButtonTest, ADisabledButtonIgnoresTouchesAndLooksDisabled)
{
    ButtonScreen s;
    s.button->SetEnabled(false);
    EXPECT_EQ(76, s.Own().GetColoredEntity(L"BACK")->GetColor().GetARGB() >> 24);
    // Both halves of the tap are turned away, and the state is still Normal afterwards and not
    // Released, so the events changed nothing.
    EXPECT_FALSE(s.button->OnEvent(zarntest::Press(150, 130)));
    EXPECT_FALSE(s.button->OnEvent(zarntest::Release(150, 130)));
    EXPECT_EQ(0, s.taps);
    EXPECT_EQ(Button::Normal, s.button->GetState());
    // A new up colour while disabled keeps the disabled alpha.
    s.button->SetUpUIEntityColour(qx::Color::RED);
    EXPECT_EQ(qx::Color(255, 0, 0, 76), s.Own().GetColoredEntity(L"LABEL")->GetColor());
    // Enabling brings back full alpha and keeps the red that was set in the meantime.
    s.button->SetEnabled(true);
    EXPECT_EQ(255u, s.Own().GetColoredEntity(L"BACK")->GetColor().GetARGB() >> 24);
    EXPECT_EQ(qx::Color(255, 0, 0, 255), s.Own().GetColoredEntity(L"LABEL")->GetColor());
    s.button->OnEvent(zarntest::Press(150, 130));
    EXPECT_TRUE(s.button->OnEvent(zarntest::Release(150, 130)));
    EXPECT_EQ(1, s.taps);
}

TEST_F(ButtonTest, AButtonWithoutASubLayoutIgnoresEverything)
{
    Button button;
    button.SetupDefaultEntities();
    // Without a sub-layout the name cannot be looked up, and a null entity is not stored, so the
    // list stays empty in both cases.
    button.AddFillEntity(qx::String(L"BTN_FILL_L"));
    button.AddFillEntity(boost::shared_ptr<qx::layout::Entity>());
    EXPECT_TRUE(button.GetFillEntities().empty());
    EXPECT_FALSE(button.OnEvent(zarntest::Press(0, 0)));
    EXPECT_FALSE(button.OnEvent(zarntest::Release(0, 0)));
    button.SetEnabled(false);
    EXPECT_TRUE(button.IsEnabled()) << "SetEnabled needs a sub-layout";
    EXPECT_EQ(Button::Normal, button.GetState());
    EXPECT_EQ(kButtonScreen.width, button.GetParentLayoutRect().width);
    EXPECT_EQ(kButtonScreen.height, button.GetParentLayoutRect().height);
    // A null sub-layout still gives a button, one that ignores touches, where ArrowBox::Create
    // gives null for a null layout.
    const boost::shared_ptr<Button> made = Button::Create(nullptr, L"LABEL", boost::function<void()>(), L"");
    EXPECT_FALSE(made->OnEvent(zarntest::Press(0, 0)));
}

TEST_F(ButtonTest, AToggleKeepsTheLastTappedHalfSelected)
{
    // The halves meet at x 300. The taps at 200 and 400 land in the middle of each, away from the
    // shared edge, since a button's edges count as inside.
    const boost::shared_ptr<qx::layout::Layout> toggle =
        LayoutBuilder(L"TOGGLE")
            .Sub(ToggleButton::kLeftHalf, ButtonFace(), At(100, 100), At(300, 160))
            .Sub(ToggleButton::kRightHalf, ButtonFace(), At(300, 100), At(500, 160))
            .Build();
    ToggleButton buttons;
    buttons.SetLayout(toggle);
    buttons.SetParentLayoutRect(kButtonScreen);
    const Button& left = *buttons.GetLeftButton();
    const Button& right = *buttons.GetRightButton();
    EXPECT_TRUE(left.IsStickySelection());
    const auto tap = [&buttons](int32_t x) {
        buttons.OnEvent(zarntest::Press(x, 130));
        buttons.OnEvent(zarntest::Release(x, 130));
    };
    tap(200);
    EXPECT_TRUE(left.IsFillVisible());
    EXPECT_FALSE(right.IsFillVisible());
    // Looks at the layout itself, so the flag and the entity are both known to follow the tap.
    EXPECT_TRUE(toggle->GetSubLayout(ToggleButton::kLeftHalf)->referencedLayout()->GetEntity(Button::kFillMiddle)
                    ->visible);
    tap(400);
    EXPECT_FALSE(left.IsFillVisible());
    EXPECT_FALSE(left.IsSelected());
    EXPECT_TRUE(right.IsFillVisible());
    // Tapping the selected half again must not switch it off; one half stays chosen after the
    // first tap.
    tap(400);
    EXPECT_TRUE(right.IsFillVisible());
    EXPECT_TRUE(right.IsSelected());
    // Without a layout the toggle does nothing.
    ToggleButton empty;
    empty.OnEvent(zarntest::Press(200, 130));
    // The halves exist without a layout, so GetLeftButton can be used at once.
    EXPECT_EQ(Button::Normal, empty.GetLeftButton()->GetState());
}

}  // namespace
}  // namespace ui
}  // namespace zarn

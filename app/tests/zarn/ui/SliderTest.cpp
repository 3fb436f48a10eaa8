/*
 * Drives the Slider and SliderArrowBox widgets with pointer events and time steps, and checks the
 * value, the entities and the sounds that result. Both widgets keep a position from 0 to 1, and a
 * press starts a drag that a release ends. Slider moves its handle and touch rectangle at once.
 * SliderArrowBox stores a new value at once but eases the shown one towards it during updates, so
 * its tests step the time before they read the bar.
 */
#include "zarn/ui/Slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qx/ClipPolygon.h"
#include "qx/Timestep.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"
#include "zarn/ui/Button.h"
#include "WidgetTestKit.h"

namespace zarn {
namespace ui {
namespace {

using support::At;
using support::LayoutBuilder;

// The parent area for both widgets. Entities here are placed in points from its top left corner,
// so layout positions and pointer coordinates agree.
const qx::BaseRectangle<float> kSliderScreen(0.0f, 0.0f, 1024.0f, 768.0f);

// The handle from (100, 200) to (120, 240), its touch rectangle from
// (90, 190) to (130, 250).
struct SliderScreen {
    // Has to stay the first member, since the initialisers of handle and rect read it and members
    // are initialised in order of declaration. The slider comes last and so is destroyed first,
    // while the entities it puts back still exist.
    boost::shared_ptr<qx::layout::Layout> layout = LayoutBuilder(L"PICKER")
                                                       .Fill(L"HANDLE", At(100, 200), At(120, 240))
                                                       .Rect(L"HANDLE_RECT", At(90, 190), At(130, 250))
                                                       .Build();
    boost::shared_ptr<qx::layout::Entity> handle = layout->GetEntity(L"HANDLE");
    boost::shared_ptr<qx::layout::Entity> rect = layout->GetEntity(L"HANDLE_RECT");
    Slider slider;

    // The track runs from 100 to 300 along the slider's axis. A horizontal handle already stands
    // at 100, so position 0 leaves it where the layout put it.
    explicit SliderScreen(int32_t type = Slider::Horizontal, bool withRect = true)
    {
        slider.SetSliderButtonEntity(handle);
        if (withRect)
            slider.SetHelperRectEntity(rect);
        slider.SetSliderType(type);
        slider.SetExtents(100.0f, 300.0f);
    }
    // Reads the handle's first corner, not its centre. That corner is what lands on the track
    // position: at 0.75 it is at 100 + 200 * 0.75 = 250.
    float HandleX() const { return handle->GetVertex(0).GetX(0.0f, kSliderScreen.width); }
    float HandleY() const { return handle->GetVertex(0).GetY(0.0f, kSliderScreen.height); }
};

// A press at 250 gives (250 - 100) / 200 = 0.75, and a move to 50 would give -0.25 and is clamped
// to 0. The press at (95, 195) is left of the track but inside the touch rectangle, so it still
// starts a drag. The moves at y 600 show that a running drag ignores the other axis.
TEST(SliderTest, APressOnTheTrackJumpsTheHandleAndADragFollowsClamped)
{
    const struct {
        const char* name;
        int32_t pressX, pressY, moveX;
        float afterPress, afterMove;
    } cases[] = {
        {"a press on the track at 250", 250, 220, 50, 0.75f, 0.0f},
        {"a press on the handle's touch rectangle", 95, 195, 400, 0.0f, 1.0f},
        {"the track's ends and edges are inside", 300, 250, 200, 1.0f, 0.5f},
        {"the start of the track", 100, 190, 150, 0.0f, 0.25f},
    };
    for (const auto& c : cases) {
        SliderScreen s;
        s.slider.OnEvent(zarntest::Press(c.pressX, c.pressY));
        EXPECT_TRUE(s.slider.IsDragging()) << c.name;
        EXPECT_FLOAT_EQ(c.afterPress, s.slider.GetNormalisedPosition()) << c.name;
        EXPECT_EQ(100.0f + 200.0f * c.afterPress, s.HandleX()) << c.name;
        s.slider.OnEvent(zarntest::Move(c.moveX, 600));
        EXPECT_FLOAT_EQ(c.afterMove, s.slider.GetNormalisedPosition()) << c.name;
        EXPECT_EQ(100.0f + 200.0f * c.afterMove, s.HandleX()) << c.name;
        EXPECT_EQ(s.handle->GetAnchorOffsetX(), s.rect->GetAnchorOffsetX()) << "the touch area moves along";
        s.slider.OnEvent(zarntest::Release(c.moveX, 600));
        EXPECT_FALSE(s.slider.IsDragging()) << c.name;
        s.slider.OnEvent(zarntest::Move(200, 220));
        EXPECT_FLOAT_EQ(c.afterMove, s.slider.GetNormalisedPosition()) << "no drag after the release: " << c.name;
    }
}

// The touch rectangle gives the track its extent across the axis, here y 190 to 250, which is why
// 300 misses and why a slider without the rectangle takes no press. Had a drag begun, the move to
// 280 would have left the position at 0.9.
TEST(SliderTest, PressesElsewhereAndInertSlidersDoNothing)
{
    const struct {
        const char* name;
        int32_t type;
        bool withRect;
        int32_t x, y;
    } cases[] = {
        {"outside the track and the rectangle", Slider::Horizontal, true, 250, 300},
        {"beyond the track's end", Slider::Horizontal, true, 301, 220},
        {"type 0", 0, true, 250, 220},
        {"type 3", 3, true, 250, 220},
        {"no touch rectangle set", Slider::Horizontal, false, 250, 220},
    };
    for (const auto& c : cases) {
        SliderScreen s(c.type, c.withRect);
        s.slider.OnEvent(zarntest::Press(c.x, c.y));
        s.slider.OnEvent(zarntest::Move(280, 220));
        s.slider.OnEvent(zarntest::Release(280, 220));
        EXPECT_FALSE(s.slider.IsDragging()) << c.name;
        EXPECT_EQ(0.0f, s.slider.GetNormalisedPosition()) << c.name;
    }
}

// The same sums on the other axis: (250 - 100) / 200 = 0.75 puts the handle's corner at y 250, and
// its x stays at 100. A cancel ends the drag as a release does.
TEST(SliderTest, AVerticalSliderWorksOnY)
{
    SliderScreen s(Slider::Vertical);
    // The track: y 100 to 300, x within the rectangle's 90 to 130.
    s.slider.OnEvent(zarntest::Press(110, 250));
    EXPECT_FLOAT_EQ(0.75f, s.slider.GetNormalisedPosition());
    EXPECT_EQ(250.0f, s.HandleY());
    EXPECT_EQ(100.0f, s.HandleX());
    s.slider.OnEvent(zarntest::Cancel(110, 250));
    EXPECT_FALSE(s.slider.IsDragging());
}

// Refused extents leave the earlier pair, 100 and 300, in force. Equal ends would make the track's
// length zero, and NaN fits no position.
TEST(SliderTest, EqualExtentsAreRefusedAndTheDestructorPutsTheEntitiesBack)
{
    SliderScreen s;
    s.slider.SetNormalisedPosition(0.5f);
    EXPECT_EQ(200.0f, s.HandleX());
    const std::string log = qx::testsupport::CapturedStderr([&s] {
        s.slider.SetExtents(150.0f, 150.0f);
        s.slider.SetExtents(NAN, 10.0f);
    });
    EXPECT_NE(std::string::npos, log.find("slider: refused the extents")) << log;
    EXPECT_EQ(100.0f, s.slider.GetMinimumExtent());
    EXPECT_EQ(300.0f, s.slider.GetMaximumExtent());
    // A slider whose extents never took ignores presses rather than divide
    // by zero.
    Slider bare;
    bare.SetHelperRectEntity(s.rect);
    bare.SetSliderType(Slider::Horizontal);
    bare.OnEvent(zarntest::Press(110, 220));
    EXPECT_FALSE(bare.IsDragging());
    {
        Slider moved;
        moved.SetSliderButtonEntity(s.handle);
        moved.SetHelperRectEntity(s.rect);
        moved.SetSliderType(Slider::Horizontal);
        // At position 0 the handle goes to the new minimum, an offset of 400 from its place in the
        // layout. Leaving the block destroys the slider, which sets the offsets to 0 and not to
        // what the first slider had given them.
        moved.SetExtents(500.0f, 700.0f);
        EXPECT_EQ(500.0f, s.HandleX());
    }
    EXPECT_EQ(0.0f, s.handle->GetAnchorOffsetX());
    EXPECT_EQ(0.0f, s.rect->GetAnchorOffsetX());
    // Entities gone before the slider: nothing to move, nothing to reset.
    Slider orphan;
    {
        SliderScreen gone;
        orphan.SetSliderButtonEntity(gone.handle);
        orphan.SetHelperRectEntity(gone.rect);
    }
    orphan.SetSliderType(Slider::Horizontal);
    orphan.SetNormalisedPosition(0.5f);
    orphan.OnEvent(zarntest::Press(110, 220));
    EXPECT_FALSE(orphan.IsDragging());
}

// The volume control: minus (100..160, 400..460), the bar (170..550), plus
// (560..620), in screen points.
boost::shared_ptr<qx::layout::Layout> SliderBoxLayout()
{
    // A step button's face; the inner fill keeps 10 points from each edge, so it is 40 by 40 on a
    // 60 point button. Its name tells minus from plus.
    const auto face = [](const wchar_t* down) {
        return LayoutBuilder(L"UI_TEST_STEP")
            .Fill(Button::kFillMiddle, At(0, 0), At(0, 0, 1, 1)).Hidden()
            .Fill(down, At(10, 10), At(-10, -10, 1, 1))
            .Build();
    };
    const auto bar = LayoutBuilder(L"UI_TEST_BAR").Fill(L"FILL", At(0, 0), At(0, 0, 1, 1)).Build();
    return LayoutBuilder(L"UI_TEST_SLIDER_BOX")
        .Sub(SliderArrowBox::kMinusButton, face(SliderArrowBox::kMinus), At(100, 400), At(160, 460))
        .Sub(SliderArrowBox::kBar, bar, At(170, 400), At(550, 460))
        .Sub(SliderArrowBox::kPlusButton, face(SliderArrowBox::kPlus), At(560, 400), At(620, 460))
        .Build();
}

class SliderArrowBoxTest : public ::testing::Test {
protected:
    // Starts each test at rest on 0.5. Passing false keeps the callback from counting this first
    // value, and the 100 ms update completes the easing so that the shown value is 0.5 as well.
    SliderArrowBoxTest()
    {
        m_Box.SetLayout(SliderBoxLayout());
        m_Box.SetParentLayoutRect(kSliderScreen);
        m_Box.SetUpUIEntityColour(qx::Color::WHITE);
        m_Box.m_ChangeCallback = [this] { ++m_Changes; };
        m_Box.SetNormalisedSliderPosition(0.5f, false);
        m_Box.OnUpdate(qx::Timestep(100));
    }
    // No time passes between press and release, so the hold timers do not advance. The y of 430 is
    // the middle of the row, and 130 and 590 are the centres of the two buttons.
    void Tap(int32_t x)
    {
        m_Box.OnEvent(zarntest::Press(x, 430));
        m_Box.OnEvent(zarntest::Release(x, 430));
    }
    void TapMinus() { Tap(130); }
    void TapPlus() { Tap(590); }

    zarntest::WidgetSounds m_Sounds;
    SliderArrowBox m_Box;
    int m_Changes = 0;
};

// One tap moves the stored value by 0.05, from 0.5 to 0.55, and the callback and the click come at
// once. The shown value is half way, at 0.525, after 50 ms and arrives after 100 ms.
TEST_F(SliderArrowBoxTest, APlusTapStepsByAFiftiethAndTheBarEasesThereIn100Ms)
{
    EXPECT_EQ(0, m_Changes) << "the first value without notify";
    EXPECT_FLOAT_EQ(0.5f, m_Box.GetShownSliderPosition());
    TapPlus();
    EXPECT_FLOAT_EQ(0.55f, m_Box.GetNormalisedSliderPosition());
    EXPECT_EQ(1, m_Changes);
    EXPECT_EQ(1, m_Sounds.Count("ui/generic/toggle"));
    EXPECT_FLOAT_EQ(0.5f, m_Box.GetShownSliderPosition());
    m_Box.OnUpdate(qx::Timestep(50));
    EXPECT_FLOAT_EQ(0.525f, m_Box.GetShownSliderPosition()) << "smoothstep at half time";
    m_Box.OnUpdate(qx::Timestep(50));
    EXPECT_FLOAT_EQ(0.55f, m_Box.GetShownSliderPosition());
    TapMinus();
    EXPECT_FLOAT_EQ(0.5f, m_Box.GetNormalisedSliderPosition());
    EXPECT_EQ(2, m_Changes);
}

TEST_F(SliderArrowBoxTest, ASecondTapWithinTheAnimationStepsFromTheShownValue)
{
    TapPlus();
    m_Box.OnUpdate(qx::Timestep(50));
    TapPlus();
    EXPECT_FLOAT_EQ(0.575f, m_Box.GetNormalisedSliderPosition());
    EXPECT_LT(m_Box.GetNormalisedSliderPosition(), 0.6f);
}

// From 0.98 a step would reach 1.03 and is clamped to 1, which still counts as a change. The next
// tap leaves the value at 1, so the callback stays quiet while the click sounds again.
TEST_F(SliderArrowBoxTest, AtTheEndATapChangesNothingButStillClicks)
{
    m_Box.SetNormalisedSliderPosition(0.98f, false);
    m_Box.OnUpdate(qx::Timestep(100));
    TapPlus();
    EXPECT_FLOAT_EQ(1.0f, m_Box.GetNormalisedSliderPosition());
    EXPECT_EQ(1, m_Changes);
    m_Box.OnUpdate(qx::Timestep(100));
    TapPlus();
    EXPECT_EQ(1, m_Changes);
    EXPECT_EQ(2, m_Sounds.Count("ui/generic/toggle"));
}

TEST_F(SliderArrowBoxTest, HoldingMinusForOneAndAHalfSecondsJumpsToZeroOnce)
{
    m_Box.OnEvent(zarntest::Press(130, 430));
    int held = 0;
    // 74 updates of 20 ms make 1.48 s, just short of the 1.5 s hold. The 40 ms step after the loop
    // takes it to 1.52 s, clearly past the limit and not exactly on it.
    for (; held < 1480; held += 20)
        m_Box.OnUpdate(qx::Timestep(20));
    EXPECT_FLOAT_EQ(0.5f, m_Box.GetNormalisedSliderPosition()) << "not yet at 1.48 s";
    m_Box.OnUpdate(qx::Timestep(40));
    EXPECT_FLOAT_EQ(0.0f, m_Box.GetNormalisedSliderPosition());
    EXPECT_EQ(1, m_Changes);
    // Two more seconds, longer than a second full hold. The timer staying below zero shows that it
    // does not start again while the button is down.
    for (int k = 0; k < 100; ++k)
        m_Box.OnUpdate(qx::Timestep(20));
    EXPECT_EQ(1, m_Changes) << "one jump a hold";
    EXPECT_LT(m_Box.GetMinusHoldTimer(), 0.0f);
    EXPECT_EQ(1.5f, m_Box.GetPlusHoldTimer());
    m_Box.OnEvent(zarntest::Release(130, 430));
    m_Box.OnUpdate(qx::Timestep(20));
    EXPECT_EQ(1.5f, m_Box.GetMinusHoldTimer()) << "let go: the timer starts again";
    EXPECT_EQ(1, m_Changes);
}

// The bar starts at 170 and is 380 wide, so 265 gives 95 / 380 = 0.25. Unlike Slider, the box does
// not clamp a move beyond the bar: at 800 the value stays 0.25, though the drag goes on until the
// release.
TEST_F(SliderArrowBoxTest, ADragOnTheBarSetsTheValueWhileInsideAndClicksOnRelease)
{
    m_Box.OnEvent(zarntest::Press(265, 430));
    EXPECT_TRUE(m_Box.IsDragging());
    EXPECT_FLOAT_EQ(0.5f, m_Box.GetNormalisedSliderPosition()) << "a press alone changes nothing";
    m_Box.OnEvent(zarntest::Move(265, 430));
    EXPECT_FLOAT_EQ(0.25f, m_Box.GetNormalisedSliderPosition());
    m_Box.OnEvent(zarntest::Move(800, 430));
    EXPECT_FLOAT_EQ(0.25f, m_Box.GetNormalisedSliderPosition()) << "outside the bar";
    m_Box.OnEvent(zarntest::Release(800, 430));
    EXPECT_FALSE(m_Box.IsDragging());
    EXPECT_EQ(1, m_Sounds.Count("ui/generic/toggle"));
    EXPECT_EQ(1, m_Changes);
    m_Box.OnEvent(zarntest::Release(300, 430));
    EXPECT_EQ(1, m_Sounds.Count("ui/generic/toggle")) << "a release without a drag is silent";
}

// The 0.3 case comes last on purpose of what follows: the refused NaN must leave it stored, and
// the clip is worked out from it once 100 ms have completed the easing.
TEST_F(SliderArrowBoxTest, ValuesAreClampedAndTheBarIsClippedToTheShownFraction)
{
    const struct {
        float given, stored;
    } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}};
    for (const auto& c : cases) {
        m_Box.SetNormalisedSliderPosition(c.given, true);
        EXPECT_FLOAT_EQ(c.stored, m_Box.GetNormalisedSliderPosition()) << c.given;
    }
    const std::string log =
        qx::testsupport::CapturedStderr([this] { m_Box.SetNormalisedSliderPosition(NAN, true); });
    EXPECT_NE(std::string::npos, log.find("slider box: refused")) << log;
    EXPECT_FLOAT_EQ(0.3f, m_Box.GetNormalisedSliderPosition());
    m_Box.OnUpdate(qx::Timestep(100));
    ASSERT_TRUE(m_Box.GetBar());
    const auto* clip = dynamic_cast<const qx::ClipPolygon*>(m_Box.GetBar()->clipRegion.get());
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(4u, clip->GetVertices().size());
    // The bar (170, 400, 380 x 60): skew 60 * 9/28, length 0.3 of 381 less it.
    const float s = 60.0f * 0.3214286f;
    // The skew is about 19.29, so the length is 0.3 * 361.71, about 108.51. Taking the skew off
    // 381 first makes a full bar's top right corner land on 169 + 381 = 550, the bar's right edge.
    const float length = 0.3f * (381.0f - s);
    // Bottom left, top left, top right, bottom right: the check depends on this order. The shape
    // begins one point left of the bar and one above it, and leans right by the skew.
    const float expected[4][2] = {{169.0f, 460.0f}, {169.0f + s, 399.0f}, {169.0f + s + length, 399.0f},
                                  {169.0f + length, 460.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(expected[k][0], clip->GetVertices()[k].getX(), 1e-3f) << k;
        EXPECT_NEAR(expected[k][1], clip->GetVertices()[k].getY(), 1e-3f) << k;
    }
}

}  // namespace
}  // namespace ui
}  // namespace zarn

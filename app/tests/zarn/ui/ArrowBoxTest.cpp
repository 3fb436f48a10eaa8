/*
 * Drives an arrow box with press, release and swipe events and checks the index, the text shown,
 * the change callbacks and the toggle sounds. The layouts are built in code and a sub-layout is
 * handed to the box; taps aim at the arrows' screen positions, and a step the box takes comes back
 * as an "id index" string in the changes list. The alpha of the entities tells a box that looks
 * enabled from one that looks disabled.
 */
#include "zarn/ui/ArrowBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/SwipeEvent.h"
#include "WidgetTestKit.h"

namespace zarn {
namespace ui {
namespace {

using support::At;
using support::LayoutBuilder;

const qx::BaseRectangle<float> kArrowScreen(0.0f, 0.0f, 1024.0f, 768.0f);

// The down image is inset by 10 on each side: its far corner is 10 back from the parent's, so an
// arrow placed at (100, 300)..(160, 360) draws it over (110, 310)..(150, 350). The middle fill
// starts hidden, as it belongs to the pressed look.
boost::shared_ptr<qx::layout::Layout> Arrow(const wchar_t* down)
{
    return LayoutBuilder(L"UI_TEST_ARROW")
        .Fill(Button::kFillMiddle, At(0, 0), At(0, 0, 1, 1)).Hidden()
        .Fill(down, At(10, 10), At(-10, -10, 1, 1))
        .Build();
}

// The box's own layout in screen points (it fills the screen), arrows at
// (100..160, 300..360) and (440..500, 300..360), the swipe area between.
struct BoxParts {
    bool left = true, right = true, text = true, swipe = true;
};
boost::shared_ptr<qx::layout::Layout> BoxLayout(const BoxParts& parts = BoxParts())
{
    LayoutBuilder box(L"UI_TEST_ARROW_BOX");
    if (parts.left)
        box.Sub(ArrowBox::kLeftButton, Arrow(ArrowBox::kLeftArrow), At(100, 300), At(160, 360));
    if (parts.right)
        box.Sub(ArrowBox::kRightButton, Arrow(ArrowBox::kRightArrow), At(440, 300), At(500, 360));
    if (parts.text)
        box.Text(ArrowBox::kText, At(160, 300), At(440, 360), L"");
    if (parts.swipe)
        box.Rect(ArrowBox::kSwipeArea, At(160, 300), At(440, 360));
    return box.Build();
}

// The callback captures this, so a BoxScreen must stay where it was built; a copied or moved one
// would still report into the first. The box is made in the constructor's body, when the changes
// list already exists.
struct BoxScreen {
    explicit BoxScreen(const BoxParts& parts = BoxParts())
        : screen(LayoutBuilder(L"SCREEN").Sub(L"ARROWS", BoxLayout(parts), At(0, 0), At(0, 0, 1, 1)).Build())
    {
        box = ArrowBox::Create(screen->GetSubLayout(L"ARROWS"), qx::Color::WHITE, kArrowScreen,
                               [this](const qx::String& id, int index) {
                                   changes.push_back(qx::StringToStdString(id) + " " + std::to_string(index));
                               });
    }
    void Tap(int32_t x, int32_t y = 330)
    {
        box->OnEvent(zarntest::Press(x, y));
        box->OnEvent(zarntest::Release(x, y));
    }
    void TapLeft() { Tap(130); }
    void TapRight() { Tap(470); }
    // "(none)" tells a layout without the text entity from one whose text is empty.
    std::string Text() const
    {
        const boost::shared_ptr<qx::layout::AbstractText> text = box->GetLayout()->GetTextEntity(ArrowBox::kText);
        return text ? qx::StringToStdString(text->GetString()) : "(none)";
    }
    uint32_t AlphaOf(const wchar_t* name) const
    {
        return box->GetLayout()->GetColoredEntity(name)->GetColor().GetARGB() >> 24;
    }
    void AddThree()
    {
        box->AddItem(ArrowBoxItem(L"easy", L"Easy"));
        box->AddItem(ArrowBoxItem(L"medium", L"Medium"));
        box->AddItem(ArrowBoxItem(L"hard", L"Hard"));
    }

    boost::shared_ptr<qx::layout::Layout> screen;
    boost::shared_ptr<ArrowBox> box;
    std::vector<std::string> changes;
};

class ArrowBoxTest : public ::testing::Test {
protected:
    zarntest::WidgetSounds m_Sounds;
};

TEST_F(ArrowBoxTest, ArrowsStepWithWrapAroundOneCallbackAndOneToggleEach)
{
    BoxScreen s;
    s.AddThree();
    EXPECT_EQ("Easy", s.Text());
    // A direct jump counts as a change just as an arrow step does: one callback, one toggle.
    // Adding the items called nothing back, or the list would hold more than this entry.
    s.box->SetCurrentItem(2);
    EXPECT_EQ((std::vector<std::string>{"hard 2"}), s.changes);
    EXPECT_EQ(1, m_Sounds.Count("ui/generic/toggle"));
    // Index 2 is the last of three, so a step right wraps to 0, and the step left after it wraps
    // back to 2.
    s.TapRight();
    EXPECT_EQ(0, s.box->GetCurrentIndex());
    EXPECT_EQ("Easy", s.Text());
    EXPECT_EQ(2, m_Sounds.Count("ui/generic/toggle"));
    s.TapLeft();
    EXPECT_EQ(2, s.box->GetCurrentIndex());
    EXPECT_EQ("Hard", s.Text());
    EXPECT_EQ((std::vector<std::string>{"hard 2", "easy 0", "hard 2"}), s.changes);
    EXPECT_EQ(3, m_Sounds.Count("ui/generic/toggle"));
    EXPECT_EQ(qx::String(L"hard"), s.box->GetCurrentItem());
    EXPECT_EQ(1, s.box->FindItem(L"medium"));
    EXPECT_EQ(-1, s.box->FindItem(L"mediu"));
    // The arrows look enabled; the box's layout is its own copy.
    EXPECT_TRUE(s.box->GetLeftButton()->IsEnabled());
    EXPECT_EQ(255u, s.AlphaOf(ArrowBox::kText));
}

TEST_F(ArrowBoxTest, OneItemLooksDisabledAndNeverSteps)
{
    BoxScreen s;
    s.box->AddItem(ArrowBoxItem(L"only", L"Only"));
    EXPECT_EQ("Only", s.Text());
    EXPECT_FALSE(s.box->GetLeftButton()->IsEnabled());
    EXPECT_FALSE(s.box->GetRightButton()->IsEnabled());
    // With a single item the arrows fall to alpha 76 of 255 and the text to 127, about three
    // tenths and a half.
    EXPECT_EQ(76u, s.AlphaOf(ArrowBox::kLeftArrow));
    EXPECT_EQ(127u, s.AlphaOf(ArrowBox::kText));
    s.TapRight();
    // The point (300, 330) lies inside the swipe area, so it is the lack of a second item that
    // stops this flick and not its place. IncrementIndex is called directly to show that the guard
    // covers more than touches.
    s.box->OnEvent(SwipeLeftStartedEvent(0, 300.0f, 330.0f));
    s.box->IncrementIndex();
    EXPECT_EQ(0, s.box->GetCurrentIndex());
    EXPECT_TRUE(s.changes.empty());
    EXPECT_EQ(0, m_Sounds.Count("ui/generic/toggle"));
    // A second item enables it.
    s.box->AddItem(ArrowBoxItem(L"two", L"Two"));
    EXPECT_EQ("Only", s.Text()) << "later items leave the text alone";
    EXPECT_EQ(255u, s.AlphaOf(ArrowBox::kLeftArrow));
    EXPECT_EQ(255u, s.AlphaOf(ArrowBox::kText));
}

TEST_F(ArrowBoxTest, SwipesInsideTheSwipeAreaStepAndADisabledBoxHoldsStill)
{
    BoxScreen s;
    s.AddThree();
    s.box->OnEvent(SwipeLeftStartedEvent(0, 300.0f, 330.0f));
    EXPECT_EQ(1, s.box->GetCurrentIndex()) << "a flick to the left steps forward";
    s.box->OnEvent(SwipeRightStartedEvent(0, 300.0f, 330.0f));
    EXPECT_EQ(0, s.box->GetCurrentIndex());
    // The first of these is at y 500, below the area's lower edge at 360. The second is well
    // placed but is the end of a swipe, so one gesture does not step twice.
    s.box->OnEvent(SwipeLeftStartedEvent(0, 300.0f, 500.0f));
    s.box->OnEvent(SwipeLeftFinishedEvent(0, 300.0f, 330.0f));
    EXPECT_EQ(0, s.box->GetCurrentIndex()) << "outside the area, or a finished event";
    EXPECT_EQ(2u, s.changes.size());
    // Disabled: neither the arrows nor a flick step it.
    s.box->SetEnabled(false);
    EXPECT_EQ(76u, s.AlphaOf(ArrowBox::kRightArrow));
    s.box->OnEvent(SwipeLeftStartedEvent(0, 300.0f, 330.0f));
    s.TapRight();
    EXPECT_EQ(0, s.box->GetCurrentIndex());
    EXPECT_EQ(2u, s.changes.size());
    // No swipe area: flicks do nothing.
    BoxParts noSwipe;
    noSwipe.swipe = false;
    BoxScreen plain(noSwipe);
    plain.AddThree();
    plain.box->OnEvent(SwipeLeftStartedEvent(0, 300.0f, 330.0f));
    EXPECT_EQ(0, plain.box->GetCurrentIndex());
}

TEST_F(ArrowBoxTest, ItemsClearSetAndShowTheirTexts)
{
    BoxScreen s;
    s.AddThree();
    // An index outside 0..2 is dropped rather than clamped, and makes no callback.
    s.box->SetCurrentItem(5);
    s.box->SetCurrentItem(-1);
    EXPECT_TRUE(s.changes.empty());
    s.box->SetCurrentItem(1);
    EXPECT_EQ((std::vector<std::string>{"medium 1"}), s.changes);
    EXPECT_EQ(1, m_Sounds.Count("ui/generic/toggle"));
    // After clearing, the index is 0 although no item has it, so reading the current item has to
    // yield an empty string instead of an element.
    s.box->ClearItems();
    EXPECT_EQ("", s.Text());
    EXPECT_EQ(qx::String(), s.box->GetCurrentItem());
    EXPECT_EQ(-1, s.box->FindItem(L"easy"));
    EXPECT_EQ(0, s.box->GetCurrentIndex());
    // A string-table item whose id the tables lack shows nothing.
    s.box->AddItem(qx::String(L"NO_SUCH_STRING_ID"));
    EXPECT_EQ("", s.Text());
    EXPECT_FALSE(ArrowBoxItem::FromStringId(L"NO_SUCH_STRING_ID").IsLiteral());
    EXPECT_EQ(qx::String(L"Literal"), ArrowBoxItem(L"id", L"Literal").GetText());
    // Without a layout the box ignores the index.
    ArrowBox bare;
    bare.AddItem(ArrowBoxItem(L"a", L"A"));
    bare.AddItem(ArrowBoxItem(L"b", L"B"));
    // Index 1 would be valid by the item count; the missing layout alone keeps it at 0. The press
    // below has no expectation, it just has to return without a layout to look at.
    bare.SetCurrentItem(1);
    EXPECT_EQ(0, bare.GetCurrentIndex());
    bare.OnEvent(zarntest::Press(470, 330));
}

TEST_F(ArrowBoxTest, ALayoutMissingItsNamedPiecesLogsOnceAndGoesWithoutThem)
{
    BoxParts parts;
    parts.left = false;
    parts.text = false;
    // The screen is made inside the capture, so that what its construction logs is caught, and
    // held by pointer, so that it outlives the lambda.
    std::unique_ptr<BoxScreen> s;
    const std::string log = qx::testsupport::CapturedStderr([&s, &parts] {
        s.reset(new BoxScreen(parts));
        s->AddThree();
        // The right arrow goes from 0 to 1. The tap at the left arrow's place finds no button
        // there, so no "easy 0" follows.
        s->TapRight();
        s->TapLeft();
        s->box->ClearItems();
    });
    EXPECT_NE(std::string::npos, log.find("has no BTN_LEFT")) << log;
    const size_t text = log.find("has no TEXT_LEFT_RIGHT");
    EXPECT_NE(std::string::npos, text) << log;
    EXPECT_EQ(std::string::npos, log.find("has no TEXT_LEFT_RIGHT", text + 1)) << "once per box: " << log;
    EXPECT_EQ((std::vector<std::string>{"medium 1"}), s->changes) << "the right arrow still steps";
    EXPECT_EQ("(none)", s->Text());
    EXPECT_EQ(nullptr, ArrowBox::Create(nullptr, qx::Color::WHITE, kArrowScreen, ArrowBox::ChangeCallback()));
}

}  // namespace
}  // namespace ui
}  // namespace zarn

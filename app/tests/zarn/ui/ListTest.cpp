/*
 * Checks a scrolling list of rows by driving it with made-up touches and frame steps and reading
 * back its offset, velocity and taps. ListScreen builds a list of timeboard rows whose callbacks
 * record the tapped index. A touch goes to the list first, which decides between tap and drag.
 * Rows answer a tap at the position they were last drawn, so tests set that position with Place or
 * by a real draw. Most tests first set the scroll offset, because a new list starts far outside
 * its view.
 */
#include "zarn/ui/List.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/SpriteGraphics.h"
#include "qx/Timestep.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "support/GLRendererTarget.h"
#include "support/LayoutBuilder.h"
#include "support/SpriteLayerDrawing.h"
#include "WidgetTestKit.h"

namespace zarn {
namespace ui {
namespace {

using support::At;
using support::LayoutBuilder;

// The view from (100, 100), 400 x 300; the first row (100, 100) to
// (500, 160): a pitch of 59.
const qx::BaseRectangle<float> kListView(100.0f, 100.0f, 400.0f, 300.0f);
const qx::BaseRectangle<float> kListRowRect(100.0f, 100.0f, 400.0f, 60.0f);

// The screen's row sub-layout: a back that takes the interface colour
// (flag 1) and the five texts of a leaderboard row.
boost::shared_ptr<qx::layout::Entity> RowEntity()
{
    // SUB and SUBTIME start at y 30, so the texts fill the 60 pixel height of a row in two lines.
    // The texts start empty, which lets a later test tell a changed row from an untouched one.
    const auto row = LayoutBuilder(L"UI_TEST_ROW")
                         .Fill(L"BACK", At(0, 0), At(0, 0, 1, 1), qx::Color::GRAY).Flags(1)
                         .Text(L"NAME", At(0, 0), At(200, 60), L"")
                         .Text(L"SUB", At(0, 30), At(200, 60), L"")
                         .Text(L"TIME", At(200, 0), At(400, 30), L"")
                         .Text(L"SUBTIME", At(200, 30), At(400, 60), L"")
                         .Text(L"POS", At(360, 0), At(400, 30), L"")
                         .Build();
    // The row is placed inside a screen because the list items take the sub-layout entity, not the
    // bare layout. The box from (100, 100) to (500, 160) matches kListRowRect; change both
    // together.
    const auto screen = LayoutBuilder(L"SCREEN").Sub(L"UI_LIST_BUTTON_1", row, At(100, 100), At(500, 160)).Build();
    return screen->GetEntity(L"UI_LIST_BUTTON_1");
}

// The row callbacks capture this object's address, so a copied or moved ListScreen would still
// record its taps in the original.
struct ListScreen {
    explicit ListScreen(int rows, uint8_t flags = List::kVertical) : list(flags, kListView, nullptr, kListRowRect)
    {
        // One entity serves as the pattern for all the rows; each item makes its own copy of the
        // layout, so colouring or filling one row leaves the others alone.
        const boost::shared_ptr<qx::layout::Entity> entity = RowEntity();
        for (int k = 0; k < rows; ++k) {
            const auto row = boost::make_shared<TimeboardListItem>(
                entity, kListRowRect, kListView, L"NAME", L"SUB", L"TIME", L"SUBTIME", L"POS", [this](int32_t index) {
                    // Records the row's index in the order of the taps, so a test can check both
                    // which row answered and how often.
                    taps.push_back(index);
                    return true;
                });
            list.AddItem(row);
        }
    }
    // Frames of 17 ms with no finger down.
    void Settle(int frames = 300)
    {
        // The default of 300 frames is 5.1 seconds of list time.
        for (int k = 0; k < frames; ++k)
            list.OnUpdate(qx::Timestep(17));
    }
    // Where a draw at the current offset puts each row (the pixel test
    // checks OnDraw itself).
    void Place()
    {
        // Row k lies k pitches of 59 below the scroll offset: with offset 0, row 2 gets 118 and so
        // starts at y 218. Without this step or a draw, the rows would not be spread out for hit
        // tests.
        for (size_t k = 0; k < list.GetItems().size(); ++k)
            list.GetItems()[k]->SetDrawnOffset(list.GetScrollOffsetX(),
                                               list.GetScrollOffsetY() + static_cast<float>(k) * 59.0f);
    }
    List list;
    std::vector<int32_t> taps;
};

TEST(ListTest, ANewListSlidesInFromTwentyViewsAwayAndSettlesAtZero)
{
    ListScreen s(20);
    // Twenty views of 300 pixels make 6000.
    EXPECT_FLOAT_EQ(6000.0f, s.list.GetScrollOffsetY());
    EXPECT_FLOAT_EQ(59.0f, s.list.GetItemRect().height);
    // 20 rows of 59 and the leftover of int(300) mod int(59).
    EXPECT_FLOAT_EQ(20.0f * 59.0f + 5.0f, s.list.GetContentRect().height);
    // The bound is the view height less the content height, 300 - 1185 = -885: the offset at which
    // the end of the content meets the end of the view.
    EXPECT_FLOAT_EQ(300.0f - 1185.0f, s.list.GetLowerBoundY());
    // 1.5 s in, a few pixels short; it closes in from below, never past.
    s.Settle(90);
    EXPECT_GT(s.list.GetScrollOffsetY(), 0.0f);
    EXPECT_LT(s.list.GetScrollOffsetY(), 5.0f);
    s.Settle(210);
    EXPECT_LT(s.list.GetScrollOffsetY(), 0.01f);
    // Compared exactly, since a vertical list has no reason to touch its horizontal offset.
    EXPECT_EQ(0.0f, s.list.GetScrollOffsetX());
    ListScreen row(3, List::kHorizontal);
    // Twenty views again, now along the width: 20 x 400 = 8000.
    EXPECT_FLOAT_EQ(8000.0f, row.list.GetScrollOffsetX());
    // The horizontal pitch here is the full 400, without the pixel taken off in the vertical case,
    // and 400 mod 400 leaves nothing to add.
    EXPECT_FLOAT_EQ(3.0f * 400.0f + 0.0f, row.list.GetContentRect().width);
}

TEST(ListTest, ItemsNarrowerThanAPixelDoNotDivideByZero)
{
    // Each size makes a whole-number pitch that cannot be a divisor: 0.5 cuts to 0, a height of 1
    // less the shared pixel is 0, and NaN has no defined integer value. The leftover is a
    // remainder by that pitch, and an integer remainder by zero is undefined.
    const struct {
        const char* name;
        qx::BaseRectangle<float> item;
        uint8_t flags;
    } cases[] = {
        {"half a pixel wide", {0.0f, 0.0f, 0.5f, 60.0f}, List::kHorizontal},
        {"zero wide", {0.0f, 0.0f, 0.0f, 60.0f}, List::kHorizontal},
        {"one pixel high (a pitch of 0)", {0.0f, 0.0f, 400.0f, 1.0f}, List::kVertical},
        {"not a number", {0.0f, 0.0f, NAN, NAN}, List::kHorizontal},
    };
    for (const auto& c : cases) {
        List list(c.flags, kListView, nullptr, c.item);
        list.AddItem(boost::make_shared<TimeboardListItem>(RowEntity(), c.item, kListView, L"", L"", L"", L"", L"",
                                                           TimeboardListItem::TapCallback()));
        // A null item is dropped, so the count stays at 1.
        list.AddItem(boost::shared_ptr<ListItem>());
        EXPECT_EQ(1u, list.GetItems().size()) << c.name;
        // No value is checked; the step only has to run to its end with the odd pitch.
        list.OnUpdate(qx::Timestep(17));
    }
}

TEST(ListTest, AMoveOfThreePixelsIsATapAndFourADrag)
{
    // The limit is taken on each axis by itself. The move (3, -3) is about 4.24 pixels long, more
    // than the 4 that makes a drag, yet it remains a tap.
    const struct {
        const char* name;
        int32_t dx, dy;
        bool dragging;
        std::vector<int32_t> taps;
    } cases[] = {
        {"3 px down", 0, 3, false, {0}},
        {"3 px both ways", 3, -3, false, {0}},
        {"4 px down", 0, 4, true, {}},
        {"4 px left", -4, 0, true, {}},
    };
    for (const auto& c : cases) {
        ListScreen s(20);
        s.list.SetScrollOffset(0.0f, 0.0f);
        // Puts row 0 at y 100 to 160, so the press at y 130 lands on it.
        s.Place();
        EXPECT_FALSE(s.list.OnEvent(zarntest::Press(300, 130))) << "the press goes on to the screen: " << c.name;
        // A move is taken by the list even below the drag limit, unlike the press before it.
        EXPECT_TRUE(s.list.OnEvent(zarntest::Move(300 + c.dx, 130 + c.dy))) << c.name;
        EXPECT_EQ(c.dragging, s.list.IsDragging()) << c.name;
        EXPECT_TRUE(s.list.OnEvent(zarntest::Release(300 + c.dx, 130 + c.dy))) << c.name;
        EXPECT_EQ(c.taps, s.taps) << c.name;
        // -1 means that no finger is followed; tap and drag must both end there, or the next press
        // would count as a second touch.
        EXPECT_EQ(-1, s.list.GetActivePointer()) << c.name;
    }
}

TEST(ListTest, ADragCancelsARecommendationRowsPressedLook)
{
    List list(List::kVertical, kListView, nullptr, kListRowRect);
    int taps = 0;
    // The callback counts its calls and returns true each time, as the count is already above 0
    // when compared.
    const auto row = boost::make_shared<RecommendsListItem>(RowEntity(), kListRowRect, kListView, L"NAME", L"SUB", true,
                                                            [&taps](int32_t) { return ++taps > 0; });
    list.AddItem(row);
    list.SetScrollOffset(0.0f, 0.0f);
    list.OnEvent(zarntest::Press(300, 130));
    EXPECT_TRUE(row->IsPressed());
    const auto back = row->GetSubLayout()->referencedLayout()->GetColoredEntity(L"BACK");
    EXPECT_EQ(qx::Color::WHITE, back->GetColor());
    // Ten pixels down is past the limit of 4, so the list starts a drag and takes the press away
    // from the row. The finger is still inside the row at y 140, so leaving the row is not the
    // cause.
    list.OnEvent(zarntest::Move(300, 140));
    EXPECT_FALSE(row->IsPressed()) << "the drag's cancel";
    EXPECT_EQ(row->GetRestColour(), back->GetColor());
    list.OnEvent(zarntest::Release(300, 140));
    EXPECT_EQ(0, taps);
    // On its own: press, out, back in, release: one tap.
    row->OnEvent(zarntest::Press(300, 130));
    // y 20 is above the row's top at 100. Leaving drops the pressed look but not the touch, so
    // coming back at y 130 lets the release count.
    row->OnEvent(zarntest::Move(300, 20));
    EXPECT_FALSE(row->IsPressed());
    row->OnEvent(zarntest::Move(300, 130));
    row->OnEvent(zarntest::Release(300, 130));
    EXPECT_EQ(1, taps);
    EXPECT_FALSE(row->IsPressed());
}

TEST(ListTest, PastAnEndTheListMovesAtHalfSpeedAndSpringsBack)
{
    // The content is 3 x 59 + 5 = 182, which would put the bound at 300 - 182 = 118; it is held at
    // 0 so that a short list cannot rest away from its start.
    ListScreen s(3);  // fits in the view: the lower bound is 0
    EXPECT_EQ(0.0f, s.list.GetLowerBoundY());
    s.list.SetScrollOffset(0.0f, 0.0f);
    // The length of this step is what the next moves are divided by: 10 pixels over 0.02 s gives
    // the 500 expected below.
    s.list.OnUpdate(qx::Timestep(20));
    s.list.OnEvent(zarntest::Press(300, 130));
    s.list.OnEvent(zarntest::Move(300, 140));  // in bounds when it moves: the whole 10
    EXPECT_FLOAT_EQ(10.0f, s.list.GetScrollOffsetY());
    EXPECT_FLOAT_EQ(500.0f, s.list.GetVelocityY()) << "10 px over the last 20 ms step";
    // The offset goes from 10 to 10 + 20 / 2 = 20, while the velocity follows the finger's full 20
    // pixels: 20 / 0.02 = 1000.
    s.list.OnEvent(zarntest::Move(300, 160));  // past the start: half of 20
    EXPECT_FLOAT_EQ(20.0f, s.list.GetScrollOffsetY());
    s.list.OnEvent(zarntest::Release(300, 160));
    // Held still before the release: no glide, only the spring.
    s.list.OnEvent(zarntest::Press(300, 160));
    s.list.OnEvent(zarntest::Release(300, 160));
    s.list.SetScrollOffset(0.0f, 20.0f);
    List& list = s.list;
    // Velocity 1000 (from the drag) against a push of -100: added.
    list.OnUpdate(qx::Timestep(10));
    // Friction takes 4 x 0.01 s, or 4 percent, after the push is added: 900 becomes 864.
    EXPECT_NEAR((1000.0f - 100.0f) * 0.96f, list.GetVelocityY(), 0.01f);
    s.Settle();
    EXPECT_LT(std::fabs(list.GetScrollOffsetY()), 0.5f);
}

TEST(ListTest, AFlickGlidesWithFriction)
{
    ListScreen s(20);
    // -200 lies well between the bounds of -885 and 0, so no spring mixes into the numbers.
    s.list.SetScrollOffset(0.0f, -200.0f);
    s.list.OnUpdate(qx::Timestep(20));
    s.list.OnEvent(zarntest::Press(300, 300));
    s.list.OnEvent(zarntest::Move(300, 290));
    EXPECT_FLOAT_EQ(-500.0f, s.list.GetVelocityY());
    s.list.OnEvent(zarntest::Release(300, 290));
    s.list.OnUpdate(qx::Timestep(20));
    // The step's friction is 4 x 0.02 = 0.08, leaving -460.
    EXPECT_FLOAT_EQ(-500.0f * (1.0f - 4.0f * 0.02f), s.list.GetVelocityY());
    // The slowed velocity moves the list, not the one before friction: -210 - 9.2 = -219.2. With
    // -500 it would be -220.
    EXPECT_FLOAT_EQ(-210.0f - 460.0f * 0.02f, s.list.GetScrollOffsetY());
    s.Settle(600);
    // The list must never turn back past the point where the finger let go.
    EXPECT_LE(s.list.GetScrollOffsetY(), -210.0f);
    EXPECT_GE(s.list.GetScrollOffsetY(), s.list.GetLowerBoundY() - 0.5f);
}

TEST(ListTest, ASecondTouchIsIgnoredAndACancelEndsTheTouch)
{
    ListScreen s(20);
    s.list.SetScrollOffset(0.0f, 0.0f);
    s.Place();
    s.list.OnEvent(zarntest::Press(300, 130, 0));
    // Pointer 0 owns the touch, so nothing pointer 1 does is taken by the list or passed to a row
    // as a tap.
    EXPECT_FALSE(s.list.OnEvent(zarntest::Press(300, 200, 1)));
    EXPECT_FALSE(s.list.OnEvent(zarntest::Move(300, 100, 1)));
    EXPECT_FALSE(s.list.OnEvent(zarntest::Release(300, 200, 1)));
    EXPECT_TRUE(s.taps.empty());
    // The cancel is matched by its pointer id; its position (0, 0) is outside the view and does
    // not matter.
    EXPECT_TRUE(s.list.OnEvent(zarntest::Cancel(0, 0, 0)));
    EXPECT_EQ(-1, s.list.GetActivePointer());
    EXPECT_FALSE(s.list.OnEvent(zarntest::Press(50, 50))) << "outside the view";
    EXPECT_EQ(-1, s.list.GetActivePointer());
    // With no touch of its own, another release in the view reaches the rows.
    EXPECT_FALSE(s.list.OnEvent(zarntest::Release(300, 130, 1)));
    EXPECT_EQ((std::vector<int32_t>{0}), s.taps);
}

TEST(ListTest, RowsAreDrawnClippedToTheViewAndTappedWhereTheyWereDrawn)
{
    const int width = 640, height = 480;
    const qx::Color colours[] = {qx::Color::RED, qx::Color::GREEN, qx::Color::BLUE, qx::Color::YELLOW,
                                 qx::Color::CYAN, qx::Color::MAGENTA};
    ListScreen s(6);
    // A colour of its own for each row tells the pixel checks which row was drawn where.
    for (size_t k = 0; k < s.list.GetItems().size(); ++k)
        s.list.GetItems()[k]->GetSubLayout()->referencedLayout()->SetColoredEntityColor(L"BACK", colours[k]);
    // One pitch up: row k now starts at 100 + (k - 1) x 59, so row 1 is at 100, row 2 at 159 and
    // row 5 at 336.
    s.list.SetScrollOffset(0.0f, -59.0f);
    auto target = support::GLRendererTarget::Create(width, height);
    ASSERT_TRUE(target) << "no headless GL context";
    support::DrawSpriteLayer(*target, [&s](qx::SpriteGraphics& graphics) { s.list.OnDraw(graphics); });
    // Row 1 (green) is first, at y 100 to 159; row 6 would start at 395 but
    // the view ends at 400.
    support::ExpectPixels(*target, {{"row 1 at the top of the view", 300, 130, 0x00FF00FF},
                                    {"row 2 below it", 300, 190, 0x0000FFFF},
                                    {"row 5, the last, cut by the view", 300, 380, 0xFF00FFFF},
                                    {"below the view", 300, 420, 0x000000FF},
                                    {"left of the view", 60, 130, 0x000000FF},
                                    {"right of the view", 560, 130, 0x000000FF}});
    // The draw stores scroll offset plus k x 59 in each row: -59 + 59 = 0 for row 1 and -59 for
    // row 0.
    EXPECT_EQ(0.0f, s.list.GetItems()[1]->GetDrawnOffsetY());
    EXPECT_EQ(-59.0f, s.list.GetItems()[0]->GetDrawnOffsetY());
    s.list.OnEvent(zarntest::Press(300, 130));
    s.list.OnEvent(zarntest::Release(300, 130));
    // The tap gives 1, not 0, because the hit test uses the offset stored by the draw.
    EXPECT_EQ((std::vector<int32_t>{1}), s.taps);
}

TEST(ListTest, TheInterfaceColourReachesTheFlaggedEntitiesOfEveryRowAndTextsSetThemselves)
{
    ListScreen s(2);
    s.list.SetUIColor(qx::Color::RED);
    for (const auto& row : s.list.GetItems())
        EXPECT_EQ(qx::Color::RED, row->GetSubLayout()->referencedLayout()->GetColoredEntity(L"BACK")->GetColor());
    // The cast holds because ListScreen adds nothing but TimeboardListItem rows.
    auto* row = static_cast<TimeboardListItem*>(s.list.GetItems()[0].get());
    row->SetHeadingText(L"Ann");
    row->SetValueText(L"1:02.34");
    EXPECT_EQ(qx::String(L"Ann"), row->GetSubLayout()->referencedLayout()->GetTextEntity(L"NAME")->GetString());
    EXPECT_EQ(qx::String(L""), s.list.GetItems()[1]->GetSubLayout()->referencedLayout()->GetTextEntity(L"NAME")
                                   ->GetString())
        << "each row has its own copy";
    // None of the names exist in the layout, so the setters find no text and must do nothing;
    // running through is the check.
    TimeboardListItem missing(RowEntity(), kListRowRect, kListView, L"NO", L"NO", L"NO", L"NO", L"NO", TimeboardListItem::TapCallback());
    missing.SetHeadingText(L"x");
    missing.SetSubValueText(L"x");
    // Without an entity there is no sub-layout, and the item refuses the release instead of
    // reaching into it.
    TimeboardListItem none(boost::shared_ptr<qx::layout::Entity>(), kListRowRect, kListView, L"", L"", L"", L"", L"", TimeboardListItem::TapCallback());
    EXPECT_FALSE(none.GetSubLayout());
    EXPECT_FALSE(none.OnEvent(zarntest::Release(300, 130)));
}

}  // namespace
}  // namespace ui
}  // namespace zarn

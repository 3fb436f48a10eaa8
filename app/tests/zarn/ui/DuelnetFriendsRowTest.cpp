// The friends screen's row: which buttons a friend and a request get, the
// taps that reach them where the row was drawn, and the texts.

#include "zarn/ui/FriendListItem.h"

#include <gtest/gtest.h>

#include <vector>

#include <boost/make_shared.hpp>

#include "WidgetTestKit.h"
#include "qx/Timestep.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "support/LayoutBuilder.h"
#include "zarn/ui/LayoutButton.h"

namespace zarn {
namespace ui {
namespace {

using support::At;
using support::LayoutBuilder;
using general::http::corvid::FRIEND_STATE_FRIEND;
using general::http::corvid::FRIEND_STATE_REQUEST;

// Builds one friend row over a small layout, taps it at screen points and checks which callback
// ran and with which index. FriendsRowEntity makes the row's sub-layout, FriendsRowTaps::Make
// wraps it in an item whose callbacks append to the struct's two vectors, and TapAt sends the
// press and release. Those callbacks hold the struct's address, so it has to outlive its rows and
// stay where it is. This view is 300 high, five rows of 60, so a row drawn 60 lower still lies
// inside it.
const qx::BaseRectangle<float> kFriendsView(100.0f, 100.0f, 600.0f, 300.0f);
// Position and size, 600 by 60. FriendsRowEntity places the row in the same box by its two
// corners, (100, 100) and (700, 160); keep both in step or the tap points below miss the buttons.
const qx::BaseRectangle<float> kFriendsRowRect(100.0f, 100.0f, 600.0f, 60.0f);

// The row sub-layout at (100, 100): the two texts, accept at x 400 to 440
// and decline at x 500 to 540 of the row.
boost::shared_ptr<qx::layout::SubLayout> FriendsRowEntity(bool withButtons = true)
{
    LayoutBuilder row(L"UI_TEST_FRIEND_ROW");
    row.Text(L"PLAYER", At(0, 0), At(300, 30), L"").Text(L"RANK", At(0, 30), At(300, 60), L"");
    // Without the buttons the row keeps its two texts, while Make still passes the button names,
    // so the item has to cope with names its layout lacks.
    if (withButtons) {
        row.Sub(L"BTN_OK_GREEN", LayoutBuilder(L"OK").Fill(L"FILL", At(0, 0), At(40, 40)).Build(), At(400, 10),
                At(440, 50));
        row.Sub(L"BTN_CANCEL", LayoutBuilder(L"NO").Fill(L"FILL", At(0, 0), At(40, 40)).Build(), At(500, 10),
                At(540, 50));
    }
    const auto screen =
        LayoutBuilder(L"SCREEN").Sub(L"UI_LIST_BUTTON_1", row.Build(), At(100, 100), At(700, 160)).Build();
    // The screen layout ends with this function; the row's entity lives on through the returned
    // pointer.
    return screen->GetSubLayout(L"UI_LIST_BUTTON_1");
}

struct FriendsRowTaps {
    std::vector<int> accepted;
    std::vector<int> declined;

    boost::shared_ptr<FriendListItem> Make(general::http::corvid::FriendState state, bool withButtons = true)
    {
        const auto row = boost::make_shared<FriendListItem>(
            FriendsRowEntity(withButtons), kFriendsRowRect, kFriendsView, L"PLAYER", L"RANK", L"BTN_OK_GREEN",
            L"BTN_CANCEL",
            [this](int32_t index) {
                accepted.push_back(index);
                return true;
            },
            [this](int32_t index) {
                declined.push_back(index);
                return true;
            },
            state);
        // An index other than zero shows that the callbacks get the row's own index and not a
        // default.
        row->SetIndex(4);
        return row;
    }
};

void TapAt(FriendListItem& row, int32_t x, int32_t y)
{
    row.OnEvent(zarntest::Press(x, y));
    row.OnEvent(zarntest::Release(x, y));
}

TEST(DuelnetFriendsRowTest, ARequestTakesAcceptAndDeclineAndAFriendOnlyRemoveWhereTheRowWasDrawn)
{
    struct Case {
        const char* name;
        general::http::corvid::FriendState state;
        // Added to the row's y when it is drawn; the tap points are not moved by it.
        float drawnY;  // the row's place in the list
        int32_t x, y;
        std::vector<int> accepted, declined;
    };
    // Taps are screen points. Accept spans x 100 + 400 to 100 + 440, so 520 is its middle; decline
    // spans 600 to 640, with 620 its middle; 570 lies in the gap. Both are 110 to 150 high on the
    // screen, and a row drawn 60 lower moves them to 170 to 210, which 190 hits and 130 misses.
    const Case cases[] = {
        {"request, accept", FRIEND_STATE_REQUEST, 0.0f, 520, 130, {4}, {}},
        {"request, decline", FRIEND_STATE_REQUEST, 0.0f, 620, 130, {}, {4}},
        {"request between the buttons", FRIEND_STATE_REQUEST, 0.0f, 570, 130, {}, {}},
        {"request scrolled down a row", FRIEND_STATE_REQUEST, 60.0f, 520, 190, {4}, {}},
        {"request scrolled, at its old place", FRIEND_STATE_REQUEST, 60.0f, 520, 130, {}, {}},
        // A friend's accept part is hidden and takes no tap.
        {"friend, accept place", FRIEND_STATE_FRIEND, 0.0f, 520, 130, {}, {}},
        {"friend, remove", FRIEND_STATE_FRIEND, 0.0f, 620, 130, {}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FriendsRowTaps taps;
        const auto row = taps.Make(c.state);
        EXPECT_EQ(c.state == FRIEND_STATE_REQUEST, static_cast<bool>(row->GetAcceptButton()));
        ASSERT_TRUE(row->GetDeclineButton());
        // The layout entity is checked as well as the button object: without a button the green
        // part would still be drawn if it stayed visible.
        EXPECT_EQ(c.state == FRIEND_STATE_REQUEST,
                  row->GetSubLayout()->referencedLayout()->GetSubLayout(L"BTN_OK_GREEN")->visible);
        // Set before the tap, since the hit test has to use the place where the row was last
        // drawn.
        row->SetDrawnOffset(0.0f, c.drawnY);
        TapAt(*row, c.x, c.y);
        // One update after the release, so a press that is reported only on the next update is
        // counted too.
        row->OnUpdate(qx::Timestep(17));
        EXPECT_EQ(c.accepted, taps.accepted);
        EXPECT_EQ(c.declined, taps.declined);
    }
}

TEST(DuelnetFriendsRowTest, ARowWithoutItsPartsMakesNoButtonsAndTheTextsStartAgainFromTheirBeginning)
{
    FriendsRowTaps taps;
    // False leaves both button parts out of the layout; the request state would otherwise give the
    // row both.
    const auto bare = taps.Make(FRIEND_STATE_REQUEST, false);
    EXPECT_FALSE(bare->GetAcceptButton());
    EXPECT_FALSE(bare->GetDeclineButton());
    TapAt(*bare, 520, 130);
    // The buttons' own presses report the index even so.
    EXPECT_TRUE(bare->OnAcceptButtonPressed());
    EXPECT_TRUE(bare->OnDeclineButtonPressed());
    // Exactly one entry each: the direct calls added it, and the tap at accept's usual place added
    // none.
    EXPECT_EQ(std::vector<int>{4}, taps.accepted);
    EXPECT_EQ(std::vector<int>{4}, taps.declined);

    bare->SetPersonaText(L"A name far longer than the row has room for");
    bare->SetRankText(L"UI_FRIEND_REQUEST");
    ASSERT_TRUE(bare->GetPersonaText());
    EXPECT_EQ(L"A name far longer than the row has room for", bare->GetPersonaText()->GetString());
    EXPECT_EQ(L"UI_FRIEND_REQUEST", bare->GetRankText()->GetString());

    // A row without callbacks ignores its taps.
    const auto silent = boost::make_shared<FriendListItem>(
        FriendsRowEntity(), kFriendsRowRect, kFriendsView, L"PLAYER", L"RANK", L"BTN_OK_GREEN", L"BTN_CANCEL",
        FriendListItem::RowCallback(), FriendListItem::RowCallback(), FRIEND_STATE_REQUEST);
    // Here the accept button exists and the tap lands on it, so the empty callback is what gets
    // reached.
    TapAt(*silent, 520, 130);
    EXPECT_TRUE(silent->OnAcceptButtonPressed());
}

}  // namespace
}  // namespace ui
}  // namespace zarn

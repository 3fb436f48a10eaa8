// The friends screen (66) and the recommendations (64) against the loopback
// services: the rows built from the friends, their requests and the
// comparison service's bounties; accept, decline and remove with their
// questions and the commands they send; presses while a query runs; a
// story's tap; lists longer than a list holds.

#include "DuelnetFriendsRig.h"

#include "general/http/duelnet/StoryDetails.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "support/FriendRoutes.h"
#include "support/OnlineAnswers.h"
#include "zarn/ui/FriendListItem.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/List.h"

namespace zarn {
namespace ui {
namespace duelnetfriendstest {

namespace {

std::string TextOf(const boost::shared_ptr<qx::layout::MutableText>& text)
{
    return text ? qx::StringToStdString(text->GetString()) : std::string("(none)");
}

std::string LayoutText(const D& screen, const wchar_t* name)
{
    const boost::shared_ptr<qx::layout::Layout> layout = screen.GetCurrentLayout();
    const auto text = layout ? boost::dynamic_pointer_cast<qx::layout::MutableText>(layout->GetTextEntity(name))
                             : boost::shared_ptr<qx::layout::MutableText>();
    return TextOf(text);
}

FriendListItem* Row(const D& screen, size_t index)
{
    if (!screen.GetList() || index >= screen.GetList()->GetItems().size())
        return nullptr;
    return dynamic_cast<FriendListItem*>(screen.GetList()->GetItems()[index].get());
}

}  // namespace

class DuelnetFriendsTest : public DuelnetFriendsRig {
protected:
    // Ann's friends and Bob's request, with the first friend's bounties.
    D& ShowFriends()
    {
        support::FriendRoutes friends(m_Account, m_Comparison);
        friends.AddRequest(m_Bob, m_Ann);
        friends.SetBounties("filler0", 250000, 1500);
        // Someone who is no friend of Ann's: merged into no row.
        friends.SetBounties("Stranger", 900000, 900000);
        friends.Publish();
        D& screen = Show(66);
        EXPECT_TRUE(Settle());
        EXPECT_EQ(66, screen.GetCurrentScreen());
        return screen;
    }
};

TEST_F(DuelnetFriendsTest, TheListShowsEachFriendWithTheirRanksThenEachRequestWithItsButtons)
{
    D& screen = ShowFriends();
    ASSERT_TRUE(screen.GetList());
    ASSERT_EQ(3u, screen.GetList()->GetItems().size());
    struct Case {
        const char* persona;
        const char* rank;
        bool accept;
    };
    const Case cases[] = {
        // The comparison service's bounties reach the friend of that name.
        {"filler0", "cop RANK_HIGH racer RANK_LOW", false},
        // No data for this one: no points, no rank ids.
        {"filler1", "cop  racer ", false},
        {"Bob", "UI_FRIEND_REQUEST", true},
    };
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].persona);
        FriendListItem* row = Row(screen, k);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(cases[k].persona, TextOf(row->GetPersonaText()));
        EXPECT_EQ(cases[k].rank, TextOf(row->GetRankText()));
        EXPECT_EQ(cases[k].accept, static_cast<bool>(row->GetAcceptButton()));
        EXPECT_TRUE(row->GetDeclineButton());
        EXPECT_EQ(cases[k].accept, row->GetSubLayout()->referencedLayout()->GetSubLayout(L"BTN_OK_GREEN")->visible);
        // The texts scroll within the list's clip ("LIST_CLIP").
        const qx::BaseRectangle<float> clip = row->GetClipRect();
        EXPECT_EQ((std::vector<float>{100, 150, 800, 500}),
                  (std::vector<float>{clip.x, clip.y, clip.width, clip.height}));
    }
    const auto& entries = screen.GetQueryMachine().GetFriendListEntries();
    EXPECT_EQ(250000, entries[0]->m_CopBounty);
    EXPECT_EQ(1500, entries[0]->m_RacerBounty);
    EXPECT_EQ(0, entries[1]->m_CopBounty);
    EXPECT_EQ("", LayoutText(screen, L"NO_RESULTS"));
}

// Each change asks first, names the entry, sends its commands and shows the
// list fetched again.
TEST_F(DuelnetFriendsTest, AcceptDeclineAndRemoveAskThenSendTheirCommandsAndListAgain)
{
    struct Case {
        const char* name;
        size_t row;
        bool accept;
        const char* question;
        Lines commands;  // the account commands of the change, in order
        std::vector<std::string> personas;
        bool requestLeft;
        const char* usage;
    };
    const Case cases[] = {
        {"accept a request", 2, true, "UI_ADD_PERSONA Bob",
         {"associationlists/addUsersToList", "messaging/purgeMessages", "associationlists/getLists",
          "messaging/getMessages"},
         {"filler0", "filler1", "Bob"},
         false,
         "usage 1395 15 Request Received 15 Accept"},
        {"decline a request", 2, false, "UI_DECLINE_REQUEST Bob",
         {"messaging/purgeMessages", "associationlists/getLists", "messaging/getMessages"},
         {"filler0", "filler1"},
         false,
         "usage 1395 15 Request Received 15 Reject"},
        {"remove a friend", 0, false, "UI_REMOVE_PERSONA filler0",
         {"associationlists/removeUsersFromList", "associationlists/getLists", "messaging/getMessages"},
         {"filler1", "Bob"},
         true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPlayer();
        D& screen = ShowFriends();
        FriendListItem* row = Row(screen, c.row);
        ASSERT_NE(nullptr, row);
        ClearCommands();
        EXPECT_TRUE(c.accept ? row->OnAcceptButtonPressed() : row->OnDeclineButtonPressed());
        EXPECT_EQ(c.question, DialogText());
        // Nothing is sent before the answer.
        EXPECT_TRUE(Commands().empty());
        Answer(true);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(c.commands, Commands());
        std::vector<std::string> shown;
        for (size_t k = 0; Row(screen, k); ++k)
            shown.push_back(TextOf(Row(screen, k)->GetPersonaText()));
        EXPECT_EQ(c.personas, shown);
        EXPECT_EQ(c.requestLeft, !m_Account.Messages(m_Ann).empty());
        if (c.usage)
            EXPECT_EQ(1, m_Record.Count(c.usage)) << ::testing::PrintToString(m_Record.calls);
    }
}

// The friends tab from another screen shows the list fetched before; on the
// friends screen itself it fetches everything again.
TEST_F(DuelnetFriendsTest, TheFriendsTabShowsTheFetchedListFromElsewhereAndFetchesAgainOnItsOwnScreen)
{
    D& screen = ShowFriends();
    screen.TransitionToScreen(64);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(64, screen.GetCurrentScreen());
    ClearCommands();
    ASSERT_TRUE(screen.OnFriendsPressed());
    ASSERT_TRUE(Settle());
    ASSERT_EQ(66, screen.GetCurrentScreen());
    EXPECT_TRUE(Requests().empty()) << ::testing::PrintToString(Requests());
    ASSERT_TRUE(screen.GetList());
    EXPECT_EQ(3u, screen.GetList()->GetItems().size());

    ASSERT_TRUE(screen.OnFriendsPressed());
    ASSERT_TRUE(Settle());
    EXPECT_EQ((Lines{"associationlists/getLists", "messaging/getMessages"}), Commands());
    EXPECT_EQ(3u, screen.GetList()->GetItems().size());
}

// Accepting when a list is full: the error names whose list it is, the
// chain stops and the rows stay as they were.
TEST_F(DuelnetFriendsTest, AcceptingIntoAFullListSaysWhoseListIsFullAndKeepsTheRows)
{
    struct Case {
        const char* name;
        bool ownFull;
        const char* error;
    };
    const Case cases[] = {
        {"own list full", true, "UI_DUELNET_ERROR_TOO_MANY_FRIENDS"},
        {"the requester's list full", false, "UI_DUELNET_ERROR_TOO_MANY_FRIENDS_THEM Bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPlayer();
        m_Account.FillFriendList(c.ownFull ? m_Ann : m_Bob, c.ownFull ? 98 : 100);
        D& screen = ShowFriends();
        const size_t rows = screen.GetList()->GetItems().size();
        FriendListItem* bob = Row(screen, rows - 1);
        ASSERT_NE(nullptr, bob);
        ASSERT_EQ("Bob", TextOf(bob->GetPersonaText()));
        ClearCommands();
        ASSERT_TRUE(bob->OnAcceptButtonPressed());
        Answer(true);
        ASSERT_TRUE(RunQueries());
        EXPECT_EQ(c.error, DialogText());
        EXPECT_EQ((Lines{"associationlists/addUsersToList"}), Commands());
        EXPECT_EQ(rows, screen.GetList()->GetItems().size());
        EXPECT_FALSE(m_Account.Messages(m_Ann).empty());
    }
}

TEST_F(DuelnetFriendsTest, DecliningTheQuestionOrARowOutsideTheListSendsNothing)
{
    D& screen = ShowFriends();
    ClearCommands();
    ASSERT_TRUE(Row(screen, 2)->OnAcceptButtonPressed());
    Answer(false);
    for (int32_t index : {-1, 3, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(screen.OnAcceptFriendPressed(index));
        EXPECT_TRUE(screen.OnDeclineFriendPressed(index));
    }
    // Accept confirmed for a friend (not a request) changes nothing.
    ASSERT_TRUE(screen.OnDeclineFriendPressed(0));
    EXPECT_TRUE(screen.OnAcceptFriend());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Commands().empty()) << ::testing::PrintToString(Commands());
    EXPECT_EQ(2u, m_Account.Friends(m_Ann).size());
}

// Presses while the list is being fetched again: the change runs once, after
// the running chain, and its request is deleted once.
TEST_F(DuelnetFriendsTest, ChangesAskedWhileAQueryRunsRunOnceAfterIt)
{
    struct Case {
        const char* name;
        bool accept;
        const char* command;
    };
    for (const Case& c : {Case{"accept", true, "associationlists/addUsersToList"},
                          Case{"decline", false, "messaging/purgeMessages"}}) {
        SCOPED_TRACE(c.name);
        NewPlayer();
        D& screen = ShowFriends();
        const auto bob = screen.GetQueryMachine().GetFriendListEntries()[2];
        ASSERT_TRUE(c.accept ? screen.OnAcceptFriendPressed(2) : screen.OnDeclineFriendPressed(2));
        Answer(false);
        ASSERT_TRUE(Settle());
        ClearCommands();
        // The refresh of the friends screen starts the friends chain.
        ASSERT_TRUE(screen.OnFriendsPressed());
        for (int k = 0; k < 200 && screen.GetQueryState() == QueryNone; ++k) {
            screen.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
            m_MainThread.RunPending();
        }
        ASSERT_EQ(QueryListFriends, screen.GetQueryState());
        for (int press = 0; press < 3; ++press)
            EXPECT_TRUE(c.accept ? screen.OnAcceptFriend() : screen.OnDeclineFriend());
        EXPECT_TRUE(screen.IsFriendsFollowUpQueued());
        EXPECT_EQ(c.accept ? 0u : 1u, screen.GetQueryMachine().GetRequestsToPurge().size());
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(screen.IsFriendsFollowUpQueued());
        EXPECT_EQ(1, CountCommand(c.command)) << ::testing::PrintToString(Commands());
        EXPECT_EQ(1, CountCommand("messaging/purgeMessages"));
        EXPECT_TRUE(m_Account.Messages(m_Ann).empty());
        EXPECT_EQ(c.accept ? 3u : 2u, m_Account.Friends(m_Ann).size());
    }
}

TEST_F(DuelnetFriendsTest, AStoryShowsItsHeadlineAndComparisonOrReasonAndItsTapOpensItsWallWithoutAQuery)
{
    D& screen = Show(64);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(64, screen.GetCurrentScreen());
    const auto& stories = screen.GetQueryMachine().GetStories();
    ASSERT_EQ(3u, stories.size());
    ASSERT_TRUE(screen.GetList());
    ASSERT_EQ(3u, screen.GetList()->GetItems().size());
    for (size_t k = 0; k < stories.size(); ++k) {
        SCOPED_TRACE(k);
        const ListItem& row = *screen.GetList()->GetItems()[k];
        const auto layout = row.GetSubLayout()->referencedLayout();
        const auto text = [&layout](const wchar_t* name) {
            return TextOf(boost::dynamic_pointer_cast<qx::layout::MutableText>(layout->GetTextEntity(name)));
        };
        EXPECT_EQ(qx::StringToStdString(stories[k]->m_Headline), text(L"PLAYER"));
        // The second story compares nothing: its reason stands in.
        const qx::String& sub = k == 1 ? stories[k]->m_Reason : stories[k]->m_Compare;
        ASSERT_FALSE(sub.empty());
        EXPECT_EQ(qx::StringToStdString(sub), text(L"CAR"));
    }
    EXPECT_EQ("UI_DUELNET_LOGGED_IN_AS Ann", LayoutText(screen, L"LOGGED_IN_AS"));

    // Rows outside the feed do nothing.
    for (int32_t index : {-1, 3})
        EXPECT_FALSE(screen.OnRecommendedListItemPressed(index));
    ClearCommands();
    EXPECT_TRUE(screen.OnRecommendedListItemPressed(1));
    EXPECT_EQ(stories[1]->m_Timeboard, screen.GetQueryMachine().GetTimeboardDetails());
    EXPECT_EQ(stories[1]->m_EventID, static_cast<int32_t>(screen.GetQueryMachine().GetTimeboardEventID()));
    EXPECT_EQ(ResultSucceeded, screen.GetQueryResult(QueryTimeboard));
    EXPECT_EQ(1, m_Record.Count("usage 1393 15 Click on story"));
    ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, 65));
    EXPECT_EQ(QueryNone, screen.GetQueryState());
    EXPECT_TRUE(Commands().empty());
    // On the wall the rows' taps do nothing.
    EXPECT_FALSE(screen.OnRecommendedListItemPressed(0));
}

// The texts shown are the answer's, decoded: escapes, quotes and letters
// beyond ASCII.
TEST_F(DuelnetFriendsTest, AStorysTextsAreShownAsTheAnswerSpellsThem)
{
    support::FriendRoutes friends(m_Account, m_Comparison);
    friends.AddStory({"Zo\xc3\xab \"the quick\" \\ beat you\n", "Friend activity", "", 2000003, true,
                      {{"Zo\xc3\xab", 3, 62500}}});
    friends.Publish();
    D& screen = Show(64);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(screen.GetList());
    ASSERT_EQ(1u, screen.GetList()->GetItems().size());
    const auto layout = screen.GetList()->GetItems()[0]->GetSubLayout()->referencedLayout();
    const auto text = [&layout](const wchar_t* name) {
        const auto entity = boost::dynamic_pointer_cast<qx::layout::MutableText>(layout->GetTextEntity(name));
        return entity ? entity->GetString() : qx::String(L"(none)");
    };
    EXPECT_EQ(qx::String(L"Zo\u00EB \"the quick\" \\ beat you\n"), text(L"PLAYER"));
    EXPECT_EQ(qx::String(L"Friend activity"), text(L"CAR"));
    // Its tap opens the wall of its event, police side.
    ASSERT_TRUE(screen.OnRecommendedListItemPressed(0));
    EXPECT_EQ(2000003, static_cast<int32_t>(screen.GetQueryMachine().GetTimeboardEventID()));
}

// A name or a story text far longer than a row shows (100 000 characters):
// its first characters only, in the row and in the question.
TEST_F(DuelnetFriendsTest, AnAnswersLongTextsAreShownCutToWhatARowShows)
{
    const std::string longText(100000, 'x');
    const qx::String shown(D::kMaxShownTextLength, L'x');
    support::FriendRoutes friends(m_Account, m_Comparison);
    friends.AddRequest(m_Account.AddPersona("long@example.com", longText), m_Ann);
    friends.AddStory({longText, "Friend activity", longText, 2000001, false, {}});
    friends.Publish();

    D& feed = Show(64);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(feed.GetList());
    ASSERT_EQ(1u, feed.GetList()->GetItems().size());
    const auto story = feed.GetList()->GetItems()[0]->GetSubLayout()->referencedLayout();
    for (const wchar_t* name : {L"PLAYER", L"CAR"}) {
        const auto text = boost::dynamic_pointer_cast<qx::layout::MutableText>(story->GetTextEntity(name));
        ASSERT_TRUE(text);
        EXPECT_EQ(shown, text->GetString());
    }

    D& screen = Show(66);
    ASSERT_TRUE(Settle());
    FriendListItem* row = Row(screen, 2);
    ASSERT_NE(nullptr, row);
    // The entry keeps the whole name; the row and the question show its start.
    const auto& entries = screen.GetQueryMachine().GetFriendListEntries();
    EXPECT_EQ(longText.size(), entries[2]->m_PersonaDetails->m_DisplayName.size());
    EXPECT_EQ(shown, row->GetPersonaText()->GetString());
    ASSERT_TRUE(row->OnAcceptButtonPressed());
    EXPECT_EQ("UI_ADD_PERSONA " + std::string(D::kMaxShownTextLength, 'x'), DialogText());
}

// The feed is rebuilt on the server when the tuning table's time (60 s by
// default) has passed on the game's clock since the last rebuild; a refresh
// before that only fetches it.
TEST_F(DuelnetFriendsTest, TheRecommendsTabRebuildsTheFeedOnlyOnceItsRefreshTimeHasPassedOnTheGamesClock)
{
    const std::string fetch = "duelnet_recommends/GetWebRecommendations";
    const std::string rebuild = "duelnet_recommends/Index";
    DuelnetQueryMachine::SetRecommendsQueryCacheTimer(DuelnetQueryMachine::kInitialRecommendsCacheTimer);
    D& screen = Show(64);
    ASSERT_TRUE(Settle());
    EXPECT_EQ((Lines{rebuild, fetch}), Requests());
    struct Case {
        int advanceMs;
        bool rebuilt;
    };
    for (const Case& c : {Case{59999, false}, Case{1, true}, Case{30000, false}}) {
        SCOPED_TRACE(c.advanceMs);
        DuelnetQueryMachine::UpdateRecommendsQueryCacheTimer(qx::Timestep(c.advanceMs));
        ClearCommands();
        ASSERT_TRUE(screen.OnRecommendsPressed());
        ASSERT_TRUE(Settle());
        EXPECT_EQ(c.rebuilt ? (Lines{rebuild, fetch}) : Lines{fetch}, Requests());
    }
}

// A feed longer than a list holds, friends and requests past it: the
// list's rows of each kind only, a full friend list's requests still shown.
TEST_F(DuelnetFriendsTest, ListsLongerThanAListHoldsBuildOnlyItsRowsOfEachKind)
{
    struct Case {
        const char* name;
        int screen;
        int moreFriends;  // besides Ann's two
        int requests;
        size_t fetched;
        size_t rows;
    };
    const Case cases[] = {
        {"a feed of 101 stories", 64, 0, 0, D::kMaxListRows + 1, D::kMaxListRows},
        {"a full friend list and five requests", 66, 98, 5, 105, 105},
        {"two friends and 103 requests", 66, 0, 103, 105, 2 + D::kMaxListRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPlayer();
        m_Comparison.Answer(support::ComparisonRoute::Recommends,
                            support::HttpsReply::Ok(support::OnlineAnswers::RecommendsJson(
                                static_cast<int>(D::kMaxListRows + 1), 1)));
        m_Account.FillFriendList(m_Ann, c.moreFriends);
        for (int k = 0; k < c.requests; ++k)
            m_Account.AddFriendRequest(
                m_Account.AddPersona("r" + std::to_string(k) + "@example.com", "Requester" + std::to_string(k)), m_Ann);
        D& screen = Show(c.screen);
        ASSERT_TRUE(Settle());
        ASSERT_EQ(c.screen, screen.GetCurrentScreen());
        const size_t fetched = c.screen == 64 ? screen.GetQueryMachine().GetStories().size()
                                              : screen.GetQueryMachine().GetFriendListEntries().size();
        EXPECT_EQ(c.fetched, fetched);
        ASSERT_TRUE(screen.GetList());
        EXPECT_EQ(c.rows, screen.GetList()->GetItems().size());
    }
}

}  // namespace duelnetfriendstest
}  // namespace ui
}  // namespace zarn

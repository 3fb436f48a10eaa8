// The comparison after a career race (68): what is sent before the wall,
// where OK leads by the race's rating, its unlocks and its tutorial, the
// restart question from OK and from Restart, and the restart itself once the
// screen has gone.

#include "DuelnetFriendsRig.h"

namespace zarn {
namespace ui {
namespace duelnetfriendstest {

class DuelnetPostRaceTest : public DuelnetFriendsRig {
protected:
    // 68 after the career results, without queries.
    D& ShowResults()
    {
        D& screen = Show(68, kCareerResultsScreen, false);
        EXPECT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive, 68));
        return screen;
    }
    bool Asks() const { return DialogText() == "UI_RESTART_RACE"; }
};

TEST_F(DuelnetPostRaceTest, OKAsksToRaceAgainOnlyAfterAFailedRatedRaceWithoutUnlocksOutsideATutorial)
{
    struct Case {
        const char* name;
        bool raceLayer;
        int rating;
        bool unlocks;
        bool tutorial;
        bool asks;
        bool goesOn;  // the next screens follow at once
    };
    const Case cases[] = {
        {"gold", true, 0, false, false, false, true},
        {"silver", true, 1, false, false, false, true},
        {"bronze", true, 2, false, false, false, true},
        {"failed", true, D::kRatingNone, false, false, true, false},
        {"failed with something unlocked", true, D::kRatingNone, true, false, false, true},
        {"failed tutorial", true, D::kRatingNone, false, true, false, true},
        {"a result without a rating", true, D::kRatingNotRated, false, false, false, true},
        {"no race component", true, D::kRatingNoRace, false, false, false, false},
        {"the race already gone", false, D::kRatingNone, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPlayer();
        m_Record.raceLayer = c.raceLayer;
        m_Record.rating = c.rating;
        m_Record.newUnlocks = c.unlocks;
        m_Record.tutorial = c.tutorial;
        D& screen = ShowResults();
        EXPECT_TRUE(screen.OnOKPressed());
        EXPECT_EQ(c.asks, Asks());
        EXPECT_EQ(c.goesOn ? 1 : 0, m_Record.Count("menus 3")) << ::testing::PrintToString(m_Record.calls);
        if (c.asks) {
            // Every kind of unlock was looked for.
            EXPECT_EQ(1, m_Record.Count("has unlocks 15"));
            EXPECT_TRUE(screen.GetDialogOptions()->confirmCallback && screen.GetDialogOptions()->declineCallback);
        }
        EXPECT_FALSE(screen.IsRestartChosen());
    }
}

TEST_F(DuelnetPostRaceTest, TheQuestionDeclinedGoesOnAsOKWouldAndConfirmedRestartsTheRaceOnceTheScreenHasGone)
{
    struct Case {
        const char* name;
        bool fromOK;
        bool confirm;
        bool multiplayer;
        Lines calls;  // after the question, in order
    };
    const Case cases[] = {
        {"OK, declined", true, false, false, {"menus 3"}},
        {"OK, confirmed", true, true, false, {"reset unlocks 4", "restart"}},
        {"Restart, declined", false, false, false, {}},
        {"Restart, confirmed", false, true, false, {"reset unlocks 4", "restart"}},
        {"Restart, confirmed with two players", false, true, true, {"reset unlocks 4", "multiplayer 6", "restart"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPlayer();
        m_Record.multiplayer = c.multiplayer;
        D& screen = ShowResults();
        EXPECT_TRUE(c.fromOK ? screen.OnOKPressed() : screen.OnRestartRacePressed());
        ASSERT_TRUE(Asks());
        m_Record.calls.clear();
        Answer(c.confirm);
        if (c.confirm) {
            // A second confirm (a double tap) changes nothing more.
            Answer(true);
            EXPECT_TRUE(screen.IsRestartChosen());
            ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenOff));
            EXPECT_EQ(kTransitionAndRemove, screen.GetLastTransition());
        }
        EXPECT_EQ(c.calls, m_Record.calls);
    }
}

// Online: the unsent results are reported, then the career points, then the
// wall is fetched; Restart declined shows that wall again without sending
// anything.
TEST_F(DuelnetPostRaceTest, UnsentReportsGoOutBeforeTheWallAndTheWallComesBackAfterADeclinedRestart)
{
    // The event just raced: the progression's selected one, the fifth.
    general::http::duelnet::DuelnetUtilities::SetEventIDString(4, L"cop_e5");
    m_Progression->SetSelectedEventID(L"cop_e5");
    for (int i = 0; i < 2; ++i) {
        const auto details =
            m_Duelnet.GetEventDetailsFromDatabase(general::http::duelnet::DuelnetUtilities::GetEventIDFromIndex(i));
        ASSERT_TRUE(details);
        details->m_Uploaded = false;
        details->m_Attempts = 2;
        details->m_RaceValue = 61000 + i;
    }
    D& screen = Show(68, kCareerResultsScreen);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(68, screen.GetCurrentScreen());
    const Lines expected = {"gamereporting/submitOfflineGameReport", "gamereporting/submitOfflineGameReport",
                            "post_duelnet_event.php",
                            "timeboard/locationTimeboards isCop=1 locationId=2000005"};
    EXPECT_EQ(expected, Requests());
    EXPECT_EQ(2u, m_Account.Reports().size());
    EXPECT_EQ(ResultSucceeded, screen.GetQueryResult(QueryTimeboard));
    ASSERT_TRUE(screen.GetQueryMachine().GetTimeboardDetails());

    ClearCommands();
    ASSERT_TRUE(screen.OnRestartRacePressed());
    Answer(false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(68, screen.GetCurrentScreen());
    EXPECT_TRUE(Requests().empty()) << ::testing::PrintToString(Requests());
    EXPECT_FALSE(screen.IsRestartChosen());
    general::http::duelnet::DuelnetUtilities::SetEventIDString(4, qx::String());
}

// A failed wall: after its error the next screens follow, with no restart
// question even after a failed race.
TEST_F(DuelnetPostRaceTest, AFailedWallGoesOnAfterItsErrorWithoutAskingToRaceAgain)
{
    m_Record.rating = D::kRatingNone;
    m_Comparison.Answer(support::ComparisonRoute::Timeboard, support::HttpsReply::Status(500));
    D& screen = Show(68, kCareerResultsScreen);
    for (int k = 0; k < 100 && screen.GetQueryState() == QueryNone; ++k)
        screen.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    ASSERT_TRUE(RunQueries());
    EXPECT_EQ(ResultFailed, screen.GetQueryResult(QueryTimeboard));
    ASSERT_FALSE(Asks());
    ASSERT_FALSE(DialogText().empty());
    Answer(true);
    EXPECT_EQ(1, m_Record.Count("menus 3")) << ::testing::PrintToString(m_Record.calls);
    EXPECT_FALSE(Asks());
}

}  // namespace duelnetfriendstest
}  // namespace ui
}  // namespace zarn

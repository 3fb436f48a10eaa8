// The career results screens' buttons and ways out: OK on 44 and 45, the
// ordered leave, the showroom, the menus, the two-player rematch and
// lobby, the restart, and the dialog round trip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CareerStatsResultsRig.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "zarn/gamedata/UnlockInfo.h"
#include "zarn/ui/LayoutButton.h"

namespace zarntest {
namespace {

using zarn::ui::kCareerResultsScreen;
using zarn::ui::kResultsAchievementsScreen;
using zarn::ui::kScreenActive;
using zarn::ui::kScreenOff;
using zarn::ui::kScreenTransitioningOut;

// Drives the career results screens from rest to each way out and checks what was asked of the
// game. A test fills m_Rig and the career points first, then opens the layer, because the layer is
// built on services made from the rig. A tap ends the count-up, after which OK can act. The
// outcome is then read from the calls and sounds the rig recorded, the transition events a
// listener caught, the dialogs gathered in m_Dialogs and the layer's own screen state. Leaving by
// the menus, a restart or a rematch ends in a removal, while a dialog may bring the screen back.
class CareerStatsResultsLeaveTest : public CareerStatsResultsTest {
protected:
    // 44 at rest: a race without rank-up, the count-up skipped.
    boost::shared_ptr<CareerStatsLayoutLayer> OpenAtRest()
    {
        // 1200 and 1800 both lie in the rank that runs from 1000 to 2500, so no rank or car unlock
        // can steer OK elsewhere.
        Start(1200, 1800);
        const auto layer = Open();
        // The tap brings the sequence to state 0 at once. While it still runs, OK is swallowed and
        // no test built on this could leave.
        TapAnywhere(*layer);
        EXPECT_EQ(0, layer->GetRankAnimState());
        return layer;
    }
};

TEST_F(CareerStatsResultsLeaveTest, OKChoosesTheWayOutInTheOrderOfTheChecks)
{
    // Rows that set two flags pin the precedence: the friends screen wins over the credits, and
    // the credits win over the completed career. A quick race, the tutorial, a declined login or
    // an unreachable service each rule the friends screen out, and the choice falls through to the
    // menus.
    const struct {
        const char* name;
        void (*set)(CareerStatsResultsRig&);
        int target;                 // the screen gone to, or 0
        const char* call;           // what was asked of the game, or ""
    } cases[] = {
        {"credits due", [](CareerStatsResultsRig& r) { r.race.creditsDue = true; r.race.careerComplete = true; }, 56, ""},
        {"career complete", [](CareerStatsResultsRig& r) { r.race.careerComplete = true; }, 57, ""},
        {"tutorial: career select", [](CareerStatsResultsRig& r) { r.race.tutorial = true; }, 0, "load menus 2"},
        {"otherwise the event map", [](CareerStatsResultsRig&) {}, 0, "load menus 3"},
        {"online with a friends screen: 68",
         [](CareerStatsResultsRig& r) { r.friendsScreen = true; r.race.creditsDue = true; }, 68, ""},
        {"online, a quick race: no friends", [](CareerStatsResultsRig& r) { r.friendsScreen = true; r.race.quickRace = true; },
         0, "load menus 3"},
        {"online, tutorial: no friends", [](CareerStatsResultsRig& r) { r.friendsScreen = true; r.race.tutorial = true; },
         0, "load menus 2"},
        {"online, login declined: no friends", [](CareerStatsResultsRig& r) { r.friendsScreen = true; r.blocked = true; },
         0, "load menus 3"},
        {"friends screen but unreachable", [](CareerStatsResultsRig& r) { r.friendsScreen = true; r.reachable = false; },
         0, "load menus 3"},
        {"no race: logged, the event map", [](CareerStatsResultsRig& r) { r.hasRace = false; }, 0, "load menus 3"},
        {"the development switch restarts instead", [](CareerStatsResultsRig& r) { r.restartInsteadOfMenu = true; }, 0,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row, since flags and recorded calls would otherwise carry over and
        // spoil the counts below.
        m_Rig = CareerStatsResultsRig();
        c.set(m_Rig);
        const auto layer = OpenAtRest();
        // Listening starts only after the screen is open, so the transition that brought 44 on is
        // not counted with the one OK causes.
        RecordingUIListener events;
        EXPECT_TRUE(layer->OnOKPressed());
        // The achievements' list is emptied on every way out.
        EXPECT_EQ(1u, m_Rig.CallsOf("clear achievements").size());
        const std::vector<std::string> menus = m_Rig.CallsOf("load menus");
        EXPECT_EQ(std::string(c.call), menus.empty() ? std::string() : menus.front());
        // Only the first call is compared above, so this bound is what catches menus loaded twice.
        EXPECT_LE(menus.size(), 1u);
        // A row with a target stays among the layout screens and is seen as one transition event.
        // A row without one must send no such event and take the layer away instead.
        if (c.target) {
            ASSERT_EQ(1u, events.TextsOf(1095).size());
            EXPECT_EQ("1095 _ScreenTransitionEvent 44 " + std::to_string(c.target), events.TextsOf(1095)[0]);
        } else {
            EXPECT_TRUE(events.TextsOf(1095).empty());
            // The menus and the restart take the screen away.
            EXPECT_EQ(kScreenTransitioningOut, layer->GetCurrentScreenState());
            EXPECT_EQ(zarn::ui::kTransitionAndRemove, layer->GetPendingTransition());
        }
        // The ten characters of "load menus" select the rows that reach the menus, whichever
        // number follows. The restart row has an empty call and is passed over.
        if (std::string(c.call).compare(0, 10, "load menus") == 0)
            EXPECT_EQ(1, m_Rig.Count("ui/unique/back_to_menu"));
        // Drops the fixture's hold on this row's layer before the next turn replaces the rig.
        m_Layer.reset();
    }
}

TEST_F(CareerStatsResultsLeaveTest, TheTitleIsTheRacesLineAndTheTutorialsIsAlwaysResults)
{
    // Result type 0 takes the success title and the other types tried, 1 and 5, take the fail
    // title. The tutorial flag overrides both, and without a race the text set in the layout
    // stays.
    const struct {
        const char* name;
        bool race;
        bool tutorial;
        int resultType;
        const char* title;
    } cases[] = {
        {"completed", true, false, 0, "Escaped"},
        {"failed", true, false, 1, "Failed"},
        {"no result for the local driver", true, false, 5, "Failed"},
        {"the tutorial, failed", true, true, 1, "Results"},
        {"no race: left as it was", false, false, 0, "layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rig has to be complete before Open, as the title is already in place when the layer
        // is handed back.
        m_Rig = CareerStatsResultsRig();
        m_Rig.hasRace = c.race;
        m_Rig.race.tutorial = c.tutorial;
        m_Rig.race.resultType = c.resultType;
        m_Rig.race.successTitle = L"UI_ESCAPED";
        m_Rig.race.failTitle = L"UI_FAILED";
        Start(1200, 1800);
        const auto layer = Open();
        // The title is two levels deep: a sub-layout named UI_TITLE refers to a layout whose text
        // entity has the same name. Both levels are checked before they are followed.
        const auto bar = layer->GetCurrentLayout()->GetSubLayout(L"UI_TITLE");
        ASSERT_TRUE(bar && bar->referencedLayout());
        const auto title = bar->referencedLayout()->GetTextEntity(L"UI_TITLE");
        ASSERT_TRUE(title);
        EXPECT_EQ(c.title, qx::StringToStdString(title->GetString()));
        m_Layer.reset();
    }
}

TEST_F(CareerStatsResultsLeaveTest, TheDeadEndWithoutARaceIsLoggedAndLeadsToTheMenus)
{
    m_Rig.hasRace = false;
    const auto layer = OpenAtRest();
    // Only what OK itself writes is captured, so a message from opening the screen cannot satisfy
    // the search.
    const std::string log = qx::testsupport::CapturedStderr([&] { layer->OnOKPressed(); });
    EXPECT_NE(std::string::npos, log.find("no race to leave")) << log;
    EXPECT_EQ(std::vector<std::string>{"load menus 3"}, m_Rig.CallsOf("load menus"));
}

TEST_F(CareerStatsResultsLeaveTest, ACarUnlockedLeadsToTheShowroomWhichTheSecondOKDoesNotStartAgain)
{
    // 2400 to 2600 passes the rank that unlocks the second car.
    Start(2400, 2600);
    // Set after Start but before Open. It shows in the call below as "showroom quick".
    m_Rig.race.quickRace = true;
    const auto layer = Open();
    TapAnywhere(*layer);
    // The unlock must have outlived the tap that cut the sequence short, or OK would have no
    // reason to choose the showroom.
    ASSERT_TRUE(m_Progression->HasNewUnlocks(zarn::gamedata::ProgressionType::Cars));
    layer->OnOKPressed();
    layer->OnOKPressed();
    // One loader; the screen waits for the fade to replace it.
    EXPECT_EQ(std::vector<std::string>{"showroom quick"}, m_Rig.CallsOf("showroom"));
    // Unlike the way to the menus, the screen stays active here. Its state therefore cannot hold
    // off the second OK, and IsLeaving is what tells that a way out has been taken.
    EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState());
    EXPECT_TRUE(layer->IsLeaving());
}

TEST_F(CareerStatsResultsLeaveTest, ATapOnOKThroughTheButtonLeavesOnceEvenWhenTappedTwice)
{
    const auto layer = OpenAtRest();
    // The OK button comes on once the sequence has ended.
    Frames(60);
    // The first tap has to hit the button. The result of the second is ignored, because it may
    // miss a screen already on its way out; what counts is the single load.
    ASSERT_TRUE(TapEntity(*layer, L"UI_BUTTON_OK/BTN_OK"));
    TapEntity(*layer, L"UI_BUTTON_OK/BTN_OK");
    EXPECT_EQ(std::vector<std::string>{"load menus 3"}, m_Rig.CallsOf("load menus"));
}

TEST_F(CareerStatsResultsLeaveTest, OKOn44GoesToTheRacesAchievementsFirstAndOKOn45Leaves)
{
    // One achievement inside the grid is enough to put screen 45 between 44 and the menus.
    m_Rig.raceAchievements = {zarn::gamedata::AchievementID::AchievementID(3)};
    const auto layer = OpenAtRest();
    layer->OnOKPressed();
    // The list must survive the first OK, since 45 has yet to show it. It is emptied by the OK
    // that really leaves.
    EXPECT_TRUE(m_Rig.CallsOf("clear achievements").empty());
    ASSERT_TRUE(WaitForScreenState(*layer, kScreenActive, kResultsAchievementsScreen));
    layer->OnOKPressed();
    EXPECT_EQ(1u, m_Rig.CallsOf("clear achievements").size());
    EXPECT_EQ(std::vector<std::string>{"load menus 3"}, m_Rig.CallsOf("load menus"));
}

TEST_F(CareerStatsResultsLeaveTest, OKWhileTheSequenceRunsDoesNothing)
{
    // OpenAtRest would end the sequence, so the screen is opened without the tap.
    Start(1200, 1800);
    const auto layer = Open();
    if (layer->GetRankAnimState() == 0)
        GTEST_SKIP() << "the statistics set-up starts no sequence yet";
    RecordingUIListener events;
    // The press counts as handled although nothing follows from it.
    EXPECT_TRUE(layer->OnOKPressed());
    // A tap that skips the sequence records "bounty key-off". An empty list therefore also shows
    // that OK does not cut the count-up short.
    EXPECT_TRUE(m_Rig.calls.empty());
    EXPECT_TRUE(events.TextsOf(1095).empty());
    EXPECT_FALSE(layer->IsLeaving());
}

TEST_F(CareerStatsResultsLeaveTest, ATwoPlayerRaceHandsTheChoicesToThePostRaceHelperAndOpensItsDialog)
{
    m_Rig.twoPlayer = true;
    m_Rig.postRaceHelper = true;
    const auto options = ResultsDialog(L"rematch?");
    // The dialog the helper has waiting. OK takes it from here and opens it in place of the menus.
    m_Rig.pendingDialogs = {options};
    const auto layer = OpenAtRest();
    layer->OnOKPressed();
    EXPECT_EQ(1u, m_Rig.CallsOf("post-race callbacks").size());
    EXPECT_TRUE(m_Rig.CallsOf("load menus").empty());
    EXPECT_TRUE(m_Rig.CallsOf("event details").empty());
    ASSERT_TRUE(WaitForScreenState(*layer, kScreenOff));
    ASSERT_EQ(1u, m_Dialogs.size());
    EXPECT_EQ(options, m_Dialogs[0]);

    // Back to the lobby: the menus, the flow in state 7.
    ASSERT_TRUE(m_Rig.lobby);
    // Called by hand, as the dialog's lobby choice would. The menus had to stay unloaded until
    // this point.
    m_Rig.lobby();
    EXPECT_EQ(std::vector<std::string>{"multiplayer state 7"}, m_Rig.CallsOf("multiplayer state"));
    EXPECT_EQ(std::vector<std::string>{"load menus 3"}, m_Rig.CallsOf("load menus"));
}

TEST_F(CareerStatsResultsLeaveTest, ATwoPlayerRaceWithoutPendingOptionsOnlySetsTheCallbacks)
{
    m_Rig.twoPlayer = true;
    m_Rig.postRaceHelper = true;
    const auto layer = OpenAtRest();
    layer->OnOKPressed();
    layer->OnOKPressed();
    // With no dialog to open, OK does not mark the screen as leaving, so a second press goes the
    // whole way again and hands the callbacks over twice.
    EXPECT_EQ(2u, m_Rig.CallsOf("post-race callbacks").size());
    EXPECT_TRUE(m_Dialogs.empty());
    EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState());
}

TEST_F(CareerStatsResultsLeaveTest, TheRematchDropsTheRankUnlocksAndRestartsOnceTheScreenIsGone)
{
    // Two ranks passed: unlocks still to show.
    Start(900, 2500);
    // The thresholds passed are 1000 and 2500, the latter reached exactly. The two-player flags
    // are set before Open like the rest of the rig.
    m_Rig.twoPlayer = true;
    m_Rig.postRaceHelper = true;
    const auto layer = Open();
    TapAnywhere(*layer);
    layer->OnOKPressed();
    ASSERT_TRUE(m_Rig.rematch);
    // Without unlocks at this point, the check after the rematch would pass even if nothing had
    // been dropped.
    ASSERT_TRUE(m_Progression->HasNewUnlocks(zarn::gamedata::ProgressionType::Ranks));
    m_Rig.rematch();
    EXPECT_FALSE(m_Progression->HasNewUnlocks(zarn::gamedata::ProgressionType::Ranks));
    // The unlocks go at once, but the restart is held back until the transition has taken the
    // screen off.
    EXPECT_TRUE(m_Rig.CallsOf("restart").empty());
    ASSERT_TRUE(WaitForScreenState(*layer, zarn::ui::kScreenOff));
    // Off its (absent) stack the removal runs at once with the change.
    EXPECT_EQ(std::vector<std::string>{"multiplayer state 6"}, m_Rig.CallsOf("multiplayer state"));
    EXPECT_EQ(std::vector<std::string>{"restart"}, m_Rig.CallsOf("restart"));
}

TEST_F(CareerStatsResultsLeaveTest, TheDevelopmentSwitchRestartsASinglePlayerRaceWithoutTheMenus)
{
    m_Rig.restartInsteadOfMenu = true;
    const auto layer = OpenAtRest();
    layer->OnOKPressed();
    // The restart shares the removal with the menus but not their sound.
    EXPECT_EQ(0, m_Rig.Count("ui/unique/back_to_menu"));
    ASSERT_TRUE(WaitForScreenState(*layer, zarn::ui::kScreenOff));
    EXPECT_EQ(std::vector<std::string>{"restart"}, m_Rig.CallsOf("restart"));
    EXPECT_TRUE(m_Rig.CallsOf("load menus").empty());
}

TEST_F(CareerStatsResultsLeaveTest, AClosedDialogOpensTheNextPendingOneWithoutBringingTheScreenBack)
{
    m_Rig.twoPlayer = true;
    m_Rig.postRaceHelper = true;
    const auto first = ResultsDialog(L"first");
    const auto second = ResultsDialog(L"second");
    // The order matters: OK opens the first, and closing that one opens the second.
    m_Rig.pendingDialogs = {first, second};
    const auto layer = OpenAtRest();
    layer->OnOKPressed();
    ASSERT_TRUE(WaitForScreenState(*layer, kScreenOff));
    ASSERT_EQ(1u, m_Dialogs.size());

    RecordingUIListener events;
    layer->ReturnFromDialog();
    // No frame has run since the first dialog closed, so the second is opened within
    // ReturnFromDialog itself.
    ASSERT_EQ(2u, m_Dialogs.size());
    EXPECT_EQ(second, m_Dialogs[1]);
    // A few frames give a mistaken return of the screen time to show in its state or as an event.
    Frames(5);
    EXPECT_EQ(kScreenOff, layer->GetCurrentScreenState());
    EXPECT_TRUE(events.TextsOf(1095).empty());

    // The last one closed, nothing pending: the screen removes itself.
    layer->ReturnFromDialog();
    EXPECT_EQ(2u, m_Dialogs.size());
    EXPECT_EQ(zarn::ui::kScreenOff, layer->GetCurrentScreenState());
    EXPECT_EQ(zarn::ui::kTransitionAndRemove, layer->GetLastTransition());
}

TEST_F(CareerStatsResultsLeaveTest, AClosedDialogThatTheResultsDidNotOpenBringsTheScreenBack)
{
    const auto layer = OpenAtRest();
    // Opened directly and not through OK, so the layer is not on a way out and closing the dialog
    // leads back to 44.
    layer->TransitionToDialog(ResultsDialog(L"tip"));
    ASSERT_TRUE(WaitForScreenState(*layer, kScreenOff));
    layer->ReturnFromDialog();
    EXPECT_TRUE(WaitForScreenState(*layer, kScreenActive, kCareerResultsScreen));
}

// The layer with a rank-up slipped in as the progression might hand over
// one of a rank the game has since lost.
class StaleUnlockResultsLayer : public CareerStatsLayoutLayer {
public:
    using CareerStatsLayoutLayer::CareerStatsLayoutLayer;
    // Writes the ids past the progression, so either may name a rank that the ladder does not
    // have.
    void SetRankIds(const wchar_t* current, const wchar_t* next)
    {
        m_CurrentRankId = current;
        m_NextRankId = next;
    }
    // Inserts before the unlock at the given index; an index equal to the size appends. A larger
    // one would step past the end of the vector, which is undefined.
    void Slip(size_t at, const wchar_t* rank)
    {
        m_NewRankUnlocks.insert(m_NewRankUnlocks.begin() + static_cast<std::ptrdiff_t>(at),
                                boost::make_shared<zarn::gamedata::UnlockInfo>(rank, zarn::gamedata::ProgressionType::Ranks));
    }
};

TEST_F(CareerStatsResultsLeaveTest, RankUnlocksNamingNoRankAreDroppedAsTheLayerIsMade)
{
    Start(900, 2500);
    // Made by hand, because the stale unlocks must go in between the constructor, which already
    // fills the list, and OnConstruction, which sifts it. The 1600 points are 2500 less 900.
    const auto layer = boost::make_shared<StaleUnlockResultsLayer>(
        kCareerResultsScreen, m_Rig.MakeServices(m_Progression.get(), m_Game, 1600.0f));
    // The lost rank lands between cop_rank_02 and cop_rank_03, and the next insert goes in front
    // of them all. The sifting thus has to remove entries at the head and in the middle without
    // skipping a neighbour.
    layer->Slip(1, L"cop_rank_gone");
    layer->Slip(0, L"");
    ASSERT_EQ(4u, layer->GetNewRankUnlocks().size());
    layer->AddLayout(kCareerResultsScreen, ResultsContainer(CareerResultsLayout()));
    const std::string log = qx::testsupport::CapturedStderr([&] { layer->OnConstruction(); });
    std::vector<std::string> kept;
    for (const auto& unlock : layer->GetNewRankUnlocks())
        kept.push_back(qx::StringToStdString(unlock->GetID()));
    EXPECT_EQ((std::vector<std::string>{"cop_rank_02", "cop_rank_03"}), kept);
    EXPECT_NE(std::string::npos, log.find("cop_rank_gone")) << log;
    m_Layer = layer;
}

TEST_F(CareerStatsResultsLeaveTest, AchievementsOutsideTheGridAreDroppedAndNeverSelected)
{
    // The ids -1, 24, 30 and 100 fall outside the grid. From the first row 5 and 9 remain, in the
    // order they were given.
    const struct {
        const char* name;
        std::vector<int> ids;
        std::vector<int> kept;
    } cases[] = {
        {"in the grid and beyond it", {30, 5, -1, 24, 9}, {5, 9}},
        {"only beyond it: no page of achievements", {24, 100}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Rig = CareerStatsResultsRig();
        // The cast lets numbers through that are no achievement of the game.
        for (int id : c.ids)
            m_Rig.raceAchievements.push_back(static_cast<zarn::gamedata::AchievementID::AchievementID>(id));
        std::string log;
        boost::shared_ptr<CareerStatsLayoutLayer> layer;
        // The whole opening is captured, since the ids are dropped and logged while the layer is
        // being set up, before OK is pressed.
        log = qx::testsupport::CapturedStderr([&] { layer = OpenAtRest(); });
        std::vector<int> kept;
        for (const auto id : layer->GetRaceAchievements())
            kept.push_back(static_cast<int>(id));
        EXPECT_EQ(c.kept, kept);
        EXPECT_NE(std::string::npos, log.find("outside the grid")) << log;
        layer->OnOKPressed();
        // With nothing kept, OK must pass over 45 as if the race had earned no achievements.
        // Otherwise 45 opens with the first kept id selected, 5 and not the dropped 30.
        if (c.kept.empty()) {
            EXPECT_EQ(std::vector<std::string>{"load menus 3"}, m_Rig.CallsOf("load menus"));
        } else {
            ASSERT_TRUE(WaitForScreenState(*layer, kScreenActive, kResultsAchievementsScreen));
            EXPECT_EQ(c.kept.front(), layer->GetSelectedAchievement());
        }
        m_Layer.reset();
    }
}

TEST_F(CareerStatsResultsLeaveTest, TheCountLooksEveryRankUpAndWritesNothingForAnUnknownRank)
{
    Start(1200, 1800);
    // The subclass is needed for SetRankIds, so the steps of opening are done by hand. The 600
    // points are 1800 less 1200.
    const auto layer = boost::make_shared<StaleUnlockResultsLayer>(
        kCareerResultsScreen, m_Rig.MakeServices(m_Progression.get(), m_Game, 600.0f));
    layer->AddLayout(kCareerResultsScreen, ResultsContainer(CareerResultsLayout()));
    m_Layer = layer;
    layer->OnConstruction();
    ASSERT_TRUE(WaitForScreenState(*layer, kScreenActive, kCareerResultsScreen));
    TapAnywhere(*layer);
    ASSERT_EQ("bounty(1800)", ResultsText(*layer, L"CURRENT"));
    // A next rank that names nothing: the ladder's own next rank ends the
    // bar (1000 + 0.5333 x 1500).
    layer->SetRankIds(L"cop_rank_02", L"cop_rank_gone");
    // The count already reads 1800, so a marker is put in its place; only a real write can bring
    // the amount back. The bar stands at 800 / 1500 = 0.5333, which gives 1800 again.
    layer->GetCurrentLayout()->SetMutableText(L"CURRENT", L"x");
    layer->UpdateBountyString();
    EXPECT_EQ("bounty(1800)", ResultsText(*layer, L"CURRENT"));
    // A current rank that names nothing: the count is left alone.
    layer->SetRankIds(L"cop_rank_gone", L"cop_rank_03");
    // The same marker now has to survive, since without a current rank the bar has no lower end to
    // count from.
    layer->GetCurrentLayout()->SetMutableText(L"CURRENT", L"x");
    layer->UpdateBountyString();
    EXPECT_EQ("x", ResultsText(*layer, L"CURRENT"));
}

TEST_F(CareerStatsResultsLeaveTest, ARaceThatIsNoneOfTheGamesHasNoCareerResults)
{
    for (const bool career : {false, true}) {
        SCOPED_TRACE(career ? "a career race" : "a race loaded by hand");
        // Registers the creators anew on each turn with only this one service replaced. The flag
        // is captured by value, so the stored function does not depend on the loop variable.
        CareerStatsLayoutLayer::RegisterResults(*m_Factory, [career](CareerStatsLayoutLayer::Services& s) {
            s.isCareerRace = [career] { return career; };
        });
        boost::shared_ptr<zarn::ui::LayoutLayer> layer;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { layer = m_Factory->CreateLayoutLayer(kCareerResultsScreen); });
        // Checks both ways: the message must appear for the race loaded by hand and must be absent
        // for the career race.
        EXPECT_EQ(!career, log.find("no career results") != std::string::npos) << log;
        if (!career)
            EXPECT_FALSE(layer);
    }
    // Empty creators take the place of those registered above, so the replaced service does not
    // stay behind in the factory.
    for (const int screen : {kCareerResultsScreen, kResultsAchievementsScreen})
        m_Factory->RegisterLayoutLayerCreator(screen, zarn::ui::LayoutLayerFactory::LayoutLayerCreator());
}

}  // namespace
}  // namespace zarntest

/*
 * Tests the debug menu's cheats at two levels. The first fixture has the cheat record and a menu
 * but no game, and checks item paths, flag toggling, log messages and the cheated-session mark.
 * The second builds a save game, options, progression and achievements, hands them to the cheats
 * through a source callback, presses items by path, then reads the written save back through
 * separate objects. The cheat record, the debug options and the action list are shared by the
 * whole process, so set-up and tear-down must put them back.
 */
#include "zarn/debug/Cheats.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../gamedata/ProgressionFixture.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/BooleanValueAction.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuConsole.h"
#include "qx/debug/FunctionAction.h"
#include "support/Captured.h"
#include "support/TempDir.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/DeviceLocale.h"
#include "zarn/gamedata/Options.h"
#include "zarn/save/SaveGame.h"

namespace zarn {
namespace debug {
namespace {

using gamedata::ProgressionManager;
using gamedata::W;
namespace Careers = gamedata::CareerType;
namespace Rating = event::Rating;

// A fixed locale for the options, so that their set-up is given the same device whatever machine
// runs the tests.
const gamedata::DeviceLocale kEnglishDevice{{"en_GB"}, "en_GB.UTF-8"};

// Goes through the menu console by full path, as a user of the menu would, so a wrong path fails
// the test as surely as a broken action. The result says whether the press was accepted.
bool Press(const std::string& path)
{
    return qx::debug::DebugMenuConsole::Press(W(path));
}

// The debug menu's action at a full path, or null.
boost::shared_ptr<qx::debug::IAction> ActionAt(const std::string& path)
{
    qx::debug::ActionList* tree = qx::debug::ActionList::GetActionList();
    if (!tree)
        return boost::shared_ptr<qx::debug::IAction>();
    for (const qx::debug::NamedAction& entry : tree->GetEntries()) {
        if (entry.name == W(path))
            return entry.action;
    }
    return boost::shared_ptr<qx::debug::IAction>();
}

// Gathers the five switches in one fixed order, so a test can compare them as a whole and notice a
// press that changed the wrong one.
std::vector<bool> Flags(const Cheats& cheats)
{
    return {cheats.PlayerInvulnerable, cheats.OpponentsInvulnerable, cheats.IgnoreEvasionTimer,
            cheats.InstantRecharge, cheats.IgnoreLocked};
}

// The menu's items alone, on the cheat record with no game behind it.
class CheatsMenuTest : public ::testing::Test {
protected:
    // The source and the record are static, so both are cleared here: a game left by another
    // fixture would otherwise be changed by these tests, and a switch left on would upset the flag
    // counts.
    void SetUp() override
    {
        qx::debug::ActionList::Init();
        Cheats::SetGameSource(Cheats::GameSource());
        Cheats::Reset();
    }
    void TearDown() override
    {
        Cheats::Reset();
        qx::debug::ActionList::Shutdown();
    }
};

// Builds the menu under three roots and walks the items in table order. The table is both the
// expected order and the list of what each item must be.
TEST_F(CheatsMenuTest, TheItemsSitUnderTheRootInOrderAndTheFlagItemsToggleTheirFlag)
{
    enum Kind { kFunction, kFlag };
    struct Item {
        const char* path;
        Kind kind;
        // A pointer to member, so that one loop can check whichever flag the row names. It is null
        // for function items, which leave the loop before it is used.
        bool Cheats::*flag;
    };
    const Item items[] = {
        {"reset", kFunction, nullptr},
        {"Invulnerability/Player", kFlag, &Cheats::PlayerInvulnerable},
        {"Invulnerability/Opponents", kFlag, &Cheats::OpponentsInvulnerable},
        {"Event logic/Ignore Evasion Timer", kFlag, &Cheats::IgnoreEvasionTimer},
        {"Power Ups/Instant Recharge", kFlag, &Cheats::InstantRecharge},
        {"Progression/Complete Tutorial", kFunction, nullptr},
        {"Progression/Ignore Locked", kFlag, &Cheats::IgnoreLocked},
        {"Progression/Complete Events/1-Star Selected", kFunction, nullptr},
        {"Progression/Complete Events/2-Star Selected", kFunction, nullptr},
        {"Progression/Complete Events/3-Star Selected", kFunction, nullptr},
        {"Progression/Complete Events/1-Star All", kFunction, nullptr},
        {"Progression/Complete Events/2-Star All", kFunction, nullptr},
        {"Progression/Complete Events/3-Star All", kFunction, nullptr},
        {"Progression/Add CareerPoints/1", kFunction, nullptr},
        {"Progression/Add CareerPoints/10", kFunction, nullptr},
        {"Progression/Add CareerPoints/100", kFunction, nullptr},
        {"Progression/Add CareerPoints/1 K", kFunction, nullptr},
        {"Progression/Add CareerPoints/10 K", kFunction, nullptr},
        {"Progression/Add CareerPoints/100 K", kFunction, nullptr},
        {"Progression/Add CareerPoints/1 M", kFunction, nullptr},
        {"Progression/Add CareerPoints/10 M", kFunction, nullptr},
        {"Progression/reset", kFunction, nullptr},
    };
    // A root with its own "/" is joined without another; the achievements
    // item stays where its own path puts it, whatever the root.
    for (const char* root : {"Cheats", "Cheats/", "Debug/Tools"}) {
        SCOPED_TRACE(root);
        // Starts the list afresh for each root. Items left from the previous root would break the
        // count and the order below.
        qx::debug::ActionList::Init();
        Cheats& cheats = *Cheats::GetInstance();
        cheats.OnInitialiseDebugMenu(W(root));
        // Adds the separator only when the root lacks one: "Cheats" and "Cheats/" both give
        // "Cheats/", and "Debug/Tools" gives "Debug/Tools/".
        const std::string prefix = std::string(root) + (root[std::string(root).size() - 1] == '/' ? "" : "/");
        std::vector<std::string> order;
        for (const qx::debug::NamedAction& entry : qx::debug::ActionList::GetActionList()->GetEntries()) {
            if (entry.action && entry.action->Actionable())
                order.push_back(qx::StringToStdString(entry.name));
        }
        // The 22 rows of the table plus the achievements item. This must be an ASSERT, because the
        // code below indexes the list up to 22.
        ASSERT_EQ(order.size(), 23u);
        for (size_t i = 0; i < sizeof(items) / sizeof(items[0]); ++i) {
            const Item& item = items[i];
            const std::string path = prefix + item.path;
            SCOPED_TRACE(path);
            EXPECT_EQ(order[i], path) << "item " << i + 1;
            const boost::shared_ptr<qx::debug::IAction> action = ActionAt(path);
            ASSERT_TRUE(action);
            if (item.kind == kFunction) {
                EXPECT_TRUE(dynamic_cast<qx::debug::FunctionAction*>(action.get()));
                continue;
            }
            ASSERT_TRUE(dynamic_cast<qx::debug::BooleanValueAction*>(action.get()));
            ASSERT_TRUE(Press(path));
            const std::vector<bool> expected(5, false);
            EXPECT_TRUE(cheats.*item.flag);
            // Counting the flags that are on catches an item that sets its own flag and another
            // one too. The flag itself was checked just before, so a count of one means no other
            // changed.
            const std::vector<bool> on = Flags(cheats);
            EXPECT_EQ(std::count(on.begin(), on.end(), true), 1);
            EXPECT_EQ(action->GetAnnotation(), qx::String(1, static_cast<wchar_t>(0x2714)));
            // The second press must bring every flag back to off. It also gives the next row the
            // clean start that its count of one relies on.
            ASSERT_TRUE(Press(path));
            EXPECT_EQ(Flags(cheats), expected);
        }
        // Registered last, and compared with a literal path instead of the prefix: under the root
        // "Debug/Tools" it still has to appear below "Cheats".
        EXPECT_EQ(order[22], "Cheats/Achievements/Increment level for all");
        EXPECT_TRUE(dynamic_cast<qx::debug::FunctionAction*>(ActionAt(order[22]).get()));
    }
}

TEST_F(CheatsMenuTest, ResetClearsTheFiveFlagsAndLeavesTheDebugOptionsAlone)
{
    Cheats& cheats = *Cheats::GetInstance();
    cheats.OnInitialiseDebugMenu(L"Cheats");
    cheats.PlayerInvulnerable = cheats.OpponentsInvulnerable = cheats.IgnoreEvasionTimer = true;
    cheats.InstantRecharge = cheats.IgnoreLocked = true;
    DebugOptions& options = *DebugOptions::GetInstance();
    // Values that differ from what a reset would leave are the point here: the test can then tell
    // options that were left alone from options that were cleared along with the flags.
    options.HideHUD = true;
    options.ShowCarMarkers = false;
    ASSERT_TRUE(options.SetInEventSlowMotionScale(0.5f));

    ASSERT_TRUE(Press("Cheats/reset"));
    EXPECT_EQ(Flags(cheats), std::vector<bool>(5, false));
    EXPECT_TRUE(options.HideHUD);
    EXPECT_FALSE(options.ShowCarMarkers);
    EXPECT_EQ(options.InEventSlowMotionScale, 0.5f);
    // The options object is shared by the process, so its defaults are put back by assignment for
    // the tests that follow.
    options = DebugOptions();
}

// The menu keeps no saved values: after a launch's loading and saving of the
// "Cheats" branch, a fresh record on a fresh menu has every flag off.
TEST_F(CheatsMenuTest, TheFlagsStartOffAtEveryLaunch)
{
    EXPECT_EQ(Flags(Cheats()), std::vector<bool>(5, false));
    Cheats& cheats = *Cheats::GetInstance();
    cheats.OnInitialiseDebugMenu(L"Cheats");
    // Follows the order of a launch: build the items, load the branch, then register it for
    // autosave. The flags are pressed on after that, so the save below runs while three of them
    // are set.
    qx::debug::DebugMenu::Load(L"Cheats");
    qx::debug::DebugMenu::AddAutosaveItem(L"Cheats");
    for (const char* path : {"Cheats/Invulnerability/Player", "Cheats/Power Ups/Instant Recharge",
                             "Cheats/Progression/Ignore Locked"})
        ASSERT_TRUE(Press(path));
    qx::debug::DebugMenu::SaveAllAutosaveItems();

    // Stands in for the next launch: an empty menu and a new record, then the same load. A flag
    // that had been stored would come back on here.
    qx::debug::ActionList::Init();
    Cheats fresh;
    fresh.OnInitialiseDebugMenu(L"Cheats");
    qx::debug::DebugMenu::Load(L"Cheats");
    EXPECT_EQ(Flags(fresh), std::vector<bool>(5, false));
    // The menu's items were set up by the local record, which is destroyed when this test returns,
    // so the menu goes first. TearDown shuts the list down a second time, which therefore has to
    // be harmless.
    qx::debug::ActionList::Shutdown();
}

// No menu item of the cheats reaches the debug options, whatever is pressed.
TEST_F(CheatsMenuTest, NoItemEditsTheDebugOptions)
{
    DebugOptions& options = *DebugOptions::GetInstance();
    options = DebugOptions();
    Cheats::GetInstance()->OnInitialiseDebugMenu(L"Cheats");
    // The paths are copied before anything is pressed, so no action runs while the menu's own
    // entries are being iterated.
    std::vector<std::string> paths;
    for (const qx::debug::NamedAction& entry : qx::debug::ActionList::GetActionList()->GetEntries()) {
        if (entry.action && entry.action->Actionable())
            paths.push_back(qx::StringToStdString(entry.name));
    }
    // Without a game the progression items only say so.
    qx::testsupport::CapturedStderr([&] {
        for (const std::string& path : paths)
            EXPECT_TRUE(Press(path)) << path;
    });
    // A newly constructed object supplies the expected values, so the test keeps working when a
    // default changes. A field added to the options needs a line of its own below to be covered.
    const DebugOptions defaults;
    EXPECT_EQ(options.GlobalSlowMotionScale, defaults.GlobalSlowMotionScale);
    EXPECT_EQ(options.InEventSlowMotionScale, defaults.InEventSlowMotionScale);
    EXPECT_EQ(options.HideHUD, defaults.HideHUD);
    EXPECT_EQ(options.ShowCarMarkers, defaults.ShowCarMarkers);
    EXPECT_EQ(options.AIFollowTrackOnly, defaults.AIFollowTrackOnly);
    EXPECT_EQ(options.OverrideEnvironmentTint, defaults.OverrideEnvironmentTint);
    EXPECT_EQ(options.OverrideLightingColour, defaults.OverrideLightingColour);
}

TEST_F(CheatsMenuTest, WithoutAGameTheActionsSaySoAndDoNothing)
{
    // Calls the static actions directly, with the empty source from SetUp in place. Each has to
    // return without a game and leave a line that begins with "Cheats:" and its own name.
    const std::string log = qx::testsupport::CapturedStderr([] {
        Cheats::CompleteTutorial();
        Cheats::GiveCareerPoints(10);
        Cheats::CompleteSelectedEvent(Rating::Gold);
        Cheats::CompleteAllEvents(Rating::Gold);
        Cheats::ResetSaveData(true, false);
        Cheats::IncrementAllAchievements();
    });
    for (const char* action : {"complete tutorial", "career points", "complete selected event",
                               "complete all events", "reset", "achievements"})
        EXPECT_NE(log.find(std::string("Cheats: ") + action + ":"), std::string::npos) << action << "\n" << log;
}

// A session is cheated once a progression action ran, or a race ended with
// a switch on; a switch on counts while it is on; only a new launch (a new
// record) clears the mark.
TEST_F(CheatsMenuTest, ACheatMarksTheSessionUntilTheNextLaunch)
{
    // A local record keeps this sequence apart from the shared one. The steps separate the two
    // reasons for a cheated session: a switch that is on now, which stops counting when it is
    // turned off, and the lasting mark left by a race that ended with one on.
    Cheats fresh;
    EXPECT_FALSE(fresh.IsSessionCheated());
    fresh.NoteRaceEnded();
    EXPECT_FALSE(fresh.IsSessionCheated()) << "a clean race marks nothing";
    fresh.InstantRecharge = true;
    EXPECT_TRUE(fresh.IsSessionCheated()) << "while a switch is on";
    fresh.InstantRecharge = false;
    EXPECT_FALSE(fresh.IsSessionCheated()) << "a switch turned off before any race ended";
    fresh.PlayerInvulnerable = true;
    fresh.NoteRaceEnded();
    fresh.PlayerInvulnerable = false;
    EXPECT_TRUE(fresh.IsSessionCheated()) << "a race ended with a switch on";

    // Every progression action marks the running game's record, even
    // without a game to change.
    const struct {
        const char* name;
        // The actions take different arguments, so each is wrapped in a lambda without captures,
        // which converts to this plain function pointer.
        void (*action)();
    } actions[] = {
        {"complete tutorial", [] { Cheats::CompleteTutorial(); }},
        {"career points", [] { Cheats::GiveCareerPoints(10); }},
        {"complete selected event", [] { Cheats::CompleteSelectedEvent(Rating::Gold); }},
        {"complete all events", [] { Cheats::CompleteAllEvents(Rating::Bronze); }},
        {"reset", [] { Cheats::ResetSaveData(true, false); }},
        {"achievements", [] { Cheats::IncrementAllAchievements(); }},
    };
    // The static actions write to the shared record, so a blank one is swapped in, the action
    // runs, and the swap back brings the marked record out. Every action thus starts unmarked, and
    // a mark left by an earlier row cannot make a later one pass.
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        Cheats record;
        qx::testsupport::CapturedStderr([&] {
            // The record the actions find, for this case.
            std::swap(*Cheats::GetInstance(), record);
            a.action();
            std::swap(*Cheats::GetInstance(), record);
        });
        EXPECT_TRUE(record.IsSessionCheated());
        Cheats::Reset();
        record.PlayerInvulnerable = false;
        EXPECT_TRUE(record.IsSessionCheated()) << "the switches' reset leaves the mark";
    }
}

// The progression actions on a running game: the content of the progression
// tests, its save game on an in-memory "/var", options and achievements over
// that save, wired as the application wires them.
class CheatsGameTest : public gamedata::ProgressionFixture {
protected:
    // Order matters here: the folder is mounted before the save game opens its file, and the save
    // game exists before the options, progression and achievements that work on its database. The
    // hooks and the cheats' source come last, when everything they point to has been built.
    void SetUp() override
    {
        gamedata::ProgressionFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // set-up would carry on with a half-built game.
        if (HasFatalFailure())
            return;
        // Saves are written crash-safely, which only a real folder offers.
        ASSERT_TRUE(m_Var.IsValid());
        // Mounts a temporary folder on disk as "/var", writable. RemoveSave deletes the save
        // through the folder's real path, while the save game reaches it through the mounted one.
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Var.WidePath(), L"/var",
                                 qx::VFS::ReadWrite);
        qx::debug::ActionList::Init();
        m_SaveGame.reset(new save::SaveGame(qx::String(save::SaveGame::s_FilepathBin)));
        save::SaveGame* saveGame = m_SaveGame.get();
        // The options fetch the database through a callback at the time of use, whereas the
        // progression below is given it once at construction. Both rely on the save game outliving
        // them.
        m_Options.reset(new gamedata::Options([saveGame] { return saveGame->GetDatabase(); }, kEnglishDevice));
        m_Manager.reset(new ProgressionManager(m_Game, m_SaveGame->GetDatabase()));
        m_Manager->LoadProgression();
        m_Manager->InitProgression();
        m_Achievements.reset(new gamedata::Achievements);
        gamedata::AchievementsContext achievements;
        achievements.m_SaveDatabase = [saveGame] { return saveGame->GetDatabase(); };
        m_Achievements->SetContext(achievements);
        m_Achievements->Initialize();
        // These hooks let the save game reach the other parts without owning them. They capture
        // raw pointers, so they are valid only while the fixture holds those objects.
        save::SaveGameContext context;
        gamedata::Options* options = m_Options.get();
        ProgressionManager* progression = m_Manager.get();
        gamedata::Achievements* set = m_Achievements.get();
        context.m_OnSaved = [options] { options->OnSaved(); };
        context.m_AreOptionsUnsaved = [options] { return options->AreAnyValuesUnsaved(); };
        context.m_ResetOptions = [options] { options->ResetToDefault(); };
        context.m_ResetProgression = [progression] { progression->ResetProgression(); };
        context.m_EraseAchievements = [set] { set->Erase(); };
        context.m_InitializeAchievements = [set] { set->Initialize(); };
        m_SaveGame->SetContext(context);
        // The cheats ask for the game through this callback, which fills in the fixture's current
        // pointers at each call. It captures the fixture itself and must be removed before the
        // fixture goes.
        Cheats::SetGameSource([this] {
            Cheats::Game game;
            game.progression = m_Manager.get();
            game.options = m_Options.get();
            game.achievements = m_Achievements.get();
            game.save = m_SaveGame.get();
            game.description = m_Game;
            return game;
        });
        Cheats::Reset();
        Cheats::GetInstance()->OnInitialiseDebugMenu(L"Cheats");
        // The menu's career-point items act on the selected career, so tests that choose none work
        // on the cop's.
        m_Manager->SetSelectedCareer(Careers::Cop);
    }
    // Takes things down against the order of building. The source goes first so that no cheat can
    // reach a dying game, and the save game goes after the three objects that use its database.
    void TearDown() override
    {
        Cheats::SetGameSource(Cheats::GameSource());
        m_Achievements.reset();
        m_Options.reset();
        m_Manager.reset();
        m_SaveGame.reset();
        qx::debug::ActionList::Shutdown();
        gamedata::ProgressionFixture::TearDown();
    }

    // The save file as written, read by a save game and a progression of
    // their own; null when nothing was written.
    std::unique_ptr<ProgressionManager> Saved()
    {
        // The returned progression works on this save game's database, so it is kept in a member.
        // The next call replaces it, so an earlier result must be dropped before Saved is called
        // again; the loops do so by keeping the result local to one pass.
        m_Loaded.reset(new save::SaveGame(qx::String(save::SaveGame::s_FilepathBin)));
        if (!m_Loaded->WasLoaded())
            return std::unique_ptr<ProgressionManager>();
        std::unique_ptr<ProgressionManager> saved(new ProgressionManager(m_Game, m_Loaded->GetDatabase()));
        saved->LoadProgression();
        saved->InitProgression();
        return saved;
    }

    // Serves the cop career alone. The table test with a racer row sets career, tier and event on
    // the manager itself.
    void SelectEvent(const char* tier, const char* event)
    {
        m_Manager->SetSelectedTierID(W(tier), Careers::Cop);
        m_Manager->SetSelectedEventID(W(event));
    }

    // Deletes the backup along with the save, so that neither can pass for a new one. The result
    // of unlink is ignored, since there may be no file yet.
    void RemoveSave()
    {
        for (const char* name : {"zarn_save.sb", "zarn_save.sb.bak"})
            ::unlink(m_Var.Path(name).c_str());
    }

    // Declared before the save games, so it is destroyed after them and the folder outlasts the
    // objects that write into it.
    qx::testsupport::TempDir m_Var;
    std::unique_ptr<save::SaveGame> m_SaveGame;
    std::unique_ptr<save::SaveGame> m_Loaded;
    std::unique_ptr<gamedata::Options> m_Options;
    std::unique_ptr<gamedata::Achievements> m_Achievements;
};

// Each case on an event of its own: a stored rating is only ever raised,
// by the game as by the cheats.
TEST_F(CheatsGameTest, CompletingTheSelectedEventNeverLowersItsRatingAndAlwaysSaves)
{
    struct Case {
        const char* name;
        Careers::CareerType career;
        const char* tier;
        const char* event;
        Rating::Rating before;
        const char* item;
        Rating::Rating after;
    };
    // The rows cover a rise from nothing, a rise over an existing medal, an equal rating and a
    // lower one. In the fourth row a press for one star on a silver event must leave silver, both
    // in memory and in the file.
    const Case cases[] = {
        {"unrated to bronze", Careers::Cop, "cop_t1", "cop_e1", Rating::None, "1-Star Selected", Rating::Bronze},
        {"bronze to gold", Careers::Cop, "cop_t1", "cop_e2", Rating::Bronze, "3-Star Selected", Rating::Gold},
        {"gold stays gold", Careers::Cop, "cop_t2", "cop_e3", Rating::Gold, "3-Star Selected", Rating::Gold},
        {"silver is not lowered", Careers::Cop, "cop_t3", "cop_e4", Rating::Silver, "1-Star Selected", Rating::Silver},
        {"the racer's, unrated to silver", Careers::Racer, "racer_t1", "racer_e1", Rating::None, "2-Star Selected",
         Rating::Silver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the save from the previous row would satisfy the "not saved" check even if
        // this press wrote nothing.
        RemoveSave();
        m_Manager->SetSelectedCareer(c.career);
        m_Manager->SetSelectedTierID(W(c.tier), c.career);
        m_Manager->SetSelectedEventID(W(c.event));
        if (c.before != Rating::None)
            m_Manager->SetEventRating(W(c.event), c.before);
        // Confirms the starting rating, which for the unrated rows also shows that no earlier row
        // touched the event.
        ASSERT_EQ(m_Manager->GetEventRating(W(c.event)), c.before);
        ASSERT_TRUE(Press(std::string("Cheats/Progression/Complete Events/") + c.item));
        EXPECT_EQ(m_Manager->GetEventRating(W(c.event)), c.after);
        const std::unique_ptr<ProgressionManager> saved = Saved();
        ASSERT_TRUE(saved) << "not saved";
        EXPECT_EQ(saved->GetEventRating(W(c.event)), c.after);
    }
    // Nothing but the selected events changed.
    EXPECT_EQ(m_Manager->GetEventRating(L"cop_e1"), Rating::Bronze);
}

TEST_F(CheatsGameTest, CompletingTheSelectedEventReevaluatesProgression)
{
    // Both events of the first tier with a medal open the second.
    m_Manager->SetEventRating(L"cop_e1", Rating::Bronze);
    // Evaluated once with a single medal to show that the tier is still closed. After the press
    // the test does not call this again, so the tier can open only if the cheat has the
    // progression re-evaluated.
    m_Manager->UpdateProgression();
    ASSERT_FALSE(m_Manager->IsTierUnlocked(L"cop_t2"));
    SelectEvent("cop_t1", "cop_e2");
    ASSERT_TRUE(Press("Cheats/Progression/Complete Events/1-Star Selected"));
    EXPECT_TRUE(m_Manager->IsTierUnlocked(L"cop_t2"));
}

// (A career always has a tier selected: its starting tier until another
// is chosen.)
TEST_F(CheatsGameTest, WithoutASelectedEventNothingChangesAndNothingIsSaved)
{
    SelectEvent("cop_t1", "");
    ASSERT_TRUE(Press("Cheats/Progression/Complete Events/3-Star Selected"));
    for (const wchar_t* event : {L"cop_e1", L"cop_e2"})
        EXPECT_EQ(m_Manager->GetEventRating(event), Rating::None);
    // SetUp writes no save into the new temporary folder, so a null result here means that the
    // press wrote none.
    EXPECT_FALSE(Saved()) << "saved";
}

TEST_F(CheatsGameTest, OneStarAllRaisesOnlyTheUnratedEventsOfBothCareers)
{
    // One gold and one silver are set beforehand, and the other three events stay unrated. After
    // the press gold and silver must stand, and the three must be bronze, the racer's event
    // included although the cop is selected.
    m_Manager->SetEventRating(L"cop_e1", Rating::Gold);
    m_Manager->SetEventRating(L"cop_e3", Rating::Silver);
    ASSERT_TRUE(Press("Cheats/Progression/Complete Events/1-Star All"));
    const struct {
        const wchar_t* event;
        Rating::Rating rating;
    } expected[] = {
        {L"cop_e1", Rating::Gold},    {L"cop_e2", Rating::Bronze}, {L"cop_e3", Rating::Silver},
        {L"cop_e4", Rating::Bronze},  {L"racer_e1", Rating::Bronze},
    };
    const std::unique_ptr<ProgressionManager> saved = Saved();
    ASSERT_TRUE(saved);
    for (const auto& e : expected) {
        EXPECT_EQ(m_Manager->GetEventRating(e.event), e.rating) << qx::StringToStdString(e.event);
        EXPECT_EQ(saved->GetEventRating(e.event), e.rating) << qx::StringToStdString(e.event);
    }
    // A second pass over the same events: three stars lift bronze and silver alike to gold, so the
    // earlier ratings no longer matter. This pass checks the ratings in memory.
    ASSERT_TRUE(Press("Cheats/Progression/Complete Events/3-Star All"));
    for (const auto& e : expected)
        EXPECT_EQ(m_Manager->GetEventRating(e.event), Rating::Gold) << qx::StringToStdString(e.event);
}

// The count is 32 bits unsigned: gifts near its top stop there instead of
// wrapping round to a few points.
TEST_F(CheatsGameTest, CareerPointsAreAddedToTheSelectedCareerSaturatingAndSaved)
{
    const uint32_t top = std::numeric_limits<uint32_t>::max();
    struct Case {
        const char* name;
        Careers::CareerType career;
        uint32_t held;
        const char* item;
        uint32_t expected;
    };
    // The last three rows sit at the limit. Holding top - 5 and adding 10 would wrap round to 4 in
    // plain unsigned arithmetic; the expected result is top. Adding a million at the top must
    // change nothing.
    const Case cases[] = {
        {"one", Careers::Cop, 0, "1", 1},
        {"ten thousand to the racer", Careers::Racer, 5, "10 K", 10005},
        {"ten million", Careers::Cop, 123, "10 M", 10000123},
        {"one below the top", Careers::Cop, top - 1, "1", top},
        {"past the top", Careers::Cop, top - 5, "10", top},
        {"at the top", Careers::Racer, top, "1 M", top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Manager->SetSelectedCareer(c.career);
        m_Manager->SetCareerPoints(c.held, c.career);
        const Careers::CareerType other = c.career == Careers::Cop ? Careers::Racer : Careers::Cop;
        // A small known amount in the other career shows that the gift went to the selected one
        // alone.
        m_Manager->SetCareerPoints(7, other);
        ASSERT_TRUE(Press(std::string("Cheats/Progression/Add CareerPoints/") + c.item));
        EXPECT_EQ(m_Manager->GetCareerPoints(c.career), c.expected);
        EXPECT_EQ(m_Manager->GetCareerPoints(other), 7u);
        const std::unique_ptr<ProgressionManager> saved = Saved();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->GetCareerPoints(c.career), c.expected);
    }
}

TEST_F(CheatsGameTest, CareerPointsOpenTheRankTheyReach)
{
    ASSERT_FALSE(m_Manager->IsRankUnlocked(L"c1"));
    // The rank is locked at first and open after 100 points, with no explicit update in between,
    // so the press itself has to bring the ranks up to date.
    ASSERT_TRUE(Press("Cheats/Progression/Add CareerPoints/100"));
    EXPECT_TRUE(m_Manager->IsRankUnlocked(L"c1"));
}

TEST_F(CheatsGameTest, CompletingTheTutorialClearsTheRunFlagsAndDoesNotSave)
{
    // Both flags are switched on first, so that finding them off afterwards is the cheat's doing
    // and not their starting state.
    m_Options->m_RunTutorial = true;
    m_Options->m_StartedWithTutorial = true;
    ASSERT_FALSE(m_Manager->IsTutorialComplete());
    ASSERT_TRUE(Press("Cheats/Progression/Complete Tutorial"));
    EXPECT_TRUE(m_Manager->IsTutorialComplete());
    EXPECT_FALSE(m_Options->m_RunTutorial);
    EXPECT_FALSE(m_Options->m_StartedWithTutorial);
    // Unlike the rating and career-point items, this action leaves writing to a later save, so no
    // file may exist yet.
    EXPECT_FALSE(Saved()) << "saved";
}

TEST_F(CheatsGameTest, ProgressionResetWipesProgressAndKeepsTheOptions)
{
    // SetUp wires a hook that resets the options as well. Should the item ask for that too, the
    // volume and unit chosen here would be at risk, which is why they are compared after the
    // press.
    m_Options->m_MasterVolume.SetValue(0.25f);
    m_Options->m_UseKPH.SetValue(false);
    m_Manager->SetEventRating(L"cop_e1", Rating::Gold);
    m_Manager->SetCareerPoints(500, Careers::Cop);
    ASSERT_TRUE(Press("Cheats/Progression/reset"));
    EXPECT_EQ(m_Manager->GetEventRating(L"cop_e1"), Rating::None);
    EXPECT_EQ(m_Manager->GetCareerPoints(Careers::Cop), 0u);
    EXPECT_EQ(m_Options->m_MasterVolume.GetValue(), 0.25f);
    EXPECT_FALSE(m_Options->m_UseKPH.GetValue());
    const std::unique_ptr<ProgressionManager> saved = Saved();
    ASSERT_TRUE(saved);
    // Read from the file, so the wipe has to be written out and not merely applied in memory.
    EXPECT_EQ(saved->GetEventRating(L"cop_e1"), Rating::None);
}

TEST_F(CheatsGameTest, IncrementLevelForAllRaisesEveryAchievementOneLevel)
{
    // Levels are kept per achievement and career. The samples take one achievement from the racer
    // and a different one from the cop, so raising a single career or a single achievement would
    // not pass.
    ASSERT_EQ(m_Achievements->GetAchievementLevel(gamedata::AchievementID::NearMiss, Careers::Racer), 0);
    ASSERT_TRUE(Press("Cheats/Achievements/Increment level for all"));
    EXPECT_EQ(m_Achievements->GetAchievementLevel(gamedata::AchievementID::NearMiss, Careers::Racer), 1);
    EXPECT_EQ(m_Achievements->GetAchievementLevel(gamedata::AchievementID::Drift, Careers::Cop), 1);
}

}  // namespace
}  // namespace debug
}  // namespace zarn

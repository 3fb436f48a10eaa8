/*
 * Fills the debug menu's cheat branch and carries out its actions. The switches are bools in one
 * shared Cheats record, which the menu items reach by pointer, while the progression actions are
 * static and ask the registered source for the running game on each run. Such an action first
 * marks the session as cheated, then checks for the parts it needs and changes them. Those that
 * alter points or ratings re-evaluate progression before saving. Until SetGameSource has supplied
 * a source, the actions find no game, though the menu can already be built.
 */
#include "zarn/debug/Cheats.h"

#include <cstdint>
#include <limits>

#include "general/DebugMenuNames.h"
#include "qx/debug/DebugMenu.h"
#include "qx/log/LogBuffer.h"
#include "zarn/debug/ShutdownInstance.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/save/SaveGame.h"

namespace zarn {
namespace debug {

namespace {

// "Debug/Cheats/warn", on: actions that found no game to change.
qx::log::LogBuffer g_CheatsWarn("Debug/Cheats/warn", &qx::log::warn, true, false);

// The source is created on first use, so setting or reading it does not depend on the order in
// which static objects are constructed. Being held by a plain pointer, it is not destroyed at exit
// either.
Cheats::GameSource& TheGameSource()
{
    static Cheats::GameSource* source = new Cheats::GameSource;
    return *source;
}

// Calling an empty boost::function throws, so an empty source is answered with a Game whose
// pointers are all null. Callers then need just a null check on the part they use.
Cheats::Game InternalGame()
{
    const Cheats::GameSource& source = TheGameSource();
    return source ? source() : Cheats::Game();
}

// The game's progression, or null with a log line naming the action.
gamedata::ProgressionManager* InternalProgression(const Cheats::Game& game, const char* action)
{
    if (!game.progression)
        QX_LOG(g_CheatsWarn) << "Cheats: " << action << ": no game running\n";
    return game.progression;
}

// Runs after the change has been made in memory, so a missing save game leaves the change in the
// running game and loses only the write to file.
void InternalSave(const Cheats::Game& game, const char* action)
{
    if (!game.save) {
        QX_LOG(g_CheatsWarn) << "Cheats: " << action << ": no save game; the change is not saved\n";
        return;
    }
    // The save game logs its own failures.
    game.save->Save(save::SaveGame::s_FilepathBin);
}

// Raises the event to the rating unless it holds a better one (a smaller
// number).
void InternalRaise(gamedata::ProgressionManager& progression, const qx::String& eventID, event::Rating::Rating rating)
{
    // An equal rating is left alone too. With Gold held, a request for Bronze fails this
    // comparison and Gold stays.
    if (progression.GetEventRating(eventID) > rating)
        progression.SetEventRating(eventID, rating);
}

// The menu label and the amount are separate values; a change to one needs the matching change to
// the other.
struct PointsItem {
    const wchar_t* path;
    uint32_t points;
};

const PointsItem kPointsItems[] = {
    {L"Progression/Add CareerPoints/1", 1},          {L"Progression/Add CareerPoints/10", 10},
    {L"Progression/Add CareerPoints/100", 100},      {L"Progression/Add CareerPoints/1 K", 1000},
    {L"Progression/Add CareerPoints/10 K", 10000},   {L"Progression/Add CareerPoints/100 K", 100000},
    {L"Progression/Add CareerPoints/1 M", 1000000},  {L"Progression/Add CareerPoints/10 M", 10000000},
};

}  // namespace

Cheats* Cheats::GetInstance()
{
    // The menu's items point into the record, so it stays put until the
    // engine's shutdown deletes it.
    return GetShutdownInstance<Cheats>();
}

// A new switch has to be added here and in InternalAnySwitch, or it would survive a reset or leave
// the session unmarked.
void Cheats::Reset()
{
    Cheats& cheats = *GetInstance();
    cheats.PlayerInvulnerable = false;
    cheats.OpponentsInvulnerable = false;
    cheats.IgnoreEvasionTimer = false;
    cheats.InstantRecharge = false;
    cheats.IgnoreLocked = false;
}

bool Cheats::InternalAnySwitch() const
{
    return PlayerInvulnerable || OpponentsInvulnerable || IgnoreEvasionTimer || InstantRecharge || IgnoreLocked;
}

// A switch counts as soon as it is on, but turning it off again before a race ends makes this
// false once more, unless the mark was already set.
bool Cheats::IsSessionCheated() const
{
    return m_SessionCheated || InternalAnySwitch();
}

// Turns the momentary state of the switches into the lasting mark, so it has to run before
// anything clears them after the race.
void Cheats::NoteRaceEnded()
{
    if (InternalAnySwitch())
        m_SessionCheated = true;
}

// The on/off items receive addresses of this object's fields, while the actions work on the
// GetInstance record, so this should be called on that record.
void Cheats::OnInitialiseDebugMenu(const qx::String& root)
{
    using general::CombineDebugMenuItemNames;
    using qx::debug::DebugMenu;
    // Menu callbacks take no arguments; the lambdas below fix the rating, amount or reset flags
    // when the item is added.
    typedef boost::function<void()> Action;
    namespace Rating = event::Rating;

    DebugMenu::Add(CombineDebugMenuItemNames(root, L"reset"), Action(&Cheats::Reset));
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Invulnerability/Player"), &PlayerInvulnerable);
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Invulnerability/Opponents"), &OpponentsInvulnerable);
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Event logic/Ignore Evasion Timer"), &IgnoreEvasionTimer);
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Power Ups/Instant Recharge"), &InstantRecharge);
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Progression/Complete Tutorial"),
                   Action(&Cheats::CompleteTutorial));
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Progression/Ignore Locked"), &IgnoreLocked);
    // One star stands for Bronze, two for Silver and three for Gold, here and in the "All" items.
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Progression/Complete Events/1-Star Selected"),
                   Action([] { CompleteSelectedEvent(Rating::Bronze); }));
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Progression/Complete Events/2-Star Selected"),
                   Action([] { CompleteSelectedEvent(Rating::Silver); }));
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Progression/Complete Events/3-Star Selected"),
                   Action([] { CompleteSelectedEvent(Rating::Gold); }));
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Progression/Complete Events/1-Star All"),
                   Action([] { CompleteAllEvents(Rating::Bronze); }));
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Progression/Complete Events/2-Star All"),
                   Action([] { CompleteAllEvents(Rating::Silver); }));
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Progression/Complete Events/3-Star All"),
                   Action([] { CompleteAllEvents(Rating::Gold); }));
    for (const PointsItem& item : kPointsItems) {
        const uint32_t points = item.points;
        DebugMenu::Add(CombineDebugMenuItemNames(root, item.path), Action([points] { GiveCareerPoints(points); }));
    }
    // Wipes the progress and keeps the options.
    DebugMenu::Add(CombineDebugMenuItemNames(root, L"Progression/reset"), Action([] { ResetSaveData(true, false); }));
    DebugMenu::Add(kIncrementAchievementsPath, Action(&Cheats::IncrementAllAchievements));
}

// Takes effect from the next action, since none keeps the previous Game. The pointers handed out
// are not owned, so the source must be replaced or emptied before those objects go away.
void Cheats::SetGameSource(const GameSource& source)
{
    TheGameSource() = source;
}

void Cheats::CompleteTutorial()
{
    // The mark comes before the search for a game, so even an attempt that changes nothing counts
    // as cheating; the other actions do the same.
    GetInstance()->MarkSessionCheated();
    const Game game = InternalGame();
    gamedata::ProgressionManager* progression = InternalProgression(game, "complete tutorial");
    if (!progression)
        return;
    // Missing options do not stop the tutorial from being marked complete in the progression.
    if (game.options) {
        game.options->m_RunTutorial = false;
        game.options->m_StartedWithTutorial = false;
    }
    progression->SetTutorialComplete(true);
}

void Cheats::GiveCareerPoints(uint32_t points)
{
    GetInstance()->MarkSessionCheated();
    const Game game = InternalGame();
    gamedata::ProgressionManager* progression = InternalProgression(game, "career points");
    if (!progression)
        return;
    const gamedata::CareerType::CareerType career = progression->GetSelectedCareer();
    const uint32_t held = progression->GetCareerPoints(career);
    // The count is 32 bits unsigned: a gift past its top stops there rather
    // than wrapping round to a few points.
    const uint32_t room = std::numeric_limits<uint32_t>::max() - held;
    // With 4294967290 held, room is 5, so a gift of 10 stores 4294967295; with 100 held it stores
    // 110. Comparing against room avoids a sum that could itself overflow.
    progression->SetCareerPoints(points > room ? std::numeric_limits<uint32_t>::max() : held + points, career);
    // Must follow the new count and precede the save, so that the re-evaluation sees the gift and
    // its outcome is what gets saved.
    progression->UpdateProgression();
    InternalSave(game, "career points");
}

void Cheats::CompleteSelectedEvent(event::Rating::Rating rating)
{
    GetInstance()->MarkSessionCheated();
    const Game game = InternalGame();
    gamedata::ProgressionManager* progression = InternalProgression(game, "complete selected event");
    if (!progression)
        return;
    // Leaves without a log line, as does the empty event check below; nothing is re-evaluated or
    // saved.
    if (progression->GetSelectedTierID(progression->GetSelectedCareer()).empty())
        return;
    const qx::String eventID = progression->GetSelectedEventID();
    if (eventID.empty())
        return;
    InternalRaise(*progression, eventID, rating);
    progression->UpdateProgression();
    InternalSave(game, "complete selected event");
}

void Cheats::CompleteAllEvents(event::Rating::Rating rating)
{
    GetInstance()->MarkSessionCheated();
    const Game game = InternalGame();
    gamedata::ProgressionManager* progression = InternalProgression(game, "complete all events");
    if (!progression)
        return;
    // Without a description no rating is raised, yet the re-evaluation and the save below still
    // run.
    if (game.description) {
        // A copy: the description rebuilds its list in place on every ask.
        const gamedata::GameDescriptionComponent::RaceList races =
            game.description->GetRaceDescriptions(gamedata::CareerType::Both);
        for (const gamedata::GameDescriptionComponent::RacePtr& race : races) {
            // Null entries in the list are skipped rather than ending the walk.
            if (race)
                InternalRaise(*progression, race->GetEventID(), rating);
        }
    }
    progression->UpdateProgression();
    InternalSave(game, "complete all events");
}

void Cheats::ResetSaveData(bool progress, bool options)
{
    GetInstance()->MarkSessionCheated();
    const Game game = InternalGame();
    // Only the save game is needed here, so a missing progression does not prevent the reset.
    if (!game.save) {
        QX_LOG(g_CheatsWarn) << "Cheats: reset: no save game\n";
        return;
    }
    game.save->Reset(progress, options);
}

void Cheats::IncrementAllAchievements()
{
    GetInstance()->MarkSessionCheated();
    const Game game = InternalGame();
    // Depends on the achievements alone and, unlike the points and rating actions, makes no save
    // call of its own.
    if (!game.achievements) {
        QX_LOG(g_CheatsWarn) << "Cheats: achievements: no game running\n";
        return;
    }
    game.achievements->IncrementAllAchievementLevels();
}

}  // namespace debug
}  // namespace zarn

#pragma once
// The cheat switches that gameplay and the menus consult, and the
// progression actions of the debug menu's "Cheats" branch.
//
//   PlayerInvulnerable     the player's car takes no collision damage (walls,
//                          cars, traffic); gadgets still hurt it
//   OpponentsInvulnerable  the same for every other car
//   IgnoreEvasionTimer     read by nothing yet
//   InstantRecharge        gadgets start charged and recharge at once
//   IgnoreLocked           locked events, tiers and cars may be chosen
//
// Every flag is false at each launch: the debug menu keeps no saved values.
// Readers ask GetInstance() at each use and read the field directly; the
// menu's on/off items point at the fields.
//
// The progression actions change the running game's progression, options,
// achievements and save, which the application hands over as a GameSource
// at its start-up; without one (or with a part of it missing) an action
// says so in a log line and changes nothing.
//
// Thread and owner: one instance, made on first use and deleted at engine
// shutdown (qx::SystemShutdownPointer); game thread only, like the debug
// menu that runs the actions.

#include <cstdint>

#include <boost/function.hpp>

#include "qx/QXString.h"
#include "zarn/event/records/Rating.h"

namespace zarn {
namespace gamedata {
class Achievements;
class GameDescriptionComponent;
class Options;
class ProgressionManager;
}  // namespace gamedata
namespace save {
class SaveGame;
}  // namespace save

namespace debug {

class Cheats {
public:
    // The running game's objects the progression actions change; none is
    // owned.
    struct Game {
        gamedata::ProgressionManager* progression = nullptr;
        gamedata::Options* options = nullptr;
        gamedata::Achievements* achievements = nullptr;
        save::SaveGame* save = nullptr;
        // Its race descriptions, both careers'.
        gamedata::GameDescriptionComponent* description = nullptr;
    };
    typedef boost::function<Game()> GameSource;

    // The branch the application puts the items under.
    static constexpr const wchar_t* kRootPath = L"Cheats";
    // Added as it stands, not below the root.
    static constexpr const wchar_t* kIncrementAchievementsPath = L"Cheats/Achievements/Increment level for all";

    // Never null: after the engine's shutdown a fresh record (all false) is
    // made for a late reader.
    static Cheats* GetInstance();

    // All five flags false.
    static void Reset();
    // Adds the cheat items under root (joined with "/"), and the
    // achievements item at its own path.
    void OnInitialiseDebugMenu(const qx::String& root);

    // Where the actions find the game; an empty source is no game.
    static void SetGameSource(const GameSource& source);

    // Clears the options' two run-time tutorial flags and marks the
    // tutorial complete; does not save.
    static void CompleteTutorial();
    // Adds points to the selected career's count (saturating at the count's
    // top), re-evaluates progression and saves.
    static void GiveCareerPoints(uint32_t points);
    // Gives the selected event of the selected career's selected tier the
    // rating unless it has a better one; re-evaluates progression and saves.
    // Nothing without a selected tier and event.
    static void CompleteSelectedEvent(event::Rating::Rating rating);
    // The same for every event of both careers, then one re-evaluation and
    // one save.
    static void CompleteAllEvents(event::Rating::Rating rating);
    // Wipes the progress and/or the options, then saves.
    static void ResetSaveData(bool progress, bool options);
    // Every achievement up one level.
    static void IncrementAllAchievements();

    // A session in which a cheat ran or a race ended with a switch on:
    // its points and results are never uploaded. Only a new launch clears
    // it (Reset clears the switches, not the mark).
    bool IsSessionCheated() const;
    void MarkSessionCheated() { m_SessionCheated = true; }
    // At a race's end: a switch still on marks the session.
    void NoteRaceEnded();

    bool PlayerInvulnerable = false;
    bool OpponentsInvulnerable = false;
    bool IgnoreEvasionTimer = false;
    bool InstantRecharge = false;
    bool IgnoreLocked = false;

private:
    bool InternalAnySwitch() const;

    bool m_SessionCheated = false;
};

}  // namespace debug
}  // namespace zarn

#pragma once
// Base of every levelled achievement. An achievement belongs to one career,
// keeps its committed state in an object of its own in the save database
// ("Achievements" / "Cop" or "Racer" / its key) and puts one debug-menu
// action under "Cheats/Achievements/Cop/" or ".../Racer/" + its key that
// grants it one level. The achievement set (Achievements) creates all of
// them, binds them with Initialize and drives the race operations, and hears
// of a level gained through IAchievementOwner; the concrete kinds decide
// what is counted and how levels are reached.
//
// Threads and owner: the set owns every achievement and outlives it; the
// debug-menu action refers to the achievement for the same time.
// Construction and Initialize run on the start-up worker thread, StartEvent
// on the event loader's worker thread before the race runs, every other
// call (the debug-menu action too) on the game thread. No locks.

#include <boost/shared_ptr.hpp>

#include "qx/Event.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/serialization/Object.h"
#include "zarn/gamedata/achievements/IAchievementOwner.h"
#include "zarn/gamedata/records/AchievementID.h"
#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace event {
class EventLoaderTask;
}  // namespace event

namespace gamedata {

class AchievementLogic {
public:
    // key names the save object and the debug-menu item; it is not copied,
    // so it must outlive the achievement (the set passes literals).
    AchievementLogic(IAchievementOwner* owner, CareerType::CareerType career, AchievementID::AchievementID identifier,
                     const wchar_t* key);
    virtual ~AchievementLogic();

    AchievementLogic(const AchievementLogic&) = delete;
    AchievementLogic& operator=(const AchievementLogic&) = delete;

    // The race being loaded has reached its achievements stage.
    virtual void StartEvent(event::EventLoaderTask& task);
    // Pays the levels gained since the last commit and saves the live state.
    virtual void Commit() = 0;
    // Reloads the committed state from the save object, dropping the rest.
    virtual void Reset() = 0;
    // Binds the save object below the save root's "Achievements" object,
    // creating the career object and the achievement's own object when
    // absent. A kind's override calls this, then its own Reset.
    virtual void Initialize(qx::serialization::Object achievements);
    // One fixed step of the race.
    virtual void UpdateEvent(const qx::Timestep& step);
    // The progression the achievement depends on has changed.
    virtual void UpdateProgression();
    // A game event of the player's driver; true when it was used up.
    virtual bool OnEvent(const qx::Event& event);
    virtual int GetLevel();
    virtual int GetMaxLevel();
    // The threshold of the level, in the unit of the kind.
    virtual int GetRequirements(int level);
    // Puts the live count or value at x.
    virtual void SetSuccessCount(float x);
    // Below the top level, puts the live state on the next level's
    // requirement; the level is paid at the next Commit.
    virtual void GrantLevel();

    CareerType::CareerType GetCareer() const { return m_Career; }
    AchievementID::AchievementID GetIdentifier() const { return m_Identifier; }
    const wchar_t* GetKey() const { return m_Key; }
    IAchievementOwner* GetOwner() const { return m_Owner; }
    // The achievement's own save object; null until Initialize.
    const qx::serialization::Object& GetData() const { return m_Data; }
    // "Cheats/Achievements/" + "Cop/" or "Racer/" + key.
    const qx::String& GetDebugMenuPath() const { return m_DebugMenuPath; }

protected:
    CareerType::CareerType m_Career;
    const wchar_t* m_Key;
    AchievementID::AchievementID m_Identifier;
    IAchievementOwner* m_Owner;
    qx::serialization::Object m_Data;

private:
    qx::String m_DebugMenuPath;
    // What the debug-menu action calls through; the destructor clears it, so
    // an item that outlives its achievement does nothing when chosen.
    boost::shared_ptr<AchievementLogic*> m_MenuTarget;
};

}  // namespace gamedata
}  // namespace zarn

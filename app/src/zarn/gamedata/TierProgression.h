#pragma once
// Which tiers of the two careers are open, and the tier selected on each
// career's tier map during the run. Nothing of it is saved: the open tiers
// follow from the medals of the previous tier and the player's rank, worked
// out again at every start. The tiers drive the events' evaluation.
//
// Threads: built and initialised on the start-up task, used afterwards by
// the game thread alone; no locks.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/Progression.h"
#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace gamedata {

class GameDescriptionComponent;
class ProgressionManager;

class TierInfo {
public:
    virtual ~TierInfo() {}

    qx::String m_TierID;
    // Empty for the first tier of a career.
    qx::String m_PreviousTierID;
    bool m_IsCopTier = false;
    int32_t m_IndexInCareer = 0;
    int32_t m_EventsRequiredToUnlock = 0;
    // The worst medal with which an event of the previous tier counts.
    event::Rating::Rating m_RatingRequiredToUnlock = event::Rating::Bronze;
    qx::String m_RankRequiredToUnlock;
    bool m_Unlocked = false;
};

class TierProgression : public Progression {
public:
    using TierInfoPtr = boost::shared_ptr<TierInfo>;

    // Both must outlive the progression; a null game description gives no
    // tiers.
    TierProgression(ProgressionType::ProgressionType type, ProgressionManager& manager,
                    GameDescriptionComponent* gameDescription);
    ~TierProgression() override;

    void LoadProgression() override;
    // Every tier as its requirements stand (it may lock one again), then
    // the first pass over its events; nothing is announced.
    void InitProgression() override;
    // Opens and announces the tiers whose requirements are now met, then
    // updates the events of every tier.
    void UpdateProgression() override;
    // Every tier locked; each career's selection back to its first tier.
    void ResetProgression() override;

    bool CheckUnlocked(const TierInfoPtr& tier) const;
    // Null for an id that names no tier.
    const TierInfoPtr& GetTierInfo(const qx::String& id) const;
    // False for an id that names no tier.
    bool IsTierUnlocked(const qx::String& id) const;
    // 0 for an id that names no tier.
    int32_t GetTierIndexInCareer(const qx::String& id) const;
    // The events of the tier whose best medal is the rating or better; 0
    // for an id the game description does not know.
    int GetNumberOfEventsCompletedInTier(const qx::String& id, int rating) const;
    // 1: cop, any other value: racer. 0 when none is open.
    uint32_t GetMaxTierUnlockIndex(CareerType::CareerType career) const;
    // The career's starting tier while nothing is selected.
    qx::String GetSelectedTierID(CareerType::CareerType career) const;
    // Career 1 or 2 only; the id is kept as given, for this run only.
    void SetSelectedTierID(const qx::String& id, CareerType::CareerType career);

private:
    ProgressionManager& m_Manager;
    GameDescriptionComponent* m_GameDescription;
    orvostl::hash_map<qx::String, TierInfoPtr, qx::StringHash> m_Tiers;
    qx::String m_SelectedCopTierID;
    qx::String m_SelectedRacerTierID;
};

}  // namespace gamedata
}  // namespace zarn

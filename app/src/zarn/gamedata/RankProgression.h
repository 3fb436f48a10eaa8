#pragma once
// Which ranks of the two careers the player has reached, derived every
// time from the career points in the save (nothing of its own is saved),
// and the ranks that a change of points has just reached, waiting to be
// announced (type 4 entries of the new-unlock list).
//
// A rank is reached when its career's points are at least its
// requirement. Points are read through the source given at construction
// (the progression manager's reading of the save) and held to the signed
// range before they are compared.
//
// Threads: built, loaded and initialised on the start-up task; afterwards
// the game thread alone updates and queries it. No locks.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/gamedata/Progression.h"
#include "zarn/gamedata/RankInfo.h"
#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace gamedata {

class GameDescriptionComponent;

class RankProgression : public Progression {
public:
    using RankInfoPtr = boost::shared_ptr<RankInfo>;
    // The saved points of one career (1 cop, 2 racer).
    using CareerPointsSource = boost::function<uint32_t(CareerType::CareerType)>;

    // The answer of GetRankIndex for an id that no rank has.
    static constexpr int32_t kNoRank = -1;

    // The game description (not owned) must outlive the progression; null,
    // or an empty source, gives no ranks and 0 points.
    RankProgression(ProgressionType::ProgressionType type, GameDescriptionComponent* gameDescription,
                    const CareerPointsSource& careerPoints);
    ~RankProgression() override;

    // Enters every rank of both careers, numbered within its career. A
    // second rank with an id already entered replaces the first.
    void LoadProgression() override;
    // Every rank reached by the current points counts as reached; nothing
    // is announced.
    void InitProgression() override;
    // Marks and announces, once each, every rank the points now reach.
    void UpdateProgression() override;
    // Every rank counts as not reached; announcements already made stay.
    void ResetProgression() override;

    // The rank's record; a null pointer for an id no rank has.
    const RankInfoPtr& GetRankInfo(const qx::String& id) const;
    // kNoRank for an id no rank has.
    int32_t GetRankIndex(const qx::String& id) const;
    // False for an id no rank has.
    bool IsRankUnlocked(const qx::String& id) const;
    // The greatest index among the reached ranks of one career (1: cop, any
    // other value: racer); 0 when none is reached.
    uint32_t GetMaxRankUnlockIndex(CareerType::CareerType career) const;

private:
    bool InternalReached(const RankInfo& rank) const;

    GameDescriptionComponent* m_GameDescription;
    CareerPointsSource m_CareerPoints;
    orvostl::hash_map<qx::String, RankInfoPtr, qx::StringHash> m_Ranks;
};

}  // namespace gamedata
}  // namespace zarn

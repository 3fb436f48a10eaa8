#pragma once
// Base of the player's four progressions (events, tiers, ranks, cars). The
// progression manager owns them and runs each operation on all four in a
// fixed order; what a progression works out lives in memory only and is
// derived again at every start from the save and the content.
//
// Threads: built and initialised on the start-up task, used afterwards by
// the game thread alone; no locks.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "zarn/gamedata/ProgressionType.h"
#include "zarn/gamedata/UnlockInfo.h"

namespace zarn {
namespace gamedata {

class Progression {
public:
    using UnlockList = orvostl::vector<boost::shared_ptr<UnlockInfo>>;

    explicit Progression(ProgressionType::ProgressionType type) : m_ProgressionType(type) {}
    virtual ~Progression() {}

    Progression(const Progression&) = delete;
    Progression& operator=(const Progression&) = delete;

    // Once at start-up: build the records from the content.
    virtual void LoadProgression() = 0;
    // Derive the state from the save without announcing anything.
    virtual void InitProgression() = 0;
    // After the save changed: record and announce what is newly reached.
    virtual void UpdateProgression() = 0;
    // Forget the derived state (the save's progress has been removed).
    virtual void ResetProgression() = 0;

    ProgressionType::ProgressionType GetProgressionType() const { return m_ProgressionType; }
    // Grows with every announcement until a screen clears it.
    UnlockList& GetNewUnlocks() { return m_NewUnlocks; }
    const UnlockList& GetNewUnlocks() const { return m_NewUnlocks; }

protected:
    ProgressionType::ProgressionType m_ProgressionType;
    UnlockList m_NewUnlocks;
};

}  // namespace gamedata
}  // namespace zarn

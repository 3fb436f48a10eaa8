#pragma once
// The manoeuvres of one police car, under fixed ids, each with a weight.
// Exactly one runs once the first is started; when it ends the next is
// chosen at random among those that can start, in proportion to their
// weights.
//
// Owned by value by the police controller; game thread only, inside its
// update.

#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"

namespace Orvo {
namespace StdC {
class RandomLinearCongruential;
}
}  // namespace Orvo

namespace zarn {
namespace car {

class CopAIAction;
class ICopAIActionHost;

class CopAIActionManager {
public:
    // The manoeuvres by id, as the police controller registers them.
    enum ActionID {
        Pursue = 0,
        Bash = 1,
        SpikeStrip = 2,
        Roadblock = 3,
        EMP = 4,
        Block = 5,
    };

    struct CopAIActionState {
        boost::shared_ptr<CopAIAction> action;
        float weight = 0.0f;
    };

    // The controller is not owned and outlives the manager.
    explicit CopAIActionManager(ICopAIActionHost* controller);
    CopAIActionManager(const CopAIActionManager&) = delete;
    CopAIActionManager& operator=(const CopAIActionManager&) = delete;

    // An id already present keeps its action and weight. A null action or
    // a weight that is not finite is refused with a log line.
    void AddAction(int id, const boost::shared_ptr<CopAIAction>& action, float weight);
    // Ids not present are ignored; a weight that is not finite is refused.
    void SetActionWeight(int id, float weight);
    // Clamped to [0, 1]; NaN is refused with a log line.
    void SetDifficulty(float difficulty);
    // Cancels the running action and starts id; an id not present is
    // refused with a log line and nothing is cancelled.
    void StartAction(int id);
    void GoToNextAction();
    void Update(const qx::Timestep& step);

    float CalculateRubberBandingOffset();
    bool CalculateLateralOffsetPreTraffic(float& offset);
    bool CalculateLateralOffsetPostTraffic(float& offset);

    ICopAIActionHost* GetController() const { return m_Controller; }
    float GetDifficulty() const { return m_Difficulty; }
    // -1 while none runs.
    int GetCurrentActionID() const { return m_Current; }
    // Null for an id not present.
    CopAIAction* GetAction(int id) const;
    // 0 for an id not present.
    float GetActionWeight(int id) const;

    // The generator of the choice; not owned. Null (the default) draws
    // from the game's shared fast generator; tests give a seeded one.
    void SetRandom(Orvo::StdC::RandomLinearCongruential* random) { m_Random = random; }

private:
    Orvo::StdC::RandomLinearCongruential& InternalRandom() const;
    CopAIAction* InternalCurrent() const;

    ICopAIActionHost* m_Controller;
    float m_Difficulty = 0.0f;
    // Ordered, so that the candidates of a choice come in ascending id
    // order whatever order the actions were added in.
    std::map<int, CopAIActionState> m_Actions;
    int m_Current = -1;
    std::vector<int> m_CandidateIDs;
    std::vector<float> m_CandidateWeights;
    Orvo::StdC::RandomLinearCongruential* m_Random = nullptr;
};

}  // namespace car
}  // namespace zarn

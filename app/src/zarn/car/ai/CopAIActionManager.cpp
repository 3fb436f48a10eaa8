/*
 * Keeps a table of weighted police actions and runs at most one of them at a time. Update steps
 * the current action and, once it finishes, acknowledges it and draws a successor among those that
 * can start. The offset queries pass straight to the current action. Update does nothing while no
 * action is current, so StartAction or GoToNextAction must be called to set the cycle going.
 */
#include "zarn/car/ai/CopAIActionManager.h"

#include <algorithm>
#include <cmath>

#include "qx/log/Guard.h"
#include "zarn/car/ai/CopAIAction.h"
#include "zarn/car/ai/CopAILog.h"
#include "zarn/common/RandomLinearCongruential.h"

namespace zarn {
namespace car {

CopAIActionManager::CopAIActionManager(ICopAIActionHost* controller) : m_Controller(controller) {}

void CopAIActionManager::AddAction(int id, const boost::shared_ptr<CopAIAction>& action, float weight)
{
    QX_FAIL_COND(!m_Controller, g_CopAIWarn, "no controller for action " << id);
    QX_FAIL_COND(!action, g_CopAIWarn, "action " << id);
    QX_FAIL_NOT_FINITE(g_CopAIWarn, weight);
    // A repeated id keeps the first action and its weight.
    if (m_Actions.count(id))
        return;
    CopAIActionState& state = m_Actions[id];
    state.action = action;
    state.weight = weight;
    action->OnAddedToManager(this);
    // Comes after the manager is set, so the difficulty hook can already reach the host.
    action->SetDifficulty(m_Difficulty);
}

void CopAIActionManager::SetActionWeight(int id, float weight)
{
    QX_FAIL_NOT_FINITE(g_CopAIWarn, weight);
    const auto found = m_Actions.find(id);
    if (found != m_Actions.end())
        found->second.weight = weight;
}

void CopAIActionManager::SetDifficulty(float difficulty)
{
    // NaN would pass through the clamp below, since its comparisons are false; infinity simply
    // becomes 1.
    QX_FAIL_COND(std::isnan(difficulty), g_CopAIWarn, "difficulty is NaN");
    m_Difficulty = std::min(std::max(difficulty, 0.0f), 1.0f);
    for (auto& entry : m_Actions)
        entry.second.action->SetDifficulty(m_Difficulty);
}

void CopAIActionManager::StartAction(int id)
{
    const auto found = m_Actions.find(id);
    // Checked before the cancel, so an unknown id leaves the current action running.
    QX_FAIL_COND(found == m_Actions.end(), g_CopAIWarn, "no action " << id);
    if (CopAIAction* current = InternalCurrent())
        current->Cancel();
    m_Current = id;
    found->second.action->Start();
}

void CopAIActionManager::GoToNextAction()
{
    m_CandidateIDs.clear();
    m_CandidateWeights.clear();
    for (const auto& entry : m_Actions) {
        if (entry.second.action->CanStart()) {
            m_CandidateIDs.push_back(entry.first);
            m_CandidateWeights.push_back(entry.second.weight);
        }
    }
    // Pursue, bash and block can always start; a table without them has
    // nothing to run.
    QX_FAIL_COND(m_CandidateIDs.empty(), g_CopAIWarn, "no action can start");

    const size_t count = m_CandidateIDs.size();
    size_t chosen = 0;
    // A sole candidate runs whatever its weight, and no random number is used up.
    if (count > 1) {
        float total = 0.0f;
        for (float weight : m_CandidateWeights) {
            if (weight > 0.0f)
                total += weight;
        }
        if (total > 0.0f) {
            // Weights 1, 0 and 3 total 4. A draw of 0.5 gives r = 2, which is past the first
            // weight and leaves 1; the zero is skipped, and 1 < 3 picks the third.
            float r = std::min(std::max(InternalRandom().NextFloat() * total, 0.0f), total);
            // Stands if no weight claims r, as when r equals the total or rounding leaves a
            // remainder.
            chosen = count - 1;
            for (size_t k = 0; k < count; ++k) {
                const float weight = m_CandidateWeights[k];
                if (weight <= 0.0f)
                    continue;
                if (r < weight) {
                    chosen = k;
                    break;
                }
                r -= weight;
            }
        } else {
            // Without a positive weight to share out, the index is drawn regardless of weight.
            chosen = static_cast<size_t>(InternalRandom().NextInt(0, static_cast<int32_t>(count) - 1));
        }
    }
    StartAction(m_CandidateIDs[chosen]);
}

void CopAIActionManager::Update(const qx::Timestep& step)
{
    CopAIAction* current = InternalCurrent();
    if (!current)
        return;
    current->Update(step);
    if (current->GetState() != CopAIAction::StateFinished)
        return;
    current->AcknowledgeFinished();
    // Cleared first, so StartAction does not cancel the action just acknowledged, and nothing
    // stays current if no candidate is found.
    m_Current = -1;
    GoToNextAction();
}

float CopAIActionManager::CalculateRubberBandingOffset()
{
    CopAIAction* current = InternalCurrent();
    return current ? current->CalculateRubberBandingOffset() : 0.0f;
}

bool CopAIActionManager::CalculateLateralOffsetPreTraffic(float& offset)
{
    CopAIAction* current = InternalCurrent();
    // The offset is left untouched when there is no current action.
    return current && current->CalculateLateralOffsetPreTraffic(offset);
}

bool CopAIActionManager::CalculateLateralOffsetPostTraffic(float& offset)
{
    CopAIAction* current = InternalCurrent();
    return current && current->CalculateLateralOffsetPostTraffic(offset);
}

CopAIAction* CopAIActionManager::GetAction(int id) const
{
    const auto found = m_Actions.find(id);
    return found == m_Actions.end() ? nullptr : found->second.action.get();
}

float CopAIActionManager::GetActionWeight(int id) const
{
    const auto found = m_Actions.find(id);
    return found == m_Actions.end() ? 0.0f : found->second.weight;
}

Orvo::StdC::RandomLinearCongruential& CopAIActionManager::InternalRandom() const
{
    // An own generator takes precedence over the shared one.
    return m_Random ? *m_Random : *Orvo::StdC::RandomLinearCongruential::GetShared();
}

CopAIAction* CopAIActionManager::InternalCurrent() const
{
    // A negative id means that nothing is running.
    return m_Current < 0 ? nullptr : GetAction(m_Current);
}

}  // namespace car
}  // namespace zarn

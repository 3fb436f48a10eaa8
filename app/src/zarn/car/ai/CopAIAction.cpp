/*
 * Moves an action between idle, running and finished, calling the subclass hook before the state
 * changes.
 */
#include "zarn/car/ai/CopAIAction.h"

#include "zarn/car/ai/CopAIActionManager.h"

namespace zarn {
namespace car {

ICopAIActionHost* CopAIAction::GetHost() const
{
    return m_Manager ? m_Manager->GetController() : nullptr;
}

void CopAIAction::Start()
{
    OnStart();
    m_Elapsed = 0.0f;
    m_State = StateRunning;
}

void CopAIAction::Update(const qx::Timestep& step)
{
    // Added first, so the hook sees a time that includes this step.
    m_Elapsed += step.GetSeconds();
    if (OnUpdate(step))
        m_State = StateFinished;
}

void CopAIAction::Cancel()
{
    OnCancelled();
    // Elapsed time stays readable until the next start.
    m_State = StateIdle;
}

void CopAIAction::AcknowledgeFinished()
{
    OnFinished();
    m_Elapsed = 0.0f;
    m_State = StateIdle;
}

}  // namespace car
}  // namespace zarn

/*
 * Gives cinematic steps their shared finished flag and their one way of ending, which derived
 * steps call when their own condition is met.
 */
#include "zarn/event/state/CinematicComponent.h"

namespace zarn {
namespace event {
namespace state {

CinematicComponent::CinematicComponent() : m_Owner(nullptr), m_Finished(false) {}

CinematicComponent::~CinematicComponent() = default;

const qx::componentsold::ComponentType* CinematicComponent::Type()
{
    return qx::componentsold::DefineComponentType<CinematicComponent>(L"CinematicComponent", Component::Type(),
                                                                      nullptr, nullptr);
}

const qx::componentsold::ComponentType* CinematicComponent::GetType() const
{
    return Type();
}

void CinematicComponent::Finish()
{
    // Set before the calls below, so OnFinish and the callback already see the step as finished,
    // and a state ended from there does not update it again.
    m_Finished = true;
    OnFinish();
    // Copied: the callback may replace itself while it runs.
    CompleteCallback callback = m_OnComplete;
    if (callback)
        callback();
}

}  // namespace state
}  // namespace event
}  // namespace zarn

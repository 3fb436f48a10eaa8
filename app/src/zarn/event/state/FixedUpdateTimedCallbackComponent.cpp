/*
 * Supplies the type record and the factory for a timed callback that advances in fixed steps; the
 * stepping itself is inline in the class.
 */
#include "zarn/event/state/FixedUpdateTimedCallbackComponent.h"

namespace zarn {
namespace event {
namespace state {

FixedUpdateTimedCallbackComponent::FixedUpdateTimedCallbackComponent() = default;

FixedUpdateTimedCallbackComponent::~FixedUpdateTimedCallbackComponent() = default;

const qx::componentsold::ComponentType* FixedUpdateTimedCallbackComponent::Type()
{
    // The class declares no Deserialize of its own, so this name finds the inherited one and scene
    // data is read as for the parent.
    return qx::componentsold::DefineComponentType<FixedUpdateTimedCallbackComponent>(
        L"FixedUpdateTimedCallbackComponent", TimedCallbackComponent::Type(), &Create, &Deserialize);
}

const qx::componentsold::ComponentType* FixedUpdateTimedCallbackComponent::GetType() const
{
    return Type();
}

qx::componentsold::component_ptr<qx::componentsold::Component> FixedUpdateTimedCallbackComponent::Create()
{
    return qx::componentsold::component_ptr<qx::componentsold::Component>(new FixedUpdateTimedCallbackComponent());
}

}  // namespace state
}  // namespace event
}  // namespace zarn

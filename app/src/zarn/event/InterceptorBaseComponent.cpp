/*
 * Places the chase base under the race component in the component type tree and gives the fallback
 * answers a mode overrides: no cop, and a helicopter kept on patrol.
 */
#include "zarn/event/InterceptorBaseComponent.h"

#include "zarn/car/RaycastDriver.h"

namespace zarn {
namespace event {

InterceptorBaseComponent::InterceptorBaseComponent() = default;

InterceptorBaseComponent::~InterceptorBaseComponent() = default;

const qx::componentsold::ComponentType* InterceptorBaseComponent::Type()
{
    // Reading is left to the parent's function, so a field added to this class stays unread until
    // it gets its own deserializer here.
    return qx::componentsold::DefineComponentType<InterceptorBaseComponent>(
        L"InterceptorBaseComponent", RaceComponent::Type(), nullptr, &RaceComponent::Deserialize);
}

const qx::componentsold::ComponentType* InterceptorBaseComponent::GetType() const
{
    return Type();
}

boost::shared_ptr<car::RaycastDriver> InterceptorBaseComponent::GetCop() const
{
    // A mode that does not override this hands out a null pointer, so callers must test it before
    // use.
    return boost::shared_ptr<car::RaycastDriver>();
}

bool InterceptorBaseComponent::ChopperShouldLeavePatrol() const
{
    return false;
}

}  // namespace event
}  // namespace zarn

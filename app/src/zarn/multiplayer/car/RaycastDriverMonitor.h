#pragma once
// Samples the local car of a two-player race into the car-state record the
// race flow sends to the other side: the inputs its controller gave, its
// body, gearbox, health and gadgets. The event loader makes one for the
// local driver; the components are found once, when it is built.
//
// Game thread only, between fixed steps.
//
// Kept with the two-player race, above the car simulation: it reads the car
// through the car's own interfaces and fills the record the race flow sends.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace multiplayer {
struct PhysicsState;
struct RaycastCarUpdate;
}  // namespace multiplayer
namespace physics {
class RigidBodyComponent;
}

namespace car {

class EngineComponent;
class IMultiplayerHealth;
class RaycastDriver;
class VehicleInputStateComponent;

class RaycastDriverMonitor {
public:
    // The driver's health, when it offers the record's health, is taken
    // too; a driver without a car gives records of its inputs and gadgets
    // only.
    explicit RaycastDriverMonitor(const boost::shared_ptr<RaycastDriver>& driver);

    // For a health the driver does not hand out itself; null for none.
    void SetHealth(const boost::shared_ptr<IMultiplayerHealth>& health) { m_Health = health; }

    // The record at the race clock (ms).
    multiplayer::RaycastCarUpdate PrepareUpdate(int32_t raceClock) const;
    void PreparePhysicsUpdate(multiplayer::PhysicsState& state) const;

private:
    boost::shared_ptr<RaycastDriver> m_Driver;
    qx::componentsold::component_ptr<physics::RigidBodyComponent> m_RigidBody;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_Transform;
    qx::componentsold::component_ptr<EngineComponent> m_Engine;
    qx::componentsold::component_ptr<VehicleInputStateComponent> m_InputState;
    boost::shared_ptr<IMultiplayerHealth> m_Health;
};

}  // namespace car
}  // namespace zarn

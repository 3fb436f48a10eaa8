#pragma once
// A driver's gadgets: what a driver and its controllers need of the gadget
// manager. The manager knows its owner without keeping it alive.

#include "qx/Timestep.h"

namespace zarn {
namespace car {
class Driver;
}

namespace powerups {

class PowerUpManager {
public:
    virtual ~PowerUpManager() {}

    // Per fixed step while the owner's controller is active.
    virtual void Update(const qx::Timestep& step) = 0;

    void SetOwner(car::Driver* owner) { m_Owner = owner; }
    car::Driver* GetOwner() const { return m_Owner; }

private:
    car::Driver* m_Owner = nullptr;
};

}  // namespace powerups
}  // namespace zarn

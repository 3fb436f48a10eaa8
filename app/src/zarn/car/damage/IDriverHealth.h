#pragma once
// What a raycast driver needs of the health of a car that can be wrecked:
// its full health and a way to take damage. The race modes give it to the
// drivers that can be wrecked; a driver without one takes no flip damage.

namespace zarn {
namespace car {

class IDriverHealth {
public:
    virtual ~IDriverHealth() = default;

    virtual float GetMaxHealth() const = 0;
    // A forced hit is taken whatever the source.
    virtual void ApplyDamage(float amount, bool forced) = 0;
    // Seconds since the last damage; a health that keeps no such clock was
    // never damaged, so a spike strip's damage gap never holds it back.
    virtual float GetTimeSinceDamage() const { return 1000000.0f; }
};

}  // namespace car
}  // namespace zarn

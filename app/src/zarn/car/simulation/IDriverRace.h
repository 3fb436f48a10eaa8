#pragma once
// What a driver asks of the race it takes part in: who the local player's
// driver is (the gadget events and IsPlayer compare by identity) and whether
// the race runs its path backwards (a righted car faces the way the race
// goes). The race component answers; a driver outside a race has none.

namespace zarn {
namespace car {

class Driver;

class IDriverRace {
public:
    virtual ~IDriverRace() = default;

    // Null when the race has no local driver.
    virtual const Driver* GetLocalDriver() const = 0;
    virtual bool IsPathBackwards() const = 0;
};

}  // namespace car
}  // namespace zarn

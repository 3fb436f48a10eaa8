#pragma once
// What a remote car needs of the two-player race it runs in: the race
// layer's clock, which both sides' records are stamped with, the clock's
// skip when the other side keeps running ahead, and whether the race is in
// its in-race state (only then do drifted clocks fail the race). The race
// layer and its race component answer.
//
// Game thread only.

#include <cstdint>

namespace zarn {
namespace car {

class IMultiplayerRace {
public:
    virtual ~IMultiplayerRace() = default;

    // Milliseconds.
    virtual int32_t GetRaceClock() const = 0;
    virtual void SetRaceClock(int32_t milliseconds) = 0;
    virtual bool IsInRaceState() const = 0;
};

}  // namespace car
}  // namespace zarn

#pragma once
// The gearbox clutch of a car's engine: a value that moves from released
// (0) to pushed in (1) over a push-in time, and back over a release time
// after an optional delay. The engine pushes it in to start a gear change
// and lets it out again once it is fully in; while it is not fully out the
// gear change is still running.
//
// A plain value, copied into and out of the two-player car-state record.
// Game thread, inside the car's fixed step.

#include <cstdint>

#include "qx/Timestep.h"

namespace zarn {
namespace multiplayer {
struct ClutchState;
}

namespace car {

class CarClutch {
public:
    enum State : int32_t {
        kIdle = 0,
        kPushingIn = 1,
        kReleasing = 2,
    };

    // Idle and released.
    CarClutch();

    // Starts pushing in over duration seconds; 0 (or less) is fully in at
    // once and idle.
    void PushIn(float duration);
    // Starts letting out after delay seconds over duration seconds; with
    // neither it is out at once and idle.
    void Release(float delay, float duration);
    // Moves the value by the step; see PushIn and Release.
    void Update(const qx::Timestep& step);

    State GetState() const { return m_State; }
    float GetValueIn() const { return m_Value; }
    float GetValueOut() const { return 1.0f - m_Value; }
    float GetReleaseDelay() const { return m_ReleaseDelay; }
    float GetDuration() const { return m_Duration; }
    bool IsPushedIn() const { return m_Value == 1.0f; }
    bool IsReleased() const { return m_Value == 0.0f; }
    // The value as given (the engine's own callers keep it in 0..1).
    void SetValue(float value) { m_Value = value; }

    void PrepareUpdate(multiplayer::ClutchState& out) const;
    // Copies a received record in. A state outside the three, or a value,
    // delay or duration that is not a finite number (or a value outside
    // 0..1), is refused with a line on "Car/EngineComponent/warn" and the
    // clutch stays as it was.
    bool ApplyUpdate(const multiplayer::ClutchState& in);

private:
    State m_State;
    float m_Value;
    float m_ReleaseDelay;
    float m_Duration;
};

}  // namespace car
}  // namespace zarn

#pragma once
// The turning of the career discs' inner parts, the same on every screen
// that shows them (car select, credits): one angle runs linearly from 0 to
// kDiscTurn over kDiscTurnMilliseconds and starts again from 0 once it has
// run its course, so the discs turn without end; each part turns with a
// multiple of it.
//
// Header only; game thread, like the screens.

#include <algorithm>
#include <cstdint>

#include "general/animation/Interpolator.h"

namespace zarn {
namespace ui {

// One turn, as a float one step further from zero than the float nearest
// to -2 pi.
constexpr float kDiscTurn = -6.28318596f;
constexpr int32_t kDiscTurnMilliseconds = 30000;

// Restarts the angle when it has run its course (a finished one, such as
// the initial 0 to 0 over 0 ms, included), then advances it by the step,
// held at its end; answers its value.
inline float AdvanceDiscAngle(Interpolator<float>& angle, int32_t milliseconds)
{
    if (angle.elapsed >= angle.duration) {
        angle.from = 0.0f;
        angle.to = kDiscTurn;
        angle.elapsed = 0;
        angle.duration = kDiscTurnMilliseconds;
        angle.type = kLinear;
    }
    angle.elapsed = std::min(angle.duration, angle.elapsed + std::max<int32_t>(0, milliseconds));
    return angle.GetValue();
}

}  // namespace ui
}  // namespace zarn

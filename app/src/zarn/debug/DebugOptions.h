#pragma once
// Development switches that change how the whole game runs. Only the global
// slow motion so far: a scale on every frame's step (1 is normal speed).
//
// Threads: game thread (the debug menu runs there too).

#include <cstdint>

namespace zarn {
namespace debug {

class DebugOptions {
public:
    static constexpr float kNormalSpeed = 1.0f;

    // Refused (with a log line) unless finite and above 0.
    static bool SetGlobalSlowMotionScale(float scale);
    static float GetGlobalSlowMotionScale();
    // The step times the scale, cut to whole milliseconds; unchanged at 1.
    static int32_t ApplyGlobalSlowMotionScale(int32_t milliseconds);
};

}  // namespace debug
}  // namespace zarn

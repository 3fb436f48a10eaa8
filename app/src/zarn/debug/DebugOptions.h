#pragma once
// Development switches that change how the whole game runs: the global slow
// motion, a scale on every frame's step, and the in-race slow motion, a
// scale on the race's frame and fixed steps only (1 is normal speed).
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

    // The same rules, for the race layer's steps outside two-player races.
    static bool SetInEventSlowMotionScale(float scale);
    static float GetInEventSlowMotionScale();
    static int32_t ApplyInEventSlowMotionScale(int32_t milliseconds);

    // While on, the race HUD draws nothing.
    static void SetHUDHidden(bool hidden);
    static bool IsHUDHidden();
};

}  // namespace debug
}  // namespace zarn

#include "zarn/debug/DebugOptions.h"

#include <cmath>
#include <cstdint>

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace zarn {
namespace debug {

namespace {

// "Debug/DebugOptions/warn", on: refused settings.
qx::log::LogBuffer g_DebugOptionsWarn("Debug/DebugOptions/warn", &qx::log::warn, true, false);

float s_SlowMotionScale = DebugOptions::kNormalSpeed;

}  // namespace

bool DebugOptions::SetGlobalSlowMotionScale(float scale)
{
    QX_FAIL_COND_V(!std::isfinite(scale) || scale <= 0.0f, g_DebugOptionsWarn, false,
                   "debug options: slow-motion scale " << scale << " refused");
    s_SlowMotionScale = scale;
    return true;
}

float DebugOptions::GetGlobalSlowMotionScale()
{
    return s_SlowMotionScale;
}

int32_t DebugOptions::ApplyGlobalSlowMotionScale(int32_t milliseconds)
{
    if (s_SlowMotionScale == kNormalSpeed)
        return milliseconds;
    const float scaled = static_cast<float>(milliseconds) * s_SlowMotionScale;
    // A fast-forward of a long frame must not wrap round to a negative step.
    if (scaled >= static_cast<float>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

}  // namespace debug
}  // namespace zarn

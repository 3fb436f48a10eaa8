#include "zarn/debug/DebugOptions.h"

#include <cmath>
#include <cstdint>

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/debug/ShutdownInstance.h"

namespace zarn {
namespace debug {

namespace {

// "Debug/DebugOptions/warn", on: refused settings.
qx::log::LogBuffer g_DebugOptionsWarn("Debug/DebugOptions/warn", &qx::log::warn, true, false);

bool InternalSetScale(float scale, float& target)
{
    QX_FAIL_COND_V(!std::isfinite(scale) || scale <= 0.0f, g_DebugOptionsWarn, false,
                   "debug options: slow-motion scale " << scale << " refused");
    target = scale;
    return true;
}

qx::Timestep InternalApplyScale(const qx::Timestep& step, float scale)
{
    if (scale == DebugOptions::kNormalSpeed)
        return step;
    const float scaled = static_cast<float>(step.GetMilliseconds()) * scale;
    // The fields are written directly too: a scale that is no number, or
    // one that turns the step backwards, must not reach the integer
    // conversion (undefined for values out of range).
    if (std::isnan(scaled) || scale < 0.0f)
        return qx::Timestep(0);
    // A fast-forward of a long frame must not wrap round to a negative step.
    if (scaled >= static_cast<float>(INT32_MAX))
        return qx::Timestep(INT32_MAX);
    if (scaled <= static_cast<float>(INT32_MIN))
        return qx::Timestep(INT32_MIN);
    return qx::Timestep(static_cast<int32_t>(scaled));
}

}  // namespace

DebugOptions* DebugOptions::GetInstance()
{
    return GetShutdownInstance<DebugOptions>();
}

qx::Timestep DebugOptions::ApplyGlobalSlowMotionScale(const qx::Timestep& step) const
{
    return InternalApplyScale(step, GlobalSlowMotionScale);
}

qx::Timestep DebugOptions::ApplyInEventSlowMotionScale(const qx::Timestep& step) const
{
    return InternalApplyScale(step, InEventSlowMotionScale);
}

bool DebugOptions::SetGlobalSlowMotionScale(float scale)
{
    return InternalSetScale(scale, GetInstance()->GlobalSlowMotionScale);
}

float DebugOptions::GetGlobalSlowMotionScale()
{
    return GetInstance()->GlobalSlowMotionScale;
}

bool DebugOptions::SetInEventSlowMotionScale(float scale)
{
    return InternalSetScale(scale, GetInstance()->InEventSlowMotionScale);
}

float DebugOptions::GetInEventSlowMotionScale()
{
    return GetInstance()->InEventSlowMotionScale;
}

void DebugOptions::SetHUDHidden(bool hidden)
{
    GetInstance()->HideHUD = hidden;
}

bool DebugOptions::IsHUDHidden()
{
    return GetInstance()->HideHUD;
}

}  // namespace debug
}  // namespace zarn

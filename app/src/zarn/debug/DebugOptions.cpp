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
float s_InEventSlowMotionScale = DebugOptions::kNormalSpeed;
bool s_HUDHidden = false;

bool InternalSetScale(float scale, float& target)
{
    QX_FAIL_COND_V(!std::isfinite(scale) || scale <= 0.0f, g_DebugOptionsWarn, false,
                   "debug options: slow-motion scale " << scale << " refused");
    target = scale;
    return true;
}

int32_t InternalApplyScale(int32_t milliseconds, float scale)
{
    if (scale == DebugOptions::kNormalSpeed)
        return milliseconds;
    const float scaled = static_cast<float>(milliseconds) * scale;
    // A fast-forward of a long frame must not wrap round to a negative step.
    if (scaled >= static_cast<float>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

}  // namespace

bool DebugOptions::SetGlobalSlowMotionScale(float scale)
{
    return InternalSetScale(scale, s_SlowMotionScale);
}

float DebugOptions::GetGlobalSlowMotionScale()
{
    return s_SlowMotionScale;
}

int32_t DebugOptions::ApplyGlobalSlowMotionScale(int32_t milliseconds)
{
    return InternalApplyScale(milliseconds, s_SlowMotionScale);
}

bool DebugOptions::SetInEventSlowMotionScale(float scale)
{
    return InternalSetScale(scale, s_InEventSlowMotionScale);
}

float DebugOptions::GetInEventSlowMotionScale()
{
    return s_InEventSlowMotionScale;
}

int32_t DebugOptions::ApplyInEventSlowMotionScale(int32_t milliseconds)
{
    return InternalApplyScale(milliseconds, s_InEventSlowMotionScale);
}

void DebugOptions::SetHUDHidden(bool hidden)
{
    s_HUDHidden = hidden;
}

bool DebugOptions::IsHUDHidden()
{
    return s_HUDHidden;
}

}  // namespace debug
}  // namespace zarn

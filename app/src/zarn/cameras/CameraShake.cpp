/*
 * Jitters an offset at random and fades it out over a set length. StartShake loads a fresh clock
 * and the strength; OnUpdate then advances the clock and, while time remains, draws x and y from
 * the object's own generator. At the end it switches the shake off and zeroes the offset, so a
 * finished shake leaves no displacement behind.
 */
#include "zarn/cameras/CameraShake.h"

#include <limits>

#include "qx/log/Guard.h"

namespace zarn {
namespace cameras {

namespace {

qx::log::LogBuffer g_Warn("Cameras/CameraShake/warn", &qx::log::warn, true, false);

// The longest shake whose length in milliseconds still fits an int.
constexpr float kMaxSeconds = static_cast<float>(std::numeric_limits<int>::max() / 1000);

}  // namespace

double ShakeRandom::RandomDoubleUniform()
{
    // From the default seed the first draw is 0.5 - 663608941 / 2^32, about 0.3455. A state of 0
    // would stay 0 and give 0.5 on every draw, which OnUpdate turns into no jitter.
    m_State *= kMultiplier;
    // 2^-32: the signed state becomes -0.5..0.5, then moves up into [0, 1).
    return static_cast<double>(static_cast<int32_t>(m_State)) * (1.0 / 4294967296.0) + 0.5;
}

CameraShake::CameraShake() : CameraShake(ShakeRandom::kDefaultSeed) {}

CameraShake::CameraShake(uint32_t seed)
    : active(false), random(seed), progress(0.0f), strength(0.0f), offset(0.0f, 0.0f, 0.0f)
{
}

void CameraShake::StartShake(float newStrength, float seconds)
{
    QX_FAIL_NOT_FINITE(g_Warn, newStrength, seconds);
    QX_FAIL_COND(newStrength < 0.0f || seconds < 0.0f, g_Warn, newStrength << " m for " << seconds << " s");
    QX_FAIL_COND(seconds > kMaxSeconds, g_Warn, seconds << " s");
    // A fresh interpolator: asking a finished one for 1 again would change
    // nothing, as its target is 1 already.
    progress = Interpolator<float>(0.0f);
    progress.SetTargetValue(1.0f, static_cast<int>(seconds * 1000.0f), kSmoothstep);
    strength = newStrength;
    active = true;
}

void CameraShake::OnUpdate(qx::Timestep step)
{
    if (!active)
        return;
    QX_FAIL_COND(step.GetMilliseconds() < 0, g_Warn, step.GetMilliseconds() << " ms");
    progress.elapsed += step.GetMilliseconds();
    if (progress.elapsed > progress.duration) {
        if (progress.type == kRepeatingCosinePulse) {
            active = false;
            offset = Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f);
            return;
        }
        progress.elapsed = progress.duration;
    }
    if (progress.elapsed < progress.duration) {
        const double fade = 1.0 - progress.GetValue();
        const double s = strength;
        // x takes the first draw and y the second, an order a replay depends on. With strength
        // 0.2, progress 0.5 and a draw of 0.75, x is (0.3 - 0.2) * 0.5 = 0.05.
        const double x = (2.0 * s * random.RandomDoubleUniform() - s) * fade;
        const double y = (2.0 * s * random.RandomDoubleUniform() - s) * fade;
        offset = Vectormath::Aos::Vector3(static_cast<float>(x), static_cast<float>(y), 0.0f);
        return;
    }
    active = false;
    offset = Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f);
}

}  // namespace cameras
}  // namespace zarn

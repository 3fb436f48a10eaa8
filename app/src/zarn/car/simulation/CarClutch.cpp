/*
 * Moves a clutch value between 0 (out) and 1 (in) at a steady rate. PushIn and Release set the
 * direction and the times, Update does the moving, and reaching either end returns the state to
 * idle.
 */
#include "zarn/car/simulation/CarClutch.h"

#include "qx/log/Guard.h"
#include "zarn/car/simulation/EngineLog.h"
#include "zarn/car/sync/EngineState.h"

namespace zarn {
namespace car {

CarClutch::CarClutch() : m_State(kIdle), m_Value(0.0f), m_ReleaseDelay(0.0f), m_Duration(0.0f) {}

// Keeps the current value, so a push that interrupts a release carries on from where the clutch
// stood; from 0.5 it takes half the duration.
void CarClutch::PushIn(float duration)
{
    m_State = kPushingIn;
    m_Duration = duration;
    if (!(duration > 0.0f)) {
        m_Value = 1.0f;
        m_State = kIdle;
    }
}

void CarClutch::Release(float delay, float duration)
{
    m_State = kReleasing;
    m_ReleaseDelay = delay;
    m_Duration = duration;
    if (!(delay > 0.0f) && !(duration > 0.0f)) {
        m_Value = 0.0f;
        m_State = kIdle;
    }
}

void CarClutch::Update(const qx::Timestep& step)
{
    const float seconds = step.GetSeconds();
    if (m_State == kPushingIn) {
        m_Value += m_Duration > 0.0f ? seconds / m_Duration : 1.0f;
        if (m_Value >= 1.0f) {
            // Pinned to exactly 1 because IsPushedIn compares with ==; a finished release is
            // pinned to 0 for IsReleased.
            m_Value = 1.0f;
            m_State = kIdle;
        }
    } else if (m_State == kReleasing) {
        if (m_ReleaseDelay > 0.0f) {
            // The step that uses up the delay does not move the value; the release starts on the
            // next one.
            m_ReleaseDelay -= seconds;
        } else if (m_Duration > 0.0f) {
            m_Value -= seconds / m_Duration;
            if (m_Value <= 0.0f) {
                m_Value = 0.0f;
                m_State = kIdle;
            }
        } else {
            m_Value = 0.0f;
            m_State = kIdle;
        }
    }
}

void CarClutch::PrepareUpdate(multiplayer::ClutchState& out) const
{
    out.state = m_State;
    out.value = m_Value;
    out.releaseDelay = m_ReleaseDelay;
    out.duration = m_Duration;
}

bool CarClutch::ApplyUpdate(const multiplayer::ClutchState& in)
{
    // All checks come before the first store, so a refused record leaves nothing half copied.
    QX_FAIL_COND_V(in.state < kIdle || in.state > kReleasing, g_EngineWarn, false, "clutch state " << in.state);
    QX_FAIL_NOT_FINITE_V(g_EngineWarn, false, in.value, in.releaseDelay, in.duration);
    QX_FAIL_COND_V(in.value < 0.0f || in.value > 1.0f, g_EngineWarn, false, "clutch value " << in.value);
    m_State = static_cast<State>(in.state);
    m_Value = in.value;
    m_ReleaseDelay = in.releaseDelay;
    m_Duration = in.duration;
    return true;
}

}  // namespace car
}  // namespace zarn

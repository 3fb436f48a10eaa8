/*
 * Runs the showroom camera as a state machine on top of the free-look orbit. Each update advances
 * the state's clock, then the fade, then the state, which writes yaw, pitch and distance, and only
 * then lets the base place the eye from them. The end of a shot or of the slow orbit only starts a
 * darkening with a pending state; the fade step makes the switch once the quad is fully black.
 * Without a quad neither the clock nor the fade runs.
 */
#include "zarn/cameras/ShowroomCameraController.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/EngineEvents.h"
#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/Timestep.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/cameras/FadeQuadLayer.h"

namespace zarn {
namespace cameras {

namespace {

using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("Cameras/ShowroomCameraController/warn", &qx::log::warn, true, false);

constexpr float kPi = 3.14159265f;
constexpr float kFreeLookSeconds = 3.0f;
constexpr float kShotSeconds = 5.5f;
constexpr float kOrbitSeconds = 15.0f;
// The quad's alpha per unit of fade progress: half a second reaches black.
constexpr float kAlphaPerFade = 510.0f;
constexpr float kOpaqueAlpha = 255.0f;
constexpr float kRestPitchDegrees = 15.0f;
constexpr float kOrbitYawDegreesPerMillisecond = 0.0075f;
constexpr float kOrbitZoomPerMillisecond = 0.0002f;
// A roll of about 10 degrees about the view axis for the set shots.
constexpr float kShotRollHalfAngleRadians = 0.087f;

// Moves value toward target by at most amount, never past it.
float StepToward(float value, float target, float amount)
{
    return value < target ? std::min(value + amount, target) : std::max(value - amount, target);
}

}  // namespace

ShowroomCameraController::ShowroomCameraController()
    : inputTimer(0.0f), state(ORBIT), stateTime(0.0f), fade(0.0f), fadePhase(2), pendingState(FREE_LOOK)
{
    distance = targetDistance = 0.96f * MAX_ZOOM;
    pitch = targetPitch = kRestPitchDegrees;
    yaw = targetYaw = 0.0f;
    TransitionToState(SHOT_2, false);
    OnUpdate(qx::Timestep(0));
    // Black at first: the view brightens once the quad exists.
    fadePhase = 1;
    fade = 0.5f;
}

ShowroomCameraController::~ShowroomCameraController() {}

void ShowroomCameraController::SetShowroomLayer(qx::Layer& layer)
{
    qx::LayerStack* stack = layer.GetLayerStack();
    QX_FAIL_COND(stack == nullptr, g_Warn, "the layer " << layer.GetName() << " is on no stack");

    // An earlier quad left on its stack would keep its darkness over the
    // showroom for good.
    if (fadeLayer && fadeLayer->GetLayerStack())
        fadeLayer->GetLayerStack()->Remove(fadeLayer);
    fadeLayer = boost::make_shared<FadeQuadLayer>();
    fadeLayer->SetColor(0, 0, 0);
    fadeLayer->SetAlpha(0.0f);
    fadeLayer->SetBlending(64);
    stack->InsertAbove(layer, fadeLayer);
    // A zero step sets the alpha for the present phase at once: after construction 0.5 x 510 =
    // 255, so the view is black before the next update.
    InternalFadeStep(0.0f);
}

void ShowroomCameraController::TransitionToState(State next, bool withFade)
{
    QX_FAIL_COND(next < FREE_LOOK || next > SHOT_5, g_Warn, "state " << static_cast<int>(next));
    if (withFade) {
        // Moves arrive in free look as well; they only renew the timer and must not restart the
        // state's clock.
        if (state == FREE_LOOK)
            return;
        // Orbit and free look share one pose, so this change needs no black. A darkening toward
        // shot 2 is turned round: at alpha 102 the fade becomes 0.2 and the view is clear after
        // 0.2 seconds.
        if (state == ORBIT && next == FREE_LOOK) {
            if (fadePhase != 2) {
                // Brighten from the present darkness.
                fadePhase = 1;
                fade = InternalLayerAlpha() / kAlphaPerFade;
            }
        } else if (next == FREE_LOOK && inputTimer > 0.0f) {
            InternalStartFadeTo(FREE_LOOK);
            return;
        }
    }
    InternalSwitchTo(next);
}

bool ShowroomCameraController::OnEvent(const qx::Event& event)
{
    FreelookCameraController::OnEvent(event);
    const int32_t id = event.GetEventId();
    // A release does not renew the timer, and neither does a finger held still. The timer is set
    // before the transition, which reads it when a shot is to be left.
    if (id == qx::kPointerPressEventId || id == qx::kPointerMoveEventId) {
        inputTimer = kFreeLookSeconds;
        TransitionToState(FREE_LOOK, true);
    }
    return false;
}

void ShowroomCameraController::OnUpdate(const qx::Timestep& step)
{
    if (!fadeLayer) {
        FreelookCameraController::OnUpdate(step);
        return;
    }
    const float milliseconds = static_cast<float>(step.GetMilliseconds());
    // Taken before the fade step, which may switch state and zero stateTime; the shot-end test
    // then fails for that frame, as it needs stateTime at 5.5 or more.
    const float previousStateTime = stateTime;
    stateTime += milliseconds / 1000.0f;
    InternalFadeStep(milliseconds / 1000.0f);
    InternalStateStep(previousStateTime, milliseconds);
    // Without a pose this frame there is nothing to roll: rolling the kept
    // pose again every frame would spin it.
    if (InternalUpdateOrbit(step) && state > ORBIT)
        rotation = rotation * Quat(0.0f, 0.0f, std::sin(kShotRollHalfAngleRadians), std::cos(kShotRollHalfAngleRadians));
}

float ShowroomCameraController::GetMaxZoom() const
{
    return 1.2f * MAX_ZOOM;
}

float ShowroomCameraController::GetMaxPitch() const
{
    return 70.0f;
}

float ShowroomCameraController::GetLookFromDistance() const
{
    // The pull-in starts at 0.3 of the largest pitch, 21 degrees. At 70 degrees it is 3.2 x 0.7 =
    // 2.24, so a distance of 6 becomes 3.76, while 4.8 would give 2.56 and is held at 3.
    return std::max(distance - 3.2f * std::max(pitch / GetMaxPitch() - 0.3f, 0.0f), MIN_ZOOM);
}

bool ShowroomCameraController::AllowInput() const
{
    return state == FREE_LOOK;
}

Vector3 ShowroomCameraController::GetUpVector() const
{
    return Vector3(0.0f, 1.0f, 0.0f);
}

Vector3 ShowroomCameraController::GetLookAtPoint() const
{
    const Vector3 c = FreelookCameraController::GetLookAtPoint();
    const float t = stateTime;
    // Falls from 1 to 0 over six seconds, the 5.5 of a shot plus the half second of darkening.
    // Shot 5 thus ends aimed at the car itself, shot 4 half a unit beside it.
    const float q = 1.0f - t / 6.0f;
    switch (state) {
    case SHOT_2:
        return Vector3(c.getX() - 0.2f + 0.2f * t, c.getY(), c.getZ());
    case SHOT_4:
        return Vector3(c.getX() + 0.5f + q, c.getY(), c.getZ() + 0.8f * q);
    case SHOT_3:
        return Vector3(c.getX(), c.getY() + 0.1f, c.getZ() - 1.5f + t / 3.0f);
    case SHOT_5:
        return Vector3(c.getX() + 0.5f * q, c.getY() + q, c.getZ());
    case FREE_LOOK:
    case ORBIT:
        break;
    }
    return c;
}

float ShowroomCameraController::InternalLayerAlpha() const
{
    return fadeLayer ? fadeLayer->GetAlpha() : 0.0f;
}

void ShowroomCameraController::InternalSwitchTo(State next)
{
    const State previous = state;
    stateTime = 0.0f;
    state = next;
    // Coming from a shot, the pose goes back to a rest distance of 0.8 x 6 = 4.8; between orbit
    // and free look it is kept, so the view does not jump.
    if ((next == ORBIT && previous != FREE_LOOK) || (next == FREE_LOOK && previous != ORBIT)) {
        distance = targetDistance = 0.8f * GetMaxZoom();
        yaw = 0.0f;
        pitch = targetPitch = kRestPitchDegrees;
    }
    fovy = next <= ORBIT ? 55.0f : 45.0f;
}

void ShowroomCameraController::InternalStartFadeTo(State next)
{
    fadePhase = 0;
    pendingState = next;
    // Starts from the quad's present alpha, so asking again during a darkening loses no progress:
    // alpha 102 gives 0.2, leaving 0.3 seconds to black.
    fade = InternalLayerAlpha() / kAlphaPerFade;
}

void ShowroomCameraController::InternalFadeStep(float seconds)
{
    if (!fadeLayer)
        return;
    if (fadePhase == 0) {
        fade += seconds;
        fadeLayer->SetAlpha(std::min(std::max(fade * kAlphaPerFade, 0.0f), kOpaqueAlpha));
        if (fadeLayer->GetAlpha() == kOpaqueAlpha) {
            // Without a fade here: with one, a pending free look reached from a shot would start
            // darkening again instead of switching.
            TransitionToState(pendingState, false);
            fadePhase = 1;
            fade = 0.5f;
        }
    } else if (fadePhase == 1) {
        fade -= seconds;
        fadeLayer->SetAlpha(std::min(std::max(fade * kAlphaPerFade, 0.0f), kOpaqueAlpha));
        if (fadeLayer->GetAlpha() == 0.0f) {
            fadePhase = 2;
            fade = 0.0f;
        }
    } else {
        fadeLayer->SetAlpha(0.0f);
    }
}

void ShowroomCameraController::InternalStateStep(float previousStateTime, float milliseconds)
{
    const float seconds = milliseconds / 1000.0f;
    const float maxZoom = GetMaxZoom();
    switch (state) {
    case FREE_LOOK:
        inputTimer -= seconds;
        if (inputTimer <= 0.0f)
            TransitionToState(ORBIT, false);
        return;
    case ORBIT:
        pitch = StepToward(pitch, kRestPitchDegrees, std::fabs((kRestPitchDegrees - pitch) * milliseconds * 0.001f));
        distance = StepToward(distance, 0.8f * maxZoom, kOrbitZoomPerMillisecond * milliseconds);
        // The targets follow, so the base's easing does not pull the pose back to where the last
        // touch left it.
        targetDistance = distance;
        targetPitch = pitch;
        yaw += kOrbitYawDegreesPerMillisecond * milliseconds;
        if (stateTime > kOrbitSeconds && fadePhase != 0)
            InternalStartFadeTo(SHOT_2);
        return;
    case SHOT_2:
    case SHOT_3:
    case SHOT_4:
    case SHOT_5:
        break;
    }

    // True in one frame per shot: stateTime is set to exactly 5.5, so the next frame's previous
    // time fails the test. The table is indexed by the present state; its first two entries are
    // not reached, as those states have returned above.
    if (previousStateTime < kShotSeconds && kShotSeconds <= stateTime) {
        stateTime = kShotSeconds;
        static const State kNext[] = {FREE_LOOK, ORBIT, SHOT_4, SHOT_5, SHOT_3, ORBIT};
        InternalStartFadeTo(kNext[state]);
    }
    const float u = stateTime / 6.0f;
    const float zoom = 1.2f * maxZoom;
    float shotDistance = 0.0f;
    switch (state) {
    case SHOT_2:
        pitch = 10.0f - 2.0f * u;
        yaw = 20.0f * u - 120.0f;
        shotDistance = zoom * (0.7f - 0.1f * u);
        break;
    case SHOT_4:
        pitch = 2.0f * u + 19.0f;
        yaw = 100.0f + 55.0f * u;
        shotDistance = zoom * (0.65f - 0.1f * std::sin(0.7f * kPi * u) + 0.08f * std::max(u - 0.6f, 0.0f));
        break;
    case SHOT_3:
        pitch = 2.0f * std::sin(kPi * u) + 0.5f;
        yaw = 220.0f - 85.0f * u;
        shotDistance = zoom * (0.7f - 0.1f * std::sin(kPi * u));
        break;
    case SHOT_5: {
        pitch = 15.0f - 10.0f * u;
        yaw = 60.0f + 55.0f * u;
        // Both halves give 0 at u = 0.5, so the distance has no step there: it dips to 0.65 of
        // zoom at u = 0.25 and reaches 0.775 at u = 1.
        const float w = u < 0.5f ? -0.05f * std::sin(2.0f * kPi * u) : 0.15f * (u - 0.5f);
        shotDistance = zoom * (0.7f + w);
        break;
    }
    case FREE_LOOK:
    case ORBIT:
        break;
    }
    targetPitch = pitch;
    distance = targetDistance = shotDistance;
}

}  // namespace cameras
}  // namespace zarn

/*
 * Swings the camera from behind the police car to behind the racer and back while the simulation
 * is slowed, then hands over to the in-game camera. One clock, advanced on frame updates, drives
 * the speed curve, the view blend, the flash at kHoldSeconds and the handover at kReturnSeconds.
 * Activation sets the driver states, creates the camera and turns two sound categories down;
 * OnFinish brings sound and speed back. Two flags keep the flash and the handover to once per run
 * until OnReset clears them.
 */
#include "zarn/event/state/SpawnCrackdownOpponentCinematicComponent.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/DumbCameraController.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/CinematicView.h"
#include "zarn/track/TrackCarDirection.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {
namespace state {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

namespace {

// 1 / 0.15 s and 1 / 0.13 s, as the ease was tuned.
constexpr float kSwingInPerSecond = 6.6666665f;
// Seconds spent in a swing times its rate give the fraction done: 0.065 s into the swing back is
// 0.065 * 7.692308 = 0.5.
constexpr float kSwingBackPerSecond = 7.692308f;

// Smoothstep from the slowest speed (d = 0) to full speed (d = 1).
float EasedSpeed(float d)
{
    // The curve is only valid from 0 to 1; outside that range the cubic turns back, so the
    // fraction is clamped first. At d = 0.5 the factor is 0.25 * 2 = 0.5, halfway between the
    // slowest and full speed.
    d = std::min(1.0f, std::max(0.0f, d));
    const float speed = SpawnCrackdownOpponentCinematicComponent::kSlowestSpeed +
                        (1.0f - SpawnCrackdownOpponentCinematicComponent::kSlowestSpeed) * d * d * (3.0f - 2.0f * d);
    // Clamped again so that rounding cannot carry the speed outside its range.
    return std::min(1.0f, std::max(SpawnCrackdownOpponentCinematicComponent::kSlowestSpeed, speed));
}

}  // namespace

const wchar_t* const SpawnCrackdownOpponentCinematicComponent::kTyreSoundCategory = L"sounds/in_game/tyres";
const wchar_t* const SpawnCrackdownOpponentCinematicComponent::kPowerUpSoundCategory = L"sounds/in_game/powerups";

SpawnCrackdownOpponentCinematicComponent::SpawnCrackdownOpponentCinematicComponent()
    : m_FlashPlayed(false), m_CrossFadeStarted(false)
{
    // The default length; scene data read through LoadData can replace it, which is why
    // OnFrameUpdate asks IsFinished instead of comparing with kTriggerSeconds.
    SetTriggerTime(kTriggerSeconds);
}

SpawnCrackdownOpponentCinematicComponent::~SpawnCrackdownOpponentCinematicComponent() = default;

const cs::ComponentType* SpawnCrackdownOpponentCinematicComponent::Type()
{
    return cs::DefineComponentType<SpawnCrackdownOpponentCinematicComponent>(
        L"SpawnCrackdownOpponentCinematicComponent", TimedCallbackComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* SpawnCrackdownOpponentCinematicComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SpawnCrackdownOpponentCinematicComponent::Create()
{
    return cs::component_ptr<cs::Component>(new SpawnCrackdownOpponentCinematicComponent());
}

void SpawnCrackdownOpponentCinematicComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                                           const qx::serialization::Object& record,
                                                           cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<SpawnCrackdownOpponentCinematicComponent> cinematic =
            cs::component_ptr_cast<SpawnCrackdownOpponentCinematicComponent>(component))
        cinematic->LoadData(deserializer, record);
}

void SpawnCrackdownOpponentCinematicComponent::LoadData(cs::ISceneLookup& lookup,
                                                        const qx::serialization::Object& record)
{
    TimedCallbackComponent::LoadData(lookup, record);
}

// The phases are tested in rising order, so kHoldSeconds, kReturnSeconds and kTriggerSeconds must
// not decrease. The first phase runs the ease backwards: at 0 s the fraction is 1 and the speed
// full, at 0.075 s it is 0.5, and at 0.15 s it would be 0, the slowest speed.
float SpawnCrackdownOpponentCinematicComponent::SimulationSpeedAt(float seconds)
{
    if (seconds < kHoldSeconds)
        return EasedSpeed(1.0f - seconds * kSwingInPerSecond);
    if (seconds < kReturnSeconds)
        return kSlowestSpeed;
    if (seconds < kTriggerSeconds)
        return EasedSpeed((seconds - kReturnSeconds) * kSwingBackPerSecond);
    // Not a speed but a mark for "leave it alone"; callers must test for it, as OnFrameUpdate does
    // with speed >= 0.
    return -1.0f;
}

void SpawnCrackdownOpponentCinematicComponent::InternalSetSimulationSpeed(float speed) const
{
    const CinematicStateComponent* owner = GetOwner();
    if (owner && owner->GetCinematicServices().m_SetSimulationSpeed)
        owner->GetCinematicServices().m_SetSimulationSpeed(speed);
}

void SpawnCrackdownOpponentCinematicComponent::InternalStartCategoryFade(const wchar_t* category, float volume) const
{
    const CinematicStateComponent* owner = GetOwner();
    const RaceComponent* race = owner ? owner->GetRaceComponent() : nullptr;
    if (race && race->GetServices().m_StartCategoryFade)
        race->GetServices().m_StartCategoryFade(category, volume, kSoundFadeSpeed);
}

void SpawnCrackdownOpponentCinematicComponent::OnActivate()
{
    TimedCallbackComponent::OnActivate();
    CinematicStateComponent* owner = GetOwner();
    // Without an owner there is no camera, and UpdateCamera then returns early on each step.
    if (!owner)
        return;
    if (RaceComponent* race = owner->GetRaceComponent())
        race->SetDriverStates(kLocalDriverState, kOtherDriverState, kTrafficUnchanged);

    m_Camera = boost::make_shared<cameras::DumbCameraController>();
    m_Camera->fovy = kCameraFovyDegrees;
    // A missing car is logged but does not stop the cinematic, because UpdateCamera can work from
    // the one view that is valid.
    if (!owner->GetRacer())
        QX_LOG(warn) << "SpawnCrackdownOpponentCinematicComponent: no racer; the camera stays with the police car\n";
    if (!owner->GetCop())
        QX_LOG(warn) << "SpawnCrackdownOpponentCinematicComponent: no police car; the camera stays with the racer\n";
    if (const boost::shared_ptr<cameras::CameraControllerManager> cameras = owner->GetCameraControllerManager())
        cameras->CrossFadeTo(m_Camera, kCrossFadeInSeconds, false);
    // Aims the new camera now, so that the cross fade has a view to go to before the first fixed
    // step.
    UpdateCamera();
    FadeOutSoundEffects();
}

void SpawnCrackdownOpponentCinematicComponent::OnReset()
{
    TimedCallbackComponent::OnReset();
    // No other function of this class clears these flags; until this runs, a flash and a handover
    // already spent are not repeated.
    m_FlashPlayed = false;
    m_CrossFadeStarted = false;
}

void SpawnCrackdownOpponentCinematicComponent::OnFixedUpdate(const qx::Timestep&)
{
    // The clock advances in OnFrameUpdate, so several fixed steps within one frame use the same
    // blend fraction but follow the cars' latest track positions.
    UpdateCamera();
}

void SpawnCrackdownOpponentCinematicComponent::OnFrameUpdate(const qx::Timestep& step)
{
    InternalAdvance(step);
    // Finished, the race runs at full speed; a trigger read from data that
    // ends the cinematic inside the hold must not slow it again.
    if (IsFinished())
        return;
    const float t = GetCurrentTime();
    const float speed = SimulationSpeedAt(t);
    if (speed >= 0.0f)
        InternalSetSimulationSpeed(speed);

    CinematicStateComponent* owner = GetOwner();
    // A frame seldom lands exactly on a threshold, so the test is "at or past" with a flag against
    // repeats. One long frame may pass both thresholds and start the flash and the handover
    // together.
    if (!m_FlashPlayed && t >= kHoldSeconds) {
        m_FlashPlayed = true;
        PlayCinematicFlash(owner, kFlashSeconds);
    }
    if (!m_CrossFadeStarted && t >= kReturnSeconds) {
        m_CrossFadeStarted = true;
        // The length is what remains until kCrossFadeEndSeconds, so the fade ends at the same
        // moment however late the frame is: one 0.02 s late starts a fade 0.02 s shorter.
        HandOverToInGameCamera(owner, kCrossFadeEndSeconds - t, false);
    }
}

void SpawnCrackdownOpponentCinematicComponent::OnFinish()
{
    FadeInSoundEffects();
    InternalSetSimulationSpeed(1.0f);
}

// Keep the categories the same as in FadeInSoundEffects; one turned down only here would stay at
// its lowered volume after the cinematic.
void SpawnCrackdownOpponentCinematicComponent::FadeOutSoundEffects()
{
    InternalStartCategoryFade(kTyreSoundCategory, kTyreVolumeDuring);
    InternalStartCategoryFade(kPowerUpSoundCategory, kPowerUpVolumeDuring);
}

void SpawnCrackdownOpponentCinematicComponent::FadeInSoundEffects()
{
    InternalStartCategoryFade(kTyreSoundCategory, kTyreVolumeAfter);
    InternalStartCategoryFade(kPowerUpSoundCategory, kPowerUpVolumeAfter);
}

// Returns false without writing eye or target when the driver or its track position is missing, so
// the result must be checked before they are used.
bool SpawnCrackdownOpponentCinematicComponent::CalculateCameraValuesBehindDriver(const DriverPtr& driver, Vector3& eye,
                                                                                 Vector3& target) const
{
    if (!driver || !driver->GetTrackPositionComponent())
        return false;
    const track::TrackPositionComponent& position = *driver->GetTrackPositionComponent();
    const Vector3& p = position.pointInfo.position;
    // The tangent follows the path, not the car, so it is turned round for a car driving backwards
    // along it. With a tangent of (0, 0, 1) and the car at z = 50, the eye's z is 50 minus the
    // back distance, or 50 plus it when the direction is Backwards.
    const Vector3 t = position.GetDirection() == track::TrackCarDirection::Backwards ? -position.pointInfo.tangent
                                                                                     : position.pointInfo.tangent;
    eye = Vector3(p.getX() - kBehindViewBackMetres * t.getX(), kEyeHeightMetres,
                  p.getZ() - kBehindViewBackMetres * t.getZ());
    target = Vector3(p.getX(), p.getY() + kBehindViewLookUpMetres, p.getZ());
    return true;
}

void SpawnCrackdownOpponentCinematicComponent::UpdateCamera()
{
    // From kTriggerSeconds on the camera keeps its last aim.
    const float t = GetCurrentTime();
    const CinematicStateComponent* owner = GetOwner();
    if (!m_Camera || !owner || t >= kTriggerSeconds)
        return;
    CinematicView cop;
    CinematicView racer;
    cop.valid = CalculateCameraValuesBehindDriver(owner->GetCop(), cop.eye, cop.target);
    racer.valid = CalculateCameraValuesBehindDriver(owner->GetRacer(), racer.eye, racer.target);

    CinematicView view;
    // These are the same limits as in SimulationSpeedAt, which keeps the swing in step with the
    // slowdown; change them together. At 0.03 s the first blend is 0.03 * 6.6666665 = 0.2 of the
    // way from the police car to the racer.
    if (t < kHoldSeconds)
        view = CinematicView::Blend(cop, racer, t * kSwingInPerSecond);
    else if (t < kReturnSeconds)
        view = racer.valid ? racer : cop;
    else
        view = CinematicView::Blend(racer, cop, (t - kReturnSeconds) * kSwingBackPerSecond);
    // With neither car to look at, the camera is not aimed and stays as it was.
    if (view.valid)
        UpdateCamera(view.eye, view.target);
}

void SpawnCrackdownOpponentCinematicComponent::UpdateCamera(const Vector3& eye, const Vector3& target)
{
    if (m_Camera)
        AimCinematicCamera(*m_Camera, GetOwner(), eye, target);
}

}  // namespace state
}  // namespace event
}  // namespace zarn

/*
 * Activating the gadget first releases the owner's own car, then makes one pass over the race's
 * drivers, comparing squared distances from the owner to decide who is jammed and whether the
 * minimap goes dark. That pass also settles success, which sets m_Remaining, the countdown that
 * OnUpdateActive runs down to end the activity. The model runs on its own clock: both update
 * methods move it with the car and advance its clip, so it can outlast the countdown until
 * OnAnimTrigger hides it.
 */
#include "zarn/powerups/JammerPowerUp.h"

#include "general/models/Model.h"
#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Matrix4.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpRace.h"

namespace zarn {
namespace powerups {

namespace cs = qx::componentsold;
namespace clips = car::effectclips;
using Vectormath::Aos::Vector3;

namespace {

typedef qx::BaseEvent<JammerPowerUp::kEMPLockBrokenEventId, &qx::_BaseEventName> EMPLockBrokenEvent;

const debug::Tweaks& Tuning()
{
    return *debug::Tweaks::GetInstance();
}

}  // namespace

const wchar_t* const JammerPowerUp::kEffectModelFile = L"/published/models/cars/fx_radarjam.m3g";

JammerPowerUp::JammerPowerUp() : PowerUp(Jammer), m_Model(new Model())
{
    // m_Model is created in the initialiser and never replaced, so the other methods test only its
    // animPlayer and rootGroup, which a failed load can leave empty.
    m_Model->Load(qx::String(kEffectModelFile), 0);
    if (m_Model->animPlayer)
        m_Model->animPlayer->triggerListener = this;
    car::effectmodel::SetShown(m_Model.get(), false);
}

JammerPowerUp::~JammerPowerUp()
{
    // The model may outlive the gadget in the race world's hands.
    if (m_Model->animPlayer && m_Model->animPlayer->triggerListener == this)
        m_Model->animPlayer->triggerListener = nullptr;
}

// Without a driver or a sound component the line is dropped silently, so callers need no checks of
// their own.
void JammerPowerUp::PlayVO(const qx::String& line, int priority)
{
    car::RaycastDriver* driver = GetDriver();
    if (driver && driver->GetSoundComponent())
        driver->GetSoundComponent()->PlayVOCareer(L"jammer/" + line, priority);
}

void JammerPowerUp::PlayChargedVO()
{
    PlayVO(L"charged", car::CarSoundComponent::kVOPriorityBackground);
}

void JammerPowerUp::PlayRechargingVO()
{
    PlayVO(L"charging", car::CarSoundComponent::kVOPriorityBackground);
}

void JammerPowerUp::OnActivate()
{
    car::RaycastDriver* owner = GetDriver();
    // Cleared before the owner check, so an activation without a driver leaves no time over from
    // an earlier one.
    m_Remaining = 0.0f;
    if (!owner)
        return;
    // Free of every lock first: a disable from an EMP hit, the EMP itself.
    if (owner->GetPowerUpManager())
        owner->GetPowerUpManager()->EnablePowerUps();
    if (owner->IsAffectedByPowerUp(EMP))
        owner->OnCancelPowerUp(EMP);

    IPowerUpRace& race = InternalRace();
    const car::Driver* player = race.GetPlayerDriver();
    const Vector3 origin = GetOpponentTransform(owner).getTranslation();
    // Both ranges are tuned as squares to match lengthSqr and avoid a root: with a range of 150 m
    // the limit is 22500, so a car 100 m away (10000) is jammed and one exactly at 150 m is not.
    const float jamRangeSquared = Tuning().m_PowerUpsJammerRangeSquared;
    const float miniMapRangeSquared = Tuning().m_PowerUpsJammerMaxRangeSquared;
    bool success = false;
    for (const DriverPtr& listed : race.GetDrivers()) {
        car::Driver* driver = listed.get();
        if (!driver || driver == owner || !driver->IsEnabled())
            continue;
        const float squared = Vectormath::Aos::lengthSqr(GetOpponentTransform(driver).getTranslation() - origin);
        if (squared < jamRangeSquared) {
            // The EMP's state and target are read before OnHitByPowerUp, so nothing the hit does
            // to that driver's gadgets can hide a lock that was on the owner.
            const boost::shared_ptr<PowerUpManager>& manager = driver->GetPowerUpManager();
            const PowerUp* emp = manager ? manager->GetPowerUpUnsafe(EMP) : nullptr;
            if (emp && manager->IsPowerUpActive(EMP) && emp->GetTarget() == owner)
                owner->PostEvent(EMPLockBrokenEvent());
            driver->OnHitByPowerUp(Jammer);
            // Jamming traffic alone is no success.
            success = success || !driver->IsTraffic();
        }
        // Tested apart from the jam range: a player beyond jamming distance but inside this wider
        // range still loses the minimap, and that alone makes the activation a success.
        if (squared < miniMapRangeSquared && driver == player) {
            race.PostToHUD(PowerUpDisableMiniMapEvent(Jammer, owner == player));
            success = true;
        }
    }

    if (owner->GetSoundComponent())
        owner->GetSoundComponent()->StartJammerSound();
    if (success) {
        owner->OnPowerUpSuccessful(Jammer);
        m_Remaining = Tuning().m_PowerUpsJammerDisableTime;
        PlayVO(L"activated", car::CarSoundComponent::kVOPriorityUrgent);
    } else {
        owner->OnPowerUpFailure(Jammer);
        m_Remaining = 0.0f;
        PlayVO(L"failed", car::CarSoundComponent::kVOPriorityBackground);
    }
    // Runs after a failure too, so the effect shows whatever the outcome.
    InternalShowModel();
}

void JammerPowerUp::InternalShowModel()
{
    if (!m_Model->rootGroup)
        return;
    car::RaycastDriver* owner = GetDriver();
    const cs::Actor* driverActor = owner ? owner->GetActor().get() : nullptr;
    // Joining is tried only while the model has no parent, so a failed join is retried at the next
    // activation. The car's transform is fetched only on a successful join and kept from then on.
    if (!m_Model->rootGroup->GetParent() && car::effectmodel::JoinRaceWorld(driverActor, m_Model.get())) {
        const boost::shared_ptr<cs::Actor> actor = owner ? owner->GetCarActor() : nullptr;
        if (actor)
            m_CarTransform = cs::component_ptr<cs::transforms::TransformComponent>(actor->GetTransformComponent(), actor);
    }
    // Restarted on each activation, because the clip of an earlier one may still be playing or may
    // have ended.
    car::effectmodel::Play(m_Model.get(), clips::kActivate, clips::kRestartFlags);
    car::effectmodel::SetShown(m_Model.get(), true);
}

void JammerPowerUp::InternalFollowCar(const qx::Timestep& step)
{
    // Without a car transform the model stays where it is, but its clip still advances, so its end
    // trigger can still arrive. Advance takes milliseconds, whereas m_Remaining counts seconds.
    if (m_CarTransform && m_Model->rootGroup)
        m_Model->rootGroup->SetTransformTo(m_CarTransform->GetWorldTransform());
    car::effectmodel::Advance(m_Model.get(), static_cast<float>(step.GetMilliseconds()));
}

bool JammerPowerUp::OnUpdateActive(const qx::Timestep& step)
{
    InternalFollowCar(step);
    m_Remaining -= step.GetSeconds();
    // A failed activation (nothing left) ends on its first step.
    return m_Remaining < 0.0f;
}

void JammerPowerUp::OnUpdateInactive(const qx::Timestep& step)
{
    // The clip plays out after the activity.
    if (car::effectmodel::IsShown(m_Model.get()))
        InternalFollowCar(step);
}

void JammerPowerUp::OnAnimTrigger(const qx::String& name, AnimPlayer3D* player)
{
    // The null test matters because a model without an animPlayer would otherwise match a null
    // player.
    if (player && player == m_Model->animPlayer.get() && name == clips::kEndActivate)
        car::effectmodel::SetShown(m_Model.get(), false);
}

void JammerPowerUp::OnDeactivate()
{
    car::RaycastDriver* owner = GetDriver();
    if (owner && owner->GetSoundComponent())
        owner->GetSoundComponent()->StopJammerSound();
    PlayVO(L"succeeded", car::CarSoundComponent::kVOPriorityNormal);
}

void JammerPowerUp::Cancel()
{
    PowerUp::Cancel();
    OnDeactivate();
    // Hiding comes last and also stops OnUpdateInactive from advancing the clip, since that runs
    // only while the model is shown.
    car::effectmodel::SetShown(m_Model.get(), false);
}

}  // namespace powerups
}  // namespace zarn

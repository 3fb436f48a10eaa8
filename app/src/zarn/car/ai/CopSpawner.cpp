/*
 * Keeps one police car in the race by moving it through off, waiting, in play, respawning and
 * wrecked. EnableCop starts a countdown, and UpdateCop runs it and calls SpawnCop, which puts the
 * car on the racer's current path at the racer's speed. A car in play that falls too far behind is
 * placed again near the racer; a wreck stays until the racer has left it behind, then the
 * countdown starts afresh. The respawning state lasts only for the SpawnCop call, which reads it
 * to tell a catch-up from a fresh spawn.
 */
#include "zarn/car/ai/CopSpawner.h"

#include <algorithm>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "vectormath/Matrix4.h"
#include "zarn/car/ai/CopAILog.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

using Vectormath::Aos::Vector3;

namespace {

typedef qx::componentsold::component_ptr<track::PathComponent> PathPtr;

// Null when the driver has no track position or is on no path; callers must test for that.
PathPtr MainPathOf(const RaycastDriver& driver)
{
    const qx::componentsold::component_ptr<track::TrackPositionComponent>& position =
        driver.GetTrackPositionComponent();
    if (!position || !position->currentPath)
        return PathPtr();
    return position->currentPath->GetMainPath();
}

}  // namespace

CopSpawner::CopSpawner(const boost::shared_ptr<RaycastDriver>& police, const boost::function<void()>& onWrecked,
                       const boost::function<void()>& onSpawned, bool backwards)
    : m_Police(police), m_OnWrecked(onWrecked), m_OnSpawned(onSpawned), m_Backwards(backwards)
{
    // Looked up once, here. Without a vehicle or a health component m_Health stays null, and the
    // wreck test in UpdateCop is skipped.
    if (m_Police && m_Police->GetVehicle())
        m_Health = m_Police->GetVehicle()->FindComponent<HealthComponent>();
}

void CopSpawner::EnableCop()
{
    // Only the state and the timer change; the car itself is left alone until SpawnCop. A second
    // call restarts the countdown.
    m_State = StateWaitingToSpawn;
    m_Timer = kEnableDelaySeconds;
}

void CopSpawner::DisableCop()
{
    // Set before the null check, so that updates stop even without a car.
    m_State = StateOff;
    if (!m_Police)
        return;
    if (m_Police->GetController())
        m_Police->GetController()->SetActive(false);
    // A kinematic body is not moved by forces while the car is out of play; SpawnCop makes it
    // dynamic again.
    if (m_Police->GetRigidBody())
        m_Police->GetRigidBody()->EnableKinematic();
    m_Police->SetEnabled(false);
    if (m_Police->GetSoundComponent())
        m_Police->GetSoundComponent()->StopSirenSound();
}

void CopSpawner::OnEndCopCrashCinematic()
{
    if (m_Police && m_Police->GetPowerUpManager())
        m_Police->GetPowerUpManager()->CancelAllPowerUps();
    // Leaving the in-play state is what stops UpdateCop from calling m_OnWrecked. The wreck stays
    // where it is until the racer is far enough away.
    m_State = StateWrecked;
    InternalSetSiren(false);
}

void CopSpawner::UpdateCop(const qx::Timestep& step, const boost::shared_ptr<RaycastDriver>& racer)
{
    // The states below dereference the racer, so this check has to come first.
    QX_FAIL_COND(!racer, g_CopAIWarn, "no racer");
    if (!m_Police)
        return;
    switch (m_State) {
    case StateWaitingToSpawn:
        m_Timer -= step.GetSeconds();
        // Steps of a tenth of a second leave a few float roundings over a
        // whole number of seconds: 3 s of them must spawn at 3 s, not a
        // step later.
        if (m_Timer <= kTimerToleranceSeconds)
            SpawnCop(*racer);
        break;
    case StateInPlay: {
        // The race mode starts the crash cinematic; until its end moves the
        // state on, the callback runs at every update.
        if (m_Health && m_Health->GetHealth() <= 0.0f && m_OnWrecked)
            m_OnWrecked();
        const float d = CalculatedSplineDistanceBetweenCopRacer(*racer);
        // The distance runs from the racer to the police car along the main path, so its sign
        // swaps meaning when racing backwards. With a respawn distance of 200, -250 respawns the
        // car in a forward race and +250 does not; backwards it is the other way round.
        const bool behind = m_Backwards ? d > 0.0f : d < 0.0f;
        if (std::fabs(d) >= debug::Tweaks::GetInstance()->m_AICopRespawnDistance && behind &&
            !m_Police->IsFlipped(qx::Timestep(0))) {
            // Has to be set before SpawnCop, which reads it to keep the car on the side it was on
            // and to leave out the m_OnSpawned call.
            m_State = StateRespawning;
            SpawnCop(*racer);
        }
        break;
    }
    case StateWrecked: {
        const Vector3 gap = m_Police->GetCarPosition() - racer->GetCarPosition();
        // A straight-line distance, not one along the track, compared squared to save the root.
        if (lengthSqr(gap) > kWreckRemoveDistanceSquared) {
            m_Police->SetEnabled(false);
            m_State = StateWaitingToSpawn;
            m_Timer = kWreckRespawnDelaySeconds;
        }
        break;
    }
    default:
        break;
    }
}

float CopSpawner::CalculatedSplineDistanceBetweenCopRacer(const RaycastDriver& racer) const
{
    const PathPtr main = MainPathOf(racer);
    // The 0 returned when a position is unknown counts as neither behind nor ahead in UpdateCop,
    // so it never causes a respawn.
    if (!main || !m_Police || !m_Police->GetTrackPositionComponent() ||
        !m_Police->GetTrackPositionComponent()->currentPath)
        return 0.0f;
    return main->GetSignedDistance(racer.GetTrackPositionComponent()->GetMainPathDistance(),
                                   m_Police->GetTrackPositionComponent()->GetMainPathDistance());
}

float CopSpawner::CalculateCopSpawnSplineDistance(const RaycastDriver& racer) const
{
    const qx::componentsold::component_ptr<track::TrackPositionComponent>& position = racer.GetTrackPositionComponent();
    const PathPtr main = MainPathOf(racer);
    if (!main)
        return 0.0f;
    const float r = position->GetMainPathDistance();
    // A fresh spawn lands ahead of the racer in the direction of the race, which is towards
    // smaller distances when racing backwards.
    float offset = m_Backwards ? -kSpawnDistance : kSpawnDistance;
    if (m_State == StateRespawning) {
        // Which side the police car is on, the shorter way round: raw
        // main-path distances would put a car that fell behind across the
        // start line ahead of the racer.
        offset = CalculatedSplineDistanceBetweenCopRacer(racer) < 0.0f ? -kSpawnDistance : kSpawnDistance;
    }
    // Normalising wraps the sum round the lap: on a 1000 m loop, a racer at 980 with an offset of
    // 50 gives 30. The result is then mapped to the racer's current path, because SpawnCop looks
    // the point up there and not on the main path.
    return position->currentPath->MapMainPathToCurrentPath(main->GetNormalisedDistance(r + offset));
}

void CopSpawner::SpawnCop(const RaycastDriver& racer)
{
    if (!m_Police)
        return;
    const qx::componentsold::component_ptr<track::TrackPositionComponent>& racerPosition =
        racer.GetTrackPositionComponent();
    // A spawn refused here leaves the state unchanged, so a waiting car tries again at the next
    // update.
    QX_FAIL_COND(!racerPosition || !racerPosition->currentPath, g_CopAIWarn, "the racer is off the track");
    const PathPtr path = racerPosition->currentPath;
    // Worked out before anything is changed: a respawn depends on m_State and on the police car's
    // old track position, and both are overwritten below.
    const float s = CalculateCopSpawnSplineDistance(racer);
    const track::TrackSplinePointInfo point = path->GetSplinePointInfo({s, 0.0f});

    const qx::componentsold::component_ptr<track::TrackPositionComponent>& position =
        m_Police->GetTrackPositionComponent();
    if (position) {
        // The track position moves together with the body, so that distances measured next start
        // from the new place and not from the one the car was taken from.
        position->currentPath = path;
        position->pathCoordinate = point.coordinate;
        position->pointInfo = point;
    }
    Vector3 place = point.position;
    // The spline point lies on the track, so the car is raised by its rest height to stand on it
    // instead of in it.
    if (m_Police->GetCar())
        place += Vector3(0.0f, m_Police->GetCar()->GetChassisRestHeight(), 0.0f);
    Vector3 facing = normalize(point.tangent);
    if (m_Backwards)
        facing = -facing;

    // Without this a wrecked car would come back with no health, and the next update would report
    // it wrecked again.
    if (m_Health)
        m_Health->ResetHealth();
    // Only a fresh spawn is announced; a car brought back after falling behind is still the same
    // chase.
    if (m_State != StateRespawning && m_OnSpawned)
        m_OnSpawned();
    m_State = StateInPlay;
    if (m_Police->GetAIController())
        m_Police->GetAIController()->Reset();

    // The body becomes dynamic again before it is given velocities, which a kinematic one would
    // not follow as a simulated body does.
    if (m_Police->GetRigidBody())
        m_Police->GetRigidBody()->DisableKinematic();
    m_Police->SetEnabled(true);
    m_Police->SetCarPosition(place);
    m_Police->SetCarToFaceDown(facing);
    // The car matches the racer's speed at once, 30 for 30. A negative speed is raised to 0, so a
    // reversing racer does not send the police car off backwards.
    m_Police->SetCarVelocity(facing * std::max(racer.GetSpeed(), 0.0f));
    // Clears any spin left over from a crash or from before the move.
    m_Police->SetCarAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
    InternalSetSiren(true);
}

// Switches the car's siren flag and its sound together; a car without a sound component just gets
// the flag.
void CopSpawner::InternalSetSiren(bool on)
{
    if (!m_Police)
        return;
    m_Police->SetSirenOn(on);
    if (const qx::componentsold::component_ptr<CarSoundComponent>& sound = m_Police->GetSoundComponent()) {
        if (on)
            sound->StartSirenSound();
        else
            sound->StopSirenSound();
    }
}

}  // namespace car
}  // namespace zarn

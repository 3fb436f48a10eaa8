/*
 * Puts a roadblock on the track for one driver, fades it in and out and settles who hit or evaded
 * it. OnActivate picks a target, takes a slot from the track's object manager and collects the
 * rigid bodies; OnUpdateActive steps the fades and ends the use once each car in play lets the
 * bodies go. OnRoadBlockHit fills m_HitDrivers and m_Succeeded, which later decide who is told of
 * an evasion and whether OnDeactivate reports a failure. A remote copy takes the same path, but
 * with the slot from the peer's record.
 */
#include "zarn/powerups/RoadBlockPowerUp.h"

#include <algorithm>
#include <cmath>

#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/LogBuffer.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpRace.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/powerups/RoadObjects.h"
#include "zarn/powerups/ids/EventIds.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace powerups {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

const char* const RoadblockPowerUp::kTraceChannel = "RoadblockPowerUp/trace";

namespace {

qx::log::LogBuffer g_Trace(RoadblockPowerUp::kTraceChannel, &qx::log::trace, true, false);
qx::log::LogBuffer g_Warn("PowerUps/RoadblockPowerUp/warn", &qx::log::warn, true, false);

// A player's overdrive smashing through a roadblock; no payload.
typedef qx::BaseEvent<kRoadblockBrokenEventId, &qx::_BaseEventName> RoadblockBrokenEvent;

typedef cs::component_ptr<cs::m3g::MeshComponent> MeshPtr;

// A null actor gives an empty list, so SetAlpha can be called without checking the roadblock
// first.
orvostl::vector<MeshPtr> MeshesOf(const RoadblockPowerUp::ActorPtr& actor)
{
    orvostl::vector<MeshPtr> meshes;
    if (actor)
        actor->GetComponentsInChildren<cs::m3g::MeshComponent>(actor, meshes);
    return meshes;
}

void SetAlpha(const RoadblockPowerUp::ActorPtr& actor, float alpha)
{
    for (const MeshPtr& mesh : MeshesOf(actor)) {
        if (mesh && mesh->GetMesh())
            mesh->GetMesh()->SetAlphaFactor(alpha);
    }
}

// A ramp over seconds of tuning, in whole milliseconds; a duration that is
// not a finite, positive time is none (the ramp is at its end at once).
int RampMilliseconds(float seconds)
{
    const float ms = seconds * 1000.0f;
    // 0.5 seconds gives 500. The cap of 3600000 ms, one hour, keeps the conversion to int within
    // range, and NaN or a negative time ends up as 0.
    return std::isfinite(ms) && ms > 0.0f ? static_cast<int>(std::min(ms, 3600000.0f)) : 0;
}

void StartRamp(Interpolator<float>& ramp, float from, float to, int duration)
{
    ramp.type = kLinear;
    ramp.from = from;
    ramp.to = to;
    ramp.elapsed = 0;
    ramp.duration = duration;
}

void AdvanceRamp(Interpolator<float>& ramp, const qx::Timestep& step)
{
    // Widened: a step of any length only runs the ramp to its end.
    const int64_t elapsed = static_cast<int64_t>(ramp.elapsed) + std::max<int32_t>(0, step.GetMilliseconds());
    // Elapsed never passes the duration: at 990 of 1000 ms a step of 16 gives 1000, not 1006. The
    // fades rely on this to recognise their end.
    ramp.elapsed = static_cast<int>(std::min<int64_t>(elapsed, ramp.duration));
}

bool IsCarInPlay(const car::Driver& driver)
{
    return driver.GetActor() && driver.GetActor()->IsEnabled();
}

car::CarSoundComponent* SoundOf(const car::Driver* driver)
{
    // A null driver or one of another type casts to null, so callers need only test the result.
    const car::RaycastDriver* raycast = dynamic_cast<const car::RaycastDriver*>(driver);
    return raycast ? raycast->GetSoundComponent().get() : nullptr;
}

}  // namespace

const void* RoadblockPowerUp::SlotUser::GetDriver() const
{
    // The object manager is handed this small user object instead of the gadget, and it answers
    // with the gadget's driver.
    return m_Gadget.PowerUp::GetDriver();
}

RoadblockPowerUp::RoadblockPowerUp(track::SpecialObjectManager* objects)
    : PowerUp(Roadblock), m_Objects(objects), m_SlotUser(*this)
{
}

RoadblockPowerUp::~RoadblockPowerUp()
{
    // A race torn down with the roadblock standing must not leave the
    // manager, which lives on, with this gadget among its users.
    InternalDisable(m_CurrentRoadblock);
    InternalDisable(m_FadingRoadblock);
    InternalUnregister();
}

track::SpecialObjectManager* RoadblockPowerUp::InternalObjects() const
{
    return GetRoadObjects(m_Objects, InternalSimulationHost());
}

track::SpecialObjectManager* RoadblockPowerUp::InternalHolder() const
{
    // The record that took the roadblock; asked again only when none did.
    // The gadget may be going with its car, which it must not ask then.
    return m_HeldBy ? m_HeldBy : InternalObjects();
}

void RoadblockPowerUp::InternalDisable(ActorPtr& roadblock)
{
    // An empty pointer is skipped, so callers need not know whether a roadblock stands. The
    // reference is dropped even when there is no manager to ask.
    if (!roadblock)
        return;
    if (track::SpecialObjectManager* objects = InternalHolder())
        objects->DisableRoadBlock(roadblock);
    roadblock.reset();
}

void RoadblockPowerUp::InternalUnregister()
{
    // The flag makes the release happen once per registration, although both OnDeactivate and the
    // destructor call this.
    if (!m_Registered)
        return;
    m_Registered = false;
    if (track::SpecialObjectManager* objects = InternalHolder())
        objects->EndRoadBlock(&m_SlotUser);
}

void RoadblockPowerUp::PrepareUpdate(multiplayer::PowerupUpdate& update) const
{
    PowerUp::PrepareUpdate(update);
    // The placed flag is a single byte inside the word array. The slot word is written only when
    // that flag is 1, so a reader must check the flag before it uses the slot.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(update.words);
    bytes[kPlacedByteOffset] = m_Placed ? 1 : 0;
    if (m_Placed)
        update.words[kSlotWord] = m_SlotIndex;
}

void RoadblockPowerUp::ApplyUpdate(const multiplayer::PowerupUpdate& update)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(update.words);
    if (bytes[kPlacedByteOffset] != 0) {
        // The owner picks the slot as it activates, so a roadblock standing
        // on the road keeps its slot until the record of its next
        // activation: the track manager finds it (for hits and distances) by
        // the slot it names, not by where it stands.
        const uint32_t slot = update.words[kSlotWord];
        const bool standing = IsActive() && m_CurrentRoadblock;
        const bool activating =
            GetState() && GetState()->IsActive() && update.GetActivationCount() > GetActivationCount();
        // With a roadblock standing on slot 4, a record naming slot 7 changes nothing while the
        // activation count is unchanged; with a higher count, 7 is taken for the new roadblock.
        if (!standing || activating)
            m_SlotIndex = slot;
        else if (slot != m_SlotIndex)
            QX_LOG(g_Warn) << "roadblock: the peer names slot " << slot << " for the roadblock standing on slot "
                           << m_SlotIndex << "; ignored until its next activation\n";
    }
    // This comes last because the test above needs the activation count held before this record.
    PowerUp::ApplyUpdate(update);
}

void RoadblockPowerUp::PlayChargedVO()
{
    PlayVO(L"charged", car::CarSoundComponent::kVOPriorityBackground);
}

void RoadblockPowerUp::PlayActivatedVO()
{
    PlayVO(L"activated", car::CarSoundComponent::kVOPriorityNormal);
}

void RoadblockPowerUp::PlayVO(const qx::String& line, int priority)
{
    const car::RaycastDriver* owner = PowerUp::GetDriver();
    // The line "failed" becomes "roadblock/failed". It plays on the owner's car and, when the
    // local driver is someone else, on that car as well; only "charged" stays with the owner.
    const qx::String name = qx::String(L"roadblock/") + line;
    if (car::CarSoundComponent* sound = SoundOf(owner))
        sound->PlayVOCareer(name, priority);
    const car::Driver* local = InternalRace().GetLocalDriver();
    if (local && local != owner && line != L"charged") {
        if (car::CarSoundComponent* sound = SoundOf(local))
            sound->PlayVOCareer(name, priority);
    }
}

void RoadblockPowerUp::OnUpdateInactive(const qx::Timestep& /*step*/)
{
    if (track::SpecialObjectManager* objects = InternalObjects())
        objects->DebugDraw();
}

void RoadblockPowerUp::OnActivate()
{
    car::RaycastDriver* owner = PowerUp::GetDriver();
    // The target is the best ranked opponent, else the closest one, else the owner itself. Only a
    // gadget without a driver is therefore left with no target.
    car::Driver* target = GetBestRankedOpponent();
    if (!target)
        target = GetClosestOpponent(false, true);
    if (!target)
        target = owner;
    track::SpecialObjectManager* objects = InternalObjects();
    if (!target || !objects) {
        // Clearing the flag makes the next OnUpdateActive return true, which ends this use.
        m_Placed = false;
        return;
    }

    bool placed;
    if (IsRemote()) {
        // The owner's machine chose the slot; the manager refuses an index
        // outside its slots.
        placed = objects->TriggerRoadBlock(&m_SlotUser, m_TrackDistance, m_SlotIndex);
    } else {
        unsigned slot = kNoSlot;
        // The search distance belongs to the manager, which others may use too, so this gadget's
        // tuning is lent to it for one call and the old value put back.
        const float saved = objects->placementDistance;
        objects->placementDistance = m_Tuning.searchDistance;
        placed = objects->TriggerRoadBlock(&m_SlotUser, GetOpponentDistance(target),
                                           IsOpponentGoingTheWrongWay(target), m_TrackDistance, slot);
        objects->placementDistance = saved;
        m_SlotIndex = slot;
    }
    if (placed) {
        // Recorded before the actor is looked up: should the slot have no actor, OnDeactivate
        // still gives the slot back. m_HeldBy makes the release go to the manager that granted it.
        m_Registered = true;
        m_HeldBy = objects;
    }
    m_CurrentRoadblock = placed ? objects->GetRoadBlockActor(m_SlotIndex) : ActorPtr();
    if (!m_CurrentRoadblock) {
        m_Placed = false;
        return;
    }

    m_Bodies.clear();
    orvostl::vector<BodyPtr> bodies;
    m_CurrentRoadblock->GetComponentsInChildren<physics::RigidBodyComponent>(m_CurrentRoadblock, bodies);
    // Kept for OnUpdateActive, which measures on each step where the bodies are by then.
    m_Bodies.assign(bodies.begin(), bodies.end());

    for (const MeshPtr& mesh : MeshesOf(m_CurrentRoadblock)) {
        if (!mesh || !mesh->GetMesh())
            continue;
        ::m3g::Mesh& m = *mesh->GetMesh();
        if (m.GetSubmeshCount() > 0 && m.GetAppearance(0) && m.GetAppearance(0)->GetCompositingMode()) {
            ::m3g::CompositingMode* mode = m.GetAppearance(0)->GetCompositingMode();
            // REPLACE ignores alpha and would show the roadblock solid throughout the fade. Other
            // blending modes are left as they are.
            if (mode->GetBlending() == ::m3g::CompositingMode::REPLACE)
                mode->SetBlending(::m3g::CompositingMode::ALPHA);
        }
        // The roadblock starts invisible, and UpdateFadeIn raises it from here.
        m.SetAlphaFactor(0.0f);
    }

    m_FadingIn = true;
    StartRamp(m_FadeIn, 0.0f, 1.0f, RampMilliseconds(m_Tuning.fadeInSeconds));

    target->OnBecameTargetForPowerUp(Roadblock);
    // Hits and success belong to one placement, so a reused gadget starts with neither.
    m_HitDrivers.clear();
    m_Succeeded = false;
    if (car::CarSoundComponent* sound = SoundOf(owner))
        sound->StartRoadblockSound();

    const cs::component_ptr<track::TrackPositionComponent> position =
        m_CurrentRoadblock->FindComponent<track::TrackPositionComponent>();
    if (position) {
        m_WorldPosition = position->pointInfo.position;
        m_WorldFacing = position->pointInfo.tangent;
    }
    // Set only once a slot and its actor are both there. PrepareUpdate then starts sending the
    // slot, and OnUpdateActive keeps the use going.
    m_Placed = true;
}

void RoadblockPowerUp::UpdateFadeIn(const qx::Timestep& step)
{
    AdvanceRamp(m_FadeIn, step);
    // The flag outlasts the ramp by one pass, so that the final alpha is written exactly once.
    if (!m_FadingIn)
        return;
    // The ramp's end stands the roadblock at full alpha: a step that covers
    // the whole fade (or a fade time of 0) would otherwise leave it unseen.
    if (m_FadeIn.elapsed >= m_FadeIn.duration) {
        SetAlpha(m_CurrentRoadblock, m_FadeIn.to);
        m_FadingIn = false;
    } else {
        // Halfway through, at 250 of 500 ms, the linear ramp gives an alpha of 0.5.
        SetAlpha(m_CurrentRoadblock, m_FadeIn.GetValue());
    }
}

void RoadblockPowerUp::UpdateFadeOut(const qx::Timestep& step)
{
    AdvanceRamp(m_FadeOut, step);
    if (!m_FadingOut)
        return;
    if (m_FadeOut.elapsed < m_FadeOut.duration) {
        SetAlpha(m_FadingRoadblock, m_FadeOut.GetValue());
    } else {
        // At the end of the fade the actor is handed back to the manager, so no last alpha of 0 is
        // needed.
        InternalDisable(m_FadingRoadblock);
        m_FadingOut = false;
    }
}

void RoadblockPowerUp::StartFadeOut()
{
    if (!m_CurrentRoadblock) {
        m_FadingOut = false;
        return;
    }
    // Only one roadblock can fade at a time: an older one still fading is removed at once to make
    // room for the current one.
    InternalDisable(m_FadingRoadblock);
    m_FadingRoadblock = m_CurrentRoadblock;
    m_CurrentRoadblock.reset();
    if (car::CarSoundComponent* sound = SoundOf(PowerUp::GetDriver()))
        sound->StopRoadblockSound();
    m_FadingOut = true;
    StartRamp(m_FadeOut, 1.0f, 0.0f, RampMilliseconds(m_Tuning.fadeOutSeconds));
}

void RoadblockPowerUp::OnReactivate()
{
    // This empties m_CurrentRoadblock, so a new roadblock can be placed while the old one is still
    // fading.
    StartFadeOut();
}

bool RoadblockPowerUp::OnUpdateActive(const qx::Timestep& step)
{
    UpdateFadeIn(step);
    UpdateFadeOut(step);
    // True ends the use and false keeps it running. The fades are stepped first, so they advance
    // whatever the answer.
    if (!m_Placed)
        return true;

    const car::RaycastDriver* owner = PowerUp::GetDriver();
    const track::TrackComponent* trackComponent = owner ? owner->GetTrackComponent().get() : nullptr;
    m_BodyDistances.clear();
    for (const BodyPtr& body : m_Bodies) {
        // A body that cannot be located on the track counts as being at the roadblock's own
        // distance, so each body still has an entry.
        float distance = m_TrackDistance;
        track::TrackPieceComponent* piece = nullptr;
        if (body && trackComponent) {
            const Vector3 position = body->GetWorldTransform().getTranslation();
            if (trackComponent->GetTrackPieceComponent(position, piece) && piece) {
                int pathIndex = 0;
                const track::TrackSplinePointInfo info = piece->CalculateSplinePointInfo(position, pathIndex);
                // The index is checked before use. A body 35 along a spline that starts at 1200 is
                // at track distance 1235.
                if (pathIndex >= 0 && static_cast<size_t>(pathIndex) < piece->pathNodes.size() &&
                    piece->pathNodes[pathIndex] && piece->pathNodes[pathIndex]->parentSpline)
                    distance = piece->pathNodes[pathIndex]->parentSpline->startDistance + info.coordinate.distance;
            }
        }
        m_BodyDistances.push_back(distance);
    }

    const DriverList drivers = GetAllDrivers();
    for (const DriverPtr& driver : drivers) {
        if (!driver || driver->IsTraffic() || !driver->IsEnabled() || !IsCarInPlay(*driver))
            continue;
        for (float distance : m_BodyDistances) {
            // One car that still needs one body keeps the whole roadblock standing. Traffic,
            // disabled drivers and cars out of play are not asked.
            if (!CanDespawnObject(driver, distance, m_Tuning.despawnDistance))
                return false;
        }
    }

    // Evaded: everyone not hit hears it, the owner too.
    for (const DriverPtr& driver : drivers) {
        if (!driver)
            continue;
        // An expired entry locks to null and cannot match, since the driver is not null here.
        const bool hit = std::any_of(m_HitDrivers.begin(), m_HitDrivers.end(),
                                     [&](const boost::weak_ptr<car::Driver>& h) { return h.lock() == driver; });
        if (!hit)
            driver->OnEvadedPowerUp(Roadblock);
    }
    return true;
}

void RoadblockPowerUp::OnRoadBlockHit(const BodyPtr& body, float impactSpeed)
{
    car::RaycastDriver* owner = PowerUp::GetDriver();
    // Written as a negated comparison so that a NaN speed is turned away along with one at or
    // below the minimum.
    if (!body || !(impactSpeed > m_Tuning.minimumImpactSpeed))
        return;
    for (const DriverPtr& driver : GetAllDrivers()) {
        if (!driver || !driver->IsEnabled() || driver.get() == owner || driver->IsTraffic())
            continue;
        // The body must be part of the driver's own car; the owner and traffic were passed over
        // above, so neither can score a hit.
        if (!driver->GetActor() || driver->GetActor().get() != body->GetActorPointer())
            continue;
        const boost::shared_ptr<PowerUpManager>& gadgets = driver->GetPowerUpManager();
        const bool overdrive = gadgets && gadgets->IsPowerUpActive(Overdrive);
        // Success is reported once per roadblock. This stands before the counted test, so a car
        // that first broke through in overdrive can still bring it by striking again without
        // overdrive.
        if (!overdrive && !m_Succeeded) {
            if (owner)
                owner->OnPowerUpSuccessful(Roadblock);
            m_Succeeded = true;
            PlayVO(L"succeeded", car::CarSoundComponent::kVOPriorityUrgent);
        }
        const bool counted = std::any_of(m_HitDrivers.begin(), m_HitDrivers.end(),
                                         [&](const boost::weak_ptr<car::Driver>& h) { return h.lock() == driver; });
        // One crash can report several impacts, but each driver is told of the hit only once.
        if (counted)
            continue;
        if (!overdrive) {
            driver->OnHitByPowerUp(Roadblock);
        } else {
            driver->OnPowerUpSuccessful(Overdrive);
            if (driver->IsPlayer()) {
                PlayVO(L"failed_overdrive", car::CarSoundComponent::kVOPriorityUrgent);
                driver->PostEvent(RoadblockBrokenEvent());
            }
        }
        // Cars that broke through in overdrive are listed too, so they are not told later that
        // they evaded the roadblock.
        m_HitDrivers.push_back(driver);
    }
}

void RoadblockPowerUp::OnDeactivate()
{
    // No success by now means the use failed, and the owner is told before the roadblock is taken
    // away.
    if (!m_Succeeded) {
        if (car::RaycastDriver* owner = PowerUp::GetDriver())
            owner->OnPowerUpFailure(Roadblock);
        PlayVO(L"failed", car::CarSoundComponent::kVOPriorityBackground);
    }
    // Also after a reuse that found no slot: the roadblock it was fading
    // out would otherwise hold its slot for good.
    InternalDisable(m_CurrentRoadblock);
    InternalDisable(m_FadingRoadblock);
    m_FadingIn = false;
    m_FadingOut = false;
    // The pointers are empty and the flag is cleared after this, so the destructor finds nothing
    // left to release.
    InternalUnregister();
}

}  // namespace powerups
}  // namespace zarn

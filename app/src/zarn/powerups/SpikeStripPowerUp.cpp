/*
 * Takes a strip from waiting, through lying on the road, to its end, driven by the active step.
 * OnUpdateActive fades a replaced strip, waits for DelayConditionsMet, lays the new one through
 * DeployStrip and tests cars against it from the next step on. Local and reported placements both
 * finish in OnStripDeployed, which reads m_Position and so needs it set first. m_Laid separates
 * waiting from lying, m_OnRoad records a registration still to be handed back, and m_Shown and
 * m_Kept steer visibility. Two models swap roles so that one can fade while the other waits.
 */
#include "zarn/powerups/SpikeStripPowerUp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "general/models/Model.h"
#include "microedition/m3g/World.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpRace.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace powerups {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace {

qx::log::LogBuffer g_Warn("PowerUps/SpikeStripPowerUp/warn", &qx::log::warn, true, false);
// Registered with the others at start-up; nothing writes to it.
qx::log::LogBuffer g_Trace(SpikeStripPowerUp::kTraceChannel, &qx::log::trace, false, false);

// Restart and switch at once; looping as well for "ACTIVE".
constexpr int kPlayOnce = AnimPlayer3D::kPlaySnap | AnimPlayer3D::kPlayRestart;
constexpr int kPlayLooping = kPlayOnce | AnimPlayer3D::kPlayLoop;
// Byte offsets in the gadget's record.
constexpr size_t kLaidFlagOffset = 4;
// Counted in four-byte words, unlike the flag's offset: word 2 starts at byte 8, clear of the flag
// at byte 4.
constexpr int kPositionWord = 2;
// A tangent shorter than this gives the strip no direction.
constexpr float kMinFacingLength = 1e-4f;

// The model starts hidden, so adding it to the world shows nothing until StartSpikeStripAnimation
// reveals it.
boost::shared_ptr<Model> LoadStrip()
{
    boost::shared_ptr<Model> model(new Model());
    model->Load(qx::String(SpikeStripPowerUp::kModelFile), 0);
    model->SetHidden(true);
    return model;
}

void SetListener(const boost::shared_ptr<Model>& model, AnimPlayer3D::TriggerListener* listener)
{
    if (model && model->animPlayer)
        model->animPlayer->triggerListener = listener;
}

// A group without a parent is left alone, so this also works for a gadget that was never
// activated.
void Detach(const boost::shared_ptr<Model>& model)
{
    if (!model || !model->rootGroup)
        return;
    if (m3g::Group* parent = dynamic_cast<m3g::Group*>(model->rootGroup->GetParent()))
        parent->RemoveChild(model->rootGroup.get());
}

void Advance(const boost::shared_ptr<Model>& model, const qx::Timestep& step)
{
    if (model && model->animPlayer)
        model->animPlayer->UpdateAnim(static_cast<float>(step.GetMilliseconds()));
}

bool IsFinite(const Vector3& v)
{
    return qx::IsFinite(v.getX(), v.getY(), v.getZ());
}

}  // namespace

const wchar_t* const SpikeStripPowerUp::kModelFile = L"/published/models/cars/fx_spikestrip.m3g";
const char* const SpikeStripPowerUp::kTraceChannel = "SpikeStripPowerUp/trace";

const void* SpikeStripPowerUp::RoadObject::GetDriver() const
{
    return m_Strip.GetDriver();
}

// Both copies are loaded up front and both report triggers here, because StartFadeOut can make
// either one the current strip.
SpikeStripPowerUp::SpikeStripPowerUp() : PowerUp(SpikeStrip), m_CurrentStrip(LoadStrip()), m_FadingStrip(LoadStrip())
{
    SetListener(m_CurrentStrip, this);
    SetListener(m_FadingStrip, this);
}

SpikeStripPowerUp::~SpikeStripPowerUp()
{
    // The track's list outlives the gadget: it must not keep a freed entry.
    InternalEndOnRoad();
    // The models are shared and may outlive the gadget, so their raw listener pointers back to it
    // are cleared before it goes.
    SetListener(m_CurrentStrip, nullptr);
    SetListener(m_FadingStrip, nullptr);
    Detach(m_CurrentStrip);
    Detach(m_FadingStrip);
}

// The manager is looked up again at each call, so it must stay the same between registering a
// strip and ending it.
track::SpecialObjectManager* SpikeStripPowerUp::InternalSpecialObjects() const
{
    if (m_SpecialObjects)
        return m_SpecialObjects;
    const track::ISimulationHost* host = InternalSimulationHost();
    return host ? host->GetSpecialObjectManager().get() : nullptr;
}

// Reached from reactivation, deactivation and destruction. The flag makes a repeated call do
// nothing, so each registration is ended once.
void SpikeStripPowerUp::InternalEndOnRoad()
{
    if (!m_OnRoad)
        return;
    m_OnRoad = false;
    if (track::SpecialObjectManager* objects = InternalSpecialObjects())
        objects->EndSpikeStrip(&m_RoadObject);
}

void SpikeStripPowerUp::PrepareUpdate(multiplayer::PowerupUpdate& update) const
{
    PowerUp::PrepareUpdate(update);
    const unsigned char laid = m_Laid ? 1 : 0;
    std::memcpy(reinterpret_cast<unsigned char*>(update.words) + kLaidFlagOffset, &laid, 1);
    if (m_Laid) {
        update.SetFloat(kPositionWord, m_Position.getX());
        update.SetFloat(kPositionWord + 1, m_Position.getY());
        update.SetFloat(kPositionWord + 2, m_Position.getZ());
    }
}

// The flag and position are stored before the base applies the rest, because OnActivate reads both
// when an activation has to lay the strip.
void SpikeStripPowerUp::ApplyUpdate(const multiplayer::PowerupUpdate& update)
{
    unsigned char laid = 0;
    std::memcpy(&laid, reinterpret_cast<const unsigned char*>(update.words) + kLaidFlagOffset, 1);
    m_RemoteLaid = laid != 0;
    if (m_RemoteLaid) {
        const Vector3 position(update.GetFloat(kPositionWord), update.GetFloat(kPositionWord + 1),
                               update.GetFloat(kPositionWord + 2));
        if (!IsFinite(position) || !InternalIsOnTrack(position)) {
            // A damaged record must not place a strip (or its hit test) in
            // the void; the rest of the record still applies.
            QX_LOG(g_Warn) << "ApplyUpdate: strip position (" << position.getX() << ", " << position.getY() << ", "
                           << position.getZ() << ") is not on the track; ignored\n";
            m_RemoteLaid = false;
        } else {
            m_Position = position;
            // A copy that is already active and waiting lays its strip here. An inactive one only
            // remembers the position for OnActivate, and a strip already laid is not deployed
            // again.
            if (!m_Laid && IsActive())
                InternalLayAt(m_Position);
        }
    }
    PowerUp::ApplyUpdate(update);
}

// Tests against one box around all track pieces, in X and Z only, so height is not checked. A
// point between pieces but inside the box passes.
bool SpikeStripPowerUp::InternalIsOnTrack(const Vector3& position) const
{
    const car::RaycastDriver* owner = GetDriver();
    const track::TrackComponent* track = owner ? owner->GetTrackComponent().get() : nullptr;
    if (!track || track->pieces.empty())
        return true;  // nothing to measure against
    bool any = false;
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    for (const auto& piece : track->pieces) {
        if (!piece)
            continue;
        const track::TrackPieceBounds& bounds = piece->bounds;
        // The first piece present seeds the box. Starting from the zeros instead would always
        // stretch it to include the origin.
        if (!any) {
            minX = bounds.minimum.getX();
            maxX = bounds.maximum.getX();
            minZ = bounds.minimum.getZ();
            maxZ = bounds.maximum.getZ();
            any = true;
            continue;
        }
        minX = std::min(minX, bounds.minimum.getX());
        maxX = std::max(maxX, bounds.maximum.getX());
        minZ = std::min(minZ, bounds.minimum.getZ());
        maxZ = std::max(maxZ, bounds.maximum.getZ());
    }
    if (!any)
        return true;
    return position.getX() >= minX && position.getX() <= maxX && position.getZ() >= minZ &&
           position.getZ() <= maxZ;
}

void SpikeStripPowerUp::PlayChargedVO()
{
    PlayVO("charged", 2);
}

void SpikeStripPowerUp::PlayVO(const char* line, int priority)
{
    const qx::String name = qx::String(L"spikestrip/") + qx::String(line, line + std::strlen(line));
    car::RaycastDriver* owner = GetDriver();
    if (owner && owner->GetSoundComponent())
        owner->GetSoundComponent()->PlayVOCareer(name, priority);
    if (std::strcmp(line, "charged") == 0)
        return;
    // The local player hears the police's strip lines too.
    const car::RaycastDriver* local = dynamic_cast<const car::RaycastDriver*>(InternalRace().GetLocalDriver());
    if (local && local != owner && local->GetSoundComponent())
        local->GetSoundComponent()->PlayVOCareer(name, priority);
}

// m_Kept makes OnDeactivate leave the current strip visible. With no strip shown there is nothing
// to keep, and the flag stays unset.
void SpikeStripPowerUp::OnKeepGraphicAfterDeactivated()
{
    if (!m_Shown)
        return;
    m_Kept = true;
    if (m_CurrentStrip)
        m_CurrentStrip->SetHidden(false);
}

// A strip still in use stays visible, since m_Shown is set; only a leftover kept one is hidden.
// The fading copy goes in either case.
void SpikeStripPowerUp::OnKillGraphicAfterDeactivated()
{
    m_Kept = false;
    if (!m_Shown && m_CurrentStrip)
        m_CurrentStrip->SetHidden(true);
    if (m_FadingStrip)
        m_FadingStrip->SetHidden(true);
}

// Moves a model from its one-off "ACTIVATE" animation to the looping "ACTIVE" one, on whichever
// player raised the trigger.
void SpikeStripPowerUp::OnAnimTrigger(const qx::String& name, AnimPlayer3D* player)
{
    if (name == L"EndActivate" && player)
        player->SetAnim(L"ACTIVE", kPlayLooping);
}

uint32_t SpikeStripPowerUp::RemainingTimeUntilDeployment() const
{
    // Checking the limit first keeps the unsigned subtraction from wrapping. At 4500 ms the result
    // is 1500; at 6000 ms or later it is 0.
    if (m_Laid || m_TimeSinceActivation >= kMaximumWaitMs)
        return 0;
    return kMaximumWaitMs - m_TimeSinceActivation;
}

bool SpikeStripPowerUp::DelayConditionsMet()
{
    // A remote copy lays its strip only where the owner's machine says.
    if (IsRemote())
        return m_Laid;
    const car::RaycastDriver* owner = GetDriver();
    // m_Laid keeps the answer true after an early drop even if the request flag is cleared, so the
    // car tests go on.
    if (owner && owner == InternalRace().GetLocalDriver())
        return m_Laid || m_TimeSinceActivation >= kMaximumWaitMs || m_DropRequested;
    return m_TimeSinceActivation >= kAIDropDelayMs;
}

// Without an owner or a finite position nothing is laid and m_Laid stays false, so the next active
// step tries again.
void SpikeStripPowerUp::DeployStrip()
{
    car::RaycastDriver* owner = GetDriver();
    QX_FAIL_COND(!owner, g_Warn, "no owner to lay the strip at");
    Vector3 position = GetOpponentTransform(owner).getTranslation();
    QX_FAIL_COND(!IsFinite(position), g_Warn, "the owner's car has no finite position");
    // Only the height is taken from the track. If the track gives no finite height, the car's own
    // height stands.
    float height = 0.0f;
    if (owner->GetTrackComponent() && owner->GetTrackComponent()->GetHeight(position, height) &&
        qx::IsFinite(height))
        position.setY(height);
    const track::TrackSplinePointInfo point = owner->GetTrackPositionComponent()
                                                  ? owner->GetTrackPositionComponent()->pointInfo
                                                  : track::TrackSplinePointInfo::Zero();
    m_Laid = true;
    m_Position = position;
    OnStripDeployed(point);
}

// The spline point is looked up from the reported position, not from the owner's car, which may be
// elsewhere by the time the record arrives.
void SpikeStripPowerUp::InternalLayAt(const Vector3& position)
{
    m_Laid = true;
    m_Position = position;
    const car::RaycastDriver* owner = GetDriver();
    const track::TrackSplinePointInfo point = owner && owner->GetTrackComponent()
                                                  ? owner->GetTrackComponent()->GetSplinePointInfo(position)
                                                  : track::TrackSplinePointInfo::Zero();
    OnStripDeployed(point);
}

void SpikeStripPowerUp::OnStripDeployed(const track::TrackSplinePointInfo& point)
{
    car::RaycastDriver* owner = GetDriver();
    Vector3 facing = point.tangent;
    // The negated comparison also rejects a length that is not a number. The last fallback is a
    // fixed direction, so m_Facing is never left unusable for the crossing test.
    if (!IsFinite(facing) || !(Vectormath::Aos::length(facing) > kMinFacingLength)) {
        // Off the spline (no track there): lay it across the car instead.
        facing = -GetOpponentTransform(owner).getCol(2).getXYZ();
        if (!IsFinite(facing) || !(Vectormath::Aos::length(facing) > kMinFacingLength))
            facing = Vector3(0.0f, 0.0f, -1.0f);
    }
    m_Facing = facing;

    // Keeping the old flag value means an earlier registration is still ended later, even if this
    // call reports false.
    if (track::SpecialObjectManager* objects = InternalSpecialObjects())
        m_OnRoad = objects->TriggerSpikeStrip(&m_RoadObject) || m_OnRoad;

    if (owner && owner->GetSoundComponent())
        owner->GetSoundComponent()->StartSpikeStripDropSound(m_Position);
    PlayVO("activated", 0);
    StartSpikeStripAnimation();

    if (m_CurrentStrip && m_CurrentStrip->rootGroup) {
        // The facing turned a quarter in the ground plane: a facing of (0, 0, -1) gives a side of
        // (1, 0, 0).
        const Vector3 side(-m_Facing.getZ(), 0.0f, m_Facing.getX());
        const Matrix4 placed(Vector4(side, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(m_Facing, 0.0f),
                             Vector4(m_Position, 1.0f));
        m_CurrentStrip->rootGroup->SetTransformTo(placed);
    }

    // Warns the other enabled drivers, traffic included; the owner is left out.
    for (const DriverPtr& driver : GetAllDrivers())
        if (driver && driver.get() != owner && driver->IsEnabled())
            driver->OnBecameTargetForPowerUp(SpikeStrip);

    StartSpikeStripAnimation();
}

void SpikeStripPowerUp::StartSpikeStripAnimation()
{
    if (!m_CurrentStrip)
        return;
    if (m_CurrentStrip->animPlayer)
        m_CurrentStrip->animPlayer->SetAnim(L"ACTIVATE", kPlayOnce);
    // This model may have been faded towards 0 in an earlier use, so full opacity is restored
    // before it is shown.
    m_CurrentStrip->SetAlphaFactor(1.0f);
    m_Shown = true;
    m_CurrentStrip->SetHidden(false);
}

// After the swap the old strip fades in m_FadingStrip, and the other copy becomes current, ready
// for the next laying. If nothing was shown there is nothing to fade.
void SpikeStripPowerUp::StartFadeOut()
{
    if (!m_Shown) {
        m_Fading = false;
        return;
    }
    std::swap(m_CurrentStrip, m_FadingStrip);
    m_FadeTimer = 0;
    m_Fading = true;
}

void SpikeStripPowerUp::OnActivate()
{
    // Only models without a parent are added, so a further activation does not insert them twice.
    if (m3g::World* world = car::GetStageRaceWorld(InternalSimulationHost()))
        for (const boost::shared_ptr<Model>& model : {m_CurrentStrip, m_FadingStrip})
            if (model && model->rootGroup && !model->rootGroup->GetParent())
                world->AddChild(model->rootGroup.get());
    m_Laid = false;
    m_Succeeded = false;
    m_TimeSinceActivation = 0;
    m_DropRequested = false;
    // Must follow the resets above, which would otherwise clear m_Laid again straight after the
    // strip was laid.
    if (IsRemote() && m_RemoteLaid)
        InternalLayAt(m_Position);
}

void SpikeStripPowerUp::OnReactivate()
{
    StartFadeOut();
    m_Laid = false;
    // The fading strip hits nothing: it is no longer an object on the road
    // for the track's spawn tests until the new one is laid.
    InternalEndOnRoad();
}

void SpikeStripPowerUp::OnDeactivate()
{
    // A use that ends before its strip is laid counts as neither success nor failure, so no line
    // is played and the owner is not told.
    if (!m_Laid) {
        // Ended while a replaced strip still fades: no step will finish the
        // fade, so it goes now.
        if (m_Fading && m_FadingStrip)
            m_FadingStrip->SetHidden(true);
        m_Fading = false;
        return;
    }
    m_Laid = false;
    m_RemoteLaid = false;
    // A strip that ends without hitting an opponent is reported as a failure. Hits on traffic or
    // on the owner do not prevent that, as they never set m_Succeeded.
    if (!m_Succeeded) {
        if (car::RaycastDriver* owner = GetDriver())
            owner->OnPowerUpFailure(SpikeStrip);
        PlayVO("failed", 2);
    }
    InternalEndOnRoad();
    m_Shown = false;
    if (!m_Kept && m_CurrentStrip)
        m_CurrentStrip->SetHidden(true);
    if (m_FadingStrip)
        m_FadingStrip->SetHidden(true);
}

void SpikeStripPowerUp::OnUpdateInactive(const qx::Timestep& /*step*/) {}

bool SpikeStripPowerUp::OnUpdateActive(const qx::Timestep& step)
{
    // A negative step counts as 0; cast directly to unsigned it would become a huge time and end
    // every wait at once.
    const uint32_t ms = static_cast<uint32_t>(std::max(step.GetMilliseconds(), 0));
    if (m_Fading) {
        m_FadeTimer += ms;
        // A fade time of 0 ends the fade at once rather than divide by it.
        if (m_FadeTimer <= m_FadeTime && m_FadeTime > 0) {
            // With a fade time of 500 ms, a timer of 125 gives 0.75 and one of 500 gives 0. The
            // first step beyond 500 hides the model.
            const float alpha = 1.0f - static_cast<float>(m_FadeTimer) / static_cast<float>(m_FadeTime);
            if (m_FadingStrip)
                m_FadingStrip->SetAlphaFactor(std::max(alpha, 0.0f));
        } else {
            if (!m_Shown && !m_Kept && m_CurrentStrip)
                m_CurrentStrip->SetHidden(true);
            if (m_FadingStrip)
                m_FadingStrip->SetHidden(true);
            m_Fading = false;
        }
    }
    Advance(m_CurrentStrip, step);
    Advance(m_FadingStrip, step);
    // Added before the conditions are checked, so this step's time already counts towards the
    // drop.
    m_TimeSinceActivation += ms;

    if (!DelayConditionsMet())
        return false;
    // Returning false keeps the gadget active. The new strip is tested from the next step, once
    // m_Laid is set.
    if (!m_Laid) {
        DeployStrip();
        return false;
    }

    car::RaycastDriver* owner = GetDriver();
    bool keepRunning = false;
    // The test stands to the left of the "or" on purpose: in the other order, the first car that
    // keeps the strip would stop later cars from being tested and hit.
    for (const DriverPtr& driver : GetAllDrivers())
        if (driver && driver->IsEnabled())
            keepRunning = InternalTestDriver(*driver, owner) || keepRunning;
    if (m_DebugDraw && keepRunning) {
        const Vector3 side = Vector3(-m_Facing.getZ(), 0.0f, m_Facing.getX()) * (kStripLength * 0.5f);
        DrawLine(m_Position - side, m_Position + side, qx::Color(255, 0, 0, 255));
    }
    // True ends the use, which happens in the first step where no tested car holds the strip.
    return !keepRunning;
}

// The result says only whether this car holds the strip on the road; a hit is handled on the way
// and does not change it.
bool SpikeStripPowerUp::InternalTestDriver(car::Driver& driver, car::RaycastDriver* owner)
{
    if (!driver.GetRigidBody())
        return false;
    const Vector3 p1 = driver.GetRigidBody()->GetWorldTransform().getTranslation();
    const Vector3 gap = p1 - m_Position;
    // Squares are compared to save a root: the limit is 300 * 300 = 90000. A car beyond it is
    // neither hit nor counted.
    if (Vectormath::Aos::lengthSqr(gap) > kDespawnDistance * kDespawnDistance)
        return false;
    // Traffic is hit but never holds the strip on the road.
    const bool keeps = !driver.IsTraffic();
    const bool isOwner = &driver == owner;
    // Measured from activation, not from laying: the owner is exempt until 7000 ms, so a strip
    // laid at 1500 ms spares its owner for another 5500 ms. The owner still holds the strip
    // meanwhile.
    if (isOwner && m_TimeSinceActivation < kMaximumWaitMs + kOwnerGraceMs)
        return keeps;

    // Uses the movement over the whole step, so a fast car cannot jump the line between two
    // positions.
    const Vector3 p0 = driver.GetRigidBody()->GetStepStartTransform().getTranslation();
    const Vector3 m = p1 - p0;
    const Vector3& t = m_Facing;
    if (m_DebugDraw) {
        const Vector3 across = Vector3(-t.getZ(), 0.0f, t.getX()) * (kStripReach * 0.5f);
        DrawLine(p1 - across, p1 + across, qx::Color(255, 255, 0, 255));
    }
    const float k = Vectormath::Aos::dot(m, t);
    // Movement along the line would make the division below blow up. The negated form also rejects
    // a value that is not a number.
    if (!(std::fabs(k) > kParallelLimit))
        return keeps;
    // The fraction of the step at which the car meets the line. With the strip at the origin
    // facing (0, 0, -1), a car going from (2, 0, 1.5) to (2, 0, -0.5) has k = 2 and s = 1.5 / 2 =
    // 0.75.
    const float s = -Vectormath::Aos::dot(p0 - m_Position, t) / k;
    if (!(s > 0.0f && s < 1.0f))
        return keeps;
    // Sideways distance from the strip's centre at the crossing point, ignoring height. The car in
    // that example crosses 2 m off centre, under the 5.6 m reach, and is hit.
    const float sideways = std::fabs((p0.getX() - m_Position.getX() + s * m.getX()) * t.getZ() -
                                     t.getX() * (p0.getZ() - m_Position.getZ() + s * m.getZ()));
    if (!(sideways < kStripReach))
        return keeps;

    driver.OnHitByPowerUp(SpikeStrip);
    // The hit above applies at each crossing, but the credit is given once per use and only for an
    // opponent, not for traffic or the owner.
    if (!m_Succeeded && !isOwner && !driver.IsTraffic()) {
        if (owner)
            owner->OnPowerUpSuccessful(SpikeStrip);
        PlayVO("succeeded", 0);
        m_Succeeded = true;
    }
    return keeps;
}

}  // namespace powerups
}  // namespace zarn

/*
 * Carries a prop through a cycle steered by knockedOver: it stands as a kinematic body, a
 * collision event launches it, Update times it out and switches its actor off, and a reset stands
 * it up again. LoadData must run before OnActorAddedToScene, which can register for collisions
 * only once rigidBody is known. OnActivated has to come before the first hit for the launch to
 * follow the track. Reset only starts the restoration; the state itself is cleared in
 * OnActorReset. Random numbers and the snap onto the road come through ServicesOf, so a scene's
 * context can replace both.
 */
#include "zarn/track/TrackCollidableComponent.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/ResettableComponent.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackRecord.h"

namespace zarn {
namespace physics {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using Vectormath::Aos::Vector3;

namespace {

qx::log::LogBuffer g_Trace("Track/Collidables/trace", &qx::log::trace, false, false);
qx::log::LogBuffer g_Fatal("Track/Collidables/fatal", &qx::log::fatal, true, false);
qx::log::LogBuffer g_Warn("Track/Collidables/warn", &qx::log::warn, true, false);

// The standing mask 46 is 32 + 8 + 4 + 2, so it includes this group, and OnCollisionEnter has to
// sort ground contacts out itself or the road would launch the prop.
const int16_t kGroundGroup = 8;

// The running game's services: a prop's tumble and its snap onto the road.
class ApplicationServices : public ITrackCollidableServices {
public:
    float NextRandomFast() override { return Orvo::StdC::RandomLinearCongruential::GetShared()->NextFloat(); }

    // Without the host (a prop in no race scene) there is no race to stand
    // the prop in.
    void SnapToTrack(cs::Actor& actor) override
    {
        const track::ISimulationHost* host = track::GetSimulationHost(&actor);
        if (host == nullptr)
            return;
        // Null for an actor no shared pointer owns; the snap refuses that.
        track::SpecialObjectManager::SnapToTrack(actor.weak_from_this().lock(), host->GetRaceScene());
    }
};

ApplicationServices g_ApplicationServices;

// The race's own services, as the builder of the actor's scene handed them
// in, else the game's.
ITrackCollidableServices& ServicesOf(const cs::Actor* actor)
{
    // Looked up on each call, so nothing is cached if the actor changes scene. A missing actor,
    // scene or context all end at the game's services, so callers need no null test.
    const cs::Scene* scene = actor ? actor->GetScene() : nullptr;
    ITrackCollidableServices* services = scene ? scene->FindContext<ITrackCollidableServices>() : nullptr;
    return services ? *services : g_ApplicationServices;
}

// The mesh, its parent and its actor must all be showing. A null piece, which the list may hold,
// counts as hidden.
bool IsPieceShown(const cs::component_ptr<track::TrackPieceComponent>& piece)
{
    if (!piece || !piece->mesh)
        return false;
    const cs::m3g::MeshComponent& mesh = *piece->mesh;
    const cs::Actor* meshActor = mesh.GetActorPointer();
    return mesh.IsVisible() && mesh.IsParentVisible() && meshActor && meshActor->IsEnabled();
}

float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

}  // namespace

// The upward default is what a prop is launched along if it has no track position or was never
// activated.
TrackCollidableComponent::TrackCollidableComponent()
    : activated(false), launchDirection(0.0f, 1.0f, 0.0f), knockedOver(false), knockedOverTime(0.0f)
{
}

TrackCollidableComponent::~TrackCollidableComponent() {}

const cs::ComponentType* TrackCollidableComponent::Type()
{
    return cs::DefineComponentType<TrackCollidableComponent>(
        L"TrackCollidableComponent", general::components::UpdateComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* TrackCollidableComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrackCollidableComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrackCollidableComponent());
}

void TrackCollidableComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                           const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<TrackCollidableComponent> self =
            cs::component_ptr_cast<TrackCollidableComponent>(component))
        self->LoadData(deserializer, record);
}

void TrackCollidableComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    const cs::component_ptr<track::TrackComponent> trackComponent =
        cs::component_ptr_cast<track::TrackComponent>(
            lookup.FindComponent(L"/track_info", track::TrackComponent::Type()));
    trackPosition = GetComponent<track::TrackPositionComponent>();
    if (trackPosition)
        trackPosition->track = trackComponent.get();
    else
        QX_LOG(g_Warn) << "LoadData: " << GetDebugID() << " has no track position; it stays off the track\n";
    resettable = GetComponent<cs::ResettableComponent>();
    // Emptied first so that loading again replaces the list instead of adding to it.
    trackPieces.clear();
    track::ReadTrackReferences(lookup, record.Get<sb::Array>(L"TrackPieces"), trackPieces);
    rigidBody = GetComponent<RigidBodyComponent>();
    if (!rigidBody) {
        QX_LOG(g_Warn) << "LoadData: " << GetDebugID() << " has no rigid body; nothing can knock it over\n";
        return;
    }
    InternalStand();
}

// Undoes what a hit and its timeout did to the body: OnCollisionEnter turned kinematic mode off
// and Update set the group to 0. LoadData uses it for the first stand, OnActorReset for the later
// ones.
void TrackCollidableComponent::InternalStand()
{
    if (!rigidBody)
        return;
    rigidBody->SetCollisionMask(kStandingMask);
    rigidBody->SetCollisionGroup(kStandingGroup);
    rigidBody->EnableKinematic();
}

void TrackCollidableComponent::OnActorAddedToScene(cs::Scene* /*scene*/)
{
    if (rigidBody && rigidBody->GetEventsComponent())
        m_Registration.Register(rigidBody->GetEventsComponent().get(), this);
}

void TrackCollidableComponent::OnActivated()
{
    // The flag is not cleared by a reset, so the launch direction stays the one found at the first
    // activation.
    if (activated)
        return;
    activated = true;
    if (!trackPosition)
        return;
    // Refreshed first because the cross product reads pointInfo. The result is perpendicular to
    // both vectors, and swapping the operands would launch the prop the opposite way.
    trackPosition->UpdateFromTransformComponent();
    launchDirection = Vectormath::Aos::cross(trackPosition->pointInfo.normal, trackPosition->pointInfo.tangent);
}

bool TrackCollidableComponent::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == OnCollisionEnterEvent::kEventId) {
        if (const OnCollisionEnterEvent* collision = dynamic_cast<const OnCollisionEnterEvent*>(&event))
            OnCollisionEnter(*collision);
    }
    return false;
}

void TrackCollidableComponent::OnCollisionEnter(const OnCollisionEnterEvent& event)
{
    // The first accepted hit decides the launch; further contacts while the prop tumbles change
    // nothing until it is reset.
    if (knockedOver || !rigidBody || !rigidBody->GetBody())
        return;
    const cs::component_ptr<RigidBodyComponent>& other = event.info.bodyB;
    if (!other)
        return;
    // A body whose actor is switched off (a wreck being cleared) still
    // knocks the prop over, whatever group it was left in.
    const cs::Actor* otherActor = other->GetActorPointer();
    if ((!otherActor || otherActor->IsEnabled()) && other->GetCollisionGroup() == kGroundGroup)
        return;

    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float minSpeed = tweaks.m_CollisionsTrackCollidablesMinLaunchSpeed;
    const float maxSpeed = tweaks.m_CollisionsTrackCollidablesMaxLaunchSpeed;
    const float maxStrength = tweaks.m_CollisionsTrackCollidablesMaxCollisionStrength;
    const float maxYaw = tweaks.m_CollisionsTrackCollidablesMaxYawSpeed;
    const float maxPitchRoll = tweaks.m_CollisionsTrackCollidablesMaxPitchRollSpeed;

    // A non-finite strength (or a zero divisor) would send the prop off to
    // infinity: it reads as the weakest hit.
    float strength = std::fabs(event.info.relativeNormalVelocity) / maxStrength;
    // This has to precede the clamp, which would turn infinity into 1, the strongest hit, and let
    // NaN through, as comparisons with NaN are false.
    if (!std::isfinite(strength)) {
        QX_LOG(g_Warn) << "OnCollisionEnter: " << GetDebugID() << " hit strength " << event.info.relativeNormalVelocity
                       << " over " << maxStrength << " is not finite; taken as 0\n";
        strength = 0.0f;
    }
    strength = Clamp(strength, 0.0f, 1.0f);

    // The body must be dynamic before it gets velocities, since Bullet does not move a kinematic
    // body by them. It may also have gone to sleep while standing, and forcing the state wakes it
    // whatever state it was in.
    rigidBody->DisableKinematic();
    rigidBody->GetBody()->forceActivationState(ACTIVE_TAG);

    // Even the weakest hit gets minSpeed. With limits of 4 and 10, for example, a strength of 0.5
    // gives 4 + 0.5 * 6 = 7.
    const float speed = minSpeed + strength * (maxSpeed - minSpeed);
    const Vector3 hitter = other->GetLinearVelocity();
    // The prop is carried along with the hitter horizontally, but the hitter's vertical speed is
    // left out, so a car coming down does not drive it into the road. A hitter at (20, -3, 5) with
    // speed 7 along (0, 1, 0) gives (20, 7, 5).
    rigidBody->SetLinearVelocity(Vector3(hitter.getX() + speed * launchDirection.getX(),
                                         speed * launchDirection.getY(),
                                         hitter.getZ() + speed * launchDirection.getZ()));

    ITrackCollidableServices& services = ServicesOf(GetActorPointer());
    // The first draw is for yaw and the second is shared by pitch and roll; changing the order
    // changes the tumble that a given random sequence produces.
    const float u1 = services.NextRandomFast();
    const float u2 = services.NextRandomFast();
    // Maps [0, 1) onto the range from -maxYaw to maxYaw: with maxYaw 8, a draw of 0.75 gives -8 +
    // 12 = 4, which a strength of 0.5 then halves to 2. A hit of strength 0 therefore causes no
    // spin.
    const float yaw = Clamp(-maxYaw + u1 * 2.0f * maxYaw, -maxYaw, maxYaw);
    const float pitchRoll = Clamp(-maxPitchRoll + u2 * 2.0f * maxPitchRoll, -maxPitchRoll, maxPitchRoll);
    rigidBody->SetAngularVelocity(Vector3(pitchRoll * strength, yaw * strength, pitchRoll * strength));

    rigidBody->SetDamping(kDamping, kDamping);
    // From here Update runs the clock, UpdateVisibility leaves the actor alone and Reset has
    // something to undo.
    knockedOver = true;
}

void TrackCollidableComponent::Update(const qx::Timestep& step)
{
    cs::Actor* actor = GetActorPointer();
    // Once the timeout has disabled the actor, this test also stops the clock.
    if (!knockedOver || !actor || !actor->IsEnabled())
        return;
    if (trackPosition)
        trackPosition->UpdateFromTransformComponent();
    knockedOverTime += static_cast<float>(step.GetMilliseconds()) * 0.001f;
    // The limit must be exceeded, not just reached: with 16 ms steps, 312 of them make 4.992 s and
    // the 313th, at 5.008 s, ends the prop.
    if (knockedOverTime > kLifetimeSeconds) {
        // Group 0 has no bit that a collision mask could match.
        if (rigidBody)
            rigidBody->SetCollisionGroup(0);
        actor->SetEnabled(false);
    }
}

void TrackCollidableComponent::UpdateVisibility()
{
    cs::Actor* actor = GetActorPointer();
    if (knockedOver || !actor)
        return;
    // One shown piece is enough. With an empty list the answer is false and the actor is switched
    // off.
    bool shown = false;
    for (const cs::component_ptr<track::TrackPieceComponent>& piece : trackPieces)
        shown = shown || IsPieceShown(piece);
    if (shown != actor->IsEnabled())
        actor->SetEnabled(shown);
}

void TrackCollidableComponent::Reset()
{
    if (!knockedOver)
        return;
    cs::Actor* actor = GetActorPointer();
    // Restoring comes before snapping, so that the snap works on the restored placement and not on
    // the spot where the prop came to rest.
    if (resettable)
        resettable->Reset();
    else
        QX_LOG(g_Warn) << "Reset: " << GetDebugID() << " has no loaded state to restore\n";
    if (actor)
        ServicesOf(actor).SnapToTrack(*actor);
}

void TrackCollidableComponent::OnActorReset()
{
    InternalStand();
    if (trackPosition)
        trackPosition->UpdateFromTransformComponent();
    knockedOverTime = 0.0f;
    knockedOver = false;
    cs::Actor* actor = GetActorPointer();
    // A prop without pieces has none to bring it back into view, so it is enabled here. The others
    // wait for UpdateVisibility, which acts on them again now that knockedOver is false.
    if (trackPieces.empty() && actor && !actor->IsEnabled())
        actor->SetEnabled(true);
}

}  // namespace physics
}  // namespace zarn

/*
 * Keeps the track's roadblock slots and the lists of gadgets now active on the road. Slots arrive
 * through AddSpecialObject while the scene loads and stay disabled until TriggerRoadBlock picks
 * one, raises its actor and lists the gadget; oil slicks and spike strips are only listed.
 * Questions about the race go through IRoadObjectRace, either one set from outside or an adapter
 * over the current race scene. Slot distances are computed on first need and kept until Clear, so
 * slots should be registered before the first placement. Collisions with raised blocks come back
 * through OnEvent and are passed to the gadget.
 */
#include "zarn/track/SpecialObjectManager.h"

#include <cmath>
#include <utility>

#include <LinearMath/btVector3.h>

#include "qx/componentsold/ResettableComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/physics/CollisionEventDispatcher.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/physics/DynamicsWorld.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RaycastResult.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/SpecialObjectComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;

qx::log::LogBuffer g_Warn("SpecialObjectManager/warn", &qx::log::warn, true, false);

// Game-object flags of the race scene's spawn test: cars, then gadget objects.
const int kCarObjects = 1;
const int kGadgetObjects = 2;

using Vectormath::Aos::Vector3;

}  // namespace

SpecialObjectManager::SpecialObjectManager()
    : placementDistance(kDefaultPlacementDistanceMetres),
      m_DistancesStale(true),
      m_TotalTrackDistance(0.0f),
      m_Race(nullptr)
{
}

SpecialObjectManager::~SpecialObjectManager()
{
    Clear();
}

// The pointer is not owned and must outlive its use here. While it is set it takes precedence over
// the race scene; null hands the questions back to the scene.
void SpecialObjectManager::SetRace(IRoadObjectRace* race)
{
    m_Race = race;
}

void SpecialObjectManager::AddSpecialObject(SpecialObjectComponent* component)
{
    QX_FAIL_COND(component == nullptr, g_Warn);
    if (component->GetObjectType() != SpecialObjectComponent::kRoadblockSlot)
        return;
    const boost::shared_ptr<cs::Actor> actor = component->GetActor();
    QX_FAIL_COND(!actor, g_Warn, "roadblock slot without actor");
    actor->SetEnabled(false);
    // The list owns the record through a raw pointer, which Clear deletes. The distance of 0 is a
    // placeholder until UpdateTrackDistances runs.
    m_Slots.push_back(new SpecialObjectRecord{actor, 0.0f, false});
}

// The scene is held weakly, so each method locks it anew. Once it is gone the answers fall back to
// false, 0 or an empty list, and the static helpers refuse the null scene.
SceneRoadObjectRace::SceneRoadObjectRace(const boost::shared_ptr<track::IRaceScene>& scene) : m_Scene(scene) {}

void SceneRoadObjectRace::SetScene(const boost::shared_ptr<track::IRaceScene>& scene)
{
    m_Scene = scene;
}

// A missing scene counts as not clear, which keeps GetClosestRoadBlock from choosing any slot.
bool SceneRoadObjectRace::IsSpawnPointClear(float fromDistance, float toDistance, int gameObjectFlags)
{
    const boost::shared_ptr<track::IRaceScene> scene = m_Scene.lock();
    return scene &&
           scene->IsSpawnPointClear(fromDistance, toDistance,
                                    static_cast<layers::GameObjectFlags::GameObjectFlags>(gameObjectFlags));
}

bool SceneRoadObjectRace::GetSlotTrackDistance(const boost::shared_ptr<cs::Actor>& actor, float& distance)
{
    return SpecialObjectManager::GetSlotTrackDistance(actor, m_Scene.lock(), distance);
}

void SceneRoadObjectRace::PrepareSlotActor(const boost::shared_ptr<cs::Actor>& actor)
{
    if (!actor)
        return;
    // The reset comes before the snap, so that the snap works on the placement the reset leaves
    // and is not undone by it.
    const cs::component_ptr<cs::ResettableComponent> resettable =
        cs::component_ptr_cast<cs::ResettableComponent>(actor->GetComponent(cs::ResettableComponent::Type()));
    if (resettable)
        resettable->Reset();
    SpecialObjectManager::SnapToTrack(actor, m_Scene.lock());
}

// The path the player is on is asked first, then the track's first path. With neither the result
// is 0, and the lap-later candidate in GetClosestRoadBlock then equals the plain one.
float SceneRoadObjectRace::GetTotalTrackDistance()
{
    const boost::shared_ptr<track::IRaceScene> scene = m_Scene.lock();
    if (!scene)
        return 0.0f;
    const track::IRaceScene::TrackPositionPtr player = scene->GetPlayerTrackPosition();
    if (player && player->currentPath)
        return player->currentPath->GetTotalTrackDistance();
    const track::IRaceScene::TrackPtr& track = scene->GetTrackComponent();
    if (track && !track->paths.empty() && track->paths[0])
        return track->paths[0]->GetTotalTrackDistance();
    return 0.0f;
}

std::vector<ITrafficCar*> SceneRoadObjectRace::GetTrafficCars()
{
    const boost::shared_ptr<track::IRaceScene> scene = m_Scene.lock();
    return scene ? scene->GetTrafficCars() : std::vector<ITrafficCar*>();
}

// The source is asked on every call, since the current scene can change. The adapter is created
// once and pointed at the scene just found; the manager keeps ownership of it, so callers must not
// delete the result.
IRoadObjectRace* SpecialObjectManager::InternalRace()
{
    if (m_Race != nullptr)
        return m_Race;
    const boost::shared_ptr<track::IRaceScene> scene =
        m_RaceSceneSource ? m_RaceSceneSource() : boost::shared_ptr<track::IRaceScene>();
    if (!scene)
        return nullptr;
    if (!m_SceneRace)
        m_SceneRace.reset(new SceneRoadObjectRace(scene));
    m_SceneRace->SetScene(scene);
    return m_SceneRace.get();
}

void SpecialObjectManager::SnapToTrack(const boost::shared_ptr<cs::Actor>& actor,
                                       const boost::shared_ptr<track::IRaceScene>& scene)
{
    QX_FAIL_COND(!actor, g_Warn);
    QX_FAIL_COND(!scene, g_Warn, "no race scene for " << actor->GetName());
    // A race loading has not stepped its world yet: the ground's boxes in
    // the broadphase, which the ray test walks, are still the ones the
    // bodies had before their actors placed them.
    if (scene->GetPhysicsWorld() && scene->GetPhysicsWorld()->GetDynamicsWorld())
        scene->GetPhysicsWorld()->GetDynamicsWorld()->updateAabbs();
    orvostl::vector<cs::component_ptr<physics::RigidBodyComponent>> bodies;
    actor->GetComponentsInChildren(actor, bodies);
    // Each body is placed by itself, so the parts of a wide prop follow the ground under each of
    // them instead of sharing one height.
    for (const cs::component_ptr<physics::RigidBodyComponent>& body : bodies) {
        const Vector3 origin = body->GetWorldTransform().getTranslation();
        if (!std::isfinite(origin.getX()) || !std::isfinite(origin.getY()) || !std::isfinite(origin.getZ())) {
            QX_LOG(g_Warn) << "SnapToTrack: " << actor->GetName() << ": a body at a non-finite position stays\n";
            continue;
        }
        float height = 0.0f;
        if (!GetGroundHeight(*scene, origin, height)) {
            QX_LOG(g_Warn) << "SnapToTrack: " << actor->GetName() << ": no ground under (" << origin.getX() << ", "
                           << origin.getY() << ", " << origin.getZ() << ")\n";
            continue;
        }
        // The underside of the body's box is put the clearance above the ground. With ground at 2,
        // a half height of 0.5 and a box centre 0.1 above the origin, y is 2.4 plus the clearance,
        // and the underside, y + 0.1 - 0.5, lies at 2 plus the clearance.
        const float y = height + kSnapClearanceMetres + std::fabs(body->GetCCDHalfExtents().getY()) -
                        body->GetCCDCentre().getY();
        body->SetPosition(Vector3(origin.getX(), y, origin.getZ()));
    }
}

// Asks the track for its height first and casts a ray only if that gives no finite answer. The
// output is written on success alone, so a caller's value survives a failure.
bool SpecialObjectManager::GetGroundHeight(const track::IRaceScene& scene, const Vector3& position, float& height)
{
    QX_FAIL_NOT_FINITE_V(g_Warn, false, position.getX(), position.getY(), position.getZ());
    const track::IRaceScene::TrackPtr& track = scene.GetTrackComponent();
    float found = 0.0f;
    if (track && track->GetHeight(position, found) && std::isfinite(found)) {
        height = found;
        return true;
    }
    const boost::shared_ptr<physics::PhysicsWorld>& world = scene.GetPhysicsWorld();
    if (!world || world->GetDynamicsWorld() == nullptr)
        return false;
    // The ray runs straight down and starts above the position, so ground is still found when the
    // point lies somewhat below the surface.
    const btVector3 from(position.getX(), position.getY() + kSnapRayAboveMetres, position.getZ());
    const btVector3 to(position.getX(), position.getY() - kSnapRayBelowMetres, position.getZ());
    physics::ClosestGroundRayResultCallback ray(from, to);
    // Only the track's ground: the props, cars and walls the ray passes are
    // not the road.
    ray.m_collisionFilterGroup = -1;
    ray.m_collisionFilterMask = CollisionGroup::TrackGround;
    world->GetDynamicsWorld()->rayTest(from, to, ray);
    if (!ray.hasHit() || !std::isfinite(ray.m_hitPointWorld.getY()))
        return false;
    height = ray.m_hitPointWorld.getY();
    return true;
}

// Gives the slot's distance along the main path. It also moves the actor's bodies onto the ground
// as a side effect, and leaves the output alone on failure.
bool SpecialObjectManager::GetSlotTrackDistance(const boost::shared_ptr<cs::Actor>& actor,
                                                const boost::shared_ptr<track::IRaceScene>& scene, float& distance)
{
    QX_FAIL_COND_V(!actor, g_Warn, false);
    QX_FAIL_COND_V(!scene || !scene->GetTrackComponent(), g_Warn, false, "no race track for " << actor->GetName());
    // The snap has to come first, because the track position is then worked out from the actor's
    // transform.
    SnapToTrack(actor, scene);
    const cs::component_ptr<TrackPositionComponent> position =
        cs::component_ptr_cast<TrackPositionComponent>(actor->GetComponent(TrackPositionComponent::Type()));
    QX_FAIL_COND_V(!position, g_Warn, false, actor->GetName() << " has no track position");
    position->track = scene->GetTrackComponent().get();
    position->UpdateFromTransformComponent();
    QX_FAIL_COND_V(!position->currentPath, g_Warn, false, actor->GetName() << " is on no path");
    // A slot may lie on a side path with a distance count of its own; mapping to the main path
    // makes all slots comparable with each other and with the distance a gadget asks for.
    const float found = position->currentPath->MapCurrentPathToMainPath(position->GetLocalPathDistance());
    QX_FAIL_NOT_FINITE_V(g_Warn, false, found);
    distance = found;
    return true;
}

void SpecialObjectManager::UpdateTrackDistances()
{
    IRoadObjectRace* race = InternalRace();
    // Without a race the flag stays set, so the next call tries again instead of settling for
    // distances of 0.
    if (!m_DistancesStale || race == nullptr)
        return;
    for (SpecialObjectRecord* slot : m_Slots) {
        float distance = 0.0f;
        // A slot that yields no finite distance keeps the value it had, which is 0 for a new one.
        if (race->GetSlotTrackDistance(slot->actor, distance) && std::isfinite(distance))
            slot->trackDistance = distance;
    }
    const float total = race->GetTotalTrackDistance();
    m_TotalTrackDistance = std::isfinite(total) ? total : 0.0f;
    m_DistancesStale = false;
}

// Returns the index of the nearest free slot at least minimumDistance away in the given direction,
// or the number of slots when there is none. Callers must therefore check the index against the
// slot count before using it.
unsigned SpecialObjectManager::GetClosestRoadBlock(float fromDistance, float minimumDistance, bool backwards)
{
    const unsigned none = static_cast<unsigned>(m_Slots.size());
    QX_FAIL_NOT_FINITE_V(g_Warn, none, fromDistance, minimumDistance);
    IRoadObjectRace* race = InternalRace();
    unsigned best = none;
    float bestDistance = 0.0f;
    for (unsigned i = 0; i < m_Slots.size(); ++i) {
        const SpecialObjectRecord& slot = *m_Slots[i];
        if (slot.inUse)
            continue;
        const float d = backwards ? fromDistance - slot.trackDistance : slot.trackDistance - fromDistance;
        // Asked at most once per slot; the answer holds for its lap-later candidate.
        int clear = -1;
        // The second candidate covers slots beyond the start line. On a lap of 5000, from 4900 to
        // a slot at 100, d is -4800 and falls short of the minimum, while -4800 + 5000 = 200 is
        // the real way ahead. Going backwards from 100 to a slot at 4900 gives the same two
        // numbers.
        for (const float candidate : {d, d + m_TotalTrackDistance}) {
            // Distances are compared before the spawn test, so the race is not asked about slots
            // that could not win. On a tie the later slot replaces the earlier one.
            if (candidate < minimumDistance || (best != none && candidate > bestDistance))
                continue;
            if (clear < 0) {
                const float at = slot.trackDistance;
                // The windows are centred on the slot itself and do not depend on the lap, which
                // is why one answer serves both candidates.
                clear = race != nullptr &&
                        race->IsSpawnPointClear(at - minimumDistance, at + minimumDistance, kCarObjects) &&
                        race->IsSpawnPointClear(at - kGadgetClearanceMetres, at + kGadgetClearanceMetres,
                                                kGadgetObjects);
            }
            if (clear == 1) {
                best = i;
                bestDistance = candidate;
            }
        }
    }
    return best;
}

// Picks the slot itself, then leaves the placing to the other overload. The index is set out of
// range before the checks, so a refused call cannot leave the caller with an index that looks
// valid.
bool SpecialObjectManager::TriggerRoadBlock(IRoadblockGadget* gadget, float targetDistance, bool wrongWay,
                                            float& trackDistance, unsigned& slotIndex)
{
    slotIndex = static_cast<unsigned>(m_Slots.size());
    QX_FAIL_COND_V(gadget == nullptr, g_Warn, false);
    QX_FAIL_NOT_FINITE_V(g_Warn, false, targetDistance, placementDistance);
    UpdateTrackDistances();
    slotIndex = GetClosestRoadBlock(targetDistance, placementDistance, wrongWay);
    return TriggerRoadBlock(gadget, trackDistance, slotIndex);
}

// Raises a slot already chosen. Any index in range is accepted, even one in use, as only
// GetClosestRoadBlock looks for free slots. On failure trackDistance is not written.
bool SpecialObjectManager::TriggerRoadBlock(IRoadblockGadget* gadget, float& trackDistance, const unsigned& slotIndex)
{
    QX_FAIL_COND_V(gadget == nullptr, g_Warn, false);
    // Does nothing when the other overload has just refreshed the distances, but is needed when
    // this one is called directly.
    UpdateTrackDistances();
    if (slotIndex >= m_Slots.size())
        return false;
    SpecialObjectRecord& slot = *m_Slots[slotIndex];
    // The actor must be enabled before EnableCollisions, which passes over bodies whose owner is
    // disabled.
    slot.actor->SetEnabled(true);
    slot.inUse = true;
    EnableCollisions(slot.actor);
    IRoadObjectRace* race = InternalRace();
    if (race != nullptr)
        race->PrepareSlotActor(slot.actor);
    trackDistance = slot.trackDistance;
    InternalTrack(m_RoadBlocks, gadget);
    if (race != nullptr) {
        // Traffic near the slot, on either side of it, is pushed along its spline to get away from
        // the block that has just appeared.
        for (ITrafficCar* car : race->GetTrafficCars()) {
            if (car != nullptr && std::fabs(car->GetPathDistance() - slot.trackDistance) < kTrafficClearanceMetres)
                car->MoveAlongSpline(kTrafficClearanceMetres);
        }
    }
    return true;
}

// Oil slicks take no slot: the gadget is only listed, and it supplies its own placement when
// InternalPlacement asks.
bool SpecialObjectManager::TriggerOilSlick(IRoadObjectGadget* gadget)
{
    QX_FAIL_COND_V(gadget == nullptr, g_Warn, false);
    return InternalTrack(m_OilSlicks, gadget);
}

bool SpecialObjectManager::TriggerSpikeStrip(IRoadObjectGadget* gadget)
{
    QX_FAIL_COND_V(gadget == nullptr, g_Warn, false);
    return InternalTrack(m_SpikeStrips, gadget);
}

bool SpecialObjectManager::EndOilSlick(IRoadObjectGadget* gadget)
{
    return InternalEnd(m_OilSlicks, gadget);
}

// Only takes the gadget off the list. The prop stays up and its slot stays in use until
// DisableRoadBlock is called with the slot's actor.
bool SpecialObjectManager::EndRoadBlock(IRoadblockGadget* gadget)
{
    return InternalEnd(m_RoadBlocks, gadget);
}

bool SpecialObjectManager::EndSpikeStrip(IRoadObjectGadget* gadget)
{
    return InternalEnd(m_SpikeStrips, gadget);
}

// Lowers the prop and frees its slot for a later placement. The gadget's list entry is left alone;
// EndRoadBlock removes that.
void SpecialObjectManager::DisableRoadBlock(const boost::shared_ptr<cs::Actor>& actor)
{
    if (!actor)
        return;
    actor->SetEnabled(false);
    for (SpecialObjectRecord* slot : m_Slots) {
        if (slot->actor == actor)
            slot->inUse = false;
    }
}

// The index counts slots. GetRoadBlock and GetRoadBlockTrackDistance count active gadgets instead,
// so the two kinds of index must not be mixed; GetSlotIndex on the gadget leads from one to the
// other.
boost::shared_ptr<cs::Actor> SpecialObjectManager::GetRoadBlockActor(unsigned index) const
{
    return index < m_Slots.size() ? m_Slots[index]->actor : boost::shared_ptr<cs::Actor>();
}

IRoadObjectGadget* SpecialObjectManager::GetOilSlick(unsigned index) const
{
    return InternalAt(m_OilSlicks, index);
}

bool SpecialObjectManager::GetRoadBlockTrackDistance(unsigned index, float& distance) const
{
    if (index >= m_RoadBlocks.size())
        return false;
    const IRoadblockGadget* gadget = GetRoadBlock(index);
    if (gadget == nullptr)
        return false;
    // The step from list position to slot goes through the gadget, whose index can be out of range
    // after a failed placement.
    const unsigned slot = gadget->GetSlotIndex();
    if (slot >= m_Slots.size())
        return false;
    distance = m_Slots[slot]->trackDistance;
    return true;
}

IRoadblockGadget* SpecialObjectManager::GetRoadBlock(unsigned index) const
{
    // Only TriggerRoadBlock fills this list, and only with roadblocks.
    return static_cast<IRoadblockGadget*>(InternalAt(m_RoadBlocks, index));
}

IRoadObjectGadget* SpecialObjectManager::GetSpikeStrip(unsigned index) const
{
    return InternalAt(m_SpikeStrips, index);
}

unsigned SpecialObjectManager::GetNumOilSlicks() const
{
    return static_cast<unsigned>(m_OilSlicks.size());
}

unsigned SpecialObjectManager::GetNumRoadBlocks() const
{
    return static_cast<unsigned>(m_RoadBlocks.size());
}

unsigned SpecialObjectManager::GetNumSpikeStrips() const
{
    return static_cast<unsigned>(m_SpikeStrips.size());
}

unsigned SpecialObjectManager::GetNumSlots() const
{
    return static_cast<unsigned>(m_Slots.size());
}

bool SpecialObjectManager::IsSlotInUse(unsigned index) const
{
    return index < m_Slots.size() && m_Slots[index]->inUse;
}

bool SpecialObjectManager::ArePowerUpsActive(int powerUpId) const
{
    switch (powerUpId) {
    case kOilSlick:
        return !m_OilSlicks.empty();
    case kRoadblock:
        return !m_RoadBlocks.empty();
    case kSpikeStrip:
        return !m_SpikeStrips.empty();
    default:
        return false;
    }
}

// Tells whether the type is one this class keeps a list for, not whether such a gadget is active;
// ArePowerUpsActive answers that.
bool SpecialObjectManager::IsPowerUpTypeTracked(int powerUpId) const
{
    return powerUpId == kOilSlick || powerUpId == kRoadblock || powerUpId == kSpikeStrip;
}

// Subscribes this manager to the collision events of the prop's bodies, which is how hits reach
// OnEvent. Bodies outside the gadget group or on a disabled part are left out.
void SpecialObjectManager::EnableCollisions(const boost::shared_ptr<cs::Actor>& actor)
{
    if (!actor)
        return;
    orvostl::vector<cs::component_ptr<physics::RigidBodyComponent>> bodies;
    actor->GetComponentsInChildren(actor, bodies);
    for (const cs::component_ptr<physics::RigidBodyComponent>& body : bodies) {
        const boost::shared_ptr<cs::Actor> owner = body->GetActor();
        if ((owner && !owner->IsEnabled()) || body->GetCollisionGroup() != CollisionGroup::GadgetObjects)
            continue;
        if (body->GetEventsComponent())
            body->GetEventsComponent()->RegisterEvent(this);
    }
}

bool SpecialObjectManager::IsRoadblockCollision(const cs::component_ptr<physics::RigidBodyComponent>& body,
                                                int& index) const
{
    if (!body || !body->GetActor())
        return false;
    // Only the direct parent is compared with the slot's actor, so a block's bodies must sit on
    // immediate children of that actor. A body on the actor itself or further down is not
    // recognised.
    const cs::Actor* parent = body->GetActor()->GetParent();
    if (parent == nullptr)
        return false;
    for (unsigned i = 0; i < m_RoadBlocks.size(); ++i) {
        const unsigned slot = GetRoadBlock(i)->GetSlotIndex();
        // A failed placement writes its out-of-range index back to the gadget too.
        if (slot < m_Slots.size() && m_Slots[slot]->actor.get() == parent) {
            // This is a position in the list of active roadblocks, not a slot index; OnEvent hands
            // it to GetRoadBlock.
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Passes a driver car's impact on a raised roadblock to the gadget that placed it. The block is
// expected as bodyA and the car as bodyB. The result is false in every case, even after a hit was
// passed on.
bool SpecialObjectManager::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() != physics::OnCollisionEnterEvent::kEventId)
        return false;
    const physics::OnCollisionEnterEvent* enter = dynamic_cast<const physics::OnCollisionEnterEvent*>(&event);
    if (enter == nullptr)
        return false;
    const cs::component_ptr<physics::RigidBodyComponent>& other = enter->info.bodyB;
    if (!other || other->GetCollisionGroup() != CollisionGroup::DriverCars)
        return false;
    const boost::shared_ptr<cs::Actor> otherActor = other->GetActor();
    if (otherActor && !otherActor->IsEnabled())
        return false;
    int index = 0;
    // The sign of the normal velocity is dropped, so the gadget receives the strength of the
    // impact, not its direction.
    if (IsRoadblockCollision(enter->info.bodyA, index))
        GetRoadBlock(static_cast<unsigned>(index))->OnRoadBlockHit(other, std::fabs(enter->info.relativeNormalVelocity));
    return false;
}

// Forgets the slots as well as the gadgets, so slots have to be registered again before another
// roadblock can be placed. Marking the distances stale makes the next placement measure the new
// set.
void SpecialObjectManager::Clear()
{
    for (SpecialObjectRecord* slot : m_Slots)
        delete slot;
    m_Slots.clear();
    m_OilSlicks.clear();
    m_RoadBlocks.clear();
    m_SpikeStrips.clear();
    m_DistancesStale = true;
}

// Drops the gadgets but keeps the slots and their measured distances, ready for reuse. The actors'
// enabled state is not touched here.
void SpecialObjectManager::ClearUsers()
{
    for (SpecialObjectRecord* slot : m_Slots)
        slot->inUse = false;
    m_OilSlicks.clear();
    m_RoadBlocks.clear();
    m_SpikeStrips.clear();
}

// Keeps one entry per driver: if the driver already has a gadget in this list, that one stays, the
// new one is not added, and the result is still true. The gadget must not be null, which the
// callers check.
bool SpecialObjectManager::InternalTrack(std::vector<DriverPowerUpRecord>& list, IRoadObjectGadget* gadget)
{
    const void* driver = gadget->GetDriver();
    for (const DriverPowerUpRecord& entry : list) {
        if (entry.driver == driver && entry.gadget != nullptr)
            return true;
    }
    list.push_back(DriverPowerUpRecord{driver, gadget});
    return true;
}

bool SpecialObjectManager::InternalEnd(std::vector<DriverPowerUpRecord>& list, IRoadObjectGadget* gadget)
{
    for (DriverPowerUpRecord& entry : list) {
        if (entry.gadget == gadget) {
            // The last entry fills the gap, so order is not kept: ending A in A, B, C leaves C, B.
            // Indices obtained earlier may then mean another gadget.
            entry = list.back();
            list.pop_back();
            return true;
        }
    }
    return false;
}

bool SpecialObjectManager::GetPowerUpWorldPosition(int powerUpId, unsigned index, Vector3& position) const
{
    Vector3 facing;
    return InternalPlacement(powerUpId, index, position, facing);
}

bool SpecialObjectManager::GetPowerUpFacing(int powerUpId, unsigned index, Vector3& facing) const
{
    Vector3 position;
    return InternalPlacement(powerUpId, index, position, facing);
}

// Serves both public getters, each of which throws away the half it does not need. A roadblock is
// located by its slot's actor, the other two types by the gadget itself; on failure neither output
// is written.
bool SpecialObjectManager::InternalPlacement(int powerUpId, unsigned index, Vector3& position, Vector3& facing) const
{
    switch (powerUpId) {
    case kRoadblock: {
        const IRoadblockGadget* gadget = GetRoadBlock(index);
        if (!gadget || gadget->GetSlotIndex() >= m_Slots.size() || !m_Slots[gadget->GetSlotIndex()]->actor)
            return false;
        cs::transforms::TransformComponent* transform = m_Slots[gadget->GetSlotIndex()]->actor->GetTransformComponent();
        if (!transform)
            return false;
        // The slot's prop faces down its local -z axis.
        const Vectormath::Aos::Vector4 z = transform->GetWorldTransform().getCol(2);
        position = transform->GetWorldPosition();
        // The axis is taken from the matrix as it is, so a scaled prop gives a vector that is not
        // of unit length.
        facing = Vector3(-z.getX(), -z.getY(), -z.getZ());
        return true;
    }
    case kOilSlick:
    case kSpikeStrip: {
        const IRoadObjectGadget* gadget = InternalAt(powerUpId == kOilSlick ? m_OilSlicks : m_SpikeStrips, index);
        // The gadget fills temporaries, so a placement it only half writes before failing does not
        // reach the caller.
        Vector3 p, f;
        if (!gadget || !gadget->GetWorldPlacement(p, f))
            return false;
        position = p;
        facing = f;
        return true;
    }
    default:
        return false;
    }
}

// An index past the end gives null, so callers can walk a list that has shrunk since they read its
// size.
IRoadObjectGadget* SpecialObjectManager::InternalAt(const std::vector<DriverPowerUpRecord>& list, unsigned index)
{
    return index < list.size() ? list[index].gadget : nullptr;
}

}  // namespace track
}  // namespace zarn

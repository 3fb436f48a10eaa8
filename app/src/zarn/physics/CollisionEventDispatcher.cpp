/*
 * Turns the contact manifolds of one library step into enter, stay and exit events for the bodies
 * involved. Update first marks each known pair as exited, then lets the manifolds bring pairs back
 * or add new ones, sends the events, and only then removes the exited pairs and rebuilds the
 * public pair list. The pair table holds the state and the order list holds the same keys in order
 * of first contact, so a change to one must be followed in the other. Listeners run in the middle
 * of this and may cause Forget to be called, so a pair is looked up again after each listener
 * before its bodies are used.
 */
#include "zarn/physics/CollisionEventDispatcher.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "general/components/EventsComponent.h"
#include "qx/log/LogBuffer.h"
#include "zarn/physics/BulletConversions.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace physics {

namespace {

qx::log::LogBuffer g_Trace("Physics/CollisionEventDispatcher/trace", &qx::log::trace, false, false);
qx::log::LogBuffer g_Warn("Physics/CollisionEventDispatcher/warn", &qx::log::warn, false, false);
qx::log::LogBuffer g_Fatal("Physics/CollisionEventDispatcher/fatal", &qx::log::fatal, true, true);

// Points closer than this (squared metres) to every point kept so far add
// nothing to the picture of the contact.
constexpr float kMinContactPointSeparationSquared = 0.1f;

RigidBodyComponent* BodyOf(const btCollisionObject* object)
{
    // The cast is unchecked: a rigid body's user pointer must have been set from a
    // RigidBodyComponent pointer, or be null.
    return object ? static_cast<RigidBodyComponent*>(object->getUserPointer()) : nullptr;
}

template <class Event>
void InternalSend(const CollisionInfo& info)
{
    // bodyA is the receiver; without a body or an events component the event is dropped silently.
    if (!info.bodyA)
        return;
    const auto& events = info.bodyA->GetEventsComponent();
    if (!events)
        return;
    Event event;
    // Each receiver gets its own copy, so a listener that changes the event does not alter what
    // the other body hears.
    event.info = info;
    events->OnEvent(event);
}

void InternalSendOfState(int state, const CollisionInfo& info)
{
    switch (state) {
    case CollisionPairState::kEntered:
        InternalSend<OnCollisionEnterEvent>(info);
        break;
    case CollisionPairState::kStaying:
        InternalSend<OnCollisionStayEvent>(info);
        break;
    default:
        InternalSend<OnCollisionExitEvent>(info);
        break;
    }
}

void InternalFollowPartners(int state, RigidBodyComponent* self, RigidBodyComponent* other)
{
    if (!self || !other)
        return;
    // A staying pair changes nothing here, because its partners were added when it entered.
    if (state == CollisionPairState::kEntered)
        self->AddCollisionPartner(other);
    else if (state == CollisionPairState::kExited)
        self->RemoveCollisionPartner(other);
}

}  // namespace

// Exit events carry these zeros as their geometry, since an exited pair has no manifolds left to
// sum; with a zero normal their relative normal velocity also comes out as 0.
CollisionInfo::CollisionInfo()
    : normal(0.0f),
      numContactPoints(0),
      averageDistance(0.0f),
      relativeNormalVelocity(0.0f),
      averagePosition(0.0f)
{
    for (int i = 0; i < kMaxContactPoints; ++i) {
        contactPoints[i] = Vectormath::Aos::Vector3(0.0f);
        contactNormals[i] = Vectormath::Aos::Vector3(0.0f);
    }
}

void CollisionInfo::CalculateCollisionRelativeNormalVelocity()
{
    if (!bodyA || !bodyB)
        return;
    const Vectormath::Aos::Vector3 relative = bodyA->GetLinearVelocity() - bodyB->GetLinearVelocity();
    // The absolute value makes the speed the same for both receivers: with velocities (3,0,0) and
    // (-1,0,0) and normal (1,0,0), one order gives 4 and the other -4, and both report 4.
    relativeNormalVelocity = std::abs(static_cast<float>(Vectormath::Aos::dot(relative, normal)));
}

void CollisionPairState::BuildCollisionInfo(CollisionInfo& info) const
{
    info = CollisionInfo();
    int count = 0;
    btVector3 normalSum(0.0f, 0.0f, 0.0f);
    btVector3 positionSum(0.0f, 0.0f, 0.0f);
    btScalar distanceSum = 0.0f;
    for (const btPersistentManifold* manifold : manifolds) {
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            const btVector3& position = point.getPositionWorldOnB();
            // The sums take in each point before the filter below, so the means also cover points
            // that are not kept.
            ++count;
            normalSum += point.m_normalWorldOnB;
            positionSum += position;
            distanceSum += point.getDistance();
            if (info.numContactPoints >= CollisionInfo::kMaxContactPoints)
                continue;
            // A point is left out only when it lies near every point kept
            // so far, not near any one of them.
            bool nearAll = info.numContactPoints > 0;
            for (int k = 0; k < info.numContactPoints && nearAll; ++k) {
                const btVector3 kept = ToBullet(info.contactPoints[k]);
                // With points kept at x = 0 and x = 1, a new one at x = 0.1 is 0.01 from the first
                // and 0.81 from the second in squared distance; 0.81 is above 0.1, so it is kept.
                nearAll = kept.distance2(position) <= kMinContactPointSeparationSquared;
            }
            if (nearAll)
                continue;
            info.contactPoints[info.numContactPoints] = FromBullet(position);
            info.contactNormals[info.numContactPoints] = FromBullet(point.m_normalWorldOnB);
            ++info.numContactPoints;
        }
    }
    // Without points the zeros from the reset stand and no division by zero happens. The mean
    // normal is not brought back to unit length: (1,0,0) and (0,1,0) average to (0.5,0.5,0).
    if (count > 0) {
        const btScalar inverse = 1.0f / static_cast<btScalar>(count);
        info.normal = FromBullet(normalSum * inverse);
        info.averagePosition = FromBullet(positionSum * inverse);
        info.averageDistance = distanceSum * inverse;
    }
}

CollisionEventDispatcher::CollisionEventDispatcher() : m_Dispatcher(nullptr) {}

CollisionEventDispatcher::~CollisionEventDispatcher() {}

void CollisionEventDispatcher::SetDispatcher(btDispatcher* dispatcher)
{
    if (dispatcher == m_Dispatcher)
        return;
    // The stored manifold pointers belong to the old dispatcher. Spare nodes may stay, as their
    // lists are emptied before reuse.
    m_PairTable.clear();
    m_PairOrder.clear();
    m_Pairs.clear();
    m_Dispatcher = dispatcher;
}

void CollisionEventDispatcher::Update()
{
    if (!m_Dispatcher)
        return;
    for (auto& entry : m_PairTable) {
        // Exited is the assumption until a manifold with contact points proves otherwise. The
        // manifold list is emptied too, because the library may have freed last step's manifolds.
        entry.second.state = CollisionPairState::kExited;
        entry.second.manifolds.clear();
    }
    // The count is read again on every pass: a listener of an earlier step
    // may have changed the world, and the index must stay inside it.
    for (int i = 0; i < m_Dispatcher->getNumManifolds(); ++i) {
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        // The library can keep a manifold for bodies that are near but not touching; without
        // points it must not keep the pair in contact.
        if (!manifold || manifold->getNumContacts() == 0)
            continue;
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        // BodyOf relies on this check, since it treats the user pointer of both objects as a rigid
        // body component.
        if (!a || !b || a->getInternalType() != btCollisionObject::CO_RIGID_BODY ||
            b->getInternalType() != btCollisionObject::CO_RIGID_BODY)
            continue;
        const CollisionPairKey key{a, b};
        auto found = m_PairTable.find(key);
        if (found != m_PairTable.end()) {
            // Only the first manifold of a known pair makes this change. A pair added earlier in
            // this same pass is kEntered and stays so when its second manifold arrives.
            if (found->second.state == CollisionPairState::kExited)
                found->second.state = CollisionPairState::kStaying;
            found->second.manifolds.push_back(manifold);
        } else {
            CollisionPairState& state = InternalAddPair(key);
            state.state = CollisionPairState::kEntered;
            state.manifolds.push_back(manifold);
            m_PairOrder.push_back(key);
        }
    }
    m_ExitedPairs.clear();
    NotifyCollisionPairs(m_ExitedPairs);
    for (const CollisionPairKey& key : m_ExitedPairs) {
        // A listener may have caused the pair to be forgotten already; the extracted node is then
        // empty, and Forget has put the real one among the spares.
        PairTable::node_type node = m_PairTable.extract(key);
        if (!node.empty())
            m_SpareNodes.push_back(std::move(node));
    }
    InternalDropForgottenFromOrder();
    InternalRebuildPairs();
}

CollisionPairState& CollisionEventDispatcher::InternalAddPair(const CollisionPairKey& key)
{
    // The key must not be in the table yet, which Update has just checked. A default entry starts
    // as kEntered with no manifolds, and a reused node is reset below to match.
    if (m_SpareNodes.empty())
        return m_PairTable[key];
    PairTable::node_type node = std::move(m_SpareNodes.back());
    m_SpareNodes.pop_back();
    // A key can be changed only while its node is outside the table, which is why nodes are
    // extracted rather than erased.
    node.key() = key;
    node.mapped().state = CollisionPairState::kEntered;
    node.mapped().manifolds.clear();
    return m_PairTable.insert(std::move(node)).position->second;
}

void CollisionEventDispatcher::InternalDropForgottenFromOrder()
{
    // remove_if keeps the remaining keys in their relative order, so the order of first contact
    // survives.
    m_PairOrder.erase(std::remove_if(m_PairOrder.begin(), m_PairOrder.end(),
                                     [this](const CollisionPairKey& key) { return m_PairTable.count(key) == 0; }),
                      m_PairOrder.end());
}

void CollisionEventDispatcher::NotifyCollisionPairs(std::vector<CollisionPairKey>& exitedPairs)
{
    // Every summary is taken before the first listener runs: a listener may
    // remove a body from the world or change its filter, which frees the
    // library's manifolds and drops pairs from the table under the walk.
    m_Notifications.clear();
    for (const CollisionPairKey& key : m_PairOrder) {
        const auto entry = m_PairTable.find(key);
        if (entry == m_PairTable.end())
            continue;
        m_Notifications.emplace_back();
        Notification& notification = m_Notifications.back();
        notification.key = key;
        notification.state = entry->second.state;
        if (entry->second.state != CollisionPairState::kExited)
            entry->second.BuildCollisionInfo(notification.info);
    }
    // Forget does not touch this list, so the walk stays valid whatever pairs a listener causes to
    // be dropped.
    for (Notification& notification : m_Notifications) {
        const int state = notification.state;
        if (state == CollisionPairState::kExited)
            exitedPairs.push_back(notification.key);
        // A pair forgotten by an earlier listener names a body that has
        // left the world and may be gone.
        if (m_PairTable.find(notification.key) == m_PairTable.end())
            continue;
        // The user pointers are read only after the lookup above, because the objects of a
        // forgotten pair may already be freed.
        RigidBodyComponent* a = BodyOf(notification.key.body0);
        RigidBodyComponent* b = BodyOf(notification.key.body1);
        // The second body hears of the contact only if the pair survived the first body's
        // listeners.
        if (InternalNotifyBody(notification, a, b))
            InternalNotifyBody(notification, b, a);
    }
    // Also lets go of the component pointers held in the summaries, so they do not linger until
    // the next step.
    m_Notifications.clear();
}

bool CollisionEventDispatcher::InternalNotifyBody(Notification& notification, RigidBodyComponent* self,
                                                  RigidBodyComponent* other)
{
    CollisionInfo& info = notification.info;
    info.bodyA = qx::componentsold::component_ptr<RigidBodyComponent>(self);
    info.bodyB = qx::componentsold::component_ptr<RigidBodyComponent>(other);
    // Worked out anew for each receiver from the current velocities, so a change made by the first
    // body's listener shows in the second body's value.
    info.CalculateCollisionRelativeNormalVelocity();
    InternalSendOfState(notification.state, info);
    // The listener may have taken a body of the pair out of the world.
    if (m_PairTable.find(notification.key) == m_PairTable.end())
        return false;
    // The partner table follows after the event: during an enter event the other body is not yet
    // added for this pair, and during an exit event it has not yet been removed.
    InternalFollowPartners(notification.state, self, other);
    return true;
}

// Must run while both objects of each affected pair still exist, because their user pointers are
// read to reach the partner tables. It may run from a listener inside Update, when the walks over
// the table and the order list are finished.
void CollisionEventDispatcher::Forget(const btCollisionObject* object)
{
    for (auto it = m_PairTable.begin(); it != m_PairTable.end();) {
        if (!it->first.Holds(object)) {
            ++it;
            continue;
        }
        RigidBodyComponent* a = BodyOf(it->first.body0);
        RigidBodyComponent* b = BodyOf(it->first.body1);
        InternalFollowPartners(CollisionPairState::kExited, a, b);
        InternalFollowPartners(CollisionPairState::kExited, b, a);
        // The next position is taken first, because extracting the node makes its iterator
        // unusable for the walk.
        const auto next = std::next(it);
        m_SpareNodes.push_back(m_PairTable.extract(it));
        it = next;
    }
    InternalDropForgottenFromOrder();
    InternalRebuildPairs();
}

void CollisionEventDispatcher::InternalRebuildPairs()
{
    m_Pairs.clear();
    for (const auto& entry : m_PairTable) {
        const btCollisionObject* a = entry.first.body0;
        const btCollisionObject* b = entry.first.body1;
        // std::less gives a total order even for pointers to unrelated objects, which the plain
        // operator does not promise.
        if (std::less<const btCollisionObject*>()(b, a))
            std::swap(a, b);
        m_Pairs.emplace_back(a, b);
    }
    // Table order is bucket order; sorted, the list reads the same from
    // run to run of the same world.
    std::sort(m_Pairs.begin(), m_Pairs.end());
    // The table tells (p, q) from (q, p), as keys follow the manifold's order; after the swap both
    // read (p, q), and the sort has put them side by side for unique to merge.
    m_Pairs.erase(std::unique(m_Pairs.begin(), m_Pairs.end()), m_Pairs.end());
}

}  // namespace physics
}  // namespace zarn

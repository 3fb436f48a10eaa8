#pragma once
// Reads the library dispatcher's contact manifolds once per library step,
// after collision detection and before the solver, and turns them into
// per-body collision events: a pair of bodies whose manifolds hold contact
// points for the first time has entered contact, one that still does stays,
// and one that no longer does has left it. Each body of such a pair hears of
// it through its events component, and the bodies' partner tables follow
// the pairs.
//
// Collision objects are compared by address: a body leaving the world must
// be forgotten (Forget) before its object can be freed and its address
// reused. Game thread only, inside the library step; listeners run
// synchronously inside Update. No locks.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "qx/BaseEvent.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/physics/EventIds.h"

class btCollisionObject;
class btDispatcher;
class btPersistentManifold;

namespace zarn {
namespace physics {

class RigidBodyComponent;

// The two bodies of a contact manifold, in the manifold's order.
struct CollisionPairKey {
    const btCollisionObject* body0;
    const btCollisionObject* body1;

    bool operator==(const CollisionPairKey& other) const { return body0 == other.body0 && body1 == other.body1; }
    bool Holds(const btCollisionObject* object) const { return body0 == object || body1 == object; }
};

struct CollisionPairKeyHash {
    std::size_t operator()(const CollisionPairKey& key) const
    {
        return reinterpret_cast<std::size_t>(key.body0) ^ reinterpret_cast<std::size_t>(key.body1);
    }
};

// A contact as one body of the pair sees it. The geometry is that of the
// manifolds' second body for both receivers; it is not mirrored.
struct CollisionInfo {
    static constexpr int kMaxContactPoints = 4;

    CollisionInfo();

    // |(vA - vB) . normal| when both bodies are set; otherwise unchanged.
    void CalculateCollisionRelativeNormalVelocity();

    qx::componentsold::component_ptr<RigidBodyComponent> bodyA;
    qx::componentsold::component_ptr<RigidBodyComponent> bodyB;
    Vectormath::Aos::Vector3 normal;
    Vectormath::Aos::Vector3 contactPoints[kMaxContactPoints];
    Vectormath::Aos::Vector3 contactNormals[kMaxContactPoints];
    int numContactPoints;
    float averageDistance;
    float relativeNormalVelocity;
    Vectormath::Aos::Vector3 averagePosition;
};

struct CollisionPairState {
    enum { kEntered = 0, kStaying = 1, kExited = 2 };

    // Means over every point of every manifold of the pair, and up to four
    // points that lie apart; the bodies stay empty.
    void BuildCollisionInfo(CollisionInfo& info) const;

    int state = kEntered;
    // In the dispatcher's order, each once: the sums over them come out the
    // same bits in every run, whatever the manifolds' addresses.
    orvostl::vector<btPersistentManifold*> manifolds;
};

template <int N, auto Name>
class CollisionEvent : public qx::BaseEvent<N, Name> {
public:
    CollisionInfo info;
};

inline constexpr wchar_t _OnCollisionEnterEventName[] = L"OnCollisionEnterEvent";
inline constexpr wchar_t _OnCollisionStayEventName[] = L"OnCollisionStayEvent";
inline constexpr wchar_t _OnCollisionExitEventName[] = L"OnCollisionExitEvent";

using OnCollisionEnterEvent = CollisionEvent<kOnCollisionEnterEventId, &_OnCollisionEnterEventName>;
using OnCollisionStayEvent = CollisionEvent<kOnCollisionStayEventId, &_OnCollisionStayEventName>;
using OnCollisionExitEvent = CollisionEvent<kOnCollisionExitEventId, &_OnCollisionExitEventName>;

class CollisionEventDispatcher {
public:
    typedef std::pair<const btCollisionObject*, const btCollisionObject*> ObjectPair;
    using PairTable = orvostl::hash_map<CollisionPairKey, CollisionPairState, CollisionPairKeyHash>;

    CollisionEventDispatcher();
    ~CollisionEventDispatcher();

    // A different dispatcher drops every pair (no exit is reported for
    // them); the same one again changes nothing.
    void SetDispatcher(btDispatcher* dispatcher);
    btDispatcher* GetDispatcher() const { return m_Dispatcher; }

    // Nothing while no dispatcher is set.
    void Update();
    // Sends the events of every pair and appends the keys of the exited
    // ones; called by Update.
    void NotifyCollisionPairs(std::vector<CollisionPairKey>& exitedPairs);

    // Drops every pair that holds the object, without exit events, and takes
    // the bodies of those pairs out of each other's partner tables: the
    // object may be on its way to being freed.
    void Forget(const btCollisionObject* object);

    // The pairs in contact after the last Update, lower address first in
    // each pair.
    const std::vector<ObjectPair>& GetPairs() const { return m_Pairs; }
    const PairTable& GetPairTable() const { return m_PairTable; }

private:
    struct Notification {
        CollisionPairKey key;
        int state;
        CollisionInfo info;
    };

    // Sends the pair's event to one body and follows its partner table;
    // false when a listener has meanwhile forgotten the pair.
    bool InternalNotifyBody(Notification& notification, RigidBodyComponent* self, RigidBodyComponent* other);
    void InternalRebuildPairs();
    // A new pair's entry, in a node an exited pair left where there is one.
    CollisionPairState& InternalAddPair(const CollisionPairKey& key);
    // Takes the keys the table no longer holds out of the order.
    void InternalDropForgottenFromOrder();

    btDispatcher* m_Dispatcher;
    PairTable m_PairTable;
    // The table's keys in the order the pairs first touched: the listeners
    // hear the pairs in that order, so a replay runs them alike (the
    // table's own order follows the bodies' addresses).
    std::vector<CollisionPairKey> m_PairOrder;
    std::vector<CollisionPairKey> m_ExitedPairs;
    // Scratch, reused from step to step.
    std::vector<Notification> m_Notifications;
    std::vector<ObjectPair> m_Pairs;
    // The nodes of pairs gone from the table, with their manifold lists,
    // for the pairs to come: a contact that begins allocates nothing once
    // as many pairs have touched at once before.
    std::vector<PairTable::node_type> m_SpareNodes;
};

}  // namespace physics
}  // namespace zarn

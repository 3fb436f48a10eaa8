#pragma once
// Reads the library dispatcher's contact manifolds once per library step,
// after collision detection and before the solver, and keeps the pairs of
// collision objects in contact. A pair seen for the first time has entered
// contact; a pair no longer seen has left it.
//
// Collision objects are compared by address: a body leaving the world must
// be forgotten (Forget) before its object can be freed and its address
// reused. Game thread only; no locks.

#include <utility>
#include <vector>

class btCollisionObject;
class btDispatcher;

namespace zarn {
namespace physics {

class CollisionEventDispatcher {
public:
    typedef std::pair<const btCollisionObject*, const btCollisionObject*> ObjectPair;

    CollisionEventDispatcher();
    ~CollisionEventDispatcher();

    // A different dispatcher drops every pair (no exit is reported for
    // them); the same one again changes nothing.
    void SetDispatcher(btDispatcher* dispatcher);
    btDispatcher* GetDispatcher() const { return m_Dispatcher; }

    void Update();

    // Drops every pair that holds the object.
    void Forget(const btCollisionObject* object);

    // The pairs in contact after the last Update, lower address first in
    // each pair.
    const std::vector<ObjectPair>& GetPairs() const { return m_Pairs; }

private:
    btDispatcher* m_Dispatcher;
    std::vector<ObjectPair> m_Pairs;
};

}  // namespace physics
}  // namespace zarn

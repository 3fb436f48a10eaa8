#include "zarn/physics/CollisionEventDispatcher.h"

#include <algorithm>

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace zarn {
namespace physics {

CollisionEventDispatcher::CollisionEventDispatcher() : m_Dispatcher(nullptr) {}

CollisionEventDispatcher::~CollisionEventDispatcher() {}

void CollisionEventDispatcher::SetDispatcher(btDispatcher* dispatcher)
{
    if (dispatcher == m_Dispatcher)
        return;
    m_Pairs.clear();
    m_Dispatcher = dispatcher;
}

void CollisionEventDispatcher::Update()
{
    m_Pairs.clear();
    if (!m_Dispatcher)
        return;
    const int count = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
        if (!manifold || manifold->getNumContacts() == 0)
            continue;
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (std::less<const btCollisionObject*>()(b, a))
            std::swap(a, b);
        const ObjectPair pair(a, b);
        if (std::find(m_Pairs.begin(), m_Pairs.end(), pair) == m_Pairs.end())
            m_Pairs.push_back(pair);
    }
}

void CollisionEventDispatcher::Forget(const btCollisionObject* object)
{
    m_Pairs.erase(std::remove_if(m_Pairs.begin(), m_Pairs.end(),
                                 [object](const ObjectPair& pair) {
                                     return pair.first == object || pair.second == object;
                                 }),
                  m_Pairs.end());
}

}  // namespace physics
}  // namespace zarn

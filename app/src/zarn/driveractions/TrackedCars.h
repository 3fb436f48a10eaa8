#pragma once
// The other cars an action watches, each with the action's own record of
// it, kept in the order they were added so that every walk (and with it
// which feat pays first) is the same on every run, whatever the addresses.
// Cars are keyed by their actor, held weakly: a car whose actor has gone is
// skipped, never dereferenced.
//
// Game thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Actor.h"
#include "zarn/physics/CollisionEventDispatcher.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/queries/TrackObjectQuery.h"

namespace zarn {
namespace driveractions {

template <class Info>
class TrackedCars {
public:
    struct Entry {
        boost::weak_ptr<qx::componentsold::Actor> actor;
        boost::shared_ptr<Info> info;
        // The pair's query from the player, kept here so that a frame reads
        // each car's query at once instead of searching the query manager
        // for it (which would make a frame quadratic in the cars); empty
        // when the car could not be measured.
        boost::shared_ptr<queries::TrackObjectQuery> query;
    };

    // False (and nothing stored) for a null actor or one already tracked.
    bool Add(const boost::shared_ptr<qx::componentsold::Actor>& actor, const boost::shared_ptr<Info>& info,
             const boost::shared_ptr<queries::TrackObjectQuery>& query = boost::shared_ptr<queries::TrackObjectQuery>())
    {
        if (!actor || Find(actor.get()))
            return false;
        m_Entries.push_back(Entry{actor, info, query});
        return true;
    }

    Info* Find(const qx::componentsold::Actor* actor) const
    {
        if (!actor)
            return nullptr;
        for (const Entry& entry : m_Entries) {
            const boost::shared_ptr<qx::componentsold::Actor> held = entry.actor.lock();
            if (held && held.get() == actor)
                return entry.info.get();
        }
        return nullptr;
    }

    // The car whose actor owns the collision's other body (the body may sit
    // on a child actor of the car), with that actor.
    Info* FindCollider(const physics::CollisionInfo& info, boost::shared_ptr<qx::componentsold::Actor>& actor) const
    {
        const Entry* entry = FindColliderEntry(info, actor);
        return entry ? entry->info.get() : nullptr;
    }

    const Entry* FindColliderEntry(const physics::CollisionInfo& info,
                                   boost::shared_ptr<qx::componentsold::Actor>& actor) const
    {
        if (!info.bodyB)
            return nullptr;
        for (const qx::componentsold::Actor* owner = info.bodyB->GetActorPointer(); owner;
             owner = owner->GetParent()) {
            for (const Entry& entry : m_Entries) {
                boost::shared_ptr<qx::componentsold::Actor> held = entry.actor.lock();
                if (held && held.get() == owner) {
                    actor = held;
                    return &entry;
                }
            }
        }
        return nullptr;
    }

    const orvostl::vector<Entry>& GetEntries() const { return m_Entries; }
    size_t GetCount() const { return m_Entries.size(); }
    void Clear() { m_Entries.clear(); }

private:
    orvostl::vector<Entry> m_Entries;
};

// The strength of a collision with a watched car: the contact normal against
// the pair's relative velocity.
inline float ImpactSpeed(const physics::CollisionInfo& info, const Vectormath::Aos::Vector3& relativeVelocity)
{
    const float along = Vectormath::Aos::dot(info.normal, relativeVelocity);
    return along < 0.0f ? -along : along;
}

}  // namespace driveractions
}  // namespace zarn

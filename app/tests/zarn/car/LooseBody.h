#pragma once
// A rigid body of a given collision group on an actor of its own, in no
// physics world: enough for a collision's other side (its group, actor and
// velocity).

#include "CarRig.h"

namespace cartest {

struct LooseBody {
    explicit LooseBody(int group, const Vectormath::Aos::Vector3& at = Vectormath::Aos::Vector3(0.0f))
        : actor(NamedActor(L"other", at))
    {
        body = Add<zarn::physics::RigidBodyComponent>(actor);
        body->SetCollisionGroup(static_cast<int16_t>(group));
    }
    ActorPtr actor;
    cs::component_ptr<zarn::physics::RigidBodyComponent> body;
};

}  // namespace cartest

#pragma once
// What the sound components share: where they put their sounds (at the
// world position of the actor's transform, not moving, with no
// orientation), the transform they cache, and how a sound leaves them.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/sound/Sound.h"

namespace zarn {
namespace sound {

inline void PlaceSoundAtTransform(Sound& sound, qx::componentsold::transforms::TransformComponent* transform)
{
    if (!transform)
        return;
    const Vectormath::Aos::Vector3 still(0.0f, 0.0f, 0.0f);
    sound.Set3DAttributes(transform->GetWorldPosition(), still, still);
}

// The actor's transform, or null for a component without an actor.
inline qx::componentsold::transforms::TransformComponent* GetActorTransform(
    const qx::componentsold::Component& component)
{
    qx::componentsold::Actor* actor = component.GetActorPointer();
    return actor ? actor->GetTransformComponent() : nullptr;
}

// Stops the sound and lets it go; as its last owner, its destructor then
// stops the event at once, fade-out or not. Nothing without a sound.
inline void StopAndRelease(boost::shared_ptr<Sound>& sound)
{
    if (!sound)
        return;
    sound->Stop();
    sound.reset();
}

}  // namespace sound
}  // namespace zarn

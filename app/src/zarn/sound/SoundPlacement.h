#pragma once
// Where the sound components put their sounds: at the world position of the
// actor's transform, not moving, with no orientation.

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

}  // namespace sound
}  // namespace zarn

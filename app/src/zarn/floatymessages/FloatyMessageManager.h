#pragma once
// The floating messages of a race (score pop-ups, bonus texts) that the
// game interface layer carries. This build has no messages of its own yet:
// the manager takes the steps and draws nothing, so that the layer that
// owns it runs as it will with messages.
//
// Game thread only.

#include "qx/Timestep.h"
#include "vectormath/Matrix4.h"

namespace qx {
class SpriteGraphics;
}  // namespace qx

namespace zarn {
namespace floatymessages {

class FloatyMessageManager {
public:
    FloatyMessageManager();
    virtual ~FloatyMessageManager();

    FloatyMessageManager(const FloatyMessageManager&) = delete;
    FloatyMessageManager& operator=(const FloatyMessageManager&) = delete;

    virtual void OnUpdate(const qx::Timestep& step);
    // Draws the messages under the layer's transform.
    virtual void OnDraw(qx::SpriteGraphics& graphics, const Vectormath::Aos::Matrix4& transform);
};

}  // namespace floatymessages
}  // namespace zarn

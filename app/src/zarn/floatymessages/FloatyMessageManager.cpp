#include "zarn/floatymessages/FloatyMessageManager.h"

namespace zarn {
namespace floatymessages {

FloatyMessageManager::FloatyMessageManager() {}

FloatyMessageManager::~FloatyMessageManager() {}

void FloatyMessageManager::OnUpdate(const qx::Timestep&) {}

void FloatyMessageManager::OnDraw(qx::SpriteGraphics&, const Vectormath::Aos::Matrix4&) {}

}  // namespace floatymessages
}  // namespace zarn

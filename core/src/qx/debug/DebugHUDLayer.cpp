#include "qx/debug/DebugHUDLayer.h"

namespace qx {
namespace debug {

// The layer keeps the base's name.
DebugHUDLayer::DebugHUDLayer() : SpriteGraphicsLayer("SpriteGraphicsLayer") {}

DebugHUDLayer::~DebugHUDLayer() {}

void DebugHUDLayer::OnDraw(SpriteGraphics&) {}

void DebugHUDLayer::OnMessage(const log::LogBuffer&, const log::LogBuffer&, const char*, int) {}

}  // namespace debug
}  // namespace qx

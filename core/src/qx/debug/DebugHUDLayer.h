#pragma once
// The overlay layer the game puts above everything for on-screen debug
// read-outs. It is a sprite layer and a log listener, and for now draws
// nothing and drops every line handed to it; no channel names it as its
// listener. Game thread only, like every layer.

#include "qx/SpriteGraphicsLayer.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace debug {

class DebugHUDLayer : public SpriteGraphicsLayer, public log::ILogListener {
public:
    DebugHUDLayer();
    ~DebugHUDLayer() override;

    using SpriteGraphicsLayer::OnDraw;
    void OnDraw(SpriteGraphics& graphics) override;
    void OnMessage(const log::LogBuffer& origin, const log::LogBuffer& sender, const char* text,
                   int length) override;
};

}  // namespace debug
}  // namespace qx

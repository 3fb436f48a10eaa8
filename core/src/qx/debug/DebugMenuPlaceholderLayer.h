#pragma once
// The layer the debug menu shows on while no module has installed its
// screens (DebugMenu::SetDebugMenuLayerFactory): it lies over every other
// layer as the layer stack's overlay, draws nothing and passes every event
// on to the layers below, and the menu is driven from the console
// (DebugMenuConsole).

#include "qx/Layer.h"

namespace qx {
namespace debug {

class DebugMenuPlaceholderLayer : public Layer {
public:
    DebugMenuPlaceholderLayer();
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer) override;
    bool ReceivesEvents() const override;
};

}  // namespace debug
}  // namespace qx

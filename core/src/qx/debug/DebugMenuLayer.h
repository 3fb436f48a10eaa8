#pragma once
// The layer the debug menu shows on. It lies over every other layer as the
// layer stack's overlay. The menu is driven from the console in this build
// (DebugMenuConsole), so the layer draws nothing and passes every event on
// to the layers below.

#include "qx/Layer.h"

namespace qx {
namespace debug {

class DebugMenuLayer : public Layer {
public:
    DebugMenuLayer();
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer) override;
    bool ReceivesEvents() const override;
};

}  // namespace debug
}  // namespace qx

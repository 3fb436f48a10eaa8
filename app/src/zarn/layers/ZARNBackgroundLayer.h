#pragma once
// The bottom layer of the game's stack: clears colour and depth to one
// colour every frame. Being drawn before every other layer, it is also
// where the race's HUD renders its minimap into a texture, so that the
// texture is ready when the HUD draws later in the same frame.
//
// Game thread only, inside the layer stack's draw walk.

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include "qx/BackgroundLayer.h"

namespace zarn {
namespace layers {

class ZARNBackgroundLayer : public qx::BackgroundLayer {
public:
    // Renders the current race's minimap texture, if there is a race with
    // a HUD. The race layer installs it; empty, nothing is rendered first.
    typedef boost::function<void(const boost::intrusive_ptr<::m3g::Renderer>&)> MinimapRenderer;

    explicit ZARNBackgroundLayer(const qx::Color& color);
    ~ZARNBackgroundLayer() override;

    // The minimap first, then the clear.
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    // One renderer for every background layer of the process: there is one
    // race at a time. Game thread.
    static void SetMinimapRenderer(const MinimapRenderer& renderer);
    static const MinimapRenderer& GetMinimapRenderer();
};

}  // namespace layers
}  // namespace zarn

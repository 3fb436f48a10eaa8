#pragma once
// A layer that clears the bound frame buffer to one colour (and clears
// depth) when it draws. It is not opaque: layers below it still update,
// receive events and draw, and are then cleared over. Game thread only,
// inside the layer stack's draw walk.

#include <boost/intrusive_ptr.hpp>

#include "qx/Color.h"
#include "qx/Layer.h"

namespace m3g {
class Background;
class Renderer;
}  // namespace m3g

namespace qx {

class BackgroundLayer : public Layer {
public:
    // The name is not copied: it must outlive the layer (a string literal).
    explicit BackgroundLayer(const Color& color, const char* name = "BackgroundLayer");
    ~BackgroundLayer() override;

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    const ::m3g::Background* GetBackground() const { return m_Background.get(); }

private:
    boost::intrusive_ptr<::m3g::Background> m_Background;
};

}  // namespace qx

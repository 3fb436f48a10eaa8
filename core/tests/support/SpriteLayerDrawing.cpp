/*
 * Runs a caller's drawing callback inside a sprite layer, so the callback gets its graphics object
 * the way a layer's own drawing code does. Renderer and layer share one orientation, a background
 * layer paints the target first, and the sprite layer then draws over it.
 */
#include "support/SpriteLayerDrawing.h"

#include <boost/make_shared.hpp>

#include "qx/BackgroundLayer.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphicsLayer.h"
#include "support/GLRendererTarget.h"

namespace support {

namespace {

class FunctionLayer : public qx::SpriteGraphicsLayer {
public:
    explicit FunctionLayer(const std::function<void(qx::SpriteGraphics&)>& draw) : m_Draw(draw) {}
    using SpriteGraphicsLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override { m_Draw(graphics); }

private:
    // A reference, not a copy: the callable must outlive the layer, which holds because the layer
    // is a local of DrawSpriteLayer.
    const std::function<void(qx::SpriteGraphics&)>& m_Draw;
};

}  // namespace

void DrawSpriteLayer(GLRendererTarget& target, const std::function<void(qx::SpriteGraphics&)>& draw)
{
    const boost::shared_ptr<qx::Orientation> orientation =
        boost::make_shared<qx::Orientation>(target.GetWidth(), target.GetHeight(), 0);
    target.GetRenderer()->SetOrientation(orientation);
    qx::BackgroundLayer(qx::Color::BLACK).OnDraw(target.GetRenderer());
    FunctionLayer layer(draw);
    layer.SetOrientation(orientation);
    layer.OnDraw(target.GetRenderer());
}

}  // namespace support

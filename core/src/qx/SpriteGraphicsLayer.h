#pragma once
// The base of every 2D layer (screens, HUDs, fades, the debug HUD, the 2D
// scene layer): it draws through the one shared sprite renderer, bound to
// the 3D renderer around the layer's own drawing, under a camera that makes
// coordinates layer points with the origin at the top-left corner and the
// y axis pointing down.
//
// The camera is made from the layer's orientation; before the first
// orientation there is none and the layer draws nothing (the application
// frame orients every layer before any layer draws). Game thread only,
// inside the layer stack's draw walk; one layer holds the sprite renderer
// at a time.

#include <cstdint>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Layer.h"
#include "vectormath/Matrix4.h"

namespace m3g {
class Camera;
class Renderer;
}  // namespace m3g

namespace qx {

class Orientation;
class SpriteGraphics;

class SpriteGraphicsLayer : public Layer {
public:
    // The name is not copied: it must outlive the layer (a string literal).
    explicit SpriteGraphicsLayer(const char* name = "SpriteGraphicsLayer");
    ~SpriteGraphicsLayer() override;

    // Calls OnPrepare(SpriteGraphics&) with the shared sprite renderer.
    void OnPrepare() override;
    // Sets the layer's camera on the renderer (no camera transform), binds
    // the shared sprite renderer to it, calls OnDraw(SpriteGraphics&) and
    // unbinds it, which draws what the layer left in the batch.
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    // The layer behaviour, then a new camera for the orientation's size.
    void SetOrientation(const boost::shared_ptr<Orientation>& orientation) override;

    // Nothing by default.
    virtual void OnPrepare(SpriteGraphics& graphics);
    virtual void OnDraw(SpriteGraphics& graphics) = 0;

    // Null before the first orientation.
    ::m3g::Camera* GetCamera() const { return m_Camera.get(); }

    // The projection of a width x height layer in single precision: clip
    // x = 2x/w - 1, clip y = 1 - 2y/h, clip z = -z, clip w = 1 (a y flip
    // times an orthographic matrix).
    static Vectormath::Aos::Matrix4 GetProjection(int32_t width, int32_t height);

private:
    boost::intrusive_ptr<::m3g::Camera> m_Camera;
};

}  // namespace qx

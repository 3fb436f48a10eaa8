/*
 * Turns a layer's size into a projection camera and lends the shared sprite renderer to the
 * derived class for one draw at a time. SetOrientation stores the camera in m_Camera, and each
 * later OnDraw reads it, so a resize shows from the next draw on.
 */
#include "qx/SpriteGraphicsLayer.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"

namespace qx {

SpriteGraphicsLayer::SpriteGraphicsLayer(const char* name) : Layer(name) {}

SpriteGraphicsLayer::~SpriteGraphicsLayer() {}

void SpriteGraphicsLayer::OnPrepare()
{
    OnPrepare(SpriteGraphics::GetSpriteGraphics());
}

void SpriteGraphicsLayer::OnPrepare(SpriteGraphics&) {}

void SpriteGraphicsLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    QX_FAIL_COND(!renderer, log::warn, GetName());
    // Without a camera the points would be taken for clip coordinates.
    QX_FAIL_COND(!m_Camera, log::warn, GetName() << " has had no orientation yet");
    // Must precede Unbind at the latest: quads are batched, and those still pending are drawn
    // there under the renderer's current camera.
    renderer->SetCamera(m_Camera.get(), nullptr);
    SpriteGraphics& graphics = SpriteGraphics::GetSpriteGraphics();
    graphics.Bind(renderer);
    OnDraw(graphics);
    graphics.Unbind();
}

void SpriteGraphicsLayer::SetOrientation(const boost::shared_ptr<Orientation>& orientation)
{
    Layer::SetOrientation(orientation);
    // A null orientation still reaches the base class but leaves the previous camera in use.
    if (!orientation)
        return;
    // A size of zero would divide by zero; the camera made for the last
    // good size stays.
    QX_FAIL_COND(orientation->GetWidth() <= 0 || orientation->GetHeight() <= 0, log::warn,
                 GetName() << " given " << orientation->GetWidth() << "x" << orientation->GetHeight());
    boost::intrusive_ptr<::m3g::Camera> camera(new ::m3g::Camera());
    camera->SetGeneric(GetProjection(orientation->GetWidth(), orientation->GetHeight()));
    m_Camera = camera;
}

Vectormath::Aos::Matrix4 SpriteGraphicsLayer::GetProjection(int32_t width, int32_t height)
{
    using Vectormath::Aos::Matrix4;
    using Vectormath::Aos::Vector4;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The Vector4 arguments are columns, so the fourth one below holds the translation.
    const Matrix4 flipY(Vector4(1, 0, 0, 0), Vector4(0, -1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));
    const Matrix4 ortho(Vector4(2.0f / w, 0, 0, 0), Vector4(0, 2.0f / h, 0, 0), Vector4(0, 0, -1, 0),
                        Vector4(-1, -1, 0, 1));
    // The right factor applies first: in a 200x100 layer, point (50, 25) becomes (-0.5, -0.5),
    // then the flip gives (-0.5, 0.5).
    return flipY * ortho;
}

}  // namespace qx

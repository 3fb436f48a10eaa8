#include "platform/linux/qx/ViewGLES.h"

#include <cstdlib>

#include "platform/opengles/qx/gles/GLES.h"
#include "platform/opengles/qx/m3g/RenderBufferGLES.h"
#include "qx/GLESConfig.h"
#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// Render-buffer storage read back from GL: the viewport is the storage.
constexpr int kViewportFromStorage = -1;

}  // namespace

void ViewGLESContextBinder::Bind()
{
    if (!m_Surface.IsCurrent())
        m_Surface.MakeCurrent();
}

void ViewGLESContextBinder::Unbind()
{
    if (m_Surface.IsCurrent())
        m_Surface.ReleaseCurrent();
}

ViewGLES::ViewGLES(std::unique_ptr<gles::GLESSurface> surface, const ContentScaleSource& defaultContentScale)
    : ViewInteractive(nullptr), m_Surface(std::move(surface)), m_DefaultContentScale(defaultContentScale)
{
}

ViewGLES::~ViewGLES()
{
    if (m_Surface && m_Surface->HasContext()) {
        m_Surface->MakeCurrent();
        m_Surface->ReleaseCurrent();
        m_Surface->DestroyContext();
    }
    m_Binder.reset();
}

gles::GLESSurface::ColorFormat ViewGLES::ChooseColorFormat(const GLESConfig& config)
{
    const bool fitsIn565 =
        config.redBits <= 5 && config.greenBits <= 6 && config.blueBits <= 5 && config.alphaBits == 0;
    return fitsIn565 ? gles::GLESSurface::kColorFormatRGB565 : gles::GLESSurface::kColorFormatRGBA8;
}

bool ViewGLES::InternalCreateContext(int apiVersion)
{
    if (!m_Surface->CreateContext(apiVersion))
        return false;
    if (apiVersion == 2) {
        m_GLESMajorVersion = 2;
        m_GLESMinorVersion = 0;
        // The GL wrappers know no ES 2 setting to be told of: they speak
        // ES 1.1 only, which is all the renderer draws with.
    } else {
        m_GLESMajorVersion = 1;
        m_GLESMinorVersion = 1;
        gles::Init(gles::GLES_1_1);
    }
    return true;
}

void ViewGLES::InitWithConfig(const GLESConfig& config, IEventListener* listener)
{
    // Set up afresh as a touch view with the listener, as a new view is.
    static_cast<ViewInteractive&>(*this) = ViewInteractive(listener);
    m_MultipleTouchEnabled = true;

    // The surface is the screen-sized, opaque layer the view draws on; it
    // needs no bounds of its own.
    m_ContextValid = false;

    if (m_Surface->HasContentScale()) {
        const int scale = m_DefaultContentScale ? m_DefaultContentScale()
                                                : Platform::GetPlatform().GetDefaultContentScale();
        m_Surface->SetContentScale(static_cast<float>(scale));
    }

    m_Surface->SetDrawableProperties(false, ChooseColorFormat(config));

    bool made = false;
    if (config.apiVersion == GLESConfig::kApiVersionES2)
        made = InternalCreateContext(2);
    // A device without ES 2 falls back without a word.
    if (!made)
        made = InternalCreateContext(1);
    if (!made || !m_Surface->MakeCurrent()) {
        // Nothing can be drawn without a context; going on would only fail
        // later and further from the cause.
        QX_LOG(qx::log::error) << "Failed to create GLES context\n";
        std::abort();
    }

    m_Binder.reset(new ViewGLESContextBinder(*m_Surface));
}

void ViewGLES::LayoutSubviews()
{
    m_ContextValid = true;
    m_MultipleTouchEnabled = true;
    m_ExclusiveTouch = true;
}

float ViewGLES::GetContentScaleFactor() const
{
    return m_Surface->HasContentScale() ? m_Surface->GetContentScale() : 1.0f;
}

boost::shared_ptr<m3g::RenderBufferGLES> ViewGLES::CreateRenderBuffer()
{
    GLuint name = 0;
    gles::GenRenderbuffers(1, &name);
    gles::BindRenderbuffer(GL_RENDERBUFFER_OES, name);
    if (!m_Surface->AllocateRenderbufferStorage()) {
        QX_LOG(qx::log::error) << "ViewGLES: the surface gave the colour render buffer no storage\n";
        gles::DeleteRenderbuffers(1, &name);
        return boost::shared_ptr<m3g::RenderBufferGLES>();
    }
    boost::shared_ptr<m3g::RenderBufferGLES> buffer(
        new m3g::RenderBufferGLES(static_cast<int>(name), kViewportFromStorage, kViewportFromStorage));
    // Reading the size back went through the binding; leave it on this one.
    gles::BindRenderbuffer(GL_RENDERBUFFER_OES, name);
    return buffer;
}

void ViewGLES::Present(const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer)
{
    const m3g::RenderBufferGLES* buffer = dynamic_cast<const m3g::RenderBufferGLES*>(renderBuffer.get());
    if (!buffer) {
        QX_LOG(qx::log::error) << "ViewGLES: only the view's own GL render buffer can be presented\n";
        return;
    }
    // In safe mode the main thread presents, with the context the game
    // thread has let go for it; it lets it go again afterwards.
    const bool wasCurrent = m_Surface->IsCurrent();
    if (!wasCurrent && !m_Surface->MakeCurrent()) {
        QX_LOG(qx::log::error) << "ViewGLES: the context is not free on this thread; the frame is not shown\n";
        return;
    }
    gles::BindFramebuffer(GL_FRAMEBUFFER_OES, kPresentedFramebuffer);
    gles::BindRenderbuffer(GL_RENDERBUFFER_OES, buffer->GetName());
    m_Surface->PresentRenderbuffer();
    if (!wasCurrent)
        m_Surface->ReleaseCurrent();
}

ViewGLESBridge::ViewGLESBridge(std::unique_ptr<ViewGLES> view) : ViewUIViewBridge(std::move(view)) {}

ViewGLESBridge::~ViewGLESBridge()
{
    if (m_RenderBuffer) {
        if (gles::ContextBinder* binder = GetContextBinder())
            binder->Bind();
        m_RenderBuffer.reset();
    }
}

void ViewGLESBridge::ClearInput()
{
    if (ViewGLES* view = GetNativeView())
        view->ClearInput();
}

const boost::shared_ptr<m3g::IRenderBuffer>& ViewGLESBridge::GetRenderBuffer()
{
    if (!m_RenderBuffer) {
        if (ViewGLES* view = GetNativeView())
            m_RenderBuffer = view->CreateRenderBuffer();
    }
    return m_RenderBuffer;
}

void ViewGLESBridge::Present(const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer)
{
    if (ViewGLES* view = GetNativeView())
        view->Present(renderBuffer);
}

bool ViewGLESBridge::HandOverForPresent()
{
    gles::ContextBinder* binder = GetContextBinder();
    if (!binder)
        return false;
    binder->Unbind();
    return true;
}

void ViewGLESBridge::TakeBackFromPresent()
{
    if (gles::ContextBinder* binder = GetContextBinder())
        binder->Bind();
}

gles::ContextBinder* ViewGLESBridge::GetContextBinder()
{
    ViewGLES* view = GetNativeView();
    return view ? view->GetContextBinder() : nullptr;
}

boost::shared_ptr<IViewGLES> IViewGLES::CreateViewGLES(IEventListener* listener, const GLESConfig& config)
{
    std::unique_ptr<gles::GLESSurface> surface = gles::GLESSurfaceFactory::Create();
    if (!surface) {
        // A machine without GL (or a host that installed no surface) gets
        // no view rather than a stop, so it can say so and end cleanly.
        QX_LOG(qx::log::error) << "Failed to create GLES context\n";
        return boost::shared_ptr<IViewGLES>();
    }
    std::unique_ptr<ViewGLES> view(new ViewGLES(std::move(surface)));
    view->InitWithConfig(config, listener);
    return boost::shared_ptr<IViewGLES>(new ViewGLESBridge(std::move(view)));
}

}  // namespace qx

#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"

#include <algorithm>
#include <cstring>

#include "microedition/m3g/Background.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/OptimizedSkinningEngine.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/opengles/qx/m3g/FrameBufferGLES.h"
#include "platform/opengles/qx/m3g/RenderBufferGLES.h"
#include "qx/IRunLoop.h"
#include "qx/QXString.h"
#include "qx/debug/DebugMenu.h"
#include "qx/log/LogBuffer.h"

#include <boost/bind/bind.hpp>

namespace m3g {

namespace {

using Vectormath::Aos::Matrix4;

// A value no object pointer has: the next draw sends the state.
const void* const kInvalid = reinterpret_cast<const void*>(~uintptr_t(0));
Texture2D* const kInvalidTexture = reinterpret_cast<Texture2D*>(~uintptr_t(0));

const char* const kDumpTextureNamesItem = "Core/Renderer/Dump Texture Names";
constexpr float kShortWeightScale = 1.5259022e-5f;  // 1 / 65535

GLenum PositionType(int componentType)
{
    switch (componentType) {
    case VertexArray::kByte: return GL_BYTE;
    case VertexArray::kShort: return GL_SHORT;
    case VertexArray::kFixed: return GL_FIXED;
    default: return GL_FLOAT;
    }
}

GLenum ColourType(int componentType)
{
    switch (componentType) {
    case VertexArray::kByte: return GL_UNSIGNED_BYTE;
    case VertexArray::kShort: return GL_UNSIGNED_SHORT;
    case VertexArray::kFixed: return GL_FIXED;
    default: return GL_FLOAT;
    }
}

// GL has no type for our half components; naming them GL_FLOAT would make it
// read twice the bytes each array holds.
bool CanGiveToGL(const VertexArray* array)
{
    return array && array->GetData() && array->GetComponentType() >= VertexArray::kByte &&
           array->GetComponentType() <= VertexArray::kFloat;
}

bool BlendFactors(int mode, GLenum& source, GLenum& destination)
{
    switch (mode) {
    case 64: source = GL_SRC_ALPHA; destination = GL_ONE_MINUS_SRC_ALPHA; return true;
    case 65: source = GL_SRC_ALPHA; destination = GL_ONE; return true;
    case 66: source = GL_DST_COLOR; destination = GL_ZERO; return true;
    case 67: source = GL_DST_COLOR; destination = GL_SRC_COLOR; return true;
    case 69: source = GL_ONE; destination = GL_ONE; return true;
    case 70: source = GL_ZERO; destination = GL_SRC_ALPHA; return true;
    case 71: source = GL_ONE; destination = GL_ONE_MINUS_SRC_ALPHA; return true;
    case 80: source = GL_DST_COLOR; destination = GL_ONE_MINUS_SRC_ALPHA; return true;
    case 81: source = GL_DST_COLOR; destination = GL_ONE; return true;
    case 82: source = GL_SRC_COLOR; destination = GL_ONE_MINUS_SRC_COLOR; return true;
    case 83: source = GL_SRC_COLOR; destination = GL_ONE; return true;
    case 84: source = GL_ONE_MINUS_DST_COLOR; destination = GL_ONE_MINUS_SRC_COLOR; return true;
    case 85: source = GL_ONE; destination = GL_ONE_MINUS_SRC_COLOR; return true;
    case 86: source = GL_ONE_MINUS_SRC_ALPHA; destination = GL_SRC_ALPHA; return true;
    case 87: source = GL_ONE_MINUS_SRC_ALPHA; destination = GL_ONE; return true;
    default: return false;
    }
}

void ArgbToFloats(uint32_t argb, float* rgba)
{
    rgba[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    rgba[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    rgba[3] = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

GLfixed ChannelToFixed(uint32_t channel)
{
    return static_cast<GLfixed>((channel * 65536u) / 255u);
}

// GL format of an image format code: internal format, format, type, unpack
// alignment and the bytes the texture is accounted for.
struct UploadFormat {
    GLenum internalFormat = GL_RGB;
    GLenum format = GL_RGB;
    GLenum type = GL_UNSIGNED_BYTE;
    int alignment = 0;
    int64_t bytes = 0;
    bool compressed = false;
    bool supported = true;
};

UploadFormat FormatOf(int code, int64_t w, int64_t h)
{
    UploadFormat f;
    switch (code) {
    case Image2D::ALPHA: f.internalFormat = f.format = GL_ALPHA; f.alignment = 1; f.bytes = w * h; break;
    case Image2D::LUMINANCE: f.internalFormat = f.format = GL_LUMINANCE; f.alignment = 1; f.bytes = w * h; break;
    case Image2D::LUMINANCE_ALPHA:
        f.internalFormat = f.format = GL_LUMINANCE_ALPHA; f.alignment = 2; f.bytes = 2 * w * h; break;
    case Image2D::RGB: f.internalFormat = f.format = GL_RGB; f.alignment = 1; f.bytes = 4 * w * h; break;
    case Image2D::RGBA: f.internalFormat = f.format = GL_RGBA; f.alignment = 4; f.bytes = 4 * w * h; break;
    case Image2D::RGB565:
        f.internalFormat = f.format = GL_RGB; f.type = GL_UNSIGNED_SHORT_5_6_5; f.alignment = 2;
        f.bytes = 2 * w * h; break;
    case Image2D::RGBA5551:
        f.internalFormat = f.format = GL_RGBA; f.type = GL_UNSIGNED_SHORT_5_5_5_1; f.alignment = 2;
        f.bytes = 2 * w * h; break;
    case Image2D::RGBA4444:
        f.internalFormat = f.format = GL_RGBA; f.type = GL_UNSIGNED_SHORT_4_4_4_4; f.alignment = 2;
        f.bytes = 2 * w * h; break;
    case Image2D::ATC_RGB: case Image2D::ATC_RGBA_EXPLICIT:
    case Image2D::PVRTC_RGB_2BPP: case Image2D::PVRTC_RGBA_2BPP:
    case Image2D::PVRTC_RGB_4BPP: case Image2D::PVRTC_RGBA_4BPP:
        f.compressed = true;
        f.alignment = 1;
        f.bytes = (code >= Image2D::PVRTC_RGB_4BPP) ? w * h / 2 : w * h / 4;
        break;
    default: f.bytes = w * h; f.supported = false; break;
    }
    return f;
}

// The bytes of one pixel of an uncompressed upload format.
int PixelBytes(const UploadFormat& f)
{
    if (f.type != GL_UNSIGNED_BYTE)
        return 2;
    switch (f.format) {
    case GL_ALPHA: case GL_LUMINANCE: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    default: return 4;
    }
}

}  // namespace

OpenGLES11Renderer::OpenGLES11Renderer(qx::gles::ContextBinder* binder)
    : m_Binder(binder),
      m_ModelTop(0),
      m_DefaultAppearance(new Appearance()),
      m_Colour{1.0f, 1.0f, 1.0f, 1.0f},
      m_TextureUnitCount(0),
      m_LastAppearance(nullptr),
      m_LastVertexBuffer(nullptr),
      m_LastFog(kInvalid),
      m_LastCompositingMode(kInvalid),
      m_LastPolygonMode(kInvalid),
      m_VertexBufferChanged(false),
      m_ColourUnitActive(false),
      m_ColourUnit(-1),
      m_WhiteTexture(-1),
      m_Skinned(false),
      m_SkinIndices(nullptr),
      m_SkinWeights(nullptr),
      m_Bones(nullptr)
{
    for (Matrix4& m : m_ModelStack)
        m = Matrix4::identity();
    m_LiveTextures.m_Next = m_LiveTextures.m_Prev = &m_LiveTextures;
    qx::debug::DebugMenu::Add(qx::StringFromCString(kDumpTextureNamesItem),
                              boost::function<void()>(boost::bind(&OpenGLES11Renderer::LogTextureNames, this)));
}

OpenGLES11Renderer::~OpenGLES11Renderer()
{
    qx::debug::DebugMenu::Remove(qx::StringFromCString(kDumpTextureNamesItem));
    // Images that outlive the renderer must not call back into it; their
    // textures go with the context.
    Image2DPlatformData* p = m_LiveTextures.m_Next;
    while (p != &m_LiveTextures) {
        Image2DPlatformData* next = p->m_Next;
        p->m_Renderer = nullptr;
        p->m_Next = p->m_Prev = nullptr;
        p = next;
    }
    if (m_WhiteTexture >= 0 && m_Binder)
        m_Binder->DeleteTexture(static_cast<int>(m_WhiteTexture));
}

// ---------------------------------------------------------------- frame set-up

void OpenGLES11Renderer::Bind(const boost::shared_ptr<qx::m3g::IFrameBuffer>& frameBuffer)
{
    if (!dynamic_cast<qx::m3g::FrameBufferGLES*>(frameBuffer.get())) {
        QX_LOG(qx::log::error) << "Renderer: cannot bind a frame buffer that is not a GL frame buffer\n";
        return;
    }
    // Drawing outside the frame's window races the hand-over of finished
    // frames; a release build reports it and goes on.
    if (!qx::allowRender)
        QX_LOG(qx::log::error) << "Renderer: frame buffer bound outside a frame (render permission not set)\n";
    SetFrameBuffer(frameBuffer);
    ResetState();
}

void OpenGLES11Renderer::SetFrameBuffer(const boost::shared_ptr<qx::m3g::IFrameBuffer>& frameBuffer)
{
    qx::m3g::FrameBufferGLES* gl = static_cast<qx::m3g::FrameBufferGLES*>(frameBuffer.get());
    if (m_Binder) {
        m_Binder->Bind();
        m_Binder->CollectGarbage();
    }
    qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, gl->GetName());
    m_FrameBuffer = frameBuffer;
    qx::gles::Viewport(0, 0, gl->GetViewportWidth(), gl->GetViewportHeight());

    if (m_TextureUnitCount == 0) {
        GLint units = 0;
        qx::gles::GetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
        m_TextureUnitCount = std::max(1, std::min<int>(units, kMaxTextureUnits));
        m_Units.assign(static_cast<size_t>(m_TextureUnitCount), TextureUnit());
    }
    if (m_WhiteTexture < 0) {
        GLuint name = 0;
        qx::gles::GenTextures(1, &name);
        m_WhiteTexture = name;
        qx::gles::BindTexture(GL_TEXTURE_2D, name);
        qx::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        qx::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        qx::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        qx::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const unsigned char white[3] = {255, 255, 255};
        qx::gles::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        qx::gles::TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    }
}

void OpenGLES11Renderer::ResetState()
{
    m_ColourUnit = -1;
    m_ColourUnitActive = false;
    qx::gles::Enable(GL_COLOR_MATERIAL);
    qx::gles::ShadeModel(GL_SMOOTH);
    qx::gles::Disable(GL_LIGHTING);
    qx::gles::Disable(GL_LIGHT0);
    m_LastAppearance = nullptr;
    m_LastVertexBuffer = nullptr;
    m_LastFog = m_LastCompositingMode = m_LastPolygonMode = kInvalid;
    for (int u = 0; u < m_TextureUnitCount; ++u) {
        TextureUnit& unit = m_Units[static_cast<size_t>(u)];
        unit.lastTexture = kInvalidTexture;
        unit.lastCoords = nullptr;
        unit.coordsEnabled = unit.matrixIdentity = unit.uvIdentity = unit.enabled = false;
        unit.lastAppearance = nullptr;
        qx::gles::ActiveTexture(GL_TEXTURE0 + u);
        qx::gles::Disable(GL_TEXTURE_2D);
        qx::gles::ClientActiveTexture(GL_TEXTURE0 + u);
        qx::gles::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    m_Skinned = false;
    m_SkinIndices = m_SkinWeights = nullptr;
    m_Bones = nullptr;
    qx::gles::Enable(GL_CULL_FACE);
    qx::gles::CullFace(GL_BACK);
    qx::gles::FrontFace(GL_CCW);
    qx::gles::Enable(GL_DEPTH_TEST);
    qx::gles::DepthMask(GL_TRUE);
    qx::gles::Disable(GL_LIGHTING);
    qx::gles::Disable(GL_FOG);
    qx::gles::DisableClientState(GL_NORMAL_ARRAY);
    qx::gles::DisableClientState(GL_COLOR_ARRAY);
    qx::gles::EnableClientState(GL_VERTEX_ARRAY);
    qx::gles::MatrixMode(GL_PROJECTION);
    qx::gles::LoadIdentity();
    DisableColouring();
}

void OpenGLES11Renderer::Release()
{
    DisableColouring();
    qx::gles::Disable(GL_COLOR_MATERIAL);
    m_FrameBuffer.reset();
    for (int u = 0; u < m_TextureUnitCount; ++u) {
        qx::gles::ActiveTexture(GL_TEXTURE0 + u);
        qx::gles::Disable(GL_TEXTURE_2D);
        m_Units[static_cast<size_t>(u)].enabled = false;
    }
}

void OpenGLES11Renderer::SetViewport(int x, int y, int width, int height)
{
    qx::gles::Viewport(x, y, width, height);
}

void OpenGLES11Renderer::GetViewport(int& x, int& y, int& width, int& height)
{
    GLint v[4] = {0, 0, 0, 0};
    qx::gles::GetIntegerv(GL_VIEWPORT, v);
    x = v[0];
    y = v[1];
    width = v[2];
    height = v[3];
}

void OpenGLES11Renderer::Clear(const Background* background)
{
    GLbitfield mask = 0;
    if (background) {
        if (background->IsColorClearEnabled()) {
            const uint32_t argb =
                static_cast<uint32_t>(m_Fog ? m_Fog->GetColor() : background->GetColor());
            qx::gles::ClearColorx(ChannelToFixed((argb >> 16) & 0xFF), ChannelToFixed((argb >> 8) & 0xFF),
                                  ChannelToFixed(argb & 0xFF), ChannelToFixed((argb >> 24) & 0xFF));
            mask = GL_COLOR_BUFFER_BIT;
        }
        if (background->IsDepthClearEnabled())
            mask |= GL_DEPTH_BUFFER_BIT;
        if (mask == 0)
            return;
    } else {
        if (m_Fog) {
            const uint32_t argb = static_cast<uint32_t>(m_Fog->GetColor());
            qx::gles::ClearColorx(ChannelToFixed((argb >> 16) & 0xFF), ChannelToFixed((argb >> 8) & 0xFF),
                                  ChannelToFixed(argb & 0xFF), 65536);
        } else {
            // The long-standing default clear: a barely visible red (the
            // 16.16 value 255), kept as the content was made with it.
            qx::gles::ClearColorx(255, 0, 0, 65536);
        }
        mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    }
    qx::gles::DepthMask(GL_TRUE);
    qx::gles::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    qx::gles::Clear(mask);
}

void OpenGLES11Renderer::SetFog(const midp::ReferenceCountedPointer<Fog>& fog)
{
    if (fog.get() != m_Fog.get())
        m_Fog = fog;
}

// ---------------------------------------------------------------- matrices

void OpenGLES11Renderer::SetProjectionAndViewTransform(const Matrix4& projection, const Matrix4& view)
{
    const Matrix4 rotated = GetOrientationRotation() * projection;
    qx::gles::MatrixMode(GL_PROJECTION);
    qx::gles::LoadMatrixf(rotated.data());
    m_ModelTop = 0;
    m_ModelStack[0] = view;
}

void OpenGLES11Renderer::PushModelTransform(const Matrix4& matrix)
{
    if (m_ModelTop + 1 >= kModelStackSize) {
        QX_LOG(qx::log::error) << "Renderer: model stack full; push ignored\n";
        return;
    }
    m_ModelStack[m_ModelTop + 1] = m_ModelStack[m_ModelTop] * matrix;
    ++m_ModelTop;
}

void OpenGLES11Renderer::PushAndReplaceModelTransform(const Matrix4& matrix)
{
    if (m_ModelTop + 1 >= kModelStackSize) {
        QX_LOG(qx::log::error) << "Renderer: model stack full; push ignored\n";
        return;
    }
    m_ModelStack[++m_ModelTop] = matrix;
}

void OpenGLES11Renderer::PopModelTransform()
{
    if (m_ModelTop > 0)
        --m_ModelTop;
}

void OpenGLES11Renderer::UploadTransformMatrix(const VertexBuffer* vertices)
{
    // The position scale and bias go into a temporary: folding them into the
    // stack entry would compound them into every later draw at the same
    // level (world-space draws share the view entry).
    Matrix4 model = m_ModelStack[m_ModelTop];
    if (!m_Skinned) {
        float sb[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        vertices->GetPositions(sb);
        Matrix4 scaleBias = Matrix4::identity();
        scaleBias.setElem(0, 0, sb[0]).setElem(1, 1, sb[0]).setElem(2, 2, sb[0]);
        scaleBias.setElem(3, 0, sb[1]).setElem(3, 1, sb[2]).setElem(3, 2, sb[3]);
        model = model * scaleBias;
    }
    qx::gles::MatrixMode(GL_MODELVIEW);
    qx::gles::LoadMatrixf(model.data());
}

// ---------------------------------------------------------------- drawing

void OpenGLES11Renderer::Render(const VertexBuffer* vertices, const IndexBuffer* indices,
                                const AppearanceBase* appearance, float alpha, const MeshExtensions* extensions)
{
    m_Skinned = false;
    PerformRender(vertices, indices, appearance, alpha, extensions);
}

void OpenGLES11Renderer::Render(const VertexBuffer* vertices, const VertexArray* skinIndices,
                                const VertexArray* skinWeights, const orvostl::vector<Transform>& bones,
                                const IndexBuffer* indices, const AppearanceBase* appearance, float alpha,
                                const MeshExtensions* extensions)
{
    m_SkinIndices = skinIndices;
    m_SkinWeights = skinWeights;
    m_Bones = &bones;
    m_Skinned = true;
    PerformRender(vertices, indices, appearance, alpha, extensions);
}

void OpenGLES11Renderer::PerformRender(const VertexBuffer* vertices, const IndexBuffer* indices,
                                       const AppearanceBase* appearance, float alpha,
                                       const MeshExtensions* extensions)
{
    if (!vertices || !indices || !m_FrameBuffer || m_Units.empty())
        return;
    UploadTransformMatrix(vertices);
    if (!ActivateVertexBuffer(vertices, indices->GetIndexRanges()))
        return;
    ModulateColours(vertices, appearance, extensions, alpha);
    const AppearanceBase* used = appearance ? appearance : m_DefaultAppearance.get();
    ActivateAppearanceState(used);
    ActivateTextures(dynamic_cast<const Appearance*>(used), vertices);
    RenderIndexBuffer(indices, vertices);
    m_VertexBufferChanged = false;
}

void OpenGLES11Renderer::ActivateAppearanceState(const AppearanceBase* appearance)
{
    if (appearance == m_LastAppearance)
        return;
    const CompositingMode* compositing = appearance->GetCompositingMode();
    if (compositing != m_LastCompositingMode) {
        ActivateCompositingMode(compositing);
        m_LastCompositingMode = compositing;
    }
    const PolygonMode* polygon = appearance->GetPolygonMode();
    if (polygon != m_LastPolygonMode) {
        ActivatePolygonMode(polygon);
        m_LastPolygonMode = polygon;
    }
    const Appearance* full = dynamic_cast<const Appearance*>(appearance);
    const Fog* fog = (full && full->GetFog()) ? full->GetFog() : m_Fog.get();
    if (fog != m_LastFog) {
        ActivateFog(fog);
        m_LastFog = fog;
    }
    m_LastAppearance = appearance;
}

void OpenGLES11Renderer::ActivateCompositingMode(const CompositingMode* mode)
{
    if (!mode) {
        qx::gles::Disable(GL_ALPHA_TEST);
        qx::gles::Disable(GL_POLYGON_OFFSET_FILL);
        qx::gles::Enable(GL_DEPTH_TEST);
        qx::gles::DepthMask(GL_TRUE);
        qx::gles::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        qx::gles::Disable(GL_BLEND);
        return;
    }
    const float threshold = mode->GetAlphaThreshold();
    if (threshold != 0.0f) {
        qx::gles::AlphaFunc(GL_GEQUAL, threshold);
        qx::gles::Enable(GL_ALPHA_TEST);
    } else {
        qx::gles::Disable(GL_ALPHA_TEST);
    }
    const GLboolean colour = mode->IsColorWriteEnabled() ? GL_TRUE : GL_FALSE;
    qx::gles::ColorMask(colour, colour, colour, mode->IsAlphaWriteEnabled() ? GL_TRUE : GL_FALSE);
    const float factor = mode->GetDepthOffsetFactor();
    const float units = mode->GetDepthOffsetUnits();
    if (factor != 0.0f || units != 0.0f) {
        qx::gles::PolygonOffset(factor, units);
        qx::gles::Enable(GL_POLYGON_OFFSET_FILL);
    } else {
        qx::gles::Disable(GL_POLYGON_OFFSET_FILL);
    }
    if (mode->IsDepthTestEnabled())
        qx::gles::Enable(GL_DEPTH_TEST);
    else
        qx::gles::Disable(GL_DEPTH_TEST);
    qx::gles::DepthMask(mode->IsDepthWriteEnabled() ? GL_TRUE : GL_FALSE);
    GLenum source = GL_ONE, destination = GL_ZERO;
    if (BlendFactors(mode->GetBlending(), source, destination)) {
        qx::gles::BlendFunc(source, destination);
        qx::gles::Enable(GL_BLEND);
    } else {
        qx::gles::Disable(GL_BLEND);
    }
}

void OpenGLES11Renderer::ActivatePolygonMode(const PolygonMode* mode)
{
    if (!mode) {
        qx::gles::Enable(GL_CULL_FACE);
        qx::gles::CullFace(GL_BACK);
        qx::gles::FrontFace(GL_CCW);
        return;
    }
    if (mode->GetCulling() == PolygonMode::CULL_FRONT) {
        qx::gles::Enable(GL_CULL_FACE);
        qx::gles::CullFace(GL_FRONT);
    } else if (mode->GetCulling() == PolygonMode::CULL_BACK) {
        qx::gles::Enable(GL_CULL_FACE);
        qx::gles::CullFace(GL_BACK);
    } else {
        qx::gles::Disable(GL_CULL_FACE);
    }
    qx::gles::FrontFace(mode->GetWinding() == PolygonMode::WINDING_CW ? GL_CW : GL_CCW);
}

void OpenGLES11Renderer::ActivateFog(const Fog* fog)
{
    if (!fog || (fog->GetMode() != Fog::LINEAR && fog->GetMode() != Fog::EXPONENTIAL)) {
        qx::gles::Disable(GL_FOG);
        return;
    }
    qx::gles::Enable(GL_FOG);
    if (fog->GetMode() == Fog::LINEAR) {
        qx::gles::Fogf(GL_FOG_MODE, static_cast<GLfloat>(GL_LINEAR));
        qx::gles::Fogf(GL_FOG_START, fog->GetNearDistance());
        qx::gles::Fogf(GL_FOG_END, fog->GetFarDistance());
    } else {
        qx::gles::Fogf(GL_FOG_MODE, static_cast<GLfloat>(GL_EXP));
        qx::gles::Fogf(GL_FOG_DENSITY, fog->GetDensity());
    }
    float colour[4];
    ArgbToFloats(static_cast<uint32_t>(fog->GetColor()), colour);
    qx::gles::Fogfv(GL_FOG_COLOR, colour);
}

bool OpenGLES11Renderer::ActivateVertexBuffer(const VertexBuffer* vertices, const IndexBuffer::IndexRanges& ranges)
{
    if (m_Skinned) {
        if (!SkinVertexBuffer(vertices, ranges))
            return false;
    } else if (vertices != m_LastVertexBuffer) {
        const VertexArray* positions = vertices->GetPositions(nullptr);
        if (!CanGiveToGL(positions)) {
            QX_LOG(qx::log::warn) << "Renderer: vertex buffer without usable positions; draw skipped\n";
            return false;
        }
        qx::gles::VertexPointer(positions->GetComponentCount(), PositionType(positions->GetComponentType()),
                                positions->GetStride(), positions->GetData());
    } else {
        return true;
    }
    if (vertices != m_LastVertexBuffer) {
        m_VertexBufferChanged = true;
        const VertexArray* colours = vertices->GetColors();
        if (CanGiveToGL(colours)) {
            qx::gles::EnableClientState(GL_COLOR_ARRAY);
            qx::gles::ColorPointer(colours->GetComponentCount(), ColourType(colours->GetComponentType()),
                                   colours->GetStride(), colours->GetData());
        } else {
            qx::gles::DisableClientState(GL_COLOR_ARRAY);
        }
    }
    m_LastVertexBuffer = vertices;
    return true;
}

void OpenGLES11Renderer::ModulateColours(const VertexBuffer* vertices, const AppearanceBase* appearance,
                                         const MeshExtensions* extensions, float alpha)
{
    const Appearance* full = dynamic_cast<const Appearance*>(appearance);
    float* c = m_Colour;
    if (full) {
        full->GetColor(c);
        c[3] = alpha * c[3] * full->GetAlphaGain();
    } else {
        c[0] = c[1] = c[2] = 1.0f;
        c[3] = alpha;
    }
    if (extensions) {
        for (int i = 0; i < 4; ++i)
            c[i] *= extensions->color[i];
    }
    const uint32_t defaultColour = static_cast<uint32_t>(vertices->GetDefaultColor());
    if (defaultColour != VertexBuffer::kOpaqueWhite) {
        float d[4];
        ArgbToFloats(defaultColour, d);
        for (int i = 0; i < 4; ++i)
            c[i] *= d[i];
    }
    if (!CanGiveToGL(vertices->GetColors())) {
        DisableColouring();
        qx::gles::Color4f(c[0], c[1], c[2], c[3]);
        return;
    }
    if (c[3] == 1.0f) {
        if (c[0] == 1.0f && c[1] == 1.0f && c[2] == 1.0f) {
            DisableColouring();
            return;
        }
        if (m_ColourUnitActive)
            DisableColouring();
        // Unlit with colour material on and no light: the ambient term
        // multiplies the vertex colours.
        qx::gles::Enable(GL_LIGHTING);
        qx::gles::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        qx::gles::LightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
        return;
    }
    int free = -1;
    for (int u = 0; u < m_TextureUnitCount; ++u) {
        if (!full || !full->GetTexture(u)) {
            free = u;
            break;
        }
    }
    if (free < 0) {
        if (!m_ColourUnitActive)
            DisableColouring();
        return;
    }
    EnableColourBlendUnit(free);
    qx::gles::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
}

void OpenGLES11Renderer::EnableColourBlendUnit(int unit)
{
    qx::gles::Disable(GL_LIGHTING);
    if (m_ColourUnitActive && m_ColourUnit == unit) {
        qx::gles::ActiveTexture(GL_TEXTURE0 + unit);
        return;
    }
    if (m_ColourUnitActive)
        DisableColouring();
    m_ColourUnit = unit;
    TextureUnit& state = m_Units[static_cast<size_t>(unit)];
    qx::gles::ActiveTexture(GL_TEXTURE0 + unit);
    state.enabled = true;
    qx::gles::Enable(GL_TEXTURE_2D);
    qx::gles::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_WhiteTexture));
    state.lastTexture = kInvalidTexture;
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT);
    m_ColourUnitActive = true;
}

void OpenGLES11Renderer::DisableColouring()
{
    if (m_ColourUnitActive && m_ColourUnit >= 0) {
        qx::gles::ActiveTexture(GL_TEXTURE0 + m_ColourUnit);
        m_Units[static_cast<size_t>(m_ColourUnit)].enabled = false;
        qx::gles::Disable(GL_TEXTURE_2D);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        qx::gles::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_TEXTURE);
        m_ColourUnitActive = false;
        m_ColourUnit = -1;
    }
    qx::gles::Disable(GL_LIGHTING);
}

void OpenGLES11Renderer::RenderIndexBuffer(const IndexBuffer* indices, const VertexBuffer* vertices)
{
    if (m_DrawBudget == 0)
        return;
    const int type = indices->GetPrimitiveType();
    const int perPrimitive = type == IndexBuffer::kTriangles ? 3 : type == IndexBuffer::kLines ? 2 : 1;
    const GLenum listMode = type == IndexBuffer::kTriangles ? GL_TRIANGLES : type == IndexBuffer::kLines ? GL_LINES
                                                                                                        : GL_POINTS;
    const GLenum stripMode = type == IndexBuffer::kTriangles  ? GL_TRIANGLE_STRIP
                             : type == IndexBuffer::kLines   ? GL_LINE_STRIP
                                                             : GL_POINTS;
    const bool indexed = indices->GetFirstIndex() < 0;
    const midp::array<unsigned short>& list = indices->GetIndexArray();
    const int64_t vertexCount = vertices->GetVertexCount();
    const midp::array<unsigned short>& strips = indices->GetStripLengths();

    // GL would read past the arrays for counts the buffers do not hold.
    int64_t total = 0;
    if (strips.length() > 0) {
        for (int i = 0; i < strips.length(); ++i)
            total += strips[i];
    } else {
        total = static_cast<int64_t>(indices->GetPrimitiveCount()) * perPrimitive;
    }
    if (total < 0 || (indexed && total > list.length()) ||
        (!indexed && indices->GetFirstIndex() + total > vertexCount)) {
        QX_LOG(qx::log::warn) << "Renderer: index buffer reaches past its indices or vertices; draw skipped\n";
        return;
    }
    if (indexed && total > 0) {
        for (const IndexBuffer::IndexRange& r : indices->GetIndexRanges()) {
            if (static_cast<int64_t>(r.first) + r.count > vertexCount) {
                QX_LOG(qx::log::warn) << "Renderer: indices name vertices the buffer lacks; draw skipped\n";
                return;
            }
        }
    }

    if (strips.length() == 0) {
        if (indexed)
            qx::gles::DrawElements(listMode, static_cast<GLsizei>(total), GL_UNSIGNED_SHORT, list.data());
        else
            qx::gles::DrawArrays(listMode, indices->GetFirstIndex(), static_cast<GLsizei>(total));
        if (m_DrawBudget > 0)
            --m_DrawBudget;
        return;
    }
    int offset = 0;
    for (int i = 0; i < strips.length(); ++i) {
        const int length = strips[i];
        if (indexed)
            qx::gles::DrawElements(stripMode, length, GL_UNSIGNED_SHORT, list.data() + offset);
        else
            qx::gles::DrawArrays(stripMode, indices->GetFirstIndex() + offset, length);
        offset += length;
    }
    if (m_DrawBudget >= 1)
        m_DrawBudget = std::max(m_DrawBudget - strips.length(), 0);
}

void OpenGLES11Renderer::RenderVBO(qx::m3g::VBO& vertices, const MergeIndexList& indices,
                                   const Appearance* appearance)
{
    if (!m_FrameBuffer || m_Units.empty())
        return;
    const size_t vertexCount = vertices.GetVertexCount();
    for (short index : indices) {
        if (static_cast<uint16_t>(index) >= vertexCount) {
            QX_LOG(qx::log::warn) << "Renderer: merged indices name vertices the buffer lacks; draw skipped\n";
            return;
        }
    }
    // The vertices are in world space: the view matrix alone places them.
    qx::gles::MatrixMode(GL_MODELVIEW);
    qx::gles::LoadMatrixf(m_ModelStack[m_ModelTop].data());
    if (appearance)
        ActivateAppearanceState(appearance);
    else
        m_LastAppearance = nullptr;
    ActivateTextures(appearance, nullptr);
    vertices.SetChanged(false);

    qx::gles::EnableClientState(GL_VERTEX_ARRAY);
    qx::gles::EnableClientState(GL_COLOR_ARRAY);
    TextureUnit& unit0 = m_Units[0];
    unit0.coordsEnabled = true;
    // The merged coordinates replace unit 0's array: the next ordinary draw
    // must specify its own again rather than trust the cached one.
    unit0.lastCoords = nullptr;
    qx::gles::ClientActiveTexture(GL_TEXTURE0);
    qx::gles::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Merged coordinates are final: unit 0's texture matrix is identity.
    qx::gles::ActiveTexture(GL_TEXTURE0);
    qx::gles::MatrixMode(GL_TEXTURE);
    qx::gles::LoadIdentity();
    qx::gles::MatrixMode(GL_MODELVIEW);
    DisableColouring();

    const uint8_t* data = vertices.GetData();
    qx::gles::VertexPointer(3, GL_FLOAT, qx::m3g::VBO::kStrideBytes, data);
    qx::gles::ColorPointer(4, GL_UNSIGNED_BYTE, qx::m3g::VBO::kStrideBytes, data + qx::m3g::VBO::kColourOffsetBytes);
    qx::gles::TexCoordPointer(2, GL_FLOAT, qx::m3g::VBO::kStrideBytes, data + qx::m3g::VBO::kTexCoordOffsetBytes);
    if (!indices.empty())
        qx::gles::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());

    // The arrays GL holds are the merged ones now.
    m_VertexBufferChanged = true;
    m_LastVertexBuffer = nullptr;
}

void OpenGLES11Renderer::ClearAppearanceCache()
{
    m_LastAppearance = nullptr;
    m_LastVertexBuffer = nullptr;
    m_LastFog = m_LastCompositingMode = m_LastPolygonMode = kInvalid;
    for (TextureUnit& unit : m_Units) {
        unit.uvIdentity = false;
        unit.lastAppearance = nullptr;
        unit.lastTexture = nullptr;
    }
    DisableColouring();
}

// ---------------------------------------------------------------- targets

int OpenGLES11Renderer::GetMaxSamples() const
{
    if (!qx::gles::HasExtension("GL_APPLE_framebuffer_multisample"))
        return 0;
    GLint samples = 0;
    qx::gles::GetIntegerv(GL_MAX_SAMPLES_APPLE, &samples);
    return samples;
}

boost::shared_ptr<qx::m3g::IFrameBuffer> OpenGLES11Renderer::CreateFrameBuffer()
{
    return boost::shared_ptr<qx::m3g::IFrameBuffer>(new qx::m3g::FrameBufferGLES());
}

namespace {
boost::shared_ptr<qx::m3g::IRenderBuffer> MakeRenderBuffer(GLenum format, int width, int height, int samples)
{
    GLuint name = 0;
    qx::gles::GenRenderbuffers(1, &name);
    qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, name);
    if (samples < 2)
        qx::gles::RenderbufferStorage(GL_RENDERBUFFER_OES, format, width, height);
    else
        qx::gles::RenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, samples, format, width, height);
    return boost::shared_ptr<qx::m3g::IRenderBuffer>(new qx::m3g::RenderBufferGLES(static_cast<int>(name), -1, -1));
}
}  // namespace

boost::shared_ptr<qx::m3g::IRenderBuffer> OpenGLES11Renderer::CreateColorRenderBuffer(int width, int height,
                                                                                      int samples)
{
    return MakeRenderBuffer(GL_RGBA8_OES, width, height, samples);
}

boost::shared_ptr<qx::m3g::IRenderBuffer> OpenGLES11Renderer::CreateDepthRenderBuffer(int width, int height, int,
                                                                                      int samples)
{
    return MakeRenderBuffer(GL_DEPTH_COMPONENT16_OES, width, height, samples);
}

// ---------------------------------------------------------------- textures

void OpenGLES11Renderer::ActivateTextures(const Appearance* appearance, const VertexBuffer* vertices)
{
    for (int u = m_TextureUnitCount - 1; u >= 0; --u) {
        TextureUnit& unit = m_Units[static_cast<size_t>(u)];
        Texture2D* texture = appearance ? appearance->GetTexture(u) : nullptr;
        if (texture) {
            const bool imageInvalid = texture->GetImage() && texture->GetImage()->IsInvalid();
            if (texture != unit.lastTexture || imageInvalid) {
                ActivateTexture(texture, u, appearance, vertices);
                BindTexture(texture, u, appearance);
            } else if (m_VertexBufferChanged || appearance != unit.lastAppearance) {
                ActivateTexture(texture, u, appearance, vertices);
            }
            unit.lastTexture = texture;
            if (!unit.enabled) {
                qx::gles::ActiveTexture(GL_TEXTURE0 + u);
                qx::gles::Enable(GL_TEXTURE_2D);
                unit.enabled = true;
            }
        } else {
            if (!(m_ColourUnitActive && u == m_ColourUnit) && unit.enabled) {
                qx::gles::ActiveTexture(GL_TEXTURE0 + u);
                qx::gles::Disable(GL_TEXTURE_2D);
                unit.enabled = false;
            }
            if (unit.coordsEnabled) {
                qx::gles::ClientActiveTexture(GL_TEXTURE0 + u);
                qx::gles::DisableClientState(GL_TEXTURE_COORD_ARRAY);
                unit.coordsEnabled = false;
            }
        }
    }
}

void OpenGLES11Renderer::ActivateTexture(Texture2D* texture, int u, const Appearance* appearance,
                                         const VertexBuffer* vertices)
{
    TextureUnit& unit = m_Units[static_cast<size_t>(u)];
    float sb[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const VertexArray* coords = vertices ? vertices->GetTexCoords(u, sb) : nullptr;
    if (CanGiveToGL(coords)) {
        if (!unit.coordsEnabled) {
            qx::gles::ClientActiveTexture(GL_TEXTURE0 + u);
            qx::gles::EnableClientState(GL_TEXTURE_COORD_ARRAY);
            unit.coordsEnabled = true;
        }
        if (coords != unit.lastCoords) {
            qx::gles::ClientActiveTexture(GL_TEXTURE0 + u);
            qx::gles::TexCoordPointer(coords->GetComponentCount(), PositionType(coords->GetComponentType()),
                                      coords->GetStride(), coords->GetData());
            unit.lastCoords = coords;
        }
    } else if (unit.coordsEnabled) {
        qx::gles::ClientActiveTexture(GL_TEXTURE0 + u);
        qx::gles::DisableClientState(GL_TEXTURE_COORD_ARRAY);
        unit.coordsEnabled = false;
    }

    bool textureMode = false;
    if (texture != unit.lastTexture) {
        unit.lastAppearance = nullptr;
        texture->GetCompositeTransform(&unit.cachedTransform);
        const Transform identity;
        unit.matrixIdentity =
            std::memcmp(unit.cachedTransform.GetMatrix(), identity.GetMatrix(), 16 * sizeof(float)) == 0;
        if (!unit.matrixIdentity) {
            qx::gles::ActiveTexture(GL_TEXTURE0 + u);
            qx::gles::MatrixMode(GL_TEXTURE);
            qx::gles::LoadMatrixf(unit.cachedTransform.GetMatrix());
            textureMode = true;
        }
        unit.lastTexture = texture;
    } else if (!unit.matrixIdentity) {
        qx::gles::ActiveTexture(GL_TEXTURE0 + u);
        qx::gles::MatrixMode(GL_TEXTURE);
        qx::gles::LoadMatrixf(unit.cachedTransform.GetMatrix());
        textureMode = true;
    }

    float ou = 0.0f, ov = 0.0f, angle = 0.0f;
    if (appearance) {
        appearance->GetUVOffsets(ou, ov);
        angle = appearance->GetUVAngle();
    }
    unit.uvIdentity = ou == 0.0f && ov == 0.0f && angle == 0.0f;
    unit.lastAppearance = appearance;
    if (!textureMode) {
        qx::gles::ActiveTexture(GL_TEXTURE0 + u);
        qx::gles::MatrixMode(GL_TEXTURE);
    }
    Matrix4 uv = Matrix4::identity();
    uv.setElem(0, 0, sb[0]).setElem(1, 1, sb[0]).setElem(2, 2, sb[0]);
    uv.setElem(3, 0, ou + sb[1]).setElem(3, 1, ov + sb[2]).setElem(3, 2, sb[3]);
    if (unit.matrixIdentity)
        qx::gles::LoadMatrixf(uv.data());
    else
        qx::gles::MultMatrixf(uv.data());
    if (angle != 0.0f)
        qx::gles::Rotatef(angle, 0.0f, 0.0f, 1.0f);
    qx::gles::MatrixMode(GL_MODELVIEW);
}

void OpenGLES11Renderer::BindTexture(Texture2D* texture, int u, const Appearance* appearance)
{
    qx::gles::ActiveTexture(GL_TEXTURE0 + u);
    Image2D* image = texture->GetImage();
    if (!image)
        return;
    GLenum function = GL_REPLACE;
    switch (texture->GetBlending()) {
    case Texture2D::FUNC_ADD: function = GL_ADD; break;
    case Texture2D::FUNC_BLEND: function = GL_BLEND; break;
    case Texture2D::FUNC_DECAL: function = GL_DECAL; break;
    case Texture2D::FUNC_MODULATE: function = GL_MODULATE; break;
    default: function = GL_REPLACE; break;
    }
    qx::gles::TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT,
                      (appearance ? appearance->GetLODBias() : 0.0f) - 2.0f);
    GLenum mag = GL_NEAREST, min = GL_NEAREST;
    const int imageFilter = texture->GetImageFilter();
    const int levelFilter = texture->GetLevelFilter();
    if (imageFilter == Texture2D::FILTER_LINEAR) {
        mag = GL_LINEAR;
        min = levelFilter == Texture2D::FILTER_LINEAR    ? GL_LINEAR_MIPMAP_LINEAR
              : levelFilter == Texture2D::FILTER_NEAREST ? GL_LINEAR_MIPMAP_NEAREST
                                                         : GL_LINEAR;
    } else if (imageFilter == Texture2D::FILTER_NEAREST) {
        min = levelFilter == Texture2D::FILTER_LINEAR    ? GL_NEAREST_MIPMAP_LINEAR
              : levelFilter == Texture2D::FILTER_NEAREST ? GL_NEAREST_MIPMAP_NEAREST
                                                         : GL_NEAREST;
    }
    const GLenum wrapS = texture->GetWrappingS() == Texture2D::WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    const GLenum wrapT = texture->GetWrappingT() == Texture2D::WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    BindImage(image, GL_TEXTURE_2D, mag, min, wrapS, wrapT);
    qx::gles::TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfixed>(function));
}

void OpenGLES11Renderer::BindImage(Image2D* image, int target, int magFilter, int minFilter, int wrapS, int wrapT)
{
    Image2DPlatformData& p = image->GetPlatformData();
    const int code = image->GetFormatCode();
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    UploadFormat f = FormatOf(code, w, h);
    if (!image->IsSingleLevel())
        f.bytes += f.bytes / 3;

    if (p.m_TextureName != 0 && !image->IsInvalid()) {
        qx::gles::BindTexture(target, p.m_TextureName);
    } else {
        // This driver offers neither compressed family: such images are kept
        // out of GL rather than uploaded as garbage.
        if (f.compressed || !f.supported) {
            if (p.m_TextureName == 0)
                QX_LOG(qx::log::warn) << "Renderer: image format " << code << " cannot be uploaded; texture left out\n";
            image->Validate();
            if (p.m_TextureName != 0)
                qx::gles::BindTexture(target, p.m_TextureName);
            else
                qx::gles::BindTexture(target, 0);
            return;
        }
        const bool first = p.m_TextureName == 0;
        if (first) {
            GLuint name = 0;
            qx::gles::GenTextures(1, &name);
            qx::gles::BindTexture(target, name);
            qx::gles::TexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
            qx::gles::TexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
            qx::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
            qx::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
            p.m_TextureName = name;
            LinkLiveTexture(p);
        } else {
            qx::gles::BindTexture(target, p.m_TextureName);
        }
        if (f.alignment > 0)
            qx::gles::PixelStorei(GL_UNPACK_ALIGNMENT, f.alignment);

        const Image2D::Region region = image->GetInvalidRegion();
        const int bytesPerPixel = PixelBytes(f);
        int level = 0;
        for (int i = 0; i < image->GetNumMipMapLevels(); ++i) {
            const int wi = image->GetMipMapWidth(i);
            const int hi = image->GetMipMapHeight(i);
            if (wi > kMaxTextureSide || hi > kMaxTextureSide)
                continue;
            const unsigned char* data = image->HasMipMapData() ? image->GetMipMapData(i) : nullptr;
            if (first) {
                // Without pixels GL still gets the storage (render targets).
                qx::gles::TexImage2D(target, level, f.internalFormat, wi, hi, 0, f.format, f.type, data);
            } else if (data) {
                // The band shrinks with each level (integer halving).
                int y = region.y;
                int height = region.height;
                for (int k = 0; k < i; ++k) {
                    y /= 2;
                    height /= 2;
                }
                y = std::max(0, std::min(y, hi));
                height = std::max(0, std::min(height, hi - y));
                if (height > kMaxPartialUploadRows || height == 0) {
                    qx::gles::TexSubImage2D(target, level, 0, 0, wi, hi, f.format, f.type, data);
                } else {
                    const int row = hi - y - height;
                    qx::gles::TexSubImage2D(target, level, 0, row, wi, height, f.format, f.type,
                                            data + static_cast<size_t>(row) * wi * bytesPerPixel);
                }
            }
            ++level;
        }
        if (!image->IsMutable())
            image->Discard();
        p.m_MagFilter = magFilter;
        p.m_MinFilter = minFilter;
        p.m_WrapS = wrapS;
        p.m_WrapT = wrapT;
        p.m_Bytes = static_cast<int32_t>(std::min<int64_t>(f.bytes, INT32_MAX));
        p.m_Image = image;
        p.m_Renderer = this;
        image->Validate();
    }
    const int values[4] = {magFilter, minFilter, wrapS, wrapT};
    int32_t* recorded[4] = {&p.m_MagFilter, &p.m_MinFilter, &p.m_WrapS, &p.m_WrapT};
    const GLenum names[4] = {GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    for (int i = 0; i < 4; ++i) {
        if (*recorded[i] != values[i]) {
            qx::gles::TexParameterx(GL_TEXTURE_2D, names[i], values[i]);
            *recorded[i] = values[i];
        }
    }
}

void OpenGLES11Renderer::ValidateTexture(const boost::intrusive_ptr<Texture2D>& texture)
{
    if (!texture || !texture->GetImage() || !texture->GetImage()->IsInvalid())
        return;
    ClearAppearanceCache();
    BindImage(texture->GetImage(), GL_TEXTURE_2D, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
}

void OpenGLES11Renderer::DeleteImage2DPlatformData(Image2DPlatformData& data)
{
    if (data.m_TextureName == 0)
        return;
    UnlinkLiveTexture(data);
    const uint32_t name = data.m_TextureName;
    data.m_TextureName = 0;
    data.m_Renderer = nullptr;
    // A unit still naming the dying texture would compare equal to a new
    // texture allocated at the same address.
    for (TextureUnit& unit : m_Units) {
        if (unit.lastTexture != kInvalidTexture && unit.lastTexture && unit.lastTexture->GetImage() == data.m_Image)
            unit.lastTexture = kInvalidTexture;
    }
    if (m_Binder)
        m_Binder->DeleteTexture(static_cast<int>(name));
}

void OpenGLES11Renderer::LinkLiveTexture(Image2DPlatformData& data)
{
    data.m_Prev = m_LiveTextures.m_Prev;
    data.m_Next = &m_LiveTextures;
    m_LiveTextures.m_Prev->m_Next = &data;
    m_LiveTextures.m_Prev = &data;
}

void OpenGLES11Renderer::UnlinkLiveTexture(Image2DPlatformData& data)
{
    if (!data.m_Next || !data.m_Prev)
        return;
    data.m_Prev->m_Next = data.m_Next;
    data.m_Next->m_Prev = data.m_Prev;
    data.m_Next = data.m_Prev = nullptr;
}

std::vector<OpenGLES11Renderer::TextureInfo> OpenGLES11Renderer::DumpTextureNames() const
{
    std::vector<TextureInfo> out;
    for (const Image2DPlatformData* p = m_LiveTextures.m_Next; p != &m_LiveTextures; p = p->m_Next) {
        TextureInfo info = {p->m_TextureName, p->m_Image ? p->m_Image->GetWidth() : 0,
                            p->m_Image ? p->m_Image->GetHeight() : 0, p->m_Bytes};
        out.push_back(info);
    }
    return out;
}

void OpenGLES11Renderer::LogTextureNames() const
{
    for (const TextureInfo& info : DumpTextureNames())
        QX_LOG(qx::log::info) << "Renderer: texture " << info.name << " " << info.width << "x" << info.height << " "
                              << info.bytes << " bytes\n";
}

// ---------------------------------------------------------------- skinning

bool OpenGLES11Renderer::SkinVertexBuffer(const VertexBuffer* vertices, const IndexBuffer::IndexRanges& ranges)
{
    float sb[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const VertexArray* positions = vertices->GetPositions(sb);
    if (!positions || !positions->GetData() || positions->GetComponentCount() != 3) {
        QX_LOG(qx::log::warn) << "Renderer: skinned vertex buffer needs three-component positions; draw skipped\n";
        return false;
    }
    const int n = positions->GetVertexCount();
    const size_t floats = static_cast<size_t>(n) * 3;
    if (m_SkinnedPositions.size() < floats)
        m_SkinnedPositions.resize(floats, 0.0f);
    const bool fast = InternalPrepareOptimizedSkinning(positions, sb);
    IndexBuffer::IndexRanges all;
    if (ranges.empty())
        all.push_back(IndexBuffer::IndexRange{0, n});
    for (const IndexBuffer::IndexRange& r : ranges.empty() ? all : ranges) {
        if (fast && InternalSkinRangeOptimized(r.first, r.count, n))
            continue;
        // The per-vertex routine skips a bad bone one vertex at a time
        // rather than drawing stale positions for the whole range.
        SkinRange(positions, sb, r.first, r.count);
    }
    qx::gles::VertexPointer(3, GL_FLOAT, 0, m_SkinnedPositions.data());
    return true;
}

bool OpenGLES11Renderer::InternalPrepareOptimizedSkinning(const VertexArray* positions, const float* sb)
{
    // The engine takes float triples, byte bone indices and float weights,
    // and applies no scale or bias.
    if (!m_SkinIndices || !m_SkinWeights || !m_Bones || positions->GetComponentType() != VertexArray::kFloat ||
        m_SkinWeights->GetComponentType() != VertexArray::kFloat ||
        m_SkinIndices->GetComponentType() != VertexArray::kByte || sb[0] != 1.0f || sb[1] != 0.0f ||
        sb[2] != 0.0f || sb[3] != 0.0f)
        return false;
    // Bone lists are rewritten in place from frame to frame, so the palette
    // is loaded for every skinned draw.
    if (!qx::OptimizedSkinningEngine::SetMatrixPalette(m_Bones))
        return false;
    qx::OptimizedSkinningEngine::SetInput(positions, m_SkinIndices, m_SkinWeights);
    return true;
}

bool OpenGLES11Renderer::InternalSkinRangeOptimized(int first, int count, int vertexCount)
{
    const int influences = std::min(m_SkinIndices->GetComponentCount(), m_SkinWeights->GetComponentCount());
    const int limit = std::min({vertexCount, m_SkinIndices->GetVertexCount(), m_SkinWeights->GetVertexCount()});
    const int begin = std::max(first, 0);
    const int end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + count, limit));
    if (end <= begin)
        return true;  // nothing of this range is drawn from these arrays
    return qx::OptimizedSkinningEngine::ProcessSkin(m_SkinnedPositions.data(),
                                                   static_cast<unsigned>(m_SkinnedPositions.size()),
                                                   static_cast<unsigned>(begin), static_cast<unsigned>(end - begin),
                                                   static_cast<unsigned>(influences));
}

void OpenGLES11Renderer::SkinRange(const VertexArray* positions, const float* sb, int first, int count)
{
    const VertexArray* indices = m_SkinIndices;
    const VertexArray* weights = m_SkinWeights;
    if (!indices || !weights || !m_Bones)
        return;
    const int posType = positions->GetComponentType();
    const int weightType = weights->GetComponentType();
    if ((posType != VertexArray::kShort && posType != VertexArray::kFloat) ||
        (weightType != VertexArray::kShort && weightType != VertexArray::kFloat) ||
        indices->GetComponentType() != VertexArray::kByte)
        return;
    const int b = std::min(indices->GetComponentCount(), weights->GetComponentCount());
    if (b <= 0 || b > 16)
        return;
    // Keep within every array: a range the arrays do not cover is cut.
    const int limit = std::min({positions->GetVertexCount(), indices->GetVertexCount(), weights->GetVertexCount()});
    const int begin = std::max(first, 0);
    const int end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + count, limit));
    const orvostl::vector<Transform>& bones = *m_Bones;
    signed char boneIndex[16] = {};
    float boneWeight[16] = {};
    for (int v = begin; v < end; ++v) {
        float xyz[3] = {0.0f, 0.0f, 0.0f};
        if (!positions->Get(v, 1, xyz) || !indices->Get(v, 1, boneIndex))
            continue;
        if (weightType == VertexArray::kFloat) {
            if (!weights->Get(v, 1, boneWeight))
                continue;
        } else {
            short raw[16] = {};
            if (!weights->Get(v, 1, raw))
                continue;
            for (int k = 0; k < b; ++k)
                boneWeight[k] = static_cast<float>(static_cast<uint16_t>(raw[k])) * kShortWeightScale;
        }
        const float p[4] = {sb[0] * xyz[0] + sb[1], sb[0] * xyz[1] + sb[2], sb[0] * xyz[2] + sb[3], 1.0f};
        float out[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < b && boneWeight[k] != 0.0f; ++k) {
            const size_t bone = static_cast<unsigned char>(boneIndex[k]);
            if (bone >= bones.size())
                continue;
            float q[4] = {p[0], p[1], p[2], p[3]};
            bones[bone].TransformVector(q);
            out[0] += boneWeight[k] * q[0];
            out[1] += boneWeight[k] * q[1];
            out[2] += boneWeight[k] * q[2];
        }
        float* dst = &m_SkinnedPositions[static_cast<size_t>(v) * 3];
        dst[0] = out[0];
        dst[1] = out[1];
        dst[2] = out[2];
    }
}

}  // namespace m3g

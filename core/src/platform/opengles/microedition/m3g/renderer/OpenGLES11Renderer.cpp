// Construction, frame set-up, matrices, vertex arrays, draw calls and render
// targets. The same class's appearance state and tint, texture units and
// upload, and skinning are in OpenGLES11RendererAppearance.cpp,
// OpenGLES11RendererTextures.cpp and OpenGLES11RendererSkinning.cpp.

#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"

#include <algorithm>

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11RendererInternal.h"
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
using detail::CanGiveToGL;
using detail::kInvalidTexture;
using detail::PositionType;

// A value no object pointer has: the next draw sends the state.
const void* const kInvalid = reinterpret_cast<const void*>(~uintptr_t(0));

// The constructor adds the menu item and the destructor removes it by this same string, so both
// must go on using it.
const char* const kDumpTextureNamesItem = "Core/Renderer/Dump Texture Names";

// Bytes and shorts are given to GL as unsigned, so a stored byte of 0xFF counts as full intensity
// and not as -1.
GLenum ColourType(int componentType)
{
    switch (componentType) {
    case VertexArray::kByte: return GL_UNSIGNED_BYTE;
    case VertexArray::kShort: return GL_UNSIGNED_SHORT;
    case VertexArray::kFixed: return GL_FIXED;
    default: return GL_FLOAT;
    }
}

// Maps 0..255 to 16.16 fixed point so that 255 gives exactly 65536, which is 1.0; 128 gives 32896.
// The largest product, 255 * 65536, still fits in 32 bits.
GLfixed ChannelToFixed(uint32_t channel)
{
    return static_cast<GLfixed>((channel * 65536u) / 255u);
}

}  // namespace

// GL objects are not made here. A unit count of 0 and a white texture of -1 tell SetFrameBuffer
// that its one-time set-up is still to be done, once a context is current.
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
    // The list of live textures is a ring with this member as its fixed head; it is empty when the
    // head points to itself.
    m_LiveTextures.m_Next = m_LiveTextures.m_Prev = &m_LiveTextures;
    // The callback holds a bare pointer to this renderer, so the item may not outlive it.
    qx::debug::DebugMenu::Add(qx::StringFromCString(kDumpTextureNamesItem),
                              boost::function<void()>(boost::bind(&OpenGLES11Renderer::LogTextureNames, this)));
}

OpenGLES11Renderer::~OpenGLES11Renderer()
{
    qx::debug::DebugMenu::Remove(qx::StringFromCString(kDumpTextureNamesItem));
    // Images that outlive the renderer must not call back into it; their
    // textures go with the context. They forget the texture name too: a
    // later renderer, perhaps on another context where that name means
    // another texture or none, uploads them afresh.
    Image2DPlatformData* p = m_LiveTextures.m_Next;
    // The next link is read first, because the node's own links are cleared before the walk moves
    // on.
    while (p != &m_LiveTextures) {
        Image2DPlatformData* next = p->m_Next;
        p->m_Renderer = nullptr;
        p->m_TextureName = 0;
        // Marking the whole rectangle as changed is what asks for a full upload later.
        if (p->m_Image && p->m_Image->HasMipMapData())
            p->m_Image->Invalidate(Image2D::Region(0, 0, p->m_Image->GetWidth(), p->m_Image->GetHeight()));
        p->m_Next = p->m_Prev = nullptr;
        p = next;
    }
    if (m_WhiteTexture >= 0 && m_Binder)
        m_Binder->DeleteTexture(static_cast<int>(m_WhiteTexture));
}

// ---------------------------------------------------------------- frame set-up

void OpenGLES11Renderer::Bind(const boost::shared_ptr<qx::m3g::IFrameBuffer>& frameBuffer)
{
    // This check is what makes the unchecked cast in SetFrameBuffer valid. A null frame buffer
    // fails it too, and then the earlier target stays bound.
    if (!dynamic_cast<qx::m3g::FrameBufferGLES*>(frameBuffer.get())) {
        QX_LOG(qx::log::error) << "Renderer: cannot bind a frame buffer that is not a GL frame buffer\n";
        return;
    }
    // Drawing outside the frame's window races the hand-over of finished
    // frames; a release build reports it and goes on.
    if (!qx::allowRender)
        QX_LOG(qx::log::error) << "Renderer: frame buffer bound outside a frame (render permission not set)\n";
    // This must come before ResetState: the first call sizes m_Units, which ResetState walks.
    SetFrameBuffer(frameBuffer);
    ResetState();
}

// The caller must pass a non-null FrameBufferGLES, as the cast is unchecked and the pointer is
// used at once. Cached draw state is not reset here; Bind does that afterwards.
void OpenGLES11Renderer::SetFrameBuffer(const boost::shared_ptr<qx::m3g::IFrameBuffer>& frameBuffer)
{
    qx::m3g::FrameBufferGLES* gl = static_cast<qx::m3g::FrameBufferGLES*>(frameBuffer.get());
    // The binder goes first because every GL call below acts on the current context. Without a
    // binder the caller must have made the context current.
    if (m_Binder) {
        m_Binder->Bind();
        m_Binder->CollectGarbage();
    }
    qx::gles::BindFramebuffer(GL_FRAMEBUFFER_OES, gl->GetName());
    m_FrameBuffer = frameBuffer;
    qx::gles::Viewport(0, 0, gl->GetViewportWidth(), gl->GetViewportHeight());

    // Runs once per renderer. The count is held between 1 and kMaxTextureUnits, so even a query
    // that leaves 0 gives one unit, and m_Units[0] exists from then on. The draw methods take an
    // empty m_Units to mean that this has not happened yet.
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
        // The single row is 3 bytes long, which does not fit GL's default row alignment of 4.
        qx::gles::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        qx::gles::TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
    }
}

// Brings GL and the cached picture of it to one known start, since other code may have changed GL
// between frames. The cached values are set to match nothing that can be drawn, so the first draw
// sends its state in full.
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
    // These three use kInvalid and not null, because null can itself be the wanted state, as m_Fog
    // is when no fog is set; a null cache would then pass for already sent.
    m_LastFog = m_LastCompositingMode = m_LastPolygonMode = kInvalid;
    for (int u = 0; u < m_TextureUnitCount; ++u) {
        TextureUnit& unit = m_Units[static_cast<size_t>(u)];
        unit.lastTexture = kInvalidTexture;
        unit.lastCoords = nullptr;
        unit.coordsEnabled = unit.matrixIdentity = unit.uvIdentity = unit.enabled = false;
        unit.lastAppearance = nullptr;
        // GL keeps two separate unit selectors, one for texture state and one for coordinate
        // arrays, so both are moved. After the loop the last unit is still selected in both, so
        // later code must select the unit it means.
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
    // Ordinary draws set the position pointer but do not enable this array themselves; they rely
    // on its being on from here.
    qx::gles::EnableClientState(GL_VERTEX_ARRAY);
    // The projection stays identity until SetProjectionAndViewTransform is called. The model-view
    // matrix needs no reset, as each draw path loads its own.
    qx::gles::MatrixMode(GL_PROJECTION);
    qx::gles::LoadIdentity();
    DisableColouring();
}

// Ends the use of the current target. With m_FrameBuffer empty, the draw methods return early
// until a frame buffer is set again. The white texture and the unit count are kept for the next
// Bind.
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

// Holds until the next SetFrameBuffer, which puts back the frame buffer's full viewport.
void OpenGLES11Renderer::SetViewport(int x, int y, int width, int height)
{
    qx::gles::Viewport(x, y, width, height);
}

void OpenGLES11Renderer::GetViewport(int& x, int& y, int& width, int& height)
{
    // GL is asked directly, so this also reports a viewport that was set by other code. The zeros
    // are what the caller gets if the query writes nothing.
    GLint v[4] = {0, 0, 0, 0};
    qx::gles::GetIntegerv(GL_VIEWPORT, v);
    x = v[0];
    y = v[1];
    width = v[2];
    height = v[3];
}

// Without a background, both colour and depth are cleared; with one, only what it enables is. When
// fog is set, its colour replaces the background's, so that geometry faded out by fog blends into
// the cleared area.
void OpenGLES11Renderer::Clear(const Background* background)
{
    GLbitfield mask = 0;
    if (background) {
        if (background->IsColorClearEnabled()) {
            const uint32_t argb =
                static_cast<uint32_t>(m_Fog ? m_Fog->GetColor() : background->GetColor());
            // For 0xFF804020 this sends red 32896, green 16448, blue 8224 and alpha 65536.
            qx::gles::ClearColorx(ChannelToFixed((argb >> 16) & 0xFF), ChannelToFixed((argb >> 8) & 0xFF),
                                  ChannelToFixed(argb & 0xFF), ChannelToFixed((argb >> 24) & 0xFF));
            mask = GL_COLOR_BUFFER_BIT;
        }
        if (background->IsDepthClearEnabled())
            mask |= GL_DEPTH_BUFFER_BIT;
        // With both clears switched off, GL's write masks are left as they were.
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
    // GL's clear obeys the write masks, so a mask left off by an earlier draw would keep old depth
    // or colour in place.
    qx::gles::DepthMask(GL_TRUE);
    qx::gles::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    qx::gles::Clear(mask);
}

void OpenGLES11Renderer::SetFog(const midp::ReferenceCountedPointer<Fog>& fog)
{
    // The comparison is by object: setting the same fog again after changing its values resets
    // nothing here.
    if (fog.get() == m_Fog.get())
        return;
    m_Fog = fog;
    // The next draw sends it: also with the appearance of the draw before
    // (whose state is otherwise kept), and where the new fog was made in
    // the place of one that was sent and has since gone.
    m_LastAppearance = nullptr;
    m_LastFog = kInvalid;
}

// ---------------------------------------------------------------- matrices

void OpenGLES11Renderer::SetProjectionAndViewTransform(const Matrix4& projection, const Matrix4& view)
{
    // The rotation is on the left, so it applies after the projection: it turns the projected
    // picture and not the scene.
    const Matrix4 rotated = GetOrientationRotation() * projection;
    qx::gles::MatrixMode(GL_PROJECTION);
    qx::gles::LoadMatrixf(rotated.data());
    // Restarts the stack with the view at level 0, dropping earlier pushes, so this must be called
    // before a frame's model transforms. Later pushes multiply onto the view, which makes their
    // entries lead straight from model to eye space.
    m_ModelTop = 0;
    m_ModelStack[0] = view;
}

void OpenGLES11Renderer::PushModelTransform(const Matrix4& matrix)
{
    // The highest usable level is kModelStackSize - 1, and level 0 holds the view, so at most
    // kModelStackSize - 1 pushes fit.
    if (m_ModelTop + 1 >= kModelStackSize) {
        QX_LOG(qx::log::error) << "Renderer: model stack full; push ignored\n";
        return;
    }
    // The new matrix is on the right, so it acts on a vertex before the transforms already on the
    // stack.
    m_ModelStack[m_ModelTop + 1] = m_ModelStack[m_ModelTop] * matrix;
    ++m_ModelTop;
}

// The matrix stands alone: neither the view nor the outer transforms are multiplied in, so the
// caller must include whatever it needs of them. A pop brings the accumulated entry back.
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
    // Level 0, the view, cannot be popped; a surplus pop does nothing.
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
        // sb holds the scale and then the bias for x, y and z; the initial values mean no change.
        // With scale 0.5 and x bias 10, a stored x of 4 becomes 12. The product has scaleBias on
        // the right, so stored coordinates are unpacked before the model transform acts.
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
    // An earlier skinned draw leaves this flag set, and UploadTransformMatrix and
    // ActivateVertexBuffer both branch on it.
    m_Skinned = false;
    PerformRender(vertices, indices, appearance, alpha, extensions);
}

void OpenGLES11Renderer::Render(const VertexBuffer* vertices, const VertexArray* skinIndices,
                                const VertexArray* skinWeights, const orvostl::vector<Transform>& bones,
                                const IndexBuffer* indices, const AppearanceBase* appearance, float alpha,
                                const MeshExtensions* extensions)
{
    // These are borrowed pointers, so the arrays and bones must live until the call returns. They
    // must be in place before PerformRender, which reads m_Skinned in its first steps.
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
    // An empty m_Units means that no frame buffer has been set yet, so there is no unit state to
    // work with.
    if (!vertices || !indices || !m_FrameBuffer || m_Units.empty())
        return;
    UploadTransformMatrix(vertices);
    // This comes before the colour and texture steps because it raises m_VertexBufferChanged,
    // which stays up for them and is lowered only after the draw.
    if (!ActivateVertexBuffer(vertices, indices->GetIndexRanges()))
        return;
    ModulateColours(vertices, appearance, extensions, alpha);
    const AppearanceBase* used = appearance ? appearance : m_DefaultAppearance.get();
    ActivateAppearanceState(used);
    // The cast gives null for an appearance that is not an Appearance; ActivateTextures is then
    // called as RenderVBO calls it without one.
    ActivateTextures(dynamic_cast<const Appearance*>(used), vertices);
    RenderIndexBuffer(indices, vertices);
    m_VertexBufferChanged = false;
}

// Makes the buffer's arrays the ones GL draws from. An unskinned buffer that was also the last one
// is left as it is, a new one has its pointers sent, and a skinned one goes through
// SkinVertexBuffer on every draw. False means that the draw must be skipped. GL reads the arrays
// through these pointers when it draws, so their memory must stay valid until then.
bool OpenGLES11Renderer::ActivateVertexBuffer(const VertexBuffer* vertices, const IndexBuffer::IndexRanges& ranges)
{
    if (m_Skinned) {
        if (!SkinVertexBuffer(vertices, ranges))
            return false;
    } else if (vertices != m_LastVertexBuffer) {
        // Null is passed for the scale and bias because UploadTransformMatrix has already put them
        // into the matrix.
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
    // A skinned draw can get here with the same buffer as before, and then its colours need not be
    // sent again.
    if (vertices != m_LastVertexBuffer) {
        m_VertexBufferChanged = true;
        const VertexArray* colours = vertices->GetColors();
        if (CanGiveToGL(colours)) {
            qx::gles::EnableClientState(GL_COLOR_ARRAY);
            qx::gles::ColorPointer(colours->GetComponentCount(), ColourType(colours->GetComponentType()),
                                   colours->GetStride(), colours->GetData());
        } else {
            // With the array off, GL takes its single current colour for every vertex.
            qx::gles::DisableClientState(GL_COLOR_ARRAY);
        }
    }
    m_LastVertexBuffer = vertices;
    return true;
}

void OpenGLES11Renderer::RenderIndexBuffer(const IndexBuffer* indices, const VertexBuffer* vertices)
{
    // m_DrawBudget counts the draw calls still allowed: zero draws nothing, and a negative value
    // sets no limit.
    if (m_DrawBudget == 0)
        return;
    const int type = indices->GetPrimitiveType();
    // Used only when there are no strips: 2 triangles need 6 entries.
    const int perPrimitive = type == IndexBuffer::kTriangles ? 3 : type == IndexBuffer::kLines ? 2 : 1;
    const GLenum listMode = type == IndexBuffer::kTriangles ? GL_TRIANGLES : type == IndexBuffer::kLines ? GL_LINES
                                                                                                        : GL_POINTS;
    const GLenum stripMode = type == IndexBuffer::kTriangles  ? GL_TRIANGLE_STRIP
                             : type == IndexBuffer::kLines   ? GL_LINE_STRIP
                                                             : GL_POINTS;
    // A negative first index means that the index list names the vertices; otherwise they are
    // consecutive, starting at the first index.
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
    // With first index 10 and a total of 6, the buffer must hold at least 16 vertices. An indexed
    // draw is checked here against the length of its list, and below against the vertices it
    // names.
    if (total < 0 || (indexed && total > list.length()) ||
        (!indexed && indices->GetFirstIndex() + total > vertexCount)) {
        QX_LOG(qx::log::warn) << "Renderer: index buffer reaches past its indices or vertices; draw skipped\n";
        return;
    }
    if (indexed && total > 0) {
        for (const IndexBuffer::IndexRange& r : indices->GetIndexRanges()) {
            // A range starting at 90 with 12 vertices reaches 102, so a buffer of 100 is refused.
            // Checking ranges avoids going through each index on every draw.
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
        // Only a positive budget is counted down, so a negative one keeps meaning no limit.
        if (m_DrawBudget > 0)
            --m_DrawBudget;
        return;
    }
    // Strips lie end to end: with lengths 4 and 5, the second begins at entry 4 of the list or,
    // when not indexed, 4 vertices after the first index.
    int offset = 0;
    for (int i = 0; i < strips.length(); ++i) {
        const int length = strips[i];
        if (indexed)
            qx::gles::DrawElements(stripMode, length, GL_UNSIGNED_SHORT, list.data() + offset);
        else
            qx::gles::DrawArrays(stripMode, indices->GetFirstIndex() + offset, length);
        offset += length;
    }
    // Each strip is one draw call. A budget of 2 with 3 strips still draws all three, then stops
    // at 0; going on to -1 would lift the limit.
    if (m_DrawBudget >= 1)
        m_DrawBudget = std::max(m_DrawBudget - strips.length(), 0);
}

// Draws triangles from one interleaved buffer, past the per-buffer cache of ordinary draws. It
// therefore has to leave the cache in a state that makes the next ordinary draw specify its arrays
// again.
void OpenGLES11Renderer::RenderVBO(qx::m3g::VBO& vertices, const MergeIndexList& indices,
                                   const Appearance* appearance)
{
    if (!m_FrameBuffer || m_Units.empty())
        return;
    const size_t vertexCount = vertices.GetVertexCount();
    for (short index : indices) {
        // The indices are held as signed shorts but GL reads them as unsigned: vertex 40000 is
        // stored as -25536, and the cast brings it back.
        if (static_cast<uint16_t>(index) >= vertexCount) {
            QX_LOG(qx::log::warn) << "Renderer: merged indices name vertices the buffer lacks; draw skipped\n";
            return;
        }
    }
    // The vertices are in world space: the view matrix alone places them.
    qx::gles::MatrixMode(GL_MODELVIEW);
    // This takes whatever is on top of the stack, so the caller must have no model transform
    // pushed.
    qx::gles::LoadMatrixf(m_ModelStack[m_ModelTop].data());
    // Without an appearance GL keeps the state it has, and the cleared cache makes the next
    // appearance go out in full.
    if (appearance)
        ActivateAppearanceState(appearance);
    else
        m_LastAppearance = nullptr;
    ActivateTextures(appearance, nullptr);
    vertices.SetChanged(false);

    qx::gles::EnableClientState(GL_VERTEX_ARRAY);
    qx::gles::EnableClientState(GL_COLOR_ARRAY);
    TextureUnit& unit0 = m_Units[0];
    // Keeps the flag in step with the array being enabled for unit 0 just below.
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
    // Matrix calls act on the selected mode, so texture mode is not left selected for what
    // follows.
    qx::gles::MatrixMode(GL_MODELVIEW);
    DisableColouring();

    // The three pointers share one stride and differ only in their offset within a vertex. GL
    // reads this memory during the draw call, so the buffer may not be changed or freed before it.
    const uint8_t* data = vertices.GetData();
    qx::gles::VertexPointer(3, GL_FLOAT, qx::m3g::VBO::kStrideBytes, data);
    qx::gles::ColorPointer(4, GL_UNSIGNED_BYTE, qx::m3g::VBO::kStrideBytes, data + qx::m3g::VBO::kColourOffsetBytes);
    qx::gles::TexCoordPointer(2, GL_FLOAT, qx::m3g::VBO::kStrideBytes, data + qx::m3g::VBO::kTexCoordOffsetBytes);
    if (!indices.empty())
        qx::gles::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());

    // The arrays GL holds are the merged ones now.
    m_VertexBufferChanged = true;
    // Null matches no buffer, so even the buffer drawn just before this call is specified again.
    m_LastVertexBuffer = nullptr;
}

// Forgets what was sent so that the next draw sends it again, without putting GL back to defaults
// as ResetState does. The units' enabled and coordsEnabled flags are kept, because the GL switches
// they mirror are not touched here.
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
    // The query below is defined only by this extension; without it, 0 tells the caller that there
    // is no multisampling.
    if (!qx::gles::HasExtension("GL_APPLE_framebuffer_multisample"))
        return 0;
    GLint samples = 0;
    qx::gles::GetIntegerv(GL_MAX_SAMPLES_APPLE, &samples);
    return samples;
}

boost::shared_ptr<qx::m3g::IFrameBuffer> OpenGLES11Renderer::CreateFrameBuffer()
{
    // The result is of the one kind that Bind accepts.
    return boost::shared_ptr<qx::m3g::IFrameBuffer>(new qx::m3g::FrameBufferGLES());
}

namespace {
boost::shared_ptr<qx::m3g::IRenderBuffer> MakeRenderBuffer(GLenum format, int width, int height, int samples)
{
    GLuint name = 0;
    qx::gles::GenRenderbuffers(1, &name);
    qx::gles::BindRenderbuffer(GL_RENDERBUFFER_OES, name);
    // Sample counts of 0 and 1 both mean plain storage, so the extension's call is made only when
    // multisampling is really asked for.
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

// The unnamed third argument has no effect: the storage is 16-bit depth whatever is passed. Width,
// height and samples must match those of the colour buffer it is used with, or GL treats the frame
// buffer as incomplete.
boost::shared_ptr<qx::m3g::IRenderBuffer> OpenGLES11Renderer::CreateDepthRenderBuffer(int width, int height, int,
                                                                                      int samples)
{
    return MakeRenderBuffer(GL_DEPTH_COMPONENT16_OES, width, height, samples);
}

}  // namespace m3g

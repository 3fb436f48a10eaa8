#include "qx/SpriteGraphics.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "microedition/array.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/ClipRectangle.h"
#include "qx/Glyph.h"
#include "qx/GlyphBuffer.h"
#include "qx/IClipRegion.h"
#include "qx/IFont.h"
#include "qx/SystemShutdown.h"
#include "qx/TextAlignment.h"
#include "qx/TextLayout.h"
#include "qx/TexturePack.h"
#include "qx/log/Guard.h"

namespace qx {

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

log::LogBuffer g_Warn("SpriteGraphics/warn", &log::warn, true, false);

constexpr int kMaxQuads = SpriteGraphics::kMaxVertices / 4;
constexpr int kIndicesPerQuad = 6;
// A quad is appended only while the batch holds at most this many vertices,
// so a batch never passes 2044 (511 quads).
constexpr int kLastVertexBeforeDraw = 2043;

constexpr int kPositionComponents = 4;
constexpr int kColourComponents = 4;
constexpr int kTexCoordComponents = 2;

// Each quad lies a little further along z than the one before (the single
// float nearest 0.0001), so that quads keep their order for a depth test.
constexpr float kDepthStep = 0.0001f;
// The sprite camera's depth range ends at 1; past 10,000 quads in one bound
// draw the next quad would fall outside it and vanish, so the depth stops
// just below the end: the quads after that share it.
const float kMaxDepth = std::nextafter(1.0f, 0.0f);

constexpr float kThinLineWidth = 2.0f;
// Arrow heads are 12 line widths wide and long (6 on each side of the line).
constexpr float kArrowHeadScale = 12.0f;

// A colour of alpha 0 adds nothing under the blend modes that weigh the
// source by its alpha (or take it premultiplied); under the others it
// still replaces or adds to what is there.
bool IsInvisible(const Color& colour, int blending)
{
    unsigned char a = 0, r = 0, g = 0, b = 0;
    colour.GetARGB(a, r, g, b);
    return a == 0 && (blending == ::m3g::CompositingMode::ALPHA || blending == ::m3g::CompositingMode::ALPHA_ADD ||
                      blending == ::m3g::CompositingMode::PREMULTIPLIED_ALPHA);
}

// Rz(angle): the columns (cos, sin, 0, 0) and (-sin, cos, 0, 0).
Matrix4 RotationZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix4 m = Matrix4::identity();
    m.setElem(0, 0, c).setElem(0, 1, s);
    m.setElem(1, 0, -s).setElem(1, 1, c);
    return m;
}

const float kZeroTexCoords[8] = {0, 0, 0, 0, 0, 0, 0, 0};

// One axis of an image's destination from `from` to `to`, less its trimmed
// borders: the near inset at `from`, the far one at `to`, moved inwards
// whichever way the axis runs (a mirrored image runs backwards).
void InsetAxis(float from, float to, int nearInset, int farInset, float& start, float& end)
{
    const float direction = from > to ? -1.0f : 1.0f;
    start = from + direction * static_cast<float>(nearInset);
    end = to - direction * static_cast<float>(farInset);
}

}  // namespace

// Draws the lines of a text layout one below the other: each line starts
// where the alignment puts a text of its width inside the rectangle.
class SpriteGraphics::LineRenderer {
public:
    LineRenderer(SpriteGraphics& graphics, const BaseRectangle<int>& rect, float baselineY,
                 const TextAlignment& alignment)
        : m_Graphics(graphics),
          m_Rect(static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
                 static_cast<float>(rect.height)),
          m_BaselineY(baselineY),
          m_Alignment(alignment)
    {
    }

    void operator()(const TextLayout::Line& line)
    {
        const float penX = m_Alignment.GetX(line.width, m_Rect);
        m_Graphics.InternalDrawGlyphs(line.glyphs, penX, m_BaselineY);
        // The font of the current attribute: DrawString checked it is set.
        m_BaselineY += m_Graphics.GetAttribute().font->GetLineHeight();
    }

private:
    SpriteGraphics& m_Graphics;
    BaseRectangle<float> m_Rect;
    float m_BaselineY;
    const TextAlignment& m_Alignment;
};

// ---------------------------------------------------------------- life

SpriteGraphics::SpriteGraphics()
    : m_Appearance(new ::m3g::Appearance()), m_Changed(false), m_VertexCount(0), m_Depth(0.0f), m_GlyphBuffer(nullptr)
{
    m_GlyphBuffer = new GlyphBuffer();

    // Quad i is the triangles (4i, 4i + 1, 4i + 2) and (4i, 4i + 2, 4i + 3),
    // built once; each draw uses as many as the batch holds.
    midp::array<int> indices(kMaxQuads * kIndicesPerQuad);
    for (int q = 0; q < kMaxQuads; ++q) {
        int* i = indices.data() + q * kIndicesPerQuad;
        const int v = 4 * q;
        i[0] = v;
        i[1] = v + 1;
        i[2] = v + 2;
        i[3] = v;
        i[4] = v + 2;
        i[5] = v + 3;
    }
    m_IndexBuffer.reset(new ::m3g::IndexBuffer(::m3g::IndexBuffer::kTriangles, 0, indices));

    m_Positions.reset(new ::m3g::VertexArray(kMaxVertices, kPositionComponents, ::m3g::VertexArray::kFloat));
    m_Colors.reset(new ::m3g::VertexArray(kMaxVertices, kColourComponents, ::m3g::VertexArray::kByte));
    m_TexCoords0.reset(new ::m3g::VertexArray(kMaxVertices, kTexCoordComponents, ::m3g::VertexArray::kFloat));
    m_TexCoords1.reset(new ::m3g::VertexArray(kMaxVertices, kTexCoordComponents, ::m3g::VertexArray::kFloat));
    m_VertexBuffer.reset(new ::m3g::VertexBuffer());
    m_VertexBuffer->SetPositions(m_Positions.get(), 1.0f, static_cast<const float*>(nullptr));
    m_VertexBuffer->SetColors(m_Colors.get());
    m_VertexBuffer->SetTexCoords(0, m_TexCoords0.get(), 1.0f, static_cast<const float*>(nullptr));
    m_VertexBuffer->SetTexCoords(1, m_TexCoords1.get(), 1.0f, static_cast<const float*>(nullptr));

    ::m3g::PolygonMode* polygon = new ::m3g::PolygonMode();
    polygon->SetCulling(::m3g::PolygonMode::CULL_NONE);
    m_Appearance->SetPolygonMode(polygon);
    const Attribute first;
    ::m3g::CompositingMode* compositing = new ::m3g::CompositingMode();
    compositing->SetAlphaWriteEnable(first.alphaWrite);
    compositing->SetColorWriteEnable(first.colorWrite);
    compositing->SetDepthWriteEnable(first.depthWrite);
    compositing->SetDepthTestEnable(first.depthTest);
    m_Appearance->SetCompositingMode(compositing);
    // Neither exponential nor linear: sprites are never fogged, whatever fog
    // the 3D scene set on the renderer.
    ::m3g::Fog* fog = new ::m3g::Fog();
    fog->SetMode(-1);
    m_Appearance->SetFog(fog);

    // Blend mode 0 (no blending) until the first Bind, colour white, line
    // width 1, no clip region, font, colour array or textures.
    m_Attributes.push_back(first);
    m_Matrices.push_back(Matrix4::identity());
}

SpriteGraphics::~SpriteGraphics()
{
    InternalDrawBatch();
    delete m_GlyphBuffer;
}

SpriteGraphics& SpriteGraphics::GetSpriteGraphics()
{
    // Made on the game thread only. After an ordered shutdown has deleted
    // the instance, a late caller gets a fresh one, registered again.
    static SystemShutdownPointer<SpriteGraphics>* holder = nullptr;
    if (!holder || !holder->Get()) {
        delete holder;
        holder = new SystemShutdownPointer<SpriteGraphics>(new SpriteGraphics());
    }
    return *holder->Get();
}

// ---------------------------------------------------------------- binding

void SpriteGraphics::Bind(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    QX_FAIL_COND(!renderer, g_Warn, "no renderer to bind");
    // A Bind without Unbind: what is batched belongs to the old renderer.
    InternalDrawBatch();
    m_Renderer = renderer;
    m_Depth = 0.0f;
    Attribute& a = m_Attributes.back();
    a.blending = ::m3g::CompositingMode::PREMULTIPLIED_ALPHA;
    a.lineWidth = 1.0f;
    a.color = Color::WHITE;
    a.clipRegion.reset();
    UpdateAppearance();
    m_Matrices.back() = Matrix4::identity();
    m_GlyphBuffer->ReleaseAllGlyphs();
}

void SpriteGraphics::Unbind()
{
    InternalDrawBatch();
    m_Renderer.reset();
}

void SpriteGraphics::Flush()
{
    InternalDrawBatch();
}

void SpriteGraphics::InternalDrawBatch()
{
    if (m_VertexCount <= 0)
        return;
    // Quads are appended only while a renderer is bound, so one is here.
    if (m_Renderer) {
        m_IndexBuffer->SetPrimitiveCount(m_VertexCount / 2);
        m_Renderer->Render(m_VertexBuffer.get(), m_IndexBuffer.get(), m_Appearance.get(), 1.0f, nullptr);
    }
    m_VertexCount = 0;
}

const std::vector<Glyph*>& SpriteGraphics::GetGlyphs(const String& s, const IFont& font)
{
    m_GlyphList.clear();
    m_GlyphList.reserve(s.size());
    m_GlyphBuffer->GetGlyphs(font, s, m_GlyphList);
    return m_GlyphList;
}

// ---------------------------------------------------------------- transforms

void SpriteGraphics::Push()
{
    m_Matrices.push_back(m_Matrices.back());
}

void SpriteGraphics::Pop()
{
    QX_FAIL_COND(m_Matrices.size() <= 1, g_Warn, "the transform stack keeps its last matrix (unbalanced Pop)");
    m_Matrices.pop_back();
}

void SpriteGraphics::SetIdentity()
{
    m_Matrices.back() = Matrix4::identity();
}

void SpriteGraphics::Translate(float x, float y, float z)
{
    QX_FAIL_NOT_FINITE(g_Warn, x, y, z);
    m_Matrices.back() = m_Matrices.back() * Matrix4::translation(Vector3(x, y, z));
}

void SpriteGraphics::Scale(float sx, float sy, float sz)
{
    QX_FAIL_NOT_FINITE(g_Warn, sx, sy, sz);
    m_Matrices.back() = m_Matrices.back() * Matrix4::scale(Vector3(sx, sy, sz));
}

void SpriteGraphics::Rotate(float angle)
{
    QX_FAIL_NOT_FINITE(g_Warn, angle);
    // Positive angles turn clockwise on the screen, whose y axis points down.
    m_Matrices.back() = m_Matrices.back() * RotationZ(-angle);
}

void SpriteGraphics::RotateAlongPoint(float angle, float x, float y, float z)
{
    QX_FAIL_NOT_FINITE(g_Warn, angle, x, y, z);
    m_Matrices.back() = m_Matrices.back() * Matrix4::translation(Vector3(x, y, z)) * RotationZ(-angle) *
                        Matrix4::translation(Vector3(-x, -y, -z));
}

// ---------------------------------------------------------------- appearance

void SpriteGraphics::PushAppearance()
{
    m_Attributes.push_back(m_Attributes.back());
}

void SpriteGraphics::PopAppearance()
{
    QX_FAIL_COND(m_Attributes.size() <= 1, g_Warn,
                 "the appearance stack keeps its last attribute (unbalanced PopAppearance)");
    m_Attributes.pop_back();
    m_Changed = true;
}

void SpriteGraphics::SetColor(Color color)
{
    Attribute& a = m_Attributes.back();
    a.color = color;
    a.useColorArray = false;
}

void SpriteGraphics::SetColorArray(std::vector<Color> colors)
{
    Attribute& a = m_Attributes.back();
    a.colorArray = std::move(colors);
    a.useColorArray = true;
}

void SpriteGraphics::SetBlending(int blending)
{
    m_Attributes.back().blending = blending;
    m_Changed = true;
}

void SpriteGraphics::SetClip(const BaseRectangle<float>& rect)
{
    QX_FAIL_NOT_FINITE(g_Warn, rect.x, rect.y, rect.width, rect.height);
    m_Attributes.back().clipRegion.reset(new ClipRectangle(rect));
}

void SpriteGraphics::SetClipRegion(const boost::shared_ptr<IClipRegion>& region)
{
    m_Attributes.back().clipRegion = region;
}

void SpriteGraphics::SetFont(const boost::shared_ptr<IFont>& font)
{
    m_Attributes.back().font = font;
}

void SpriteGraphics::SetLineWidth(float width)
{
    QX_FAIL_COND(!(width > 0.0f) || !IsFinite(width), g_Warn, "line width " << width);
    m_Attributes.back().lineWidth = width;
}

void SpriteGraphics::InternalSetTextures(::m3g::Texture2D* texture0, ::m3g::Texture2D* texture1)
{
    Attribute& a = m_Attributes.back();
    a.texture0 = texture0;
    a.texture1 = texture1;
    m_Changed = true;
}

void SpriteGraphics::UpdateAppearance()
{
    // The renderer must forget the state it believes applied, which needs
    // one bound; until then the change waits (the flag stays set).
    QX_FAIL_COND(!m_Renderer, g_Warn, "no renderer bound");
    const Attribute& a = m_Attributes.back();
    ::m3g::CompositingMode* c = m_Appearance->GetCompositingMode();
    if (c->GetBlending() == a.blending && c->IsAlphaWriteEnabled() == a.alphaWrite &&
        c->IsColorWriteEnabled() == a.colorWrite && c->IsDepthWriteEnabled() == a.depthWrite &&
        c->IsDepthTestEnabled() == a.depthTest && m_Appearance->GetTexture(0) == a.texture0.get() &&
        m_Appearance->GetTexture(1) == a.texture1.get()) {
        m_Changed = false;
        return;
    }
    // The batch so far was filled under the old state.
    InternalDrawBatch();
    c->SetBlending(a.blending);
    c->SetAlphaWriteEnable(a.alphaWrite);
    c->SetColorWriteEnable(a.colorWrite);
    c->SetDepthWriteEnable(a.depthWrite);
    c->SetDepthTestEnable(a.depthTest);
    m_Appearance->SetTexture(0, a.texture0.get());
    m_Appearance->SetTexture(1, a.texture1.get());
    // The appearance is the same object with new contents: the renderer's
    // cache, which compares objects, would not see the change.
    m_Renderer->ClearAppearanceCache();
    m_Changed = false;
}

// ---------------------------------------------------------------- shapes

void SpriteGraphics::InternalFillRectangle(float x1, float y1, float x2, float y2, const float* texCoords)
{
    const float positions[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
    FillQuad(positions, texCoords);
}

void SpriteGraphics::FillRect(float x1, float y1, float x2, float y2)
{
    QX_FAIL_COND(!m_Renderer, g_Warn, "no renderer bound");
    InternalSetTextures(nullptr, nullptr);
    InternalFillRectangle(x1, y1, x2, y2, kZeroTexCoords);
}

void SpriteGraphics::FillRect(const BaseRectangle<int>& rect)
{
    FillRect(static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.x + rect.width),
             static_cast<float>(rect.y + rect.height));
}

void SpriteGraphics::DrawRect(float x1, float y1, float x2, float y2)
{
    QX_FAIL_COND(!m_Renderer, g_Warn, "no renderer bound");
    InternalSetTextures(nullptr, nullptr);
    InternalDrawLine(x1, y1, x1, y2, false);
    InternalDrawLine(x1, y2, x2, y2, false);
    InternalDrawLine(x2, y1, x2, y2, false);
    // One point further, so that the top edge reaches the right edge's
    // last pixel.
    InternalDrawLine(x1, y1, x2 + 1.0f, y1, false);
}

void SpriteGraphics::DrawRect(const BaseRectangle<int>& rect)
{
    DrawRect(static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.x + rect.width),
             static_cast<float>(rect.y + rect.height));
}

void SpriteGraphics::DrawLine(float x1, float y1, float x2, float y2)
{
    DrawLine(x1, y1, x2, y2, false);
}

void SpriteGraphics::DrawLine(float x1, float y1, float x2, float y2, bool arrow)
{
    QX_FAIL_COND(!m_Renderer, g_Warn, "no renderer bound");
    InternalDrawLine(x1, y1, x2, y2, arrow);
}

void SpriteGraphics::InternalDrawLine(float x1, float y1, float x2, float y2, bool arrow)
{
    InternalSetTextures(nullptr, nullptr);
    const float w = m_Attributes.back().lineWidth;
    // Thin lines run through pixel centres rather than along pixel edges.
    if (w < kThinLineWidth) {
        x1 += 0.5f;
        y1 += 0.5f;
        x2 += 0.5f;
        y2 += 0.5f;
    }
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to be widened across.
    if (!(length > 0.0f))
        return;
    const float k = (w * 0.5f) / length;
    // Perpendicular to the line, half the width long.
    const float nx = -dy * k;
    const float ny = dx * k;
    float ex = x2;
    float ey = y2;
    if (arrow) {
        // The line stops where the head's base is, 6 widths before the end.
        ex = x2 - kArrowHeadScale * k * dx;
        ey = y2 - kArrowHeadScale * k * dy;
    }
    const float body[8] = {x1 + nx, y1 + ny, x1 - nx, y1 - ny, ex - nx, ey - ny, ex + nx, ey + ny};
    FillQuad(body, kZeroTexCoords);
    if (arrow) {
        // Two triangles sharing the head's base centre: tip at the end point.
        const float head[8] = {ex,
                               ey,
                               ex + kArrowHeadScale * nx,
                               ey + kArrowHeadScale * ny,
                               ex + kArrowHeadScale * k * dx,
                               ey + kArrowHeadScale * k * dy,
                               ex - kArrowHeadScale * nx,
                               ey - kArrowHeadScale * ny};
        FillQuad(head, kZeroTexCoords);
    }
}

// ---------------------------------------------------------------- textures and images

void SpriteGraphics::DrawTexture(float x1, float y1, float x2, float y2, ::m3g::Texture2D* texture)
{
    DrawTextureRegion(x1, y1, x2, y2, texture, 0.0f, 0.0f, 1.0f, 1.0f);
}

void SpriteGraphics::DrawTextureRegion(float x1, float y1, float x2, float y2, ::m3g::Texture2D* texture,
                                       float s0, float t0, float s1, float t1)
{
    DrawTextureRegion(x1, y1, x2, y2, texture, nullptr, s0, t0, s1, t1);
}

void SpriteGraphics::DrawTextureRegion(float x1, float y1, float x2, float y2, ::m3g::Texture2D* texture,
                                       ::m3g::Texture2D* texture1, float s0, float t0, float s1, float t1)
{
    QX_FAIL_COND(!m_Renderer, g_Warn, "no renderer bound");
    InternalSetTextures(texture, texture1);
    // Images are stored bottom row first: t1 is the top edge (y1).
    const float st[8] = {s0, t1, s0, t0, s1, t0, s1, t1};
    InternalFillRectangle(x1, y1, x2, y2, st);
}

void SpriteGraphics::DrawImage(const boost::shared_ptr<TextureImage>& image, float x, float y)
{
    QX_FAIL_COND(!image, g_Warn, "no image");
    DrawImage(image, x, y, x + static_cast<float>(image->GetSourceWidth()),
              y + static_cast<float>(image->GetSourceHeight()));
}

void SpriteGraphics::DrawImage(const boost::shared_ptr<TextureImage>& image, float x1, float y1, float x2, float y2)
{
    QX_FAIL_COND(!m_Renderer, g_Warn, "no renderer bound");
    QX_FAIL_COND(!image, g_Warn, "no image");
    InternalSetTextures(image->GetTexture(), nullptr);
    // The atlas holds only the part of the image inside its trimmed borders:
    // the borders are taken off the destination in the image's own points,
    // on the far sides when the image is mirrored.
    const BaseRectangle<int>& src = image->GetSourceRect();
    float left, right, top, bottom;
    InsetAxis(x1, x2, src.x, image->GetSourceWidth() - src.x - src.width, left, right);
    InsetAxis(y1, y2, src.y, image->GetSourceHeight() - src.y - src.height, top, bottom);
    const float s0 = image->GetLeftU();
    const float t0 = image->GetTopV();
    const float s1 = image->GetRightU();
    const float t1 = image->GetBottomV();
    const float st[8] = {s0, t0, s0, t1, s1, t1, s1, t0};
    InternalFillRectangle(left, top, right, bottom, st);
}

// ---------------------------------------------------------------- text

void SpriteGraphics::InternalDrawGlyphs(const std::vector<Glyph*>& glyphs, float penX, float baselineY)
{
    for (Glyph* g : glyphs) {
        InternalSetTextures(g->GetTexture(), nullptr);
        const BaseRectangle<int>& box = g->GetBox();
        const float x1 = penX + static_cast<float>(box.x);
        const float y1 = baselineY + static_cast<float>(box.y);
        const float x2 = x1 + static_cast<float>(box.width);
        const float y2 = y1 + static_cast<float>(box.height);
        const float st[8] = {g->GetS0(), g->GetT0(), g->GetS0(), g->GetT1(),
                             g->GetS1(), g->GetT1(), g->GetS1(), g->GetT0()};
        InternalFillRectangle(x1, y1, x2, y2, st);
        penX += g->GetAdvance();
    }
}

boost::shared_ptr<IFont> SpriteGraphics::InternalTextFont(const char* caller)
{
    QX_FAIL_COND_V(!m_Renderer, g_Warn, boost::shared_ptr<IFont>(), caller << ": no renderer bound");
    const boost::shared_ptr<IFont>& font = m_Attributes.back().font;
    QX_FAIL_COND_V(!font, g_Warn, boost::shared_ptr<IFont>(), caller << ": no font set");
    if (IsInvisible(m_Attributes.back().color, font->GetBlending()))
        return boost::shared_ptr<IFont>();
    return font;
}

void SpriteGraphics::DrawString(const String& text, float x, float y, const TextAlignment& alignment)
{
    // Held for the whole call: the attribute pushed below shares it.
    const boost::shared_ptr<IFont> font = InternalTextFont("DrawString");
    if (!font)
        return;
    const std::vector<Glyph*>& glyphs = GetGlyphs(text, *font);
    const float penX = alignment.GetX(TextLayout::GetGlyphsWidth(glyphs), x);
    const float baselineY = alignment.GetY(*font, y);
    PushAppearance();
    SetBlending(font->GetBlending());
    InternalDrawGlyphs(glyphs, penX, baselineY);
    PopAppearance();
}

void SpriteGraphics::DrawString(const String& text, const BaseRectangle<int>& rect, const TextAlignment& alignment)
{
    const boost::shared_ptr<IFont> font = InternalTextFont("DrawString");
    if (!font)
        return;
    const std::vector<Glyph*>& glyphs = GetGlyphs(text, *font);
    m_TextLayout.Layout(glyphs, static_cast<float>(rect.width));
    const TextLayout& layout = m_TextLayout;
    const BaseRectangle<float> area(static_cast<float>(rect.x), static_cast<float>(rect.y),
                                    static_cast<float>(rect.width), static_cast<float>(rect.height));
    const float baselineY = alignment.GetY(*font, static_cast<int>(layout.GetLines().size()), area);
    PushAppearance();
    SetBlending(font->GetBlending());
    LineRenderer render(*this, rect, baselineY, alignment);
    for (const TextLayout::Line& line : layout.GetLines())
        render(line);
    PopAppearance();
}

// ---------------------------------------------------------------- the quad pipeline

void SpriteGraphics::FillQuad(const float* positions, const float* texCoords)
{
    QX_FAIL_COND(!m_Renderer, g_Warn, "no renderer bound");
    const Attribute& a = m_Attributes.back();
    // The single colour decides, even when a colour array is in use.
    if (IsInvisible(a.color, a.blending))
        return;
    if (m_Changed)
        UpdateAppearance();
    const Matrix4& m = m_Matrices.back();
    Vector4 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = m * Vector4(positions[2 * i], positions[2 * i + 1], m_Depth, 1.0f);
    FillTransformedQuad(corners, texCoords);
}

void SpriteGraphics::FillTransformedQuad(const Vectormath::Aos::Vector4* positions, const float* texCoords)
{
    QX_FAIL_COND(!m_Renderer, g_Warn, "no renderer bound");
    const Attribute& a = m_Attributes.back();
    // Unit 1 takes unit 0's coordinates; they are written only when unit 1
    // has a texture to sample.
    if (a.clipRegion)
        a.clipRegion->Clip(positions, texCoords, texCoords, *this);
    else
        FillClippedQuad(positions, texCoords, texCoords);
}

void SpriteGraphics::FillClippedQuad(const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                                     const float* texCoords1)
{
    QX_FAIL_COND(!m_Renderer, g_Warn, "no renderer bound");
    QX_FAIL_COND(!positions || !texCoords0, g_Warn, "a quad without corners or texture coordinates");
    // A region may hand on no coordinates of unit 1: it then samples at
    // unit 0's, as an unclipped quad does.
    if (!texCoords1)
        texCoords1 = texCoords0;
    float p[kPositionComponents * 4];
    for (int i = 0; i < 4; ++i) {
        p[4 * i] = positions[i].getX();
        p[4 * i + 1] = positions[i].getY();
        p[4 * i + 2] = positions[i].getZ();
        p[4 * i + 3] = positions[i].getW();
    }
    // Checked before anything is written, so that a refused quad leaves the
    // batch whole.
    QX_FAIL_COND(!IsFinite(p, 16) || !IsFinite(texCoords0, 8) || !IsFinite(texCoords1, 8), g_Warn,
                 "a corner or texture coordinate is not finite");
    if (m_VertexCount > kLastVertexBeforeDraw)
        InternalDrawBatch();

    const Attribute& a = m_Attributes.back();
    uint8_t colours[kColourComponents * 4];
    if (a.useColorArray && a.colorArray.size() >= 4) {
        // Colours of the array are taken as given, never premultiplied.
        std::memcpy(colours, a.colorArray.data(), sizeof colours);
    } else {
        if (a.useColorArray)
            QX_LOG(g_Warn) << "FillClippedQuad: colour array of " << a.colorArray.size()
                           << " colours, 4 needed; the quad takes the single colour\n";
        uint32_t word;
        if (a.blending == ::m3g::CompositingMode::PREMULTIPLIED_ALPHA) {
            word = a.color.GetPremultipliedABGR();
        } else {
            std::memcpy(&word, &a.color, sizeof word);
        }
        for (int i = 0; i < 4; ++i)
            std::memcpy(colours + kColourComponents * i, &word, sizeof word);
    }

    m_Positions->Set(m_VertexCount, 4, p);
    m_Colors->Set(m_VertexCount, 4, reinterpret_cast<const signed char*>(colours));
    m_TexCoords0->Set(m_VertexCount, 4, texCoords0);
    if (a.texture1)
        m_TexCoords1->Set(m_VertexCount, 4, texCoords1);
    m_VertexCount += 4;
    m_Depth = std::fmin(m_Depth + kDepthStep, kMaxDepth);
}

}  // namespace qx

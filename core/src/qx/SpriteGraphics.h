#pragma once
// The program's one immediate-mode 2D renderer: coloured and textured quads,
// rectangles, lines, texture-pack images and text. It keeps a stack of 2D
// transforms and a stack of appearance states, transforms each quad on the
// CPU, clips it against the current clip region and appends it to one
// vertex batch, which goes to the 3D renderer in one draw call whenever the
// blend mode or the textures change, the batch is full, or drawing ends.
//
// A sprite layer binds it to the renderer around its own drawing; outside
// Bind and Unbind only state operations are used. Game thread only.

#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/TextLayout.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector4.h"

namespace m3g {
class Appearance;
class IndexBuffer;
class Renderer;
class Texture2D;
class VertexArray;
class VertexBuffer;
}  // namespace m3g

namespace qx {

class Glyph;
class GlyphBuffer;
class IClipRegion;
class IFont;
class TextAlignment;
class TextureImage;

class SpriteGraphics {
public:
    // Vertices of one batch; it is drawn before it would pass 2044, so it
    // holds at most 511 quads.
    static const int kMaxVertices = 2048;

    struct Attribute {
        int blending = 0;
        bool alphaWrite = true;
        bool colorWrite = true;
        bool depthWrite = false;
        bool depthTest = false;
        Color color = Color::WHITE;
        float lineWidth = 1.0f;
        boost::shared_ptr<IClipRegion> clipRegion;
        boost::shared_ptr<IFont> font;
        std::vector<Color> colorArray;
        bool useColorArray = false;
        boost::intrusive_ptr<::m3g::Texture2D> texture0;
        boost::intrusive_ptr<::m3g::Texture2D> texture1;
    };

    // Draws one line of a text layout.
    class LineRenderer;

    SpriteGraphics();
    virtual ~SpriteGraphics();
    SpriteGraphics(const SpriteGraphics&) = delete;
    SpriteGraphics& operator=(const SpriteGraphics&) = delete;

    // The single instance, made on the first call and deleted by the ordered
    // shutdown.
    static SpriteGraphics& GetSpriteGraphics();

    void Bind(const boost::intrusive_ptr<::m3g::Renderer>& renderer);
    void Unbind();
    void Flush();

    GlyphBuffer& GetGlyphBuffer() { return *m_GlyphBuffer; }
    // Valid until the next call.
    const std::vector<Glyph*>& GetGlyphs(const String& s, const IFont& font);

    // Transform stack: each operation multiplies the current matrix on the
    // right, so it applies to points before the earlier ones.
    void Push();
    void Pop();
    void SetIdentity();
    void Translate(float x, float y, float z);
    void Scale(float sx, float sy, float sz);
    void Rotate(float angle);
    void RotateAlongPoint(float angle, float x, float y, float z);
    const Vectormath::Aos::Matrix4& GetTransform() const { return m_Matrices.back(); }

    // Appearance stack.
    void PushAppearance();
    void PopAppearance();
    void SetColor(Color color);
    void SetColorArray(std::vector<Color> colors);
    void SetBlending(int blending);
    void SetClip(const BaseRectangle<float>& rect);
    void SetClipRegion(const boost::shared_ptr<IClipRegion>& region);
    void SetFont(const boost::shared_ptr<IFont>& font);
    // Width of following lines in points; like the colour it never breaks
    // a batch. Bind resets it to 1. A width that is not a positive finite
    // number is refused with a log line.
    void SetLineWidth(float width);
    const Attribute& GetAttribute() const { return m_Attributes.back(); }

    // Drawing; coordinates are the input of the current transform.
    void FillRect(float x1, float y1, float x2, float y2);
    void FillRect(const BaseRectangle<int>& rect);
    void DrawRect(float x1, float y1, float x2, float y2);
    void DrawRect(const BaseRectangle<int>& rect);
    void DrawLine(float x1, float y1, float x2, float y2);
    void DrawLine(float x1, float y1, float x2, float y2, bool arrow);
    void DrawTexture(float x1, float y1, float x2, float y2, ::m3g::Texture2D* texture);
    void DrawTextureRegion(float x1, float y1, float x2, float y2, ::m3g::Texture2D* texture, float s0, float t0,
                           float s1, float t1);
    void DrawTextureRegion(float x1, float y1, float x2, float y2, ::m3g::Texture2D* texture,
                           ::m3g::Texture2D* texture1, float s0, float t0, float s1, float t1);
    void DrawImage(const boost::shared_ptr<TextureImage>& image, float x, float y);
    void DrawImage(const boost::shared_ptr<TextureImage>& image, float x1, float y1, float x2, float y2);
    void DrawString(const String& text, float x, float y, const TextAlignment& alignment);
    void DrawString(const String& text, const BaseRectangle<int>& rect, const TextAlignment& alignment);

    // The quad pipeline: 8 floats each, four corners in corner order.
    void FillQuad(const float* positions, const float* texCoords);
    void FillTransformedQuad(const Vectormath::Aos::Vector4* positions, const float* texCoords);
    // Called by clip regions with what is left of a quad.
    void FillClippedQuad(const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                         const float* texCoords1);
    void UpdateAppearance();

    // Vertices in the open batch.
    int GetVertexCount() const { return m_VertexCount; }

private:
    void InternalDrawBatch();
    void InternalDrawGlyphs(const std::vector<Glyph*>& glyphs, float penX, float baselineY);
    // The quad of the rectangle from (x1, y1) to (x2, y2) in corner order,
    // with the four (s, t) pairs of its corners.
    void InternalFillRectangle(float x1, float y1, float x2, float y2, const float* texCoords);
    // Textures of the current attribute set for the following quads (null
    // for an untextured unit); the batch breaks only when they differ from
    // what was applied last.
    void InternalSetTextures(::m3g::Texture2D* texture0, ::m3g::Texture2D* texture1);
    void InternalDrawLine(float x1, float y1, float x2, float y2, bool arrow);
    // The current font when text is to be drawn: empty, with a line, while
    // no renderer is bound or no font is set, and empty for an invisible
    // colour under the font's blending.
    boost::shared_ptr<IFont> InternalTextFont(const char* caller);

    boost::intrusive_ptr<::m3g::Renderer> m_Renderer;
    boost::intrusive_ptr<::m3g::IndexBuffer> m_IndexBuffer;
    boost::intrusive_ptr<::m3g::VertexBuffer> m_VertexBuffer;
    boost::intrusive_ptr<::m3g::VertexArray> m_Positions;
    boost::intrusive_ptr<::m3g::VertexArray> m_Colors;
    boost::intrusive_ptr<::m3g::VertexArray> m_TexCoords0;
    boost::intrusive_ptr<::m3g::VertexArray> m_TexCoords1;
    std::vector<Attribute> m_Attributes;  // never empty; the last is current
    boost::intrusive_ptr<::m3g::Appearance> m_Appearance;
    bool m_Changed;
    std::vector<Vectormath::Aos::Matrix4> m_Matrices;  // never empty; the last is current
    int m_VertexCount;
    float m_Depth;
    GlyphBuffer* m_GlyphBuffer;  // owned
    std::vector<Glyph*> m_GlyphList;
    // The lines of the text being drawn in a rectangle, kept from text to
    // text (the HUD lays its texts out every frame).
    TextLayout m_TextLayout;
};

}  // namespace qx

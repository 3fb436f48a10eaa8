/*
 * Moves and draws the shapes that were added to a layer. OnUpdate advances m_Offset and OnDraw
 * shifts the whole drawing by it, so the stored positions stay as given. Rectangles are drawn
 * first, then images, then texts.
 */
#include "zarn/DemoLayers.h"

#include <cmath>

#include "qx/GlyphBuffer.h"
#include "qx/IFont.h"
#include "qx/SpriteGraphics.h"
#include "qx/TextAlignment.h"
#include "qx/TexturePack.h"

namespace zarn {

ShapeLayer::ShapeLayer(const char* name) : qx::SpriteGraphicsLayer(name) {}

ShapeLayer::~ShapeLayer() {}

bool ShapeLayer::OnUpdate(const qx::Timestep& step)
{
    if (m_Drift != 0.0f && GetWidth() > 0) {
        m_Offset += m_Drift * step.GetSeconds();
        // At width 1024, an offset of 1032 becomes 8. The drawing jumps back, as no second copy
        // enters at the left.
        m_Offset = std::fmod(m_Offset, static_cast<float>(GetWidth()));
    }
    return false;
}

void ShapeLayer::OnPrepare(qx::SpriteGraphics& graphics)
{
    // Font and texts must be set before this call, or their glyphs are not prepared here.
    if (!m_Font)
        return;
    for (const Text& text : m_Texts)
        graphics.GetGlyphBuffer().PrepareCharactersInString(m_Font, text.text);
}

void ShapeLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    graphics.Push();
    graphics.Translate(m_Offset, 0.0f, 0.0f);
    for (const Rectangle& r : m_Rectangles) {
        graphics.SetColor(r.color);
        graphics.FillRect(r.x, r.y, r.x + r.width, r.y + r.height);
    }
    // Replaces the last rectangle's colour before the images are drawn.
    graphics.SetColor(qx::Color::WHITE);
    if (m_Pack) {
        for (const Image& image : m_Images) {
            if (boost::shared_ptr<qx::TextureImage> found = m_Pack->GetImage(image.name))
                graphics.DrawImage(found, image.x, image.y);
        }
    }
    if (m_Font) {
        graphics.PushAppearance();
        graphics.SetFont(m_Font);
        const qx::TextAlignment baseline(qx::TextAlignment::LEFT, qx::TextAlignment::BASELINE);
        for (const Text& text : m_Texts) {
            graphics.SetColor(text.color);
            graphics.DrawString(text.text, text.x, text.y, baseline);
        }
        graphics.PopAppearance();
    }
    graphics.Pop();
}

}  // namespace zarn

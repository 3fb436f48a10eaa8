#pragma once
// The sample program's 2D layer: flat rectangles, images of a texture pack
// and lines of text, drawn through the shared sprite renderer. Positions are
// in the layer's points, origin at the top left of the screen as the player
// holds it.

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/SpriteGraphicsLayer.h"

namespace qx {
class IFont;
class TexturePack;
}  // namespace qx

namespace zarn {

class ShapeLayer : public qx::SpriteGraphicsLayer {
public:
    struct Rectangle {
        float x, y, width, height;
        qx::Color color;
    };
    // An image of the texture pack at its own size.
    struct Image {
        qx::String name;
        float x, y;
    };
    // A line of text with its pen on the baseline.
    struct Text {
        qx::String text;
        float x, y;
        qx::Color color;
    };

    explicit ShapeLayer(const char* name);
    ~ShapeLayer() override;

    void AddRectangle(const Rectangle& rectangle) { m_Rectangles.push_back(rectangle); }
    void AddImage(const Image& image) { m_Images.push_back(image); }
    void AddText(const Text& text) { m_Texts.push_back(text); }
    // Images are looked up here when they are drawn; none without a pack.
    void SetTexturePack(const boost::shared_ptr<qx::TexturePack>& pack) { m_Pack = pack; }
    // Texts are drawn in this font; none without one.
    void SetFont(const boost::shared_ptr<qx::IFont>& font) { m_Font = font; }
    // Everything slides with the game's time by this many points a second
    // to the right, wrapping at the screen's edge.
    void SetDrift(float pointsPerSecond) { m_Drift = pointsPerSecond; }

    bool OnUpdate(const qx::Timestep& step) override;
    // Renders the texts' glyphs before the first draw.
    using qx::SpriteGraphicsLayer::OnPrepare;
    void OnPrepare(qx::SpriteGraphics& graphics) override;
    using qx::SpriteGraphicsLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;

private:
    std::vector<Rectangle> m_Rectangles;
    std::vector<Image> m_Images;
    std::vector<Text> m_Texts;
    boost::shared_ptr<qx::TexturePack> m_Pack;
    boost::shared_ptr<qx::IFont> m_Font;
    float m_Drift = 0.0f;
    float m_Offset = 0.0f;
};

}  // namespace zarn

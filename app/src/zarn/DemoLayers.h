#pragma once
// The layers of the sample program: a background that fills the screen with
// one colour, and a layer of flat rectangles. Positions are in the layer's
// points, origin at the top left of the screen as the player holds it.

#include <cstdint>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"

#include "qx/Layer.h"

namespace m3g {
class Appearance;
class Background;
class CompositingMode;
class IndexBuffer;
class VertexBuffer;
}  // namespace m3g

namespace zarn {

class ColourLayer : public qx::Layer {
public:
    // 0xAARRGGBB.
    explicit ColourLayer(uint32_t argb);
    ~ColourLayer() override;
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer) override;
    bool IsOpaque() const override { return true; }

private:
    midp::ReferenceCountedPointer<m3g::Background> m_Background;
};

class RectangleLayer : public qx::Layer {
public:
    struct Rectangle {
        float x, y, width, height;
        // 0xAARRGGBB.
        uint32_t argb;
    };

    RectangleLayer();
    ~RectangleLayer() override;

    void AddRectangle(const Rectangle& rectangle);
    // The rectangles move with the game's time: each frame they slide by
    // this many points a second to the right, wrapping at the screen's edge.
    void SetDrift(float pointsPerSecond) { m_Drift = pointsPerSecond; }

    bool OnUpdate(const qx::Timestep& step) override;
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer) override;

private:
    struct Shape {
        Rectangle rectangle;
        midp::ReferenceCountedPointer<m3g::Appearance> appearance;
    };
    std::vector<Shape> m_Shapes;
    midp::ReferenceCountedPointer<m3g::IndexBuffer> m_Triangles;
    midp::ReferenceCountedPointer<m3g::CompositingMode> m_Flat;
    float m_Drift = 0.0f;
    float m_Offset = 0.0f;
};

}  // namespace zarn

#include "zarn/DemoLayers.h"

#include <cmath>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/renderer/Renderer.h"

namespace zarn {

namespace {

constexpr int kQuadVertices = 6;
constexpr int kQuadTriangles = 2;

float Channel(uint32_t argb, int shift)
{
    return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f;
}

}  // namespace

ColourLayer::ColourLayer(uint32_t argb) : qx::Layer("Colour"), m_Background(new m3g::Background())
{
    m_Background->SetColor(static_cast<int>(argb));
}

ColourLayer::~ColourLayer() {}

void ColourLayer::OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer)
{
    renderer->Clear(m_Background.get());
}

RectangleLayer::RectangleLayer()
    : qx::Layer("Rectangles"),
      m_Triangles(new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, kQuadTriangles, 0)),
      m_Flat(new m3g::CompositingMode())
{
    // Flat shapes lie in one plane: later ones cover earlier ones, as in a
    // painter's picture, so depth plays no part.
    m_Flat->SetDepthTestEnable(false);
    m_Flat->SetDepthWriteEnable(false);
}

RectangleLayer::~RectangleLayer() {}

void RectangleLayer::AddRectangle(const Rectangle& rectangle)
{
    Shape shape{rectangle, midp::ReferenceCountedPointer<m3g::Appearance>(new m3g::Appearance())};
    shape.appearance->SetColor(Channel(rectangle.argb, 16), Channel(rectangle.argb, 8), Channel(rectangle.argb, 0),
                               Channel(rectangle.argb, 24));
    shape.appearance->SetCompositingMode(m_Flat.get());
    m_Shapes.push_back(shape);
}

bool RectangleLayer::OnUpdate(const qx::Timestep& step)
{
    if (m_Drift != 0.0f && GetWidth() > 0) {
        m_Offset += m_Drift * step.GetSeconds();
        m_Offset = std::fmod(m_Offset, static_cast<float>(GetWidth()));
    }
    return false;
}

void RectangleLayer::OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer)
{
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    if (width <= 0.0f || height <= 0.0f)
        return;
    // No camera: positions are clip coordinates, which the renderer turns
    // to the screen's orientation.
    renderer->SetCamera(nullptr, nullptr);
    for (const Shape& shape : m_Shapes) {
        const Rectangle& r = shape.rectangle;
        const float x0 = (r.x + m_Offset) / width * 2.0f - 1.0f;
        const float x1 = (r.x + m_Offset + r.width) / width * 2.0f - 1.0f;
        const float y0 = 1.0f - r.y / height * 2.0f;
        const float y1 = 1.0f - (r.y + r.height) / height * 2.0f;
        const float p[kQuadVertices * 3] = {x0, y1, 0, x1, y1, 0, x1, y0, 0, x0, y1, 0, x1, y0, 0, x0, y0, 0};
        midp::ReferenceCountedPointer<m3g::VertexArray> positions(
            new m3g::VertexArray(kQuadVertices, 3, m3g::VertexArray::kFloat));
        positions->Set(0, kQuadVertices, p);
        midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
        vertices->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
        renderer->Render(vertices.get(), m_Triangles.get(), shape.appearance.get(), 1.0f, nullptr);
    }
}

}  // namespace zarn

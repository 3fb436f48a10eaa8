#pragma once
// Screen layouts put together in code, entity by entity, as the layout
// database would fill them from its records: each entity with its id,
// vertices (anchor offsets 0), colour and visibility.
//
//   const auto button = LayoutBuilder(L"BUTTON").Fill(L"face", At(0, 0), At(20, 10), Color::RED).Build();
//   const auto screen = LayoutBuilder(L"SCREEN")
//                           .Sub(L"ok", button, At(10, 10), At(30, 20))
//                           .Image(L"icon", L"star", At(40, 10), 8, 8).Hidden()
//                           .Build();

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/layout/Vertex.h"

namespace qx {
namespace layout {
class Entity;
class Layout;
}  // namespace layout
}  // namespace qx

namespace support {

// A vertex at offset (x, y) from the anchor (anchorX, anchorY) of the area.
qx::layout::Vertex At(float x, float y, float anchorX = 0.0f, float anchorY = 0.0f);

class LayoutBuilder {
public:
    explicit LayoutBuilder(const wchar_t* id = L"");

    LayoutBuilder& Fill(const wchar_t* id, const qx::layout::Vertex& a, const qx::layout::Vertex& b,
                        qx::Color colour = qx::Color::WHITE);
    // An image region: the picture at its own size at the vertex, width x
    // height its hit box.
    LayoutBuilder& Image(const wchar_t* id, const wchar_t* image, const qx::layout::Vertex& at, float width,
                         float height);
    LayoutBuilder& Stretch(const wchar_t* id, const wchar_t* image, const qx::layout::Vertex& a,
                           const qx::layout::Vertex& b);
    LayoutBuilder& Sub(const wchar_t* id, const boost::shared_ptr<qx::layout::Layout>& layout,
                       const qx::layout::Vertex& a, const qx::layout::Vertex& b);
    LayoutBuilder& Point(const wchar_t* id, const qx::layout::Vertex& at);
    LayoutBuilder& Rect(const wchar_t* id, const qx::layout::Vertex& a, const qx::layout::Vertex& b);
    LayoutBuilder& Text(const wchar_t* id, const qx::layout::Vertex& a, const qx::layout::Vertex& b,
                        const wchar_t* text);
    // Any entity, given its id and vertices here.
    LayoutBuilder& Add(const boost::shared_ptr<qx::layout::Entity>& entity, const wchar_t* id,
                       const std::vector<qx::layout::Vertex>& vertices);

    // Of the entity added last: hidden as loaded ("isVisible" 0), and its
    // "flags".
    LayoutBuilder& Hidden();
    LayoutBuilder& Flags(int32_t flags);

    boost::shared_ptr<qx::layout::Layout> Build() const { return m_Layout; }

private:
    boost::shared_ptr<qx::layout::Layout> m_Layout;
};

}  // namespace support

/*
 * Fills one Layout that is created with the builder and shared through a pointer. Each entity call
 * makes its object, sets what is particular to that kind and hands it to Add, which gives it its
 * id and vertices and appends it. Hidden and Flags then change whichever entity is last in the
 * list, so they must directly follow the call they belong to. Build returns the same Layout
 * instead of a copy, so later calls on the builder also show in a layout already handed out.
 */
#include "support/LayoutBuilder.h"

#include <boost/make_shared.hpp>

#include "qx/layout/FillRect.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/HelperRect.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/StretchingImageRegion.h"
#include "qx/layout/SubLayout.h"

namespace support {

using qx::layout::Vertex;

Vertex At(float x, float y, float anchorX, float anchorY)
{
    Vertex v;
    v.x = x;
    v.y = y;
    v.anchorX = anchorX;
    v.anchorY = anchorY;
    return v;
}

LayoutBuilder::LayoutBuilder(const wchar_t* id) : m_Layout(boost::make_shared<qx::layout::Layout>())
{
    m_Layout->SetId(id);
}

// The entity itself is stored, not a copy: its id and any vertices it had are replaced, and the
// caller's pointer still reaches it. Entities keep the order of the calls.
LayoutBuilder& LayoutBuilder::Add(const boost::shared_ptr<qx::layout::Entity>& entity, const wchar_t* id,
                                  const std::vector<Vertex>& vertices)
{
    entity->SetId(id);
    entity->GetVertices() = vertices;
    m_Layout->GetEntities().push_back(entity);
    return *this;
}

LayoutBuilder& LayoutBuilder::Fill(const wchar_t* id, const Vertex& a, const Vertex& b, qx::Color colour)
{
    const auto fill = boost::make_shared<qx::layout::FillRect>();
    fill->SetColor(colour);
    return Add(fill, id, {a, b});
}

LayoutBuilder& LayoutBuilder::Image(const wchar_t* id, const wchar_t* image, const Vertex& at, float width,
                                    float height)
{
    // Width and height are set on the region and do not produce a second vertex; the entity has
    // only the one it is placed at.
    const auto region = boost::make_shared<qx::layout::ImageRegion>(qx::String(image));
    region->width = width;
    region->height = height;
    return Add(region, id, {at});
}

LayoutBuilder& LayoutBuilder::Stretch(const wchar_t* id, const wchar_t* image, const Vertex& a, const Vertex& b)
{
    return Add(boost::make_shared<qx::layout::StretchingImageRegion>(qx::String(image)), id, {a, b});
}

LayoutBuilder& LayoutBuilder::Sub(const wchar_t* id, const boost::shared_ptr<qx::layout::Layout>& layout,
                                  const Vertex& a, const Vertex& b)
{
    return Add(boost::make_shared<qx::layout::SubLayout>(layout), id, {a, b});
}

LayoutBuilder& LayoutBuilder::Point(const wchar_t* id, const Vertex& at)
{
    return Add(boost::make_shared<qx::layout::HelperPoint>(), id, {at});
}

LayoutBuilder& LayoutBuilder::Rect(const wchar_t* id, const Vertex& a, const Vertex& b)
{
    return Add(boost::make_shared<qx::layout::HelperRect>(), id, {a, b});
}

LayoutBuilder& LayoutBuilder::Text(const wchar_t* id, const Vertex& a, const Vertex& b, const wchar_t* text)
{
    const auto entity = boost::make_shared<qx::layout::MutableText>();
    entity->SetText(text);
    return Add(entity, id, {a, b});
}

LayoutBuilder& LayoutBuilder::Hidden()
{
    // Needs at least one entity in the layout, since back() has no meaning on an empty list.
    qx::layout::Entity& last = *m_Layout->GetEntities().back();
    // Both are cleared so that the present state and the recorded initial state agree, as for an
    // entity that was hidden from the start.
    last.visible = false;
    last.initiallyVisible = false;
    return *this;
}

LayoutBuilder& LayoutBuilder::Flags(int32_t flags)
{
    m_Layout->GetEntities().back()->flags = flags;
    return *this;
}

}  // namespace support

/*
 * Lays a referenced layout out in the box between two vertices and passes drawing on to it. Both
 * draw calls share one routine that works out the box, sets transform and clip, runs the nested
 * draw and restores the graphics state. The reference may be shared with other sub-layouts, so
 * copying this entity clones the layout behind it, and resetting leaves that layout alone.
 */
#include "qx/layout/SubLayout.h"

#include <boost/make_shared.hpp>

#include "qx/SpriteGraphics.h"
#include "qx/layout/Layout.h"

namespace qx {
namespace layout {

SubLayout::SubLayout(const boost::shared_ptr<Layout>& layout) : m_ReferencedLayout(layout) {}

bool SubLayout::InternalBox(float x, float y, float width, float height, BaseRectangle<float>& box) const
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    if (!GetVertexPosition(0, x, y, width, height, x0, y0) || !GetVertexPosition(1, x, y, width, height, x1, y1))
        return false;
    // Vertices at 100, 20 and 40, 50 give x 100, y 20, width -60 and height 30; the nested layout
    // is handed the negative width as it is.
    box = BaseRectangle<float>(x0, y0, x1 - x0, y1 - y0);
    return true;
}

template <class DrawFn>
void SubLayout::InternalDrawNested(SpriteGraphics& graphics, float x, float y, float width, float height,
                                   const DrawFn& draw)
{
    BaseRectangle<float> box;
    // Both ways out lie before the first push, so the pushes and pops below stay paired.
    if (!m_ReferencedLayout || !InternalBox(x, y, width, height, box))
        return;
    graphics.PushAppearance();
    graphics.Push();
    // The whole nested layout turns and scales about the pivot of the box.
    InternalApplyTransform(graphics, box);
    if (clipRegion)
        graphics.SetClipRegion(clipRegion);
    draw(*m_ReferencedLayout, box);
    if (clipRectSet || clipRegion)
        graphics.SetClipRegion(boost::shared_ptr<IClipRegion>());
    graphics.Pop();
    graphics.PopAppearance();
}

void SubLayout::Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>& pack, float x, float y,
                     float width, float height, int mask)
{
    InternalDrawNested(graphics, x, y, width, height, [&](Layout& layout, const BaseRectangle<float>& box) {
        layout.Draw(graphics, pack, box.x, box.y, box.width, box.height, mask);
    });
}

void SubLayout::DrawFromPackList(SpriteGraphics& graphics, const PackList& packs, float x, float y, float width,
                                 float height, int mask)
{
    InternalDrawNested(graphics, x, y, width, height, [&](Layout& layout, const BaseRectangle<float>& box) {
        layout.Draw(graphics, packs, box.x, box.y, box.width, box.height, mask);
    });
}

bool SubLayout::ContainsPoint(float x, float y, float width, float height, float pointX, float pointY)
{
    BaseRectangle<float> box;
    if (!InternalBox(x, y, width, height, box))
        return false;
    return box.x <= pointX && pointX <= box.x + box.width && box.y <= pointY && pointY <= box.y + box.height;
}

boost::shared_ptr<Entity> SubLayout::Duplicate() const
{
    // Starts with no layout: DuplicateTo first shares this one's, then CloneReferencedLayout swaps
    // it for a private copy. In the other order the clone would find null and the copy would end
    // up sharing.
    const boost::shared_ptr<SubLayout> copy = boost::make_shared<SubLayout>(boost::shared_ptr<Layout>());
    DuplicateTo(copy);
    copy->CloneReferencedLayout();
    return copy;
}

float SubLayout::GetHeight(float origin, float size) const
{
    return InternalSpanY(origin, size);
}

float SubLayout::GetWidth(float origin, float size) const
{
    return InternalSpanX(origin, size);
}

void SubLayout::Reset()
{
    // The referenced layout is not reset: it may be the stored one that
    // other screens show.
    Entity::Reset();
}

// Only this sub-layout's pointer moves to the copy; other holders keep the former layout. Entities
// fetched from it earlier belong to that former layout, so look them up again after the call.
void SubLayout::CloneReferencedLayout()
{
    if (m_ReferencedLayout)
        m_ReferencedLayout = m_ReferencedLayout->Duplicate();
}

void SubLayout::DuplicateTo(const boost::shared_ptr<SubLayout>& target) const
{
    Entity::DuplicateTo(target);
    if (target)
        target->m_ReferencedLayout = m_ReferencedLayout;
}

}  // namespace layout
}  // namespace qx

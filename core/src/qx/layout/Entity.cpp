/*
 * Turns an entity's vertices into positions within an area the caller passes in, and builds
 * rectangles, spans and hit tests on them. One vertex makes a point and two make a rectangle. The
 * area is not stored, so drawing and hit testing agree only when given the same one. Drawing,
 * updating and sizes do nothing or return zero here, for derived classes to override.
 */
#include "qx/layout/Entity.h"

#include <algorithm>
#include <cmath>

#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"
#include "qx/layout/LayoutLog.h"

namespace qx {
namespace layout {

Entity::Entity() {}

Entity::~Entity() {}

void Entity::Draw(SpriteGraphics&, const boost::shared_ptr<TexturePack>&, float, float, float, float, int) {}

void Entity::DrawFromPackList(SpriteGraphics& graphics, const PackList&, float x, float y, float width,
                              float height, int mask)
{
    // The list is dropped and a null pack passed on, which suits texts, whose Draw ignores the
    // pack; a class that needs images has to override this, as AbstractImageEntity does.
    Draw(graphics, boost::shared_ptr<TexturePack>(), x, y, width, height, mask);
}

bool Entity::ContainsPoint(float x, float y, float width, float height, float pointX, float pointY)
{
    if (vertices.size() != 2)
        return false;
    const BaseRectangle<float> r = GetRect(x, y, width, height);
    // Left and top edges are inside, right and bottom are not, so of two boxes meeting at an edge
    // only one takes the point: with x 10 and width 20, 10 hits and 30 misses.
    return r.x <= pointX && pointX < r.x + r.width && r.y <= pointY && pointY < r.y + r.height;
}

void Entity::Update(float) {}

float Entity::GetHeight() const
{
    return 0.0f;
}

float Entity::GetWidth() const
{
    return 0.0f;
}

float Entity::GetHeight(float, float) const
{
    return 0.0f;
}

float Entity::GetWidth(float, float) const
{
    return 0.0f;
}

BaseRectangle<float> Entity::GetRect(float x, float y, float width, float height)
{
    if (vertices.empty())
        return BaseRectangle<float>();
    const float x0 = vertices[0].GetX(x, width);
    const float y0 = vertices[0].GetY(y, height);
    if (vertices.size() == 1)
        return BaseRectangle<float>(x0, y0, 0.0f, 0.0f);
    const float x1 = vertices[1].GetX(x, width);
    const float y1 = vertices[1].GetY(y, height);
    // The two vertices may come in either order: x0 = 30 and x1 = 10 give left 10 and width 20.
    return BaseRectangle<float>(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
}

bool Entity::IsPoint() const
{
    return vertices.size() == 1;
}

bool Entity::IsRectangle() const
{
    return vertices.size() == 2;
}

void Entity::Reset()
{
    // Rotation, scale and the transformed flag are not touched by a reset.
    for (Vertex& v : vertices) {
        v.anchorOffsetX = 0.0f;
        v.anchorOffsetY = 0.0f;
    }
    onTap.clear();
    pivotX = 0.5f;
    pivotY = 0.5f;
    visible = initiallyVisible;
}

Vertex& Entity::GetVertex(int index)
{
    // Handed out on refusal; zeroed each time so that a caller that wrote
    // into it earlier leaves nothing behind for the next.
    static Vertex noVertex;
    noVertex = Vertex();
    QX_FAIL_COND_V(index < 0 || static_cast<size_t>(index) >= vertices.size(), traceLayout, noVertex,
                   "entity " << id << " has " << vertices.size() << " vertices, asked for " << index);
    // The reference points into the vertex list, so don't keep it across a change of that list,
    // such as a DuplicateTo into this entity.
    return vertices[static_cast<size_t>(index)];
}

bool Entity::GetVertexPosition(int index, float x, float y, float width, float height, float& outX,
                               float& outY) const
{
    // Unlike GetVertex this refuses without a log line and leaves outX and outY as they were;
    // callers test the result.
    if (index < 0 || static_cast<size_t>(index) >= vertices.size())
        return false;
    outX = vertices[static_cast<size_t>(index)].GetX(x, width);
    outY = vertices[static_cast<size_t>(index)].GetY(y, height);
    return true;
}

float Entity::GetAnchorOffsetX() const
{
    // The first vertex speaks for all, since SetAnchorOffset gives them the same offset; one
    // changed singly through GetVertex may differ.
    return vertices.empty() ? 0.0f : vertices[0].anchorOffsetX;
}

float Entity::GetAnchorOffsetY() const
{
    return vertices.empty() ? 0.0f : vertices[0].anchorOffsetY;
}

void Entity::SetAnchorOffset(float x, float y)
{
    QX_FAIL_NOT_FINITE(traceLayout, x, y);
    for (Vertex& v : vertices) {
        // Replaces the old offset: setting 5 twice leaves 5, not 10.
        v.anchorOffsetX = x;
        v.anchorOffsetY = y;
    }
}

float Entity::InternalSpanX(float origin, float size) const
{
    if (vertices.size() < 2)
        return 0.0f;
    // Signed, unlike the width from GetRect: a first vertex at 30 and a second at 10 give -20.
    return vertices[1].GetX(origin, size) - vertices[0].GetX(origin, size);
}

float Entity::InternalSpanY(float origin, float size) const
{
    if (vertices.size() < 2)
        return 0.0f;
    return vertices[1].GetY(origin, size) - vertices[0].GetY(origin, size);
}

void Entity::InternalApplyTransform(SpriteGraphics& graphics, const BaseRectangle<float>& box) const
{
    if (!transformed)
        return;
    // The pivot is a fraction of the box: x 100, width 40 and pivotX 0.5 give 120. Shifting by it
    // before and back after keeps that point in place while the rest turns and scales. The change
    // stays on the renderer, so the caller has to bracket it with Push and Pop.
    const float px = box.x + box.width * pivotX;
    const float py = box.y + box.height * pivotY;
    graphics.Translate(px, py, 0.0f);
    graphics.Rotate(rotation);
    graphics.Scale(scaleX, scaleY, 1.0f);
    graphics.Translate(-px, -py, 0.0f);
}

void Entity::DuplicateTo(const boost::shared_ptr<Entity>& target) const
{
    QX_FAIL_COND(!target, traceLayout, "no entity to copy " << id << " into");
    target->vertices.clear();
    target->vertices.insert(target->vertices.end(), vertices.begin(), vertices.end());
    target->pivotX = pivotX;
    target->pivotY = pivotY;
    target->rotation = rotation;
    target->scaleX = scaleX;
    target->scaleY = scaleY;
    target->transformed = transformed;
    target->clipRegion = clipRegion;
    target->clipRectSet = clipRectSet;
    target->id = id;
    target->visible = visible;
    target->flags = flags;
    // Copied along with visible, so a later Reset of the copy returns it to the same state as this
    // one. onTap is not copied.
    target->initiallyVisible = initiallyVisible;
}

}  // namespace layout
}  // namespace qx

#pragma once
// An entity that lays another layout (the referenced layout) out in the box
// between its two vertices: nested screens, buttons and list rows. The
// referenced layout is shared with the layout database, and so with every
// other sub-layout of the same id, until CloneReferencedLayout gives this
// one a private deep copy.

#include <boost/shared_ptr.hpp>

#include "qx/layout/Entity.h"

namespace qx {
namespace layout {

class Layout;

class SubLayout : public Entity {
public:
    // Both sizes, with and without an area, stay callable.
    using Entity::GetHeight;
    using Entity::GetWidth;

    // A null layout (a "layout" key naming no layout) draws, updates and
    // holds nothing.
    explicit SubLayout(const boost::shared_ptr<Layout>& layout);

    void Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>& pack, float x, float y, float width,
              float height, int mask) override;
    void DrawFromPackList(SpriteGraphics& graphics, const PackList& packs, float x, float y, float width,
                          float height, int mask) override;
    // The box of vertices 0 and 1 with all four edges inside; only asked of
    // a sub-layout that has a tap callback of its own.
    bool ContainsPoint(float x, float y, float width, float height, float pointX, float pointY) override;
    // The copy holds a deep copy of the referenced layout; this one and the
    // layout it refers to are left as they are, so two screens never edit
    // each other's layouts.
    boost::shared_ptr<Entity> Duplicate() const override;
    float GetHeight(float origin, float size) const override;
    float GetWidth(float origin, float size) const override;
    void Reset() override;

    // Replaces the referenced layout by a deep copy of it; twice makes a
    // second copy from the first.
    void CloneReferencedLayout();
    // Entity::DuplicateTo, then target shares this one's referenced layout.
    void DuplicateTo(const boost::shared_ptr<SubLayout>& target) const;

    const boost::shared_ptr<Layout>& referencedLayout() const { return m_ReferencedLayout; }

private:
    // Where the referenced layout is laid out: from vertex 0 to vertex 1,
    // not normalised. False for an entity without both vertices.
    bool InternalBox(float x, float y, float width, float height, BaseRectangle<float>& box) const;
    // Draws the nested layout with draw(layout, box) between the steps
    // around it: transform and clip in, then out again.
    template <class DrawFn>
    void InternalDrawNested(SpriteGraphics& graphics, float x, float y, float width, float height,
                            const DrawFn& draw);

    boost::shared_ptr<Layout> m_ReferencedLayout;
};

}  // namespace layout
}  // namespace qx

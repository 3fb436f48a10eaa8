/*
 * Walks one layout's entity list to copy, draw, update, reset or recolour it. Copying, drawing,
 * updating and recolouring each hold a Visit while they run; it sets m_Visiting, so a walk that
 * comes back to the same layout through a sub-layout stops there. Both Draw forms share one loop
 * and differ only in the entity call they pass in. The colour setters likewise share one tree
 * walk, giving it a function for entities and another for layouts. Reset stays within its own list
 * and takes no Visit.
 */
#include "qx/layout/Layout.h"

#include "qx/log/Guard.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/LayoutLog.h"
#include "qx/layout/SubLayout.h"

namespace qx {
namespace layout {

// m_Entered reads the flag before the body sets it, so a second Visit on a layout still being
// walked finds it true and stays out. m_Visiting is mutable so that the const Duplicate can mark
// the layout too.
Layout::Visit::Visit(const Layout& layout) : m_Layout(layout), m_Entered(!layout.m_Visiting)
{
    if (m_Entered)
        m_Layout.m_Visiting = true;
    else
        QX_LOG(traceLayout) << "Layout: " << layout.m_Id << " contains itself through its sub-layouts, not entered\n";
}

Layout::Visit::~Visit()
{
    // Only the Visit that set the flag clears it. If a refused inner one did so, the layout would
    // be open again while the outer walk is still running.
    if (m_Entered)
        m_Layout.m_Visiting = false;
}

Layout::Layout() : m_AlphaFactor(1.0f), m_ModulationColor(Color::WHITE), m_Visiting(false) {}

Layout::~Layout() {}

void Layout::SetId(const String& id)
{
    if (&id != &m_Id)
        m_Id = id;
}

boost::shared_ptr<Layout> Layout::Duplicate() const
{
    const Visit visit(*this);
    if (!visit)
        return boost::shared_ptr<Layout>();
    const boost::shared_ptr<Layout> copy(new Layout());
    copy->m_Id = m_Id;
    copy->m_AlphaFactor = m_AlphaFactor;
    copy->m_Entities.reserve(m_Entities.size());
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        // Null entries, and entities whose Duplicate gives null, are left out, so an index into
        // the copy can differ from the index here.
        boost::shared_ptr<Entity> entityCopy = entity ? entity->Duplicate() : boost::shared_ptr<Entity>();
        if (entityCopy)
            copy->m_Entities.push_back(entityCopy);
    }
    return copy;
}

Layout* Layout::InternalNested(const Entity* entity)
{
    // A null entity passes through the cast as null. The returned pointer owns nothing and is good
    // only while something holds the layout.
    const SubLayout* sub = dynamic_cast<const SubLayout*>(entity);
    return sub ? sub->referencedLayout().get() : nullptr;
}

template <class DrawFn>
void Layout::InternalDrawVisible(const DrawFn& draw)
{
    const Visit visit(*this);
    if (!visit)
        return;
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        if (entity && entity->visible)
            draw(*entity);
    }
}

void Layout::Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>& pack, float x, float y,
                  float width, float height, int mask)
{
    QX_FAIL_NOT_FINITE(traceLayout, x, y, width, height);
    InternalDrawVisible([&](Entity& entity) { entity.Draw(graphics, pack, x, y, width, height, mask); });
}

void Layout::Draw(SpriteGraphics& graphics, const PackList& packs, float x, float y, float width, float height,
                  int mask)
{
    QX_FAIL_NOT_FINITE(traceLayout, x, y, width, height);
    InternalDrawVisible([&](Entity& entity) { entity.DrawFromPackList(graphics, packs, x, y, width, height, mask); });
}

void Layout::Update(float seconds, bool recurse)
{
    QX_FAIL_NOT_FINITE(traceLayout, seconds);
    const Visit visit(*this);
    if (!visit)
        return;
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        if (!entity)
            continue;
        entity->Update(seconds);
        // Looked up after the entity's own Update, so the layout followed is the one the
        // sub-layout refers to by then.
        Layout* nested = recurse ? InternalNested(entity.get()) : nullptr;
        if (nested)
            nested->Update(seconds, true);
    }
}

void Layout::Reset()
{
    m_AlphaFactor = 1.0f;
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        if (entity)
            entity->Reset();
    }
}

template <class ColoredFn, class LayoutFn>
void Layout::InternalForEachColored(const ColoredFn& fn, const LayoutFn& onLayout)
{
    const Visit visit(*this);
    if (!visit)
        return;
    onLayout(*this);
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        // A coloured entity is never searched for a nested layout. A null entry fails both casts
        // and is passed over.
        if (AbstractColoredEntity* colored = dynamic_cast<AbstractColoredEntity*>(entity.get()))
            fn(*colored);
        else if (Layout* nested = InternalNested(entity.get()))
            nested->InternalForEachColored(fn, onLayout);
    }
}

namespace {

void NoLayoutChange(Layout&) {}

}  // namespace

void Layout::SetModulationColor(Color colour)
{
    InternalForEachColored([colour](AbstractColoredEntity& e) { e.modulationColor = colour; },
                           [colour](Layout& layout) { layout.m_ModulationColor = colour; });
}

void Layout::SetAlphaFactor(float factor)
{
    // Has to come before the clamp: both comparisons there are false for NaN, which would pass
    // through unchanged. Other values are bounded, so 1.5 becomes 1 and -0.2 becomes 0.
    QX_FAIL_COND(std::isnan(factor), traceLayout, "layout " << m_Id);
    // Alpha is 8 bits: past 1 a bright colour would wrap round to a faint one.
    const float clamped = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    InternalForEachColored([clamped](AbstractColoredEntity& e) { e.alphaFactor = clamped; },
                           [clamped](Layout& layout) { layout.m_AlphaFactor = clamped; });
}

void Layout::SetColoredEntityAlphas(uint8_t alpha)
{
    InternalForEachColored([alpha](AbstractColoredEntity& e) { e.SetAlpha(alpha); }, NoLayoutChange);
}

void Layout::OverrideColoredEntityColors(Color colour)
{
    InternalForEachColored([colour](AbstractColoredEntity& e) { e.SetColor(colour); }, NoLayoutChange);
}

void Layout::SetColoredEntityColors(Color colour, int mask)
{
    InternalForEachColored(
        [colour, mask](AbstractColoredEntity& e) {
            // Flags 6 with mask 2 share a bit and take the colour; flags 4 with mask 2 do not. A
            // mask of 0 matches no entity.
            if (e.flags & mask)
                e.SetColor(colour);
        },
        NoLayoutChange);
}

}  // namespace layout
}  // namespace qx

/*
 * Couples a layout with the animators that act on its entities: each update steps both and reduces
 * the animators' answers to two flags, one for any unfinished animation and one for a running
 * transition. Drawing and pointer handling pass the same rectangle to the layout, so what is
 * touched matches what is seen. The animators sit in a map keyed by their entity, filled by
 * AddAnimatedEntity and emptied by ClearAnimations. The flags describe the last OnUpdate, so read
 * them after it.
 */
#include "zarn/ui/LayoutContainer.h"

#include "qx/EngineEvents.h"
#include "qx/PointerEvent.h"
#include "qx/TexturePack.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/log/Guard.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/ScreenState.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// Every part of every entity.
constexpr int kDrawEverything = 255;

}  // namespace

LayoutContainer::LayoutContainer(const boost::shared_ptr<qx::TexturePack>& texturePack,
                                 const boost::shared_ptr<qx::layout::Layout>& layout, int32_t x, int32_t y,
                                 int32_t width, int32_t height, qx::Color colour)
    : m_TexturePack(texturePack), m_Layout(layout), m_X(x), m_Y(y), m_Width(width), m_Height(height), m_Colour(colour)
{
}

LayoutContainer::~LayoutContainer() {}

void LayoutContainer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (m_Layout)
        m_Layout->Draw(graphics, m_TexturePack, static_cast<float>(m_X), static_cast<float>(m_Y),
                       static_cast<float>(m_Width), static_cast<float>(m_Height), kDrawEverything);
}

void LayoutContainer::OnEvent(const qx::Event& event)
{
    if (!m_Layout)
        return;
    // The pointer position goes along unshifted next to the rectangle that OnDraw uses; placing it
    // inside the layout is left to the layout.
    const float x = static_cast<float>(m_X);
    const float y = static_cast<float>(m_Y);
    const float width = static_cast<float>(m_Width);
    const float height = static_cast<float>(m_Height);
    if (const qx::PointerPressEvent* press = dynamic_cast<const qx::PointerPressEvent*>(&event)) {
        m_Layout->OnPointerPressed(x, y, width, height, static_cast<float>(press->GetX()),
                                   static_cast<float>(press->GetY()), press->GetPointer());
    } else if (const qx::PointerReleaseEvent* release = dynamic_cast<const qx::PointerReleaseEvent*>(&event)) {
        m_Layout->OnPointerReleased(x, y, width, height, static_cast<float>(release->GetX()),
                                    static_cast<float>(release->GetY()), release->GetPointer());
    }
}

void LayoutContainer::OnUpdate(const qx::Timestep& step, int32_t state)
{
    if (m_Layout)
        m_Layout->Update(step.GetSeconds(), true);
    // Cleared first, then one unfinished animator is enough to set it. The loop has no early exit
    // because every animator must take its step; with an empty map the flag stays false.
    m_Animating = false;
    for (AnimatedEntityMap::value_type& each : m_AnimatedEntities) {
        if (!each.second->Update(step, state))
            m_Animating = true;
    }
    // Outside the two transition states the flag keeps its value, so an animator still running on
    // an active screen does not count as a transition.
    if (state == kScreenTransitioningIn || state == kScreenTransitioningOut)
        m_Transitioning = m_Animating;
}

boost::shared_ptr<AnimatedEntity> LayoutContainer::GetAnimatedEntity(
    const boost::shared_ptr<qx::layout::Entity>& entity) const
{
    AnimatedEntityMap::const_iterator found = m_AnimatedEntities.find(entity);
    return found != m_AnimatedEntities.end() ? found->second : boost::shared_ptr<AnimatedEntity>();
}

void LayoutContainer::AddAnimatedEntity(const boost::shared_ptr<AnimatedEntity>& animated)
{
    QX_FAIL_COND(!animated || !animated->GetEntity(), g_UIWarn, "screens: an animator without an entity refused");
    // An insert leaves an existing key alone, so replacing an entity's animator takes a
    // ClearAnimations first.
    m_AnimatedEntities.insert(AnimatedEntityMap::value_type(animated->GetEntity(), animated));
}

void LayoutContainer::ResetAnimations()
{
    for (AnimatedEntityMap::value_type& each : m_AnimatedEntities)
        each.second->Reset();
}

void LayoutContainer::ClearAnimations()
{
    // Moved out first: an animator's destructor touches its entity, and the
    // map must not be walked while it changes.
    AnimatedEntityMap dropped;
    dropped.swap(m_AnimatedEntities);
}

}  // namespace ui
}  // namespace zarn

#pragma once
// One screen of a screen layer: its layout (the layout database's own
// object, shared by every screen of the same layout name), the texture pack
// it draws from, the view rectangle it is drawn and hit-tested in, its
// entity colour, and the animators that move its entities in and out.
// The screen layer tells it each frame which state the screen is in; it
// reports whether any animator is unfinished, which ends the transitions.
//
// Owned by its screen layer through a shared pointer. Game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"

namespace qx {
class Event;
class SpriteGraphics;
class TexturePack;
namespace layout {
class Entity;
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class AnimatedEntity;

class LayoutContainer {
public:
    // Ordered by the entity's identity: one animator an entity.
    typedef orvostl::map<boost::shared_ptr<qx::layout::Entity>, boost::shared_ptr<AnimatedEntity>> AnimatedEntityMap;

    // The layout may be null: the container then draws nothing and takes
    // no touches but still runs its animators.
    LayoutContainer(const boost::shared_ptr<qx::TexturePack>& texturePack,
                    const boost::shared_ptr<qx::layout::Layout>& layout, int32_t x, int32_t y, int32_t width,
                    int32_t height, qx::Color colour);
    ~LayoutContainer();
    LayoutContainer(const LayoutContainer&) = delete;
    LayoutContainer& operator=(const LayoutContainer&) = delete;

    // The layout, every part of every visible entity, in the view rectangle.
    void OnDraw(qx::SpriteGraphics& graphics);
    // Presses (1) and releases (3) go to the layout's pointer handling in
    // the view rectangle; other events are not for it.
    void OnEvent(const qx::Event& event);
    // Advances the layout and every animator; in the transition states
    // (1 and 3) the transitioning flag follows the animators.
    void OnUpdate(const qx::Timestep& step, int32_t state);

    // Null when the entity has none.
    boost::shared_ptr<AnimatedEntity> GetAnimatedEntity(const boost::shared_ptr<qx::layout::Entity>& entity) const;
    // The first animator of an entity stays; a null one or one without an
    // entity is refused with a log line.
    void AddAnimatedEntity(const boost::shared_ptr<AnimatedEntity>& animated);
    // Reset on every animator.
    void ResetAnimations();
    // Drops every animator, which gives each entity its pose back.
    void ClearAnimations();
    const AnimatedEntityMap& GetAnimatedEntities() const { return m_AnimatedEntities; }

    const boost::shared_ptr<qx::TexturePack>& GetTexturePack() const { return m_TexturePack; }
    void SetTexturePack(const boost::shared_ptr<qx::TexturePack>& pack) { m_TexturePack = pack; }
    const boost::shared_ptr<qx::layout::Layout>& GetLayout() const { return m_Layout; }
    qx::Color GetColour() const { return m_Colour; }
    void SetColour(qx::Color colour) { m_Colour = colour; }
    int32_t GetX() const { return m_X; }
    int32_t GetY() const { return m_Y; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

    // The screen's entity transitions have not finished; the screen layer
    // sets it when it enters a transition state.
    bool IsTransitioning() const { return m_Transitioning; }
    void SetTransitioning(bool transitioning) { m_Transitioning = transitioning; }
    // Some animator reported unfinished in the last update.
    bool IsAnimating() const { return m_Animating; }

private:
    boost::shared_ptr<qx::TexturePack> m_TexturePack;
    boost::shared_ptr<qx::layout::Layout> m_Layout;
    int32_t m_X;
    int32_t m_Y;
    int32_t m_Width;
    int32_t m_Height;
    qx::Color m_Colour;
    AnimatedEntityMap m_AnimatedEntities;
    bool m_Transitioning = false;
    bool m_Animating = true;
};

}  // namespace ui
}  // namespace zarn

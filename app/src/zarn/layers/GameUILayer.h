#pragma once
// The race's interface layer above the race and below the HUD: a widget
// layer that also carries the floating in-race messages. Hiding it (its
// own visible flag, not the stack's) stops the drawing only: the widgets
// and the messages keep updating, so nothing jumps when it shows again.
//
// Game thread only.

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/ui/UILayer.h"
#include "vectormath/Matrix4.h"

namespace zarn {
namespace floatymessages {
class FloatyMessageManager;
}  // namespace floatymessages

namespace layers {

class GameUILayer : public qx::ui::UILayer, public boost::enable_shared_from_this<GameUILayer> {
public:
    GameUILayer();
    // With a manager of the caller's; a null one is refused with a log line
    // and an empty manager used instead.
    explicit GameUILayer(const boost::shared_ptr<floatymessages::FloatyMessageManager>& messages);
    ~GameUILayer() override;

    // The widget tree's event handling.
    bool OnEvent(const qx::Event& event) override;
    // Only when visible.
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    // The widgets, then the messages; never handled.
    bool OnUpdate(const qx::Timestep& step) override;
    // Sets this layer's own flag; the stack still sees the layer as visible.
    void SetVisible(bool visible) override;
    // The messages, alpha blended, when visible.
    void OnDraw(qx::SpriteGraphics& graphics) override;

    // The race camera's projection times view, which the race layer hands
    // over at each draw: the floating messages are placed with it. Until a
    // race has drawn, they are placed with the sprite graphics' transform.
    void SetViewProjection(const Vectormath::Aos::Matrix4& viewProjection);

    bool IsShown() const { return m_Visible; }
    floatymessages::FloatyMessageManager& GetFloatyMessageManager() { return *m_Messages; }

private:
    boost::shared_ptr<floatymessages::FloatyMessageManager> m_Messages;
    bool m_Visible;
    bool m_HasViewProjection = false;
    Vectormath::Aos::Matrix4 m_ViewProjection = Vectormath::Aos::Matrix4::identity();
};

}  // namespace layers
}  // namespace zarn

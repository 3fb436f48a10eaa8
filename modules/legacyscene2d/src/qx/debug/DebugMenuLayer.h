#pragma once
// The debug menu's overlay layer: hidden at start, when it draws nothing
// and lets every event pass to the layers below; shown, it draws the menu
// panel (DebugMenuUI) over the whole layer and takes the events the menu
// uses. Install() makes DebugMenu::GetDebugMenuLayer build this layer.
//
// Opening: three taps (press and release, each press inside the activation
// region of DebugMenu::SetActivationRegion) within one second show the
// menu. The taps pass on to the layers below unless "Block Taps" is on.
// With "Display Taps" on, a bar over the region shows the taps so far.
// The second is measured by the layer's clock (milliseconds, injectable for
// tests; by default the engine's clock, virtual in headless runs).
//
// Game thread only, like the layer stack.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/ui/UILayer.h"

namespace qx {
namespace ui {
class Panel;
}
namespace debug {

class DebugMenuLayer : public ui::UILayer {
public:
    typedef boost::function<int64_t()> Clock;

    static constexpr int kTapsToOpen = 3;
    static constexpr int64_t kTapWindowMilliseconds = 1000;

    // Makes GetDebugMenuLayer build this layer from now on.
    static void Install();

    DebugMenuLayer();
    ~DebugMenuLayer() override;

    bool OnEvent(const Event& event) override;
    using ui::UILayer::OnDraw;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    void SetVisible(bool visible) override;
    // Also while the tap bar has something to show.
    bool IsVisible() const override;
    bool ReceivesEvents() const override { return true; }
    void OnDraw(SpriteGraphics& graphics) override;

    // The menu panel, built on first use.
    const boost::shared_ptr<ui::Panel>& GetMenu();
    void SetMenu(const boost::shared_ptr<ui::Panel>& menu);

    int GetTapCount() const { return m_TapCount; }
    bool IsPressed() const { return m_Pressed; }
    BaseRectangle<int> GetActivationRegion() const;
    void SetClock(const Clock& clock) { m_Clock = clock; }

private:
    bool InternalOnHiddenEvent(const Event& event);
    void InternalDrawTapBar(SpriteGraphics& graphics);

    boost::shared_ptr<ui::Panel> m_Menu;
    int m_TapCount;
    bool m_Pressed;
    int m_TapPointer;
    int64_t m_FirstTapTime;
    Clock m_Clock;
};

}  // namespace debug
}  // namespace qx

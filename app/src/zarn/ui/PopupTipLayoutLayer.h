#pragma once
// Screen 58, the pop-up tip ("UI_NOTIFICATION_FIRSTPLAY" of the dialog
// pack): dims everything below it to "Popup Tips/Screen Dim Alpha" (128),
// slides the text box "CONFIRMATION" (over its backing "BG_TEXT", when the
// layout has one) in with the tip manager's current tip, and dismisses it
// on a tap or once its display time (0: "Popup Tips/Display Time", 4.6 s)
// has passed. The next tip of a chain or of the queue follows on the same
// screen: only the text box slides out and in again, the dim stays. After
// the last tip the dim fades out and the screen leaves the stack.
//
// Modal: it takes every event and keeps the layers below from updating.
// The manager pushes it; the factory does not record 58 on its screen
// stack. Game thread only.

#include "general/animation/Interpolator.h"
#include "zarn/ui/LayoutLayer.h"

namespace zarn {
namespace ui {

class PopupTipLayoutLayer : public LayoutLayer {
public:
    static const wchar_t* const kText;     // "CONFIRMATION"
    static const wchar_t* const kBacking;  // "BG_TEXT"

    explicit PopupTipLayoutLayer(int screenId);
    ~PopupTipLayoutLayer() override;

    // Registers the creator of screen 58 with the factory.
    static void Register();

    bool OnEvent(const qx::Event& event) override;
    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    void OnTransitionIn() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    bool IsTransitioning() const override;

    // Shows the manager's current tip: its text and a fresh timer.
    void BeginTip();
    // Dismisses it: the next tip comes in, or the screen goes.
    void FinishTip();

    float GetTimeRemaining() const { return m_timeRemaining; }
    bool IsFinished() const { return m_finished; }
    const Interpolator<float>& GetDimAlpha() const { return m_dimAlpha; }
    // The text shown for the tip's ids.
    static qx::String TipText(const qx::String& textId, const qx::String& secondTextId);

private:
    float m_timeRemaining = 0.0f;
    bool m_finished = false;
    Interpolator<float> m_dimAlpha;
};

}  // namespace ui
}  // namespace zarn

#pragma once
// The race HUD's tutorial overlay: a text panel that slides up from below
// the screen with the prompt, stays, and slides back down, and four looping
// gesture animations (the steering wheel swaying, the nitro swipe, the
// hand-brake turn and the brake button pulsing), all drawn from the popup
// layout "HUD_TUTORIAL_POPUP" of the layout database. The tutorial race
// decides what shows; the overlay runs the slides and loops on the frame's
// steps, so the tutorial sees the timing it would on screen.
//
// Game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "zarn/event/race/ITutorialHUD.h"

namespace qx {
class SpriteGraphics;
class TexturePack;
namespace layout {
class Layout;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace layers {

class TutorialHUD : public event::ITutorialHUD {
public:
    enum TutorialMessageState {
        kSlidingIn = 0,
        kShown = 1,
        kSlidingOut = 2,
        kHidden = 3,
    };
    // The gesture prompts.
    enum Animation {
        kNoAnimation = 0,
        kSteeringAnimation,
        kBrakeAnimation,
        kNitroAnimation,
        kHandBrakeAnimation,
    };
    // How long the panel takes to slide in, and again to slide out.
    static constexpr float kPromptAnimationSeconds = 0.5f;
    static constexpr int32_t kPromptAnimationMilliseconds = 500;
    // A prompt's alpha moves towards its flag by this much a millisecond.
    static constexpr float kPromptFadePerMs = 0.002f;
    // The gesture clock's rate, with and without the hand-brake prompt.
    static constexpr float kGestureRate = 2.0f;
    static constexpr float kHandBrakeGestureRate = 2.5f;

    static const wchar_t* const kPopupLayoutName;      // "HUD_TUTORIAL_POPUP"
    static const wchar_t* const kNitroLayoutName;      // "HUD_TUTORIAL_NITRO"
    static const wchar_t* const kHandBrakeLayoutName;  // "HUD_TUTORIAL_HAND_BRAKE"

    TutorialHUD();

    // The overlay's start state: no text, the panel hidden below the
    // screen, every prompt off and faded out, the popup layout reset (the
    // gesture clock runs on). The HUD's reset calls it.
    void ResetTutorial();
    // The screen the popup fills, pixels; the panel's hidden offset is
    // worked out from it at the next reset.
    void SetScreenSize(float width, float height);

    // Shows the string-table text as the prompt: slides in, or, while a
    // prompt is shown, slides that out first and this one back in.
    void ShowTutorialText(const qx::String& stringID) override;
    // Forgets the text and slides the panel out (showing the old text on
    // its way); nothing when no panel is up.
    void HideTutorialText() override;
    // The panel slides in or out.
    bool IsTutorialTextAnimating() const override;
    // A new message state; the text of the panel is taken on entering the
    // slide in and on leaving the slide out.
    void TutorialMessageStateTransition(TutorialMessageState state);

    void ShowTutorialSteeringAnimation() override;
    void ShowTutorialBrakeAnimation() override;
    void ShowTutorialNitroAnimation() override;
    // The hand-brake turn: every other prompt but the brake's off.
    void ShowTutorialHandBrakeAnimation() override;
    void HideAllTutorialAnimations() override;
    // Steering, nitro and hand brake off; the brake prompt stays.
    void HideTutorialHandBrakeAnimation() override;
    // Hides the gadget buttons, the bounty, the timers and the brake of the
    // HUD layout for the tutorial race.
    void InitialiseForTutorial() override;
    // Shows the bounty total again.
    void EnableBountyTotalDuringTutorial() override;
    // Shows the gadget buttons and the timers again; every prompt off.
    void ResetAfterTutorial() override;

    // The slides, the prompts' fades and the gesture loops.
    void Update(const qx::Timestep& step);
    // The popup over the screen; nothing while the panel is hidden.
    void Draw(qx::SpriteGraphics& graphics, const boost::shared_ptr<qx::TexturePack>& pack);

    // The prompt's string id (empty when none, also while the old one
    // slides out).
    const qx::String& GetTutorialText() const { return m_Text; }
    TutorialMessageState GetMessageState() const { return m_State; }
    // The panel's vertical anchor offset (0 in place) and the one that puts
    // it just below the screen.
    float GetPanelOffset() const { return m_PanelOffset; }
    float GetHiddenOffset() const { return m_HiddenOffset; }
    bool IsPromptOn(Animation prompt) const;
    float GetPromptAlpha(Animation prompt) const;
    float GetGestureClock() const { return m_GestureClock; }
    // The prompt that shows: the hand brake's over the others, else the
    // one that is on; none when all are off.
    Animation GetAnimation() const;
    // Which HUD parts the tutorial left shown.
    bool IsMinimapVisible() const { return m_MinimapVisible; }
    bool AreGadgetButtonsVisible() const { return m_GadgetButtonsVisible; }
    bool IsBountyVisible() const { return m_BountyVisible; }
    bool AreTimersVisible() const { return m_TimersVisible; }

private:
    void InternalReset();
    void InternalSetPrompts(bool steering, bool nitro, bool handBrake, bool brake);
    void InternalShowPopupEntity(const wchar_t* name);
    void InternalPlacePanel();
    void InternalAnimateGestures();

    boost::shared_ptr<qx::layout::Layout> m_Popup;
    boost::shared_ptr<qx::layout::SubLayout> m_Panel;
    qx::String m_Text;
    TutorialMessageState m_State;
    float m_HiddenOffset;
    float m_PanelOffset;
    // Whole milliseconds since the last state change: the steps are whole
    // milliseconds, and a sum of float seconds drifts a frame late.
    int32_t m_StateMilliseconds;
    bool m_SteeringOn;
    float m_SteeringAlpha;
    bool m_NitroOn;
    float m_NitroAlpha;
    bool m_HandBrakeOn;
    float m_HandBrakeAlpha;
    bool m_BrakeOn;
    float m_BrakeAlpha;
    float m_GestureClock;
    float m_ScreenWidth;
    float m_ScreenHeight;
    bool m_MinimapVisible;
    bool m_GadgetButtonsVisible;
    bool m_BountyVisible;
    bool m_TimersVisible;
};

}  // namespace layers
}  // namespace zarn

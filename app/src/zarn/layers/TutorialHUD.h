#pragma once
// The race HUD's tutorial overlay: the prompt text and the gesture
// pop-ups of the driving tutorial. Until the HUD draws, the overlay keeps
// what it was asked (the prompt, which animation shows, which HUD parts are
// hidden) and runs the prompt's in and out animations on its own clock, so
// the tutorial sees the timing it would on screen.
//
// Game thread only.

#include <cstdint>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "zarn/event/race/ITutorialHUD.h"

namespace zarn {
namespace layers {

class TutorialHUD : public event::ITutorialHUD {
public:
    enum Animation {
        kNoAnimation = 0,
        kSteeringAnimation,
        kBrakeAnimation,
        kNitroAnimation,
        kHandBrakeAnimation,
    };
    // How long the prompt takes to animate in, and again to animate out.
    static constexpr float kPromptAnimationSeconds = 0.5f;
    // The same in the steps' whole milliseconds: counted in seconds of
    // float, ten 50 ms steps leave a sliver and the prompt takes a frame
    // longer than it should.
    static constexpr int32_t kPromptAnimationMilliseconds = 500;

    // One call the overlay was asked, in order (the call's name and, for
    // the prompt, its string id).
    struct Call {
        const char* m_Name;
        qx::String m_Text;
    };

    TutorialHUD();

    // Shows the string-table text as the prompt; a prompt already shown
    // animates out first, then the new one animates in.
    void ShowTutorialText(const qx::String& stringID) override;
    // Clears the prompt and animates it out.
    void HideTutorialText() override;
    bool IsTutorialTextAnimating() const override;
    void ShowTutorialSteeringAnimation() override;
    void ShowTutorialBrakeAnimation() override;
    void ShowTutorialNitroAnimation() override;
    void ShowTutorialHandBrakeAnimation() override;
    void HideAllTutorialAnimations() override;
    void HideTutorialHandBrakeAnimation() override;
    // Hides the minimap, the gadget buttons, the bounty and the timers.
    void InitialiseForTutorial() override;
    // Shows the minimap and the bounty total again.
    void EnableBountyTotalDuringTutorial() override;
    // Restores the minimap, the gadget buttons and the timers.
    void ResetAfterTutorial() override;

    // Advances the prompt's animation.
    void Update(const qx::Timestep& step);

    // What shows: the prompt's string id (empty when none, also while the
    // old one animates out), the pop-up's animation and the HUD parts.
    const qx::String& GetTutorialText() const { return m_Text; }
    Animation GetAnimation() const { return m_Animation; }
    bool IsMinimapVisible() const { return m_MinimapVisible; }
    bool AreGadgetButtonsVisible() const { return m_GadgetButtonsVisible; }
    bool IsBountyVisible() const { return m_BountyVisible; }
    bool AreTimersVisible() const { return m_TimersVisible; }
    const orvostl::vector<Call>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }

private:
    void InternalRecord(const char* name, const qx::String& text = qx::String());

    qx::String m_Text;
    // Milliseconds left of the out animation, then of the in animation.
    int32_t m_OutMillisecondsLeft;
    int32_t m_InMillisecondsLeft;
    Animation m_Animation;
    bool m_MinimapVisible;
    bool m_GadgetButtonsVisible;
    bool m_BountyVisible;
    bool m_TimersVisible;
    orvostl::vector<Call> m_Calls;
};

}  // namespace layers
}  // namespace zarn

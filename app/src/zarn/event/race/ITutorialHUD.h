#pragma once
// The tutorial overlay as the race rules drive it: the prompt text and the
// gesture pop-ups of the driving tutorial, and which HUD parts the tutorial
// hides. Declared with the rules so that the tutorial state reaches the
// overlay without knowing the HUD that draws it (layers::TutorialHUD).
//
// Game thread only.

#include "qx/QXString.h"

namespace zarn {
namespace event {

class ITutorialHUD {
public:
    virtual ~ITutorialHUD() = default;

    virtual void ShowTutorialText(const qx::String& stringID) = 0;
    virtual void HideTutorialText() = 0;
    virtual bool IsTutorialTextAnimating() const = 0;
    virtual void ShowTutorialSteeringAnimation() = 0;
    virtual void ShowTutorialBrakeAnimation() = 0;
    virtual void ShowTutorialNitroAnimation() = 0;
    virtual void ShowTutorialHandBrakeAnimation() = 0;
    virtual void HideAllTutorialAnimations() = 0;
    virtual void HideTutorialHandBrakeAnimation() = 0;
    virtual void InitialiseForTutorial() = 0;
    virtual void EnableBountyTotalDuringTutorial() = 0;
    virtual void ResetAfterTutorial() = 0;
};

}  // namespace event
}  // namespace zarn

#include "zarn/layers/TutorialHUD.h"

namespace zarn {
namespace layers {

TutorialHUD::TutorialHUD()
    : m_OutMillisecondsLeft(0),
      m_InMillisecondsLeft(0),
      m_Animation(kNoAnimation),
      m_MinimapVisible(true),
      m_GadgetButtonsVisible(true),
      m_BountyVisible(true),
      m_TimersVisible(true)
{
}

void TutorialHUD::ShowTutorialText(const qx::String& stringID)
{
    InternalRecord("ShowTutorialText", stringID);
    // A prompt on screen goes out before the new one comes in; one already
    // going out (hidden a moment ago) finishes its way out first.
    if (!m_Text.empty())
        m_OutMillisecondsLeft = kPromptAnimationMilliseconds;
    m_InMillisecondsLeft = kPromptAnimationMilliseconds;
    m_Text = stringID;
}

void TutorialHUD::HideTutorialText()
{
    InternalRecord("HideTutorialText");
    if (!m_Text.empty() || m_InMillisecondsLeft > 0)
        m_OutMillisecondsLeft = kPromptAnimationMilliseconds;
    m_InMillisecondsLeft = 0;
    m_Text.clear();
}

bool TutorialHUD::IsTutorialTextAnimating() const
{
    return m_OutMillisecondsLeft > 0 || m_InMillisecondsLeft > 0;
}

void TutorialHUD::ShowTutorialSteeringAnimation()
{
    InternalRecord("ShowTutorialSteeringAnimation");
    m_Animation = kSteeringAnimation;
}

void TutorialHUD::ShowTutorialBrakeAnimation()
{
    InternalRecord("ShowTutorialBrakeAnimation");
    m_Animation = kBrakeAnimation;
}

void TutorialHUD::ShowTutorialNitroAnimation()
{
    InternalRecord("ShowTutorialNitroAnimation");
    m_Animation = kNitroAnimation;
}

void TutorialHUD::ShowTutorialHandBrakeAnimation()
{
    InternalRecord("ShowTutorialHandBrakeAnimation");
    m_Animation = kHandBrakeAnimation;
}

void TutorialHUD::HideAllTutorialAnimations()
{
    InternalRecord("HideAllTutorialAnimations");
    m_Animation = kNoAnimation;
}

void TutorialHUD::HideTutorialHandBrakeAnimation()
{
    InternalRecord("HideTutorialHandBrakeAnimation");
    if (m_Animation == kHandBrakeAnimation)
        m_Animation = kNoAnimation;
}

void TutorialHUD::InitialiseForTutorial()
{
    InternalRecord("InitialiseForTutorial");
    m_MinimapVisible = false;
    m_GadgetButtonsVisible = false;
    m_BountyVisible = false;
    m_TimersVisible = false;
}

void TutorialHUD::EnableBountyTotalDuringTutorial()
{
    InternalRecord("EnableBountyTotalDuringTutorial");
    m_MinimapVisible = true;
    m_BountyVisible = true;
}

void TutorialHUD::ResetAfterTutorial()
{
    InternalRecord("ResetAfterTutorial");
    m_MinimapVisible = true;
    m_GadgetButtonsVisible = true;
    m_TimersVisible = true;
}

void TutorialHUD::Update(const qx::Timestep& step)
{
    int32_t milliseconds = step.GetMilliseconds();
    if (milliseconds <= 0)
        return;
    if (m_OutMillisecondsLeft > 0) {
        const int32_t used = milliseconds < m_OutMillisecondsLeft ? milliseconds : m_OutMillisecondsLeft;
        m_OutMillisecondsLeft -= used;
        milliseconds -= used;
    }
    if (m_OutMillisecondsLeft <= 0 && m_InMillisecondsLeft > 0 && milliseconds > 0)
        m_InMillisecondsLeft = milliseconds < m_InMillisecondsLeft ? m_InMillisecondsLeft - milliseconds : 0;
}

void TutorialHUD::InternalRecord(const char* name, const qx::String& text)
{
    Call call;
    call.m_Name = name;
    call.m_Text = text;
    m_Calls.push_back(call);
}

}  // namespace layers
}  // namespace zarn

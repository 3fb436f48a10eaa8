#include "zarn/layers/TutorialHUD.h"

namespace zarn {
namespace layers {

TutorialHUD::TutorialHUD()
    : m_OutSecondsLeft(0.0f),
      m_InSecondsLeft(0.0f),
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
    // A prompt on screen goes out before the new one comes in.
    m_OutSecondsLeft = m_Text.empty() ? 0.0f : kPromptAnimationSeconds;
    m_InSecondsLeft = kPromptAnimationSeconds;
    m_Text = stringID;
}

void TutorialHUD::HideTutorialText()
{
    InternalRecord("HideTutorialText");
    if (!m_Text.empty() || m_InSecondsLeft > 0.0f)
        m_OutSecondsLeft = kPromptAnimationSeconds;
    m_InSecondsLeft = 0.0f;
    m_Text.clear();
}

bool TutorialHUD::IsTutorialTextAnimating() const
{
    return m_OutSecondsLeft > 0.0f || m_InSecondsLeft > 0.0f;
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
    float seconds = step.GetSeconds();
    if (seconds <= 0.0f)
        return;
    if (m_OutSecondsLeft > 0.0f) {
        const float used = seconds < m_OutSecondsLeft ? seconds : m_OutSecondsLeft;
        m_OutSecondsLeft -= used;
        seconds -= used;
    }
    if (m_OutSecondsLeft <= 0.0f && m_InSecondsLeft > 0.0f && seconds > 0.0f)
        m_InSecondsLeft = seconds < m_InSecondsLeft ? m_InSecondsLeft - seconds : 0.0f;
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

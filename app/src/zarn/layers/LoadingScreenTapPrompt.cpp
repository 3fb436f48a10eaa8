/*
 * Holds one blink phase and pushes the lit state it gives to the layout's entity on construction,
 * on each change of visibility and after each accepted update.
 */
#include "zarn/layers/LoadingScreenTapPrompt.h"

#include <cmath>

#include "qx/EngineEvents.h"
#include "qx/Event.h"
#include "qx/layout/Layout.h"

namespace zarn {
namespace layers {

LoadingScreenTapPrompt::LoadingScreenTapPrompt(const boost::shared_ptr<qx::layout::Layout>& layout,
                                               const qx::String& entity)
    : m_Layout(layout), m_Entity(entity)
{
    InternalApply();
}

void LoadingScreenTapPrompt::SetVisible(bool visible)
{
    // Repeating the same value must not restart the phase, or a call every frame would keep the
    // prompt lit.
    if (visible == m_Visible)
        return;
    m_Visible = visible;
    // Each appearance starts lit, so the prompt shows the moment it may be used.
    m_BlinkSeconds = 0.0f;
    InternalApply();
}

bool LoadingScreenTapPrompt::IsLit() const
{
    return m_Visible && m_BlinkSeconds < 0.5f * kBlinkPeriodSeconds;
}

void LoadingScreenTapPrompt::Update(float seconds)
{
    // An infinite or NaN step would turn the phase into NaN, and fmod would carry that through
    // later updates.
    if (!m_Visible || !std::isfinite(seconds) || seconds < 0.0f)
        return;
    // With a period of 1 second, 0.9 plus 0.3 wraps to 0.2, which is lit again.
    m_BlinkSeconds = std::fmod(m_BlinkSeconds + seconds, kBlinkPeriodSeconds);
    InternalApply();
}

bool LoadingScreenTapPrompt::OnEvent(const qx::Event& event)
{
    return m_Visible && event.GetEventId() == qx::kPointerReleaseEventId;
}

void LoadingScreenTapPrompt::InternalApply()
{
    if (m_Layout)
        m_Layout->SetEntityVisible(m_Entity, IsLit());
}

}  // namespace layers
}  // namespace zarn

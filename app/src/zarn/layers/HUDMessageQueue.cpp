#include "zarn/layers/HUDMessageQueue.h"

#include <algorithm>

#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace layers {

namespace {

float FadeSeconds()
{
    return debug::Tweaks::GetInstance()->m_HUDMessageTransitionTime;
}

}  // namespace

float HUDMessage::GetAlphaFactor() const
{
    if (m_State == kStateShown)
        return 1.0f;
    const float fade = FadeSeconds();
    // A fade of no length is over at once (and no division by zero).
    float progress = fade > 0.0f ? m_StateTime / fade : 1.0f;
    if (!(progress == progress))
        progress = 1.0f;
    progress = std::min(1.0f, std::max(0.0f, progress));
    return m_State == kStateFadingOut ? 1.0f - progress : progress;
}

void HUDMessageQueue::Update(const qx::Timestep& step)
{
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    m_Clock += seconds;
    if (m_Messages.empty())
        return;
    HUDMessage& front = m_Messages.front();
    if (!front.m_Done) {
        front.m_StateTime += seconds;
        const float fade = FadeSeconds();
        if (front.m_State == HUDMessage::kStateFadingIn && front.m_StateTime > fade) {
            front.m_State = HUDMessage::kStateShown;
            front.m_StateTime = 0.0f;
        } else if (front.m_State == HUDMessage::kStateShown && !(front.m_StateTime <= front.m_Duration)) {
            // Written so that a duration of NaN ends at once rather than
            // holding the banner (and every message behind it) for good.
            front.m_State = HUDMessage::kStateFadingOut;
            front.m_StateTime = 0.0f;
        } else if (front.m_State == HUDMessage::kStateFadingOut && front.m_StateTime > fade) {
            front.m_Done = true;
        }
    }
    if (front.m_Done)
        m_Messages.erase(m_Messages.begin());
}

void HUDMessageQueue::AddMessage(HUDMessage message, bool append)
{
    if (!m_Messages.empty() && !m_Messages.front().m_Done && message.m_Priority < m_Messages.front().m_Priority)
        return;
    message.m_StartTime = m_Clock;
    if (!append)
        m_Messages.clear();
    m_Messages.push_back(message);
}

HUDMessage HUDMessageQueue::GetActiveMessage() const
{
    return m_Messages.empty() ? HUDMessage() : m_Messages.front();
}

}  // namespace layers
}  // namespace zarn

/*
 * Counts a message's shown time in whole milliseconds and draws its text at a fixed point. Updates
 * only add to the elapsed time, and the finished test compares that sum with the set duration.
 */
#include "zarn/floatymessages/TimedFloatyMessage.h"

#include <limits>

#include "qx/SpriteGraphics.h"
#include "qx/TextAlignment.h"

namespace zarn {
namespace floatymessages {

TimedFloatyMessage::TimedFloatyMessage(const qx::String& text, float x, float y, int32_t milliseconds,
                                       const qx::Color& colour, const boost::shared_ptr<qx::IFont>& font)
    : FloatyMessage(font), m_Text(text), m_X(x), m_Y(y), m_Milliseconds(milliseconds), m_Colour(colour)
{
}

TimedFloatyMessage::~TimedFloatyMessage() {}

void TimedFloatyMessage::OnUpdate(const qx::Timestep& step)
{
    // A negative step counts as 0, which also keeps the subtraction below from overflowing. A 1500
    // ms message at 16 ms a step is still shown after 93 updates (1488) and finishes on the 94th
    // (1504).
    const int32_t add = step.GetMilliseconds() > 0 ? step.GetMilliseconds() : 0;
    // Saturates rather than wraps on a long-lived message.
    m_ElapsedMilliseconds = m_ElapsedMilliseconds > std::numeric_limits<int32_t>::max() - add
                                ? std::numeric_limits<int32_t>::max()
                                : m_ElapsedMilliseconds + add;
}

void TimedFloatyMessage::OnDraw(qx::SpriteGraphics& graphics, const Vectormath::Aos::Matrix4&)
{
    graphics.SetColor(m_Colour);
    graphics.DrawString(m_Text, m_X, m_Y, qx::TextAlignment(qx::TextAlignment::CENTER, qx::TextAlignment::VCENTER));
}

}  // namespace floatymessages
}  // namespace zarn

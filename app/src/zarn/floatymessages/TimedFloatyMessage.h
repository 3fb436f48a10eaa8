#pragma once
// A floating message that shows a text at a point of the layer for a set
// time and then finishes: the plain kind, for messages that neither move
// nor follow a car.
//
//   manager.AddFloatyMessage(boost::make_shared<TimedFloatyMessage>(L"+500", 512.0f, 200.0f, 1500));
//
// Game thread only.

#include <cstdint>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "zarn/floatymessages/FloatyMessage.h"

namespace zarn {
namespace floatymessages {

class TimedFloatyMessage : public FloatyMessage {
public:
    // Shown for milliseconds (a time of 0 or less finishes on the first
    // update), centred on x, y in layer pixels.
    TimedFloatyMessage(const qx::String& text, float x, float y, int32_t milliseconds,
                       const qx::Color& colour = qx::Color::WHITE,
                       const boost::shared_ptr<qx::IFont>& font = boost::shared_ptr<qx::IFont>());
    ~TimedFloatyMessage() override;

    void OnUpdate(const qx::Timestep& step) override;
    void OnDraw(qx::SpriteGraphics& graphics, const Vectormath::Aos::Matrix4& viewProjection) override;
    bool IsFinished() const override { return m_ElapsedMilliseconds >= m_Milliseconds; }

    int32_t GetElapsedMilliseconds() const { return m_ElapsedMilliseconds; }

private:
    qx::String m_Text;
    float m_X;
    float m_Y;
    int32_t m_Milliseconds;
    int32_t m_ElapsedMilliseconds = 0;
    qx::Color m_Colour;
};

}  // namespace floatymessages
}  // namespace zarn

#pragma once
// The base of a floating message: an item drawn over the race, handed the
// race camera's view-projection when it draws, that the manager updates
// each frame and removes once it reports finished. A message may carry a
// font of its own; without one it draws with the manager's default font
// (the manager sets the font before each draw).
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"
#include "vectormath/Matrix4.h"

namespace qx {
class IFont;
class SpriteGraphics;
}  // namespace qx

namespace zarn {
namespace floatymessages {

class FloatyMessage {
public:
    explicit FloatyMessage(const boost::shared_ptr<qx::IFont>& font = boost::shared_ptr<qx::IFont>());
    virtual ~FloatyMessage();

    FloatyMessage(const FloatyMessage&) = delete;
    FloatyMessage& operator=(const FloatyMessage&) = delete;

    // Advances the message by the frame's time.
    virtual void OnUpdate(const qx::Timestep& step) = 0;
    // Draws it with the graphics' current font.
    virtual void OnDraw(qx::SpriteGraphics& graphics, const Vectormath::Aos::Matrix4& viewProjection) = 0;
    // True once the message is to be removed.
    virtual bool IsFinished() const = 0;

    // Empty when the message uses the manager's default font.
    const boost::shared_ptr<qx::IFont>& GetFont() const { return m_Font; }

private:
    boost::shared_ptr<qx::IFont> m_Font;
};

}  // namespace floatymessages
}  // namespace zarn

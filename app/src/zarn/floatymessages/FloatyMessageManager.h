#pragma once
// The floating messages of a race (score pop-ups, bonus texts) that the game
// interface layer carries: it updates them each frame, removing each one in
// the frame its update finishes it, and draws the others in list order
// with the race camera's view-projection, each with its own font or else
// the manager's default font.
//
//   manager.AddFloatyMessage(boost::make_shared<TimedFloatyMessage>(L"+500", 512.0f, 200.0f, 1500));
//   manager.OnUpdate(step);             // the layer's update
//   manager.OnDraw(graphics, viewProj); // inside the layer's appearance push
//
// The manager sets the graphics' font before each message's draw and does
// not restore it: the layer's appearance push and pop around the call do.
//
// Game thread only.

#include <list>

#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"
#include "vectormath/Matrix4.h"

namespace qx {
class IFont;
class SpriteGraphics;
}  // namespace qx

namespace zarn {
namespace floatymessages {

class FloatyMessage;

class FloatyMessageManager {
public:
    using MessageList = std::list<boost::shared_ptr<FloatyMessage>>;

    // The default font is the system face at 28.8 points on a tier-2
    // device, else 18.
    FloatyMessageManager();
    // With a default font of the caller's (may be empty: messages without a
    // font of their own then draw with none).
    explicit FloatyMessageManager(const boost::shared_ptr<qx::IFont>& defaultFont);
    virtual ~FloatyMessageManager();

    FloatyMessageManager(const FloatyMessageManager&) = delete;
    FloatyMessageManager& operator=(const FloatyMessageManager&) = delete;

    // Appends a message; an empty one is refused with a log line.
    bool AddFloatyMessage(const boost::shared_ptr<FloatyMessage>& message);

    // Always 0, which the layer ignores.
    virtual int OnUpdate(const qx::Timestep& step);
    virtual void OnDraw(qx::SpriteGraphics& graphics, const Vectormath::Aos::Matrix4& viewProjection);

    const MessageList& GetMessages() const { return m_Messages; }
    const boost::shared_ptr<qx::IFont>& GetDefaultFont() const { return m_DefaultFont; }

    // The default font's size for a performance tier.
    static float GetDefaultFontSize(int tier) { return tier == 2 ? 28.8f : 18.0f; }

private:
    MessageList m_Messages;
    boost::shared_ptr<qx::IFont> m_DefaultFont;
};

}  // namespace floatymessages
}  // namespace zarn

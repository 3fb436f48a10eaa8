#pragma once
// The "tap to continue" caption of a screen: a coloured layout entity whose
// alpha pulses, (sin(6 t) + 1) * 127.5 with t the seconds since it was
// made (about once a second, starting half transparent and brightening),
// and which answers every pointer release, wherever it lands, as the
// player's tap. Its owner (a dialog, the results, the loading screen)
// updates it every frame, passes it every event and moves on when it
// reports a tap. The caption gets full alpha back when the prompt goes.
//
// Owned by its screen through a shared pointer. Game thread only.

#include <boost/shared_ptr.hpp>

namespace qx {
class Event;
class Timestep;
namespace layout {
class AbstractColoredEntity;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class TapToContinue {
public:
    // Pulse speed, radians a second.
    static constexpr float kPulseRate = 6.0f;

    // A null entity still reports taps.
    TapToContinue(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& entity, bool visible);
    ~TapToContinue();
    TapToContinue(const TapToContinue&) = delete;
    TapToContinue& operator=(const TapToContinue&) = delete;

    void SetVisible(bool visible);
    void Update(const qx::Timestep& step);
    // True for a pointer release; false for every other event.
    bool OnEvent(const qx::Event& event);

    const boost::shared_ptr<qx::layout::AbstractColoredEntity>& GetEntity() const { return m_Entity; }
    float GetTime() const { return m_Time; }
    // The alpha of the pulse at a time in seconds.
    static unsigned char GetPulseAlpha(float seconds);

private:
    boost::shared_ptr<qx::layout::AbstractColoredEntity> m_Entity;
    float m_Time = 0.0f;
};

}  // namespace ui
}  // namespace zarn

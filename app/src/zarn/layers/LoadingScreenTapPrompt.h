#pragma once
// The blinking "tap to continue" prompt of a race's loading screen, carried
// by a coloured entity of the screen's layout: while visible it blinks (on
// for half the period, off for the other half), and it takes every pointer
// release, wherever it lands, as the player's tap.
//
// Game thread only, like the layout it changes.

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"

namespace qx {
class Event;
namespace layout {
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace layers {

class LoadingScreenTapPrompt {
public:
    static constexpr float kBlinkPeriodSeconds = 1.0f;

    // Hidden until SetVisible(true). A null layout or a missing entity
    // leaves nothing to show; taps still count.
    LoadingScreenTapPrompt(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& entity);

    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    // Whether the entity shows in this blink phase.
    bool IsLit() const;
    void Update(float seconds);
    // True for a pointer release while the prompt is visible.
    bool OnEvent(const qx::Event& event);

private:
    void InternalApply();

    boost::shared_ptr<qx::layout::Layout> m_Layout;
    qx::String m_Entity;
    bool m_Visible = false;
    float m_BlinkSeconds = 0.0f;
};

}  // namespace layers
}  // namespace zarn

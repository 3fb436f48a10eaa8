#pragma once
// The career disc behind a race's start countdown made a turning dial: it
// finds the cop disc ("DISC_COP") or the racer disc ("DISC_RACER") among
// the countdown layout's sub-layouts, turns the disc face and its ring with
// the countdown (the cop disc its star ring "DISC_STARS_HUD", the racer
// disc, or a cop disc without stars, its number ring "DISC_NUMBERS") while
// the emblem stays upright, and moves every part together when the
// countdown slides away.
//
// Empty until given a countdown layout with a disc; every call on an empty
// backing does nothing. Held by the HUD as a member; no virtual functions.
// Game thread only.

#include <boost/shared_ptr.hpp>

namespace qx {
namespace layout {
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class DiscBacking {
public:
    // Where the racer's number ring turns about, in fractions of its box:
    // the numbers sit a little below the ring's middle.
    static constexpr float kNumbersPivotX = 0.5f;
    static constexpr float kNumbersPivotY = 0.568f;

    DiscBacking() {}

    // Forgets the disc; a null layout, or one without a disc, leaves the
    // backing empty.
    void SetLayout(const boost::shared_ptr<qx::layout::Layout>& countdown);
    // Radians.
    void SetCountdownRotation(float angle);
    // The anchor offset of every part, in view widths and heights.
    void SetLayoutOffset(float x, float y);

    const boost::shared_ptr<qx::layout::Layout>& GetDiscLayout() const { return m_DiscLayout; }
    const boost::shared_ptr<qx::layout::Layout>& GetStarsLayout() const { return m_StarsLayout; }

private:
    boost::shared_ptr<qx::layout::Layout> m_DiscLayout;
    boost::shared_ptr<qx::layout::Layout> m_StarsLayout;
};

}  // namespace ui
}  // namespace zarn

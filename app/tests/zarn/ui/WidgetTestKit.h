#pragma once
// Test support for the widgets (buttons, arrow boxes, sliders, lists):
// pointer events in one call, and the interface sound rig with the
// widgets' sounds, so that a test counts the fire-and-forget sounds a
// widget started.
//
//     zarntest::WidgetSounds sounds;              // in the test's fixture
//     button->OnEvent(zarntest::Press(10, 10));
//     EXPECT_EQ(1, sounds.Count("ui/generic/toggle"));
//
// Header only; the test's own thread.

#include <string>

#include "UISoundRig.h"
#include "qx/PointerEvent.h"

namespace zarntest {

inline qx::PointerPressEvent Press(int32_t x, int32_t y, int32_t pointer = 0)
{
    return qx::PointerPressEvent(x, y, pointer);
}
inline qx::PointerMoveEvent Move(int32_t x, int32_t y, int32_t pointer = 0)
{
    return qx::PointerMoveEvent(x, y, pointer);
}
inline qx::PointerReleaseEvent Release(int32_t x, int32_t y, int32_t pointer = 0)
{
    return qx::PointerReleaseEvent(x, y, pointer);
}
inline qx::PointerCancelEvent Cancel(int32_t x, int32_t y, int32_t pointer = 0)
{
    return qx::PointerCancelEvent(x, y, pointer);
}

// "ui/generic/toggle" and "ui/generic/tap", 0.1 s clicks, on the interface
// sound rig's resource folder.
class WidgetSounds : public UISoundRig {
public:
    WidgetSounds() : UISoundRig({"generic/toggle", "generic/tap"}) {}

    // The instances of the event path the audio system holds now.
    int Count(const std::string& path) const { return Instances(path); }
};

}  // namespace zarntest

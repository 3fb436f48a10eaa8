#pragma once
// What the widgets (buttons, arrow boxes, sliders, lists) share: the size
// of the screen they hit-test against and the interface sounds they start.
// Game thread only.

#include <cstdint>
#include <vector>

#include "qx/BaseRectangle.h"
#include "qx/QXString.h"

class KeyframeTrack;

namespace qx {
class Event;
}  // namespace qx

namespace zarn {
namespace ui {

// A pointer press, move, release or cancel (ids 1 to 4): its fields, and
// true; false, leaving them alone, for any other event.
struct WidgetPointer {
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t pointer = 0;
};
bool GetWidgetPointer(const qx::Event& event, WidgetPointer& out);

// The oriented screen of the platform's view, in pixels from (0, 0); the
// 1024 x 768 landscape screen while there is no view yet (tests, the start
// of the run).
qx::BaseRectangle<float> GetWidgetScreenRect();

// The pieces of a widget's layout that it has named as missing, so that it
// logs each once.
class WidgetMissingPieces {
public:
    // True the first time for the name (compared by address: the widgets
    // name their pieces by constants).
    bool IsNew(const wchar_t* name);

private:
    std::vector<const wchar_t*> m_Names;
};

// Starts the sound event as a fire-and-forget sound; an empty name, or no
// sound manager to free it, plays nothing.
void PlayWidgetSound(const qx::String& name);
// The interface toggle sound, "ui/generic/toggle".
void PlayWidgetToggleSound();

// The 480 ms press animation of the round buttons (the layout buttons and
// the radial menu's centre), each track made anew and rewound: the swell
// to 1.1 at 80 ms, held to 400 ms, back at 480 ms; two blinks in 200 ms;
// the fill flash, in step with the swell; the ring growing to twice its
// size, easing out.
constexpr int kWidgetPressMilliseconds = 480;
void BuildWidgetPressTracks(KeyframeTrack& swell, KeyframeTrack& blink, KeyframeTrack& flash,
                            KeyframeTrack& ringGrowth);

}  // namespace ui
}  // namespace zarn

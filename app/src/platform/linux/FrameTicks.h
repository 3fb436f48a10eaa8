#pragma once
// Counts the frames a window shows for a driver outside the program: a log
// line each time the count of frames shown passes a multiple of kInterval
// ("frame ticks: N frames shown"). A window's scripted player
// (scripts/window-route.sh) waits for a few of them after a screen turns
// active before it taps, so that the screen has run its first frames
// however slowly the machine draws them, as the headless route waits its
// frames on the virtual clock.
//
// Off unless the environment's ZARN_FRAME_TICKS is "1" when the window
// opens (IsWanted). The host's main thread only, once a turn of its loop.

#include <cstdint>

namespace zarn {

class FrameTicks {
public:
    static constexpr uint64_t kInterval = 5;

    // Whether the environment asks for the lines.
    static bool IsWanted();

    // The count of frames shown so far; logs one line when it has passed a
    // multiple of kInterval since the last call (one line, naming the
    // count, however many multiples a slow turn passed).
    void Update(uint64_t framesShown);

private:
    uint64_t m_LastTick = 0;
};

}  // namespace zarn

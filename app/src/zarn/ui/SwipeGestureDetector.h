#pragma once
// Turns the raw pointer events of up to eleven touches (pointer indexes 0
// to 10) into the swipe events of SwipeEvent.h. Each touch is measured from
// an origin: past the horizontal threshold (tuning, 100 px) a swipe left or
// right starts, otherwise past the vertical one (60 px) a swipe up or down
// (so a diagonal flick counts as horizontal); coming back past the
// threshold on the same axis cancels it, and lifting a touch whose swipe
// still holds finishes it. Every timeout the origin of a touch is pulled
// to where the finger is, so a slow drag never makes a swipe.
//
//     Idle --press--> Tracking --threshold--> Swiping --reversal--> Cancelled
//     any --release--> Idle (a finished event only from Swiping)
//
// The screen factory owns the menus' one detector (timeout 0.6 s), feeds it
// the events of the active screen and every frame step, and posts its
// events to the interface listeners. The events go out synchronously from
// inside OnEvent and live on the stack for the call only. Game thread only.

#include <cstdint>

#include <boost/function.hpp>

namespace qx {
class Event;
class Timestep;
}  // namespace qx

namespace zarn {
namespace ui {

class SwipeGestureDetector {
public:
    enum PointerState : int32_t { Idle = 0, Tracking = 1, Swiping = 2, Cancelled = 3 };
    enum Direction : int32_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };
    static constexpr int32_t kPointerCount = 11;

    struct PointerRecord {
        int32_t originX = 0;
        int32_t originY = 0;
        int32_t currentX = 0;
        int32_t currentY = 0;
        int32_t state = Idle;
        float windowTimer = 0.0f;  // seconds since the origin was last set
        int32_t direction = None;
    };

    explicit SwipeGestureDetector(float timeoutSeconds);

    // Pointer press, move and release; everything else (the cancel too) is
    // ignored. Never consumes: the caller goes on dispatching.
    void OnEvent(const qx::Event& event);
    // Advances the measuring windows of the touches that are down.
    void OnUpdate(const qx::Timestep& step);
    void SetPostEventCallback(boost::function<void(const qx::Event&)> callback);
    // To the callback, when there is one.
    void PostEvent(const qx::Event& event);

    // The record of a pointer index; null outside 0 to 10.
    const PointerRecord* GetPointerRecord(int32_t pointer) const;
    float GetTimeout() const { return m_Timeout; }

private:
    void InternalPostStarted(int32_t direction, int32_t pointer, int32_t x, int32_t y);
    void InternalPostFinished(int32_t direction, int32_t pointer, int32_t x, int32_t y);

    PointerRecord m_Pointers[kPointerCount];
    float m_Timeout;
    boost::function<void(const qx::Event&)> m_PostEvent;
};

}  // namespace ui
}  // namespace zarn

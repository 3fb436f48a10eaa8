/*
 * Recognises swipes for several fingers at once, each with a record of its own. A press puts the
 * record in Tracking, a move past a threshold makes it Swiping and posts the start, a turn back
 * makes it Cancelled, and the release returns it to Idle. OnUpdate has to run alongside the
 * events, because it restarts the measurement when the time window runs out. Events are posted
 * from inside OnEvent through the one callback, and are dropped when none is set.
 */
#include "zarn/ui/SwipeGestureDetector.h"

#include <utility>

#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/ui/SwipeEvent.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace ui {

namespace {

// Read at every test, so that a change on the debug menu takes at once.
void GetSwipeThresholds(float& x, float& y)
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    x = tweaks->m_SwipeSwipeThresholdX;
    y = tweaks->m_SwipeSwipeThresholdY;
}

}  // namespace

SwipeGestureDetector::SwipeGestureDetector(float timeoutSeconds) : m_Timeout(timeoutSeconds) {}

const SwipeGestureDetector::PointerRecord* SwipeGestureDetector::GetPointerRecord(int32_t pointer) const
{
    return pointer >= 0 && pointer < kPointerCount ? &m_Pointers[pointer] : nullptr;
}

void SwipeGestureDetector::SetPostEventCallback(boost::function<void(const qx::Event&)> callback)
{
    m_PostEvent = std::move(callback);
}

void SwipeGestureDetector::PostEvent(const qx::Event& event)
{
    if (m_PostEvent)
        m_PostEvent(event);
}

void SwipeGestureDetector::InternalPostStarted(int32_t direction, int32_t pointer, int32_t x, int32_t y)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    switch (direction) {
    case Left:
        PostEvent(SwipeLeftStartedEvent(pointer, fx, fy));
        break;
    case Right:
        PostEvent(SwipeRightStartedEvent(pointer, fx, fy));
        break;
    case Up:
        PostEvent(SwipeUpStartedEvent(pointer, fx, fy));
        break;
    case Down:
        PostEvent(SwipeDownStartedEvent(pointer, fx, fy));
        break;
    default:
        break;
    }
}

void SwipeGestureDetector::InternalPostFinished(int32_t direction, int32_t pointer, int32_t x, int32_t y)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    switch (direction) {
    case Left:
        PostEvent(SwipeLeftFinishedEvent(pointer, fx, fy));
        break;
    case Right:
        PostEvent(SwipeRightFinishedEvent(pointer, fx, fy));
        break;
    case Up:
        PostEvent(SwipeUpFinishedEvent(pointer, fx, fy));
        break;
    case Down:
        PostEvent(SwipeDownFinishedEvent(pointer, fx, fy));
        break;
    default:
        break;
    }
}

void SwipeGestureDetector::OnEvent(const qx::Event& event)
{
    WidgetPointer in;
    if (!GetWidgetPointer(event, in) || in.id == qx::kPointerCancelEventId)
        return;
    const int32_t id = in.id;
    const int32_t pointer = in.pointer;
    if (pointer < 0 || pointer >= kPointerCount)
        return;
    const int32_t x = in.x;
    const int32_t y = in.y;
    PointerRecord& record = m_Pointers[pointer];

    // Starts afresh whatever state the record was in, so nothing of an earlier stroke carries
    // over.
    if (id == qx::kPointerPressEventId) {
        record.originX = record.currentX = x;
        record.originY = record.currentY = y;
        record.state = Tracking;
        record.windowTimer = 0.0f;
        record.direction = None;
        return;
    }

    // Kept up to date in every state, since OnUpdate takes the new origin from here.
    record.currentX = x;
    record.currentY = y;
    if (id == qx::kPointerReleaseEventId) {
        // Only a stroke still Swiping gets a finish. A tap posts nothing, and a reversed stroke
        // has posted two starts and ends without a finish.
        if (record.state == Swiping) {
            InternalPostFinished(record.direction, pointer, x, y);
            record.direction = None;
        }
        record.state = Idle;
        return;
    }

    // A move. Differences in whole pixels, compared as floats, strictly.
    float tx = 0.0f, ty = 0.0f;
    GetSwipeThresholds(tx, ty);
    const float dx = static_cast<float>(x - record.originX);
    const float dy = static_cast<float>(y - record.originY);
    if (record.state == Tracking) {
        int32_t direction = None;
        // The horizontal test comes first, so a diagonal stroke past both thresholds counts as
        // sideways: with both at 30, dx 31 and dy 80 is Right, while dx 30 and dy 0 is still
        // nothing. Y grows downwards, hence Down for a positive dy.
        if (dx > tx)
            direction = Right;
        else if (dx < -tx)
            direction = Left;
        else if (dy > ty)
            direction = Down;
        else if (dy < -ty)
            direction = Up;
        if (direction == None)
            return;
        record.direction = direction;
        // From here on distances count from the point of recognition. A swipe right recognised at
        // x 140 with a threshold of 30 reverses at 109, unless the window has moved the origin
        // since. The record is complete before the event goes out, so a callback that reads it
        // sees the swipe.
        record.originX = x;
        record.originY = y;
        record.state = Swiping;
        record.windowTimer = 0.0f;
        InternalPostStarted(direction, pointer, x, y);
    } else if (record.state == Swiping) {
        int32_t reversed = None;
        // Only the opposite direction counts; a turn to the side leaves the swipe as it is.
        if (record.direction == Left && dx > tx)
            reversed = Right;
        else if (record.direction == Right && dx < -tx)
            reversed = Left;
        else if (record.direction == Up && dy > ty)
            reversed = Down;
        else if (record.direction == Down && dy < -ty)
            reversed = Up;
        if (reversed == None)
            return;
        // The origin and direction stay: nothing more until the release.
        record.state = Cancelled;
        InternalPostStarted(reversed, pointer, x, y);
    }
}

void SwipeGestureDetector::OnUpdate(const qx::Timestep& step)
{
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    for (PointerRecord& record : m_Pointers) {
        // Idle and Cancelled records measure nothing, so their timers stand still.
        if (record.state != Tracking && record.state != Swiping)
            continue;
        record.windowTimer += seconds;
        // The threshold has to be passed within one window. With a timeout of 0.5 s and a
        // threshold of 30, a finger creeping 20 pixels per window never starts a swipe, as its
        // origin keeps catching up. A reversal is measured the same way; the state and direction
        // are kept.
        if (record.windowTimer > m_Timeout) {
            record.originX = record.currentX;
            record.originY = record.currentY;
            record.windowTimer = 0.0f;
        }
    }
}

}  // namespace ui
}  // namespace zarn

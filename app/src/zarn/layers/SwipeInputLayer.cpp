/*
 * Recognises swipes from raw touches and tells its own listeners, while the touches themselves
 * pass on to the layers below. Each tracked pointer has its own track: a press sets the anchor,
 * moves are measured from it, and OnUpdate brings the anchor up to the finger when time runs out.
 * The track's state is idle, pressed or the kind of swipe that has started, and the release uses
 * that kind to post the finish.
 */
#include "zarn/layers/SwipeInputLayer.h"

#include <algorithm>

#include "qx/IEventListener.h"
#include "qx/log/Guard.h"
#include "qx/ui/PointerDispatch.h"
#include "zarn/layers/InputListenerList.h"
#include "zarn/layers/InputLog.h"
#include "zarn/ui/SwipeEvent.h"

namespace zarn {
namespace layers {

namespace {

// The travel a kind qualifies with: distance along its direction, drift
// across it.
bool InternalQualifies(const SwipeInputLayer::SwipeTypeParameters& swipe, int64_t along, int64_t across)
{
    // Both limits are inclusive. With a distance of 50 and a tolerance of 20, 60 along and -15
    // across passes, while 60 along and 25 across fails.
    return along >= swipe.minimumDistance && across >= -swipe.tolerance && across <= swipe.tolerance;
}

}  // namespace

// With the timeout still 0, any update of positive length moves the anchor, so strokes are then
// measured only between updates.
SwipeInputLayer::SwipeInputLayer() : qx::SpriteGraphicsLayer("SpriteGraphicsLayer"), m_GameTimeout(0.0f) {}

SwipeInputLayer::~SwipeInputLayer() {}

// Bad input leaves the kind as it was. A register type of 0 turns the kind off. Changes also reach
// touches already down, as the table is read at each move and release.
void SwipeInputLayer::SetRegisterSwipe(SwipeType type, int registerType, int minimumDistance, int tolerance)
{
    QX_FAIL_COND(static_cast<int>(type) < 0 || static_cast<int>(type) >= kSwipeTypeCount, g_InputWarn, "swipe kind " << static_cast<int>(type));
    QX_FAIL_COND(minimumDistance < 0 || tolerance < 0, g_InputWarn,
                 "distance " << minimumDistance << ", tolerance " << tolerance);
    SwipeTypeParameters& swipe = m_Swipes[type];
    swipe.registerType = registerType;
    swipe.minimumDistance = minimumDistance;
    swipe.tolerance = tolerance;
}

const SwipeInputLayer::SwipeTypeParameters& SwipeInputLayer::GetRegisteredSwipe(SwipeType type) const
{
    static const SwipeTypeParameters kNone;
    QX_FAIL_COND_V(static_cast<int>(type) < 0 || static_cast<int>(type) >= kSwipeTypeCount, g_InputWarn, kNone, "swipe kind " << static_cast<int>(type));
    return m_Swipes[type];
}

void SwipeInputLayer::SetGameTimeout(float seconds)
{
    // The negative test below would let a NaN through, and a timer compared with NaN never runs
    // out.
    QX_FAIL_NOT_FINITE(g_InputWarn, seconds);
    QX_FAIL_COND(seconds < 0.0f, g_InputWarn, seconds << " s");
    m_GameTimeout = seconds;
}

void SwipeInputLayer::AddEventListener(qx::IEventListener* listener)
{
    // Null is kept out because it marks an empty entry in the list. A listener added twice hears
    // each swipe twice.
    QX_FAIL_COND(listener == nullptr, g_InputWarn);
    m_Listeners.push_back(listener);
}

void SwipeInputLayer::RemoveEventListener(qx::IEventListener* listener)
{
    // The posting depth goes along because a post may be walking the list; InternalPostSwipe skips
    // null entries and erases them at its end.
    RemoveInputEventListener(m_Listeners, listener, m_Posting);
}

void SwipeInputLayer::Reset()
{
    for (int pointer = 0; pointer < kPointerCount; ++pointer) {
        const PointerTrack& track = m_Tracks[pointer];
        // Ends swipes that have started, at the last known position. A finger that is only pressed
        // keeps its track and can still start one; for an idle track the release does nothing.
        if (track.state != kPressed)
            OnPointerRelease(qx::PointerReleaseEvent(track.lastX, track.lastY, pointer));
    }
}

bool SwipeInputLayer::OnEvent(const qx::Event& event)
{
    // The handlers' answers are dropped: the layers below steer and press
    // buttons with the same fingers.
    qx::ui::detail::DispatchPointerEvent(*this, event, &SwipeInputLayer::OnPointerPress,
                                         &SwipeInputLayer::OnPointerMove, &SwipeInputLayer::OnPointerRelease,
                                         &SwipeInputLayer::OnPointerCancel);
    return false;
}

bool SwipeInputLayer::OnUpdate(const qx::Timestep& step)
{
    const float seconds = step.GetSeconds();
    for (PointerTrack& track : m_Tracks) {
        if (track.state == kIdle)
            continue;
        track.timer += seconds;
        // A finger that rests past the timeout and then flicks is judged by the flick alone, as
        // travel before the reset no longer counts.
        if (track.timer > m_GameTimeout) {
            // Too slow to be a stroke from here: measure afresh from where
            // the finger is now.
            track.timer = 0.0f;
            track.anchorX = track.lastX;
            track.anchorY = track.lastY;
        }
    }
    return false;
}

void SwipeInputLayer::OnDraw(qx::SpriteGraphics&) {}

bool SwipeInputLayer::OnPointerPress(const qx::PointerPressEvent& event)
{
    if (!InternalIsTrackedPointer(event.GetPointer()))
        return false;
    PointerTrack& track = m_Tracks[event.GetPointer()];
    track.state = kPressed;
    track.anchorX = track.lastX = event.GetX();
    track.anchorY = track.lastY = event.GetY();
    track.timer = 0.0f;
    return false;
}

// The lowest-numbered kind that fits wins, so a diagonal within two kinds' tolerances still gives
// one answer. A move of dx -60, dy 10 is tried as Left with 60 along and 10 across. Up takes -dy,
// as y grows downwards. No fit gives -1.
int SwipeInputLayer::InternalFindSwipe(int64_t dx, int64_t dy) const
{
    for (int type = 0; type < kSwipeTypeCount; ++type) {
        const SwipeTypeParameters& swipe = m_Swipes[type];
        if (swipe.registerType == 0)
            continue;
        bool qualifies = false;
        switch (type) {
        case Left:
            qualifies = InternalQualifies(swipe, -dx, dy);
            break;
        case Right:
            qualifies = InternalQualifies(swipe, dx, dy);
            break;
        case Up:
            qualifies = InternalQualifies(swipe, -dy, dx);
            break;
        default:
            qualifies = InternalQualifies(swipe, dy, dx);
            break;
        }
        if (qualifies)
            return type;
    }
    return -1;
}

bool SwipeInputLayer::OnPointerMove(const qx::PointerMoveEvent& event)
{
    if (!InternalIsTrackedPointer(event.GetPointer()))
        return false;
    PointerTrack& track = m_Tracks[event.GetPointer()];
    track.lastX = event.GetX();
    track.lastY = event.GetY();
    // In 64 bits: touch coordinates far apart must not overflow.
    const int type = InternalFindSwipe(static_cast<int64_t>(track.lastX) - track.anchorX,
                                       static_cast<int64_t>(track.lastY) - track.anchorY);
    // A kind that only recognises catches the stroke without a word, and a
    // touch reports at most one started swipe.
    if (type < 0 || track.state != kPressed ||
        (m_Swipes[type].registerType & SwipeTypeParameters::PostStarted) == 0)
        return false;
    InternalPostSwipe(ui::kSwipeStartedFirstEventId + type, event.GetPointer(), event.GetX(), event.GetY());
    // Set after the post: while listeners hear the start, the track still counts as pressed, and a
    // Reset called by one of them skips it.
    track.state = type;
    track.anchorX = track.lastX;
    track.anchorY = track.lastY;
    track.timer = 0.0f;
    return false;
}

bool SwipeInputLayer::OnPointerRelease(const qx::PointerReleaseEvent& event)
{
    if (!InternalIsTrackedPointer(event.GetPointer()))
        return false;
    PointerTrack& track = m_Tracks[event.GetPointer()];
    // Lifted before any swipe: the track waits for that pointer's next press.
    if (track.state == kPressed || track.state == kIdle)
        return false;
    // Only a kind that posts its start gets into the state, so one registered for the finish alone
    // posts nothing here.
    if ((m_Swipes[track.state].registerType & SwipeTypeParameters::PostFinished) != 0)
        InternalPostSwipe(ui::kSwipeFinishedFirstEventId + track.state, event.GetPointer(), event.GetX(),
                          event.GetY());
    track.state = kIdle;
    return false;
}

bool SwipeInputLayer::OnPointerCancel(const qx::PointerCancelEvent& event)
{
    // A cancelled touch ends its swipe as a lift does, so a started swipe is not left open.
    return OnPointerRelease(qx::PointerReleaseEvent(event.GetX(), event.GetY(), event.GetPointer()));
}

void SwipeInputLayer::InternalPostSwipe(int32_t eventId, int pointer, int x, int y)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // By index: a listener may add listeners while it hears the swipe.
    auto post = [this](const qx::Event& event) {
        // Counts nested posts. Only the outermost one erases, as an inner erase would shift
        // entries under the loop outside it.
        ++m_Posting;
        for (size_t i = 0; i < m_Listeners.size(); ++i) {
            if (m_Listeners[i])
                m_Listeners[i]->OnEvent(event);
        }
        if (--m_Posting == 0)
            m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), nullptr), m_Listeners.end());
    };
    switch (eventId) {
    case ui::SwipeLeftStartedEvent::kEventId:
        return post(ui::SwipeLeftStartedEvent(pointer, fx, fy));
    case ui::SwipeRightStartedEvent::kEventId:
        return post(ui::SwipeRightStartedEvent(pointer, fx, fy));
    case ui::SwipeUpStartedEvent::kEventId:
        return post(ui::SwipeUpStartedEvent(pointer, fx, fy));
    case ui::SwipeDownStartedEvent::kEventId:
        return post(ui::SwipeDownStartedEvent(pointer, fx, fy));
    case ui::SwipeLeftFinishedEvent::kEventId:
        return post(ui::SwipeLeftFinishedEvent(pointer, fx, fy));
    case ui::SwipeRightFinishedEvent::kEventId:
        return post(ui::SwipeRightFinishedEvent(pointer, fx, fy));
    case ui::SwipeUpFinishedEvent::kEventId:
        return post(ui::SwipeUpFinishedEvent(pointer, fx, fy));
    // The ids the callers build leave only the down finish for this case.
    default:
        return post(ui::SwipeDownFinishedEvent(pointer, fx, fy));
    }
}

}  // namespace layers
}  // namespace zarn

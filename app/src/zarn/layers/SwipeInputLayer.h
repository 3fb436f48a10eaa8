#pragma once
// Quick straight finger strokes during a race, reported as swipe events:
// up is the nitro gesture, down the handbrake gesture. Up to five touches
// are followed at once, each on its own; each of the four kinds (left,
// right, up, down) is switched on and tuned separately. A stroke must cover
// its distance within the game timeout, measured from a point the finger
// passed at most that long ago, so slow drags never count.
//
// The driving input layer owns it, registers the kinds and puts it directly
// below itself on the stack. It draws nothing and never consumes an event,
// so every touch reaches the layers below too.
//
// Game thread only; listeners get each swipe before the call that caused it
// returns.

#include <cstdint>
#include <vector>

#include "qx/PointerEvent.h"
#include "qx/SpriteGraphicsLayer.h"

namespace qx {
class IEventListener;
}

namespace zarn {
namespace layers {

class SwipeInputLayer : public qx::SpriteGraphicsLayer {
public:
    enum SwipeType : int { Left = 0, Right = 1, Up = 2, Down = 3 };
    static constexpr int kSwipeTypeCount = 4;
    // Touches with a higher pointer index are ignored.
    static constexpr int kPointerCount = 5;

    // A track's state: a kind (0 to 3) while that swipe is in progress, or
    // one of these.
    static constexpr int kIdle = 5;
    static constexpr int kPressed = 6;

    struct SwipeTypeParameters {
        // Bits of registerType; 0 switches the kind off.
        enum SwipeRegisterType {
            Recognise = 1,
            PostStarted = 2,
            PostFinished = 4,
        };
        int registerType = 0;
        // Screen points of travel along the kind's direction.
        int minimumDistance = 0;
        // Largest drift across that direction, inclusive, in screen points.
        int tolerance = 0;
    };

    struct PointerTrack {
        int state = kIdle;
        // Where the stroke is measured from.
        int anchorX = 0;
        int anchorY = 0;
        int lastX = 0;
        int lastY = 0;
        // Seconds since the anchor was last set.
        float timer = 0.0f;
    };

    SwipeInputLayer();
    ~SwipeInputLayer() override;

    // A kind outside 0 to 3, or a negative distance or tolerance, is refused
    // with a log line.
    void SetRegisterSwipe(SwipeType type, int registerType, int minimumDistance, int tolerance);
    const SwipeTypeParameters& GetRegisteredSwipe(SwipeType type) const;

    // Seconds a stroke may take. NaN and negative values are refused with a
    // log line.
    void SetGameTimeout(float seconds);
    float GetGameTimeout() const { return m_GameTimeout; }

    // No check for duplicates: a listener added twice hears every swipe
    // twice. Not owned. Null is refused with a log line.
    void AddEventListener(qx::IEventListener* listener);
    // Takes every entry of the listener out (none present is no error);
    // safe while the layer posts: one taken out hears nothing more.
    void RemoveEventListener(qx::IEventListener* listener);

    // Ends every stroke in progress as if its finger were lifted where it
    // last was (posting the finished events that are registered); touches
    // pressed without a recognised swipe stay as they are.
    void Reset();

    // Pointer events 1 to 4 go to their handlers; everything else is
    // ignored. Always false.
    bool OnEvent(const qx::Event& event) override;
    // Advances the stroke timers; false.
    bool OnUpdate(const qx::Timestep& step) override;
    using qx::SpriteGraphicsLayer::OnDraw;
    // Nothing: the gestures have no picture.
    void OnDraw(qx::SpriteGraphics& graphics) override;

    bool OnPointerPress(const qx::PointerPressEvent& event);
    bool OnPointerMove(const qx::PointerMoveEvent& event);
    bool OnPointerRelease(const qx::PointerReleaseEvent& event);
    bool OnPointerCancel(const qx::PointerCancelEvent& event);

    // Index 0 to 4.
    const PointerTrack& GetPointerTrack(int pointer) const { return m_Tracks[pointer]; }

private:
    static bool InternalIsTrackedPointer(int pointer) { return pointer >= 0 && pointer < kPointerCount; }
    // The first registered kind, in the order left, right, up, down, that
    // the travel (dx, dy) qualifies for, or -1.
    int InternalFindSwipe(int64_t dx, int64_t dy) const;
    void InternalPostSwipe(int32_t eventId, int pointer, int x, int y);

    float m_GameTimeout;
    // Entries taken out while posting are left null until the walk ends.
    std::vector<qx::IEventListener*> m_Listeners;
    int m_Posting = 0;
    PointerTrack m_Tracks[kPointerCount];
    SwipeTypeParameters m_Swipes[kSwipeTypeCount];
};

}  // namespace layers
}  // namespace zarn

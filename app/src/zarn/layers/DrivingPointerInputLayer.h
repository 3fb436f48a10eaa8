#pragma once
// The base of every driving input layer: it hands driving input events to
// its listeners (the player's car controller and the HUD, which register
// themselves), owns the swipe layer and keeps it directly below itself on
// the stack, posts the nitro and gadget events of the HUD's buttons, and
// remembers the one touch the HUD has claimed for its own buttons. The
// concrete layer lays out its touch regions and decides what they post.
//
// During a race the stack holds, from the bottom: race layer, game
// interface, HUD, swipe layer, this layer. Neither input layer consumes a
// touch, so the HUD sees every one.
//
// Game thread only. Built once per race by the race's loader task, inserted
// once and removed once; it is not inserted again after a removal (the swipe
// layer is let go then). Listeners are not owned: each outlives the race or
// leaves before it dies (RemoveEventListener).

#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/ui/UILayer.h"
#include "zarn/powerups/ids/PowerUpID.h"

namespace qx {
class IEventListener;
}

namespace zarn {
namespace debug {
class Tweaks;
}

namespace layers {

class SwipeInputLayer;

class DrivingPointerInputLayer : public qx::ui::UILayer {
public:
    // The swipe distances, tolerances and timeout, and the handbrake-by-swipe
    // flag, are read from the tuning table (the game's one table unless a
    // test hands its own, which must outlive the layer).
    explicit DrivingPointerInputLayer(const debug::Tweaks* tweaks = nullptr);
    ~DrivingPointerInputLayer() override;

    // Appends the listener (no check for duplicates) and registers it with
    // the swipe layer too, so one registration brings both driving and
    // swipe events. Null is refused with a log line.
    void AddEventListener(qx::IEventListener* listener);
    // Takes every entry of the listener out, here and on the swipe layer
    // (none present is no error): a listener that dies before the layer
    // leaves first. Safe while the layer posts: a listener taken out hears
    // nothing more, the others hear the event as before.
    void RemoveEventListener(qx::IEventListener* listener);
    // Every listener in registration order, whatever each answers; nothing
    // while muted.
    void PostEvent(const qx::Event& event);
    // Muted, the layer posts nothing (the touches still move its regions):
    // the test driver that drives the player's car in place of a person
    // (autodrive) must not have the device's tilt steer against it.
    void SetMuted(bool muted) { m_Muted = muted; }
    bool IsMuted() const { return m_Muted; }

    // The HUD's nitro button: event 1013.
    void ToggleNitro();
    // The HUD's gadget buttons: the gadget's start event (1014 to 1019).
    // The nitro (3) goes through ToggleNitro and, like any number that is
    // no gadget, posts nothing.
    void StartPowerUp(powerups::PowerUpID powerUp);

    // The HUD claimed this touch for one of its buttons: it is ignored from
    // now on, and OnInvalidPointer stops what it started (even when it was
    // already the ignored one).
    void SetInvalidPointerId(int pointer);
    // Forgets the ignored touch only when it is this one.
    void ClearInvalidPointerId(int pointer);
    // -1 when none.
    int GetInvalidPointerId() const { return m_InvalidPointerId; }

    // The game is paused: no touch is ignored any more, the concrete layer
    // lets go of what it holds and strokes in progress end.
    void Reset();

    // Insertion registers the swipe kinds and puts the swipe layer directly
    // below; removal takes the swipe layer off the stack and lets it go.
    // Every event then goes to the widget tree, whose answer this is.
    bool OnEvent(const qx::Event& event) override;

    // Each concrete layer lays out its own touch regions.
    void SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation) override = 0;

    // The pause screens closed under manual acceleration: bring the
    // acceleration in line with the touch regions.
    virtual void ManualControlSet() = 0;

    // Empty after removal from the stack.
    const boost::shared_ptr<SwipeInputLayer>& GetSwipeInputLayer() const { return m_SwipeLayer; }

protected:
    // Release whatever the concrete layer holds pressed.
    virtual void OnReset() = 0;
    // That touch has just been claimed by the HUD: stop what it started.
    virtual void OnInvalidPointer(int pointer) = 0;

    const debug::Tweaks& GetTweaks() const { return *m_Tweaks; }

private:
    void OnLayerInserted();
    void OnLayerRemoved();

    const debug::Tweaks* m_Tweaks;
    // Entries taken out while posting are left null until the walk ends.
    std::vector<qx::IEventListener*> m_Listeners;
    int m_Posting = 0;
    boost::shared_ptr<SwipeInputLayer> m_SwipeLayer;
    int m_InvalidPointerId;
    bool m_Muted = false;
};

}  // namespace layers
}  // namespace zarn

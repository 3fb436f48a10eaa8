#pragma once
// The game's driving input layer: the device's tilt steers (one steering
// event every update), and three invisible screen regions drive:
//
//     +-----------+-----------+
//     | HandBrake |  (none)   |   top third
//     +-----------+-----------+
//     |   Brake   | Accelerate|   bottom two thirds
//     +-----------+-----------+
//
// It draws nothing: the buttons the player sees belong to the HUD below it.
// The handbrake region posts only when the handbrake does not come from the
// downward swipe (the tuning flag "Controls/Swipe triggers handbrake").
// Whether acceleration is automatic is the car controller's business: the
// accelerate region posts its events either way.
//
// Game thread only; built by the race's loader task, oriented by the stack
// on insertion and on every orientation change. The regions' pressed states
// live in the region widgets; the layer keeps no other state.

#include <boost/shared_ptr.hpp>

#include "zarn/layers/DrivingPointerInputLayer.h"

namespace general {
namespace ui {
class SloppyButton;
}
}  // namespace general

namespace zarn {
namespace layers {

class DeviceInputLayer : public DrivingPointerInputLayer {
public:
    // See DrivingPointerInputLayer for the tuning table.
    explicit DeviceInputLayer(const debug::Tweaks* tweaks = nullptr);
    ~DeviceInputLayer() override;

    // Samples the game accelerometer and posts the steering event with its
    // angle as read (no filtering, dead zone or clamping here: the receivers
    // do that). False; the regions need no update.
    bool OnUpdate(const qx::Timestep& step) override;
    // Takes the orientation's size (W x H), then: handbrake 0, 0, W/2, H/3;
    // brake 0, H/3, W/2, H - H/3; accelerate W/2, H/3, W/2, H - H/3, in
    // whole points. The rest of the top belongs to no region.
    void SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation) override;
    using DrivingPointerInputLayer::OnDraw;
    // Nothing: the regions are never visible.
    void OnDraw(qx::SpriteGraphics& graphics) override;

    // Pressed by a touch that is not the ignored one: start accelerating;
    // held by the ignored touch: nothing; otherwise (no touch, or one
    // dragged off the region): stop.
    void ManualControlSet() override;

    // The region callbacks.
    void StartAccelerating();
    void StopAccelerating();
    void StartBraking();
    void StopBraking();
    void StartHandBraking();
    void StopHandBraking();

    const boost::shared_ptr<general::ui::SloppyButton>& GetAccelerateRegion() const { return m_AccelerateRegion; }
    const boost::shared_ptr<general::ui::SloppyButton>& GetBrakeRegion() const { return m_BrakeRegion; }
    const boost::shared_ptr<general::ui::SloppyButton>& GetHandBrakeRegion() const { return m_HandBrakeRegion; }

protected:
    // Pausing: the accelerate and brake regions go idle and forget their
    // touch (posting their stop events if pressed); so does the handbrake
    // region unless the handbrake comes from the swipe.
    void OnReset() override;
    // The HUD claimed a touch: each region it holds posts its stop event at
    // once, but keeps the touch, so its release posts the stop again.
    void OnInvalidPointer(int pointer) override;

private:
    bool InternalHandBrakeBySwipe() const;
    // Held by some touch that is not the ignored one.
    bool InternalHeldByValidPointer(const general::ui::SloppyButton& region) const;
    static void InternalIdle(general::ui::SloppyButton& region);

    boost::shared_ptr<general::ui::SloppyButton> m_AccelerateRegion;
    boost::shared_ptr<general::ui::SloppyButton> m_BrakeRegion;
    boost::shared_ptr<general::ui::SloppyButton> m_HandBrakeRegion;
};

}  // namespace layers
}  // namespace zarn

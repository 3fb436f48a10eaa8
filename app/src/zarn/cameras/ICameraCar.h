#pragma once
// What the views of the player's car read of the car's simulation every
// frame: its speed along its heading, its engine and its controls. The
// car's simulation component implements it; the views find it among the
// car actor's components when they are given the actor.

namespace zarn {
namespace cameras {

class ICameraCar {
public:
    // The control inputs, as the vehicle input state numbers them.
    enum Input : int {
        kInputThrottle = 0,
        kInputBrake = 1,
        kInputHandbrake = 2,
        kInputReverse = 3,
    };

    virtual ~ICameraCar() = default;

    // Metres per second along the car's heading; negative when reversing.
    virtual float GetForwardSpeed() const = 0;
    // The engine's top speed in metres per second.
    virtual float GetScaledMaxSpeed() const = 0;
    // The clutch is in during a gear change.
    virtual bool IsChangingGear() const = 0;
    virtual bool IsNitroActive() const = 0;
    virtual bool IsOverdriveActive() const = 0;
    // 0 to 1 for the inputs above.
    virtual float GetInput(Input input) const = 0;
    // A grounded wheel touches off-road ground.
    virtual bool IsOffroad() const = 0;
    // The car's driver suffers a spike strip; false without a driver.
    virtual bool IsDriverAffectedBySpikeStrip() const = 0;
};

}  // namespace cameras
}  // namespace zarn

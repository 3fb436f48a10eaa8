#pragma once
// How the player holds the device, as the game's accelerometer reports it:
// the roll and the pitch in degrees. The horizon tilt reads it every frame.
// Implemented over the platform's accelerometer by the car controls; tests
// give fixed values.

namespace zarn {
namespace cameras {

class IDeviceTilt {
public:
    virtual ~IDeviceTilt() = default;

    // Degrees; 0 level.
    virtual float GetRoll() const = 0;
    // Degrees; 0 lying flat, 90 upright.
    virtual float GetPitch() const = 0;
};

}  // namespace cameras
}  // namespace zarn

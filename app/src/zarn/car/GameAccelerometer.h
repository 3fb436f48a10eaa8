#pragma once
// The device's tilt as the game steers by: one sample of the device
// accelerometer per Update, turned into the roll angle in degrees.
//
// Thread and owner: the one instance is made by the first
// GetGameAccelerometer call (the application's start-up) and deleted by the
// engine's ordered shutdown; Update and the angle belong to the game thread
// (the driving input layer samples once per frame).

#include "vectormath/Vector3.h"

namespace zarn {
namespace car {

class GameAccelerometer {
public:
    // Readings per second asked of the device: the weakest devices (tier 0)
    // cannot spare the main thread for more.
    static constexpr float kReadingsPerSecond = 30.0f;
    static constexpr float kWeakDeviceReadingsPerSecond = 15.0f;
    // Below this length (in g) the reading carries no usable direction.
    static constexpr float kMinimumReadingLength = 0.15f;
    // The angle of a reading too weak to use, and before any reading: the
    // steering receivers treat the end of the range as "no tilt known".
    static constexpr float kWeakReadingAngleDegrees = -90.0f;

    // Made on the first call for the device's performance tier; null once
    // the engine has shut down.
    static GameAccelerometer* GetGameAccelerometer();

    // Sets the installed device accelerometer's reading rate for the tier
    // (0 weakest to 3) and keeps only the newest reading. The game uses
    // GetGameAccelerometer; tests build their own.
    explicit GameAccelerometer(int deviceTier);
    virtual ~GameAccelerometer();

    GameAccelerometer(const GameAccelerometer&) = delete;
    GameAccelerometer& operator=(const GameAccelerometer&) = delete;

    // Takes the newest device reading, if one has come since the last call,
    // and stores its angle. No device, no new reading, or a reading that is
    // not finite (refused with a log line) keep the angle of the last good
    // one.
    virtual void Update();

    // The angle stored by the last good reading, -90 to 90 degrees.
    float GetDrivingAngleDegrees() const { return m_DrivingAngleDegrees; }

    // acos(x / |a|) in degrees minus 90, or -90 when |a| <= 0.15 g: 0 with
    // the device flat or upright, towards +-90 as it rolls onto an edge.
    static float DrivingAngleDegrees(const Vectormath::Aos::Vector3& acceleration);

private:
    float m_DrivingAngleDegrees;
};

}  // namespace car
}  // namespace zarn

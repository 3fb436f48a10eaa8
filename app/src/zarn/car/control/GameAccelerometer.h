#pragma once
// The device's tilt as the game reads it: one sample of the device
// accelerometer per Update, turned into the roll (the tilt steering angle)
// and the pitch of the device, in degrees. The driving input layer posts
// the driving angle as its steering event; the horizon-tilt camera effect
// reads the roll and the pitch.
//
// Thread and owner: the one instance is made by the first
// GetGameAccelerometer call (the application's start-up) and deleted by the
// engine's ordered shutdown; Update and the angles belong to the game
// thread (the driving input layer samples once per frame).

#include <cstdint>

#include "qx/Accelerometer.h"
#include "qx/log/LogBuffer.h"
#include "vectormath/Vector3.h"

namespace zarn {
namespace car {

class GameAccelerometer : public qx::Accelerometer {
public:
    // Readings per second asked of the device: the weakest devices (tier 0)
    // cannot spare the main thread for more.
    static constexpr float kReadingsPerSecond = 30.0f;
    static constexpr float kWeakDeviceReadingsPerSecond = 15.0f;
    // Below this length (in g) the reading carries no usable direction.
    static constexpr float kMinimumReadingLength = 0.15f;
    // The roll of a reading too weak to use, and before any reading: the
    // steering receivers treat the end of the range as "no tilt known".
    static constexpr float kWeakReadingAngleDegrees = -90.0f;

    // Made on the first call for the device's performance tier; null once
    // the engine has shut down.
    static GameAccelerometer* GetGameAccelerometer();

    // Builds the engine's sampler, then Initialize for the tier (0 weakest
    // to 3). The game uses GetGameAccelerometer; tests build their own.
    explicit GameAccelerometer(int deviceTier);
    virtual ~GameAccelerometer();

    GameAccelerometer(const GameAccelerometer&) = delete;
    GameAccelerometer& operator=(const GameAccelerometer&) = delete;

    // Sets the installed device accelerometer's reading rate for the tier
    // and keeps only its newest reading.
    void Initialize(int deviceTier);

    // Takes the newest device reading, if one has come since the last call,
    // and stores its roll as the driving angle. No device, no new reading,
    // or a reading that is not finite (refused with a log line) keep the
    // angle of the last good one.
    virtual void Update();

    // The roll stored by the last good reading, -90 to 90 degrees.
    float GetDrivingAngleDegrees() const { return m_DrivingAngleDegrees; }
    // Of the last good reading: acos(x / |a|) in degrees minus 90, or -90
    // when |a| <= 0.15 g (free fall, or no reading yet).
    float GetRoll() const { return RollDegrees(m_LastGoodReading); }
    // acos(-z / |a|) in degrees, or 0 when |a| <= 0.15 g: 0 lying flat, 90
    // held upright.
    float GetPitch() const { return PitchDegrees(m_LastGoodReading); }

    static float RollDegrees(const Vectormath::Aos::Vector3& acceleration);
    static float PitchDegrees(const Vectormath::Aos::Vector3& acceleration);
    // The old name of RollDegrees, kept for the callers that steer by it.
    static float DrivingAngleDegrees(const Vectormath::Aos::Vector3& acceleration)
    {
        return RollDegrees(acceleration);
    }

private:
    int32_t m_HistoryIndex;
    float m_RollHistory[1];
    float m_DrivingAngleDegrees;
    qx::log::LogBuffer m_Log;
    // The sampler keeps whatever the device gave; the angles use only the
    // last reading that was finite.
    Vectormath::Aos::Vector3 m_LastGoodReading;
};

}  // namespace car
}  // namespace zarn

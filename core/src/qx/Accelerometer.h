#pragma once
// The latest reading of the device's acceleration, for tilt steering. One
// sample per frame is taken from the platform accelerometer, so the game
// always sees the newest reading.

#include "vectormath/Vector3.h"

namespace qx {

class Accelerometer {
public:
    // Device types 1 to 4 (the older, slower devices) sample at 30 Hz, all
    // others at 60 Hz.
    explicit Accelerometer(int deviceType);

    void Update();
    const Vectormath::Aos::Vector3& GetAcceleration() const { return m_Acceleration; }

private:
    Vectormath::Aos::Vector3 m_Acceleration;
};

}  // namespace qx

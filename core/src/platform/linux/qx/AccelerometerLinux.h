#pragma once
// The accelerometer of the Linux build. The machine has no motion sensor:
// readings come from an input source (a script in headless runs, keys in a
// window) through OnAcceleration, on the thread that plays the device's main
// thread. Everything after that point is what a device does: the ring, its
// lock, the timing and the turning to the screen's orientation.

#include <boost/circular_buffer.hpp>

#include "qx/IAccelerometer.h"
#include "qx/ThreadLock.h"

namespace qx {

class AccelerometerLinux : public IAccelerometer {
public:
    // The largest ring the accelerometer accepts.
    static constexpr int32_t kMaxBufferSize = 134217727;

    AccelerometerLinux();

    static AccelerometerLinux& GetAccelerometerLinux();

    void SetOrientation(const boost::shared_ptr<Orientation>& orientation) override;
    boost::shared_ptr<Orientation> GetOrientation() const override;
    void SetFrequency(float hz) override;
    float GetFrequency() const override;
    void SetBufferSize(int32_t size) override;
    int32_t GetSamples(int32_t count, AccelerationSample* out) override;

    // One reading from the input source: its timestamp in seconds and the
    // acceleration as the device reports it. Ignored while readings are
    // stopped (frequency 0), as a device delivers nothing then.
    void OnAcceleration(double timestampSeconds, double x, double y, double z);

    // Sources pace their readings by this interval (0 when stopped).
    double GetUpdateIntervalSeconds() const;

private:
    mutable ThreadLock m_Lock;
    boost::circular_buffer<AccelerationSample> m_Buffer;
    double m_LastTime = 0.0;
    double m_UpdateInterval = 0.0;
    bool m_Delivering = false;
    boost::shared_ptr<Orientation> m_Orientation;
};

}  // namespace qx

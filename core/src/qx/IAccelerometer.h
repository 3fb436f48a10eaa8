#pragma once
// The device accelerometer as the engine sees it: readings arrive on the
// main thread, the game takes them on the game thread, turned to match the
// screen's orientation, through a small ring of samples under one lock.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "vectormath/Vector3.h"

namespace qx {

class Orientation;

struct AccelerationSample {
    int32_t time = 0;  // milliseconds since the reading before it (0 if not later)
    Vectormath::Aos::Vector3 acceleration;
};

class IAccelerometer {
public:
    virtual ~IAccelerometer() {}

    virtual void SetOrientation(const boost::shared_ptr<Orientation>& orientation) = 0;
    virtual boost::shared_ptr<Orientation> GetOrientation() const = 0;
    // Readings per second; 0 stops the readings.
    virtual void SetFrequency(float hz) = 0;
    virtual float GetFrequency() const = 0;
    // How many samples the ring keeps.
    virtual void SetBufferSize(int32_t size) = 0;
    // Moves up to `count` samples, oldest first and turned to the
    // orientation, into `out`; returns how many.
    virtual int32_t GetSamples(int32_t count, AccelerationSample* out) = 0;

    // The device accelerometer; null on a device without one. The host
    // installs its accelerometer when it starts (a machine without a motion
    // sensor installs one fed by its input source).
    static IAccelerometer* GetAccelerometer();
    static void SetAccelerometer(IAccelerometer* device);
};

}  // namespace qx

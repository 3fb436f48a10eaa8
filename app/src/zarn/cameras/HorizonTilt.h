#pragma once
// A roll of the camera that follows the device's roll, so that the horizon
// banks with the player's hands. The roll is low-pass filtered and mixed
// with the previous tilt, and applies fully with the device upright and not
// at all with it lying flat. A weight fades the whole effect in and out;
// the camera manager applies tilt x weight x the view's own scale.
//
// Owner and thread: held by a shared pointer by the camera manager; game
// thread only.

#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"

namespace zarn {
namespace cameras {

class IDeviceTilt;

class HorizonTilt {
public:
    // Every value 0; no device, so the tilt stays 0 until one is given.
    HorizonTilt();

    // The device whose roll and pitch are followed; null reads as a device
    // lying flat and level.
    void SetDeviceTilt(const boost::shared_ptr<const IDeviceTilt>& device) { m_Device = device; }

    // weight moves toward target at rate per second from the next update.
    // A non-finite or negative value is refused with a log line.
    void SetTargetWeight(float target, float rate);

    // A reading of the device that is not finite is refused with a log line
    // and the tilt keeps its value (the weight still moves).
    void Update(qx::Timestep step);

    float GetTilt() const { return tilt; }
    float GetWeight() const { return weight; }
    float GetTargetWeight() const { return targetWeight; }
    float GetFilteredRoll() const { return filteredRoll; }

private:
    float tilt;          // radians
    float filteredRoll;  // degrees
    float weight;
    float targetWeight;
    float weightRate;    // per second
    boost::shared_ptr<const IDeviceTilt> m_Device;
};

}  // namespace cameras
}  // namespace zarn

#pragma once
// What the race cameras read of the race around them: the device's
// performance tier, whether the race's local driver holds a spike strip
// ready to drop, and the race's drivers. The race layer implements it for
// the running race; a camera without one behaves as on a capable device
// with no race running.

#include <vector>

#include <boost/shared_ptr.hpp>

namespace zarn {
namespace cameras {

class ICameraDriver;

class ICameraRace {
public:
    typedef std::vector<boost::shared_ptr<ICameraDriver>> DriverList;

    virtual ~ICameraRace() = default;

    // 0 (the lowest) to 3.
    virtual int GetTier() const = 0;
    // The local driver's spike strip is active and not yet deployed.
    virtual bool IsLocalSpikeStripReady() const = 0;
    // Every driver of the race, in the race's order.
    virtual DriverList GetDrivers() const = 0;
};

}  // namespace cameras
}  // namespace zarn

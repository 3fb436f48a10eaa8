#include "qx/IAccelerometer.h"

#include <atomic>

namespace qx {

namespace {
// Installed by the host once at start-up, read from the game thread.
std::atomic<IAccelerometer*> s_Device{nullptr};
}  // namespace

IAccelerometer* IAccelerometer::GetAccelerometer()
{
    return s_Device.load();
}

void IAccelerometer::SetAccelerometer(IAccelerometer* device)
{
    s_Device.store(device);
}

}  // namespace qx

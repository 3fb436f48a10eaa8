#include "zarn/track/ISimulationHost.h"

#include <atomic>

namespace zarn {
namespace track {

namespace {

// Put in place on the thread that makes the application and read by the
// game thread and the loader's worker.
std::atomic<ISimulationHost*> g_Host{nullptr};

}  // namespace

ISimulationHost* GetSimulationHost()
{
    return g_Host.load(std::memory_order_acquire);
}

void SetSimulationHost(ISimulationHost* host)
{
    g_Host.store(host, std::memory_order_release);
}

}  // namespace track
}  // namespace zarn

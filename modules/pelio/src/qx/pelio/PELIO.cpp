#include "qx/pelio/PELIO.h"

#include <atomic>

#include "qx/Platform.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

namespace {

// Read by every thread that logs a record, written by Init (start-up) and
// Shutdown (destruction).
std::atomic<PELIO*> g_Module{nullptr};

}  // namespace

PELIO::PELIO(bool setUp) : m_SetUp(setUp)
{
}

PELIO::~PELIO() = default;

PELIO& PELIO::GetPELIO()
{
    // Never destroyed: a record logged while static objects are torn down
    // still finds a module to ignore it.
    static PELIO* const kDefault = new PELIO(false);
    PELIO* module = g_Module.load(std::memory_order_acquire);
    return module ? *module : *kDefault;
}

bool PELIO::Init()
{
    return Init(Platform::GetPlatform().GetDeviceFreeSpace());
}

bool PELIO::Init(uint32_t freeSpaceMiB)
{
    if (g_Module.load(std::memory_order_acquire))
        return true;
    QX_FAIL_COND_V(freeSpaceMiB < kMinimumFreeSpaceMiB, g_PELIOWarn, false,
                   "not set up with " << freeSpaceMiB << " MiB free");
    g_Module.store(new PELIO(true), std::memory_order_release);
    return true;
}

void PELIO::Shutdown()
{
    delete g_Module.exchange(nullptr, std::memory_order_acq_rel);
}

bool PELIO::ShowMoreGames(const String& localeCode, const boost::function<void()>&)
{
    QX_LOG(g_PELIOWarn) << "PELIO: no more-games page to show (" << localeCode << "); the service is offline\n";
    return false;
}

void PELIO::LogOrvoServer(int32_t code, int32_t key, const String& value)
{
    LogOrvoServer(code, key, value, 0, String());
}

void PELIO::LogOrvoServer(int32_t code, int32_t key1, const String& value1, int32_t key2, const String& value2)
{
    if (!m_SetUp)
        return;
    m_UsageStore.Add(UsageRecord(code, key1, value1, key2, value2));
}

UsageStore::RecordList PELIO::GetUsageRecords() const
{
    return m_UsageStore.GetRecords();
}

}  // namespace pelio
}  // namespace qx

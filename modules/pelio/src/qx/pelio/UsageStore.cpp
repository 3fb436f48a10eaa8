/*
 * Holds usage records in memory in order of arrival, behind one lock, until the whole batch is
 * taken.
 */
#include "qx/pelio/UsageStore.h"

#include <utility>

#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

void UsageStore::Add(const UsageRecord& record)
{
    ThreadLockGuard guard(m_Lock);
    if (static_cast<int>(m_Records.size()) >= kMaxRecords) {
        QX_LOG(g_PELIOWarn) << "UsageStore: full at " << kMaxRecords << " records, dropped the oldest (code "
                            << m_Records.front().code << ")\n";
        m_Records.erase(m_Records.begin());
    }
    m_Records.push_back(record);
}

UsageStore::RecordList UsageStore::GetRecords() const
{
    ThreadLockGuard guard(m_Lock);
    return m_Records;
}

UsageStore::RecordList UsageStore::TakeRecords()
{
    ThreadLockGuard guard(m_Lock);
    RecordList taken;
    // Swapping with an empty list empties the store in the same locked step, so a record added
    // afterwards falls into the next batch.
    taken.swap(m_Records);
    return taken;
}

}  // namespace pelio
}  // namespace qx

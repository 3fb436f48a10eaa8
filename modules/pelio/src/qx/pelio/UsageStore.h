#pragma once
// The service module's local store of usage and analytics records: what
// the game reported since the last upload, oldest first. The uploader takes
// the whole batch at once; until then the records stay here.
//
// Records arrive from the game thread and from the event loader's worker
// task, and the uploader takes them on the main thread, so every call holds
// the store's lock.

#include <cstdint>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"

namespace qx {
namespace pelio {

// One record: its code and up to two pairs of a key and a text. A record of
// one pair has the second key 0 and an empty second text.
struct UsageRecord {
    UsageRecord() = default;
    UsageRecord(int32_t code_, int32_t key1_, const String& value1_, int32_t key2_ = 0, const String& value2_ = String())
        : code(code_), key1(key1_), value1(value1_), key2(key2_), value2(value2_)
    {
    }

    int32_t code = 0;
    int32_t key1 = 0;
    String value1;
    int32_t key2 = 0;
    String value2;

    bool operator==(const UsageRecord& other) const
    {
        return code == other.code && key1 == other.key1 && value1 == other.value1 && key2 == other.key2 &&
               value2 == other.value2;
    }
};

class UsageStore {
public:
    using RecordList = orvostl::vector<UsageRecord>;

    // A device that never gets to upload must not fill its memory with
    // records: past this many the oldest go first.
    static constexpr int kMaxRecords = 1024;

    UsageStore() = default;
    UsageStore(const UsageStore&) = delete;
    UsageStore& operator=(const UsageStore&) = delete;

    // Keeps the record; when the store is full the oldest is dropped, with
    // a log line naming its code.
    void Add(const UsageRecord& record);

    // A copy of the records kept, oldest first.
    RecordList GetRecords() const;
    // The records kept, oldest first; the store is empty afterwards.
    RecordList TakeRecords();

private:
    mutable ThreadLock m_Lock;
    RecordList m_Records;
};

}  // namespace pelio
}  // namespace qx

#pragma once
// The local store of tracked analytics events: one SQLite table,
// "trackingdb", in the documents folder under "<sellId>_trackingdb.sqlite",
// or "trackingdb.sqlite" when there is no user record or its sell id is -1
// (logged). A new record's sell id is 0, so until the device registration
// answers the file is "0_trackingdb.sqlite". The path is fixed by the
// first operation after Reset. Every operation opens the file, does
// its work and closes it again; every value is bound, never written into
// the statement's text.
//
// A file at the path that is not a store of this table (junk, another
// database) is moved aside to "<path>.bad" and a new store is made.
//
// Main thread only (the controller's tick and the library's answers).

#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "qx/pelio/OrvoMTX_Network.h"

namespace qx {
namespace pelio {

// One stored event: its row and its columns as texts (numbers decimal).
struct TrackedEvent {
    int64_t rowid = 0;
    Dictionary fields;
};

class TrackingStore {
public:
    // Inserts stop once the store holds more than this many rows.
    static constexpr int kMaxRows = 10000;
    // The disabled-event purge reads at most this many rows.
    static constexpr int kPurgeScanRows = 1000;

    TrackingStore() = default;
    TrackingStore(const TrackingStore&) = delete;
    TrackingStore& operator=(const TrackingStore&) = delete;

    // Forgets the path and the prepared flag (the controller's Start); the
    // next operation fixes the path from these.
    void Reset(const std::string& documentPath, const boost::function<int32_t()>& sellId);

    // Prepares the file; false (logged) when no usable store could be made.
    bool CreateDB();
    // Appends the events (the column names as keys) in list order; returns
    // the rows inserted.
    int InsertEvents(const std::vector<Dictionary>& events);
    int GetCount();
    // The next events to upload: by priority, session, step and row.
    std::vector<TrackedEvent> SelectEvents(int limit);
    // Deletes exactly these rows, in one transaction; returns the count
    // deleted, -1 on failure (nothing deleted then).
    int DeleteEvents(const std::vector<int64_t>& rowids);
    // Deletes the events of every type among the first rows that `allow`
    // rejects; does nothing unless the store was prepared in this run.
    void RemoveDisabledEvents(const boost::function<bool(int32_t eventType)>& allow);

    const std::string& GetPath() const { return dbPath; }
    bool IsCreated() const { return bDBCreated; }

private:
    std::string dbPath;
    bool bDBCreated = false;
    std::string m_DocumentPath;
    boost::function<int32_t()> m_SellId;
};

}  // namespace pelio
}  // namespace qx

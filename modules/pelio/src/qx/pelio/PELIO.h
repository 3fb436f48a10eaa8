#pragma once
// The promotion and analytics service module as the game sees it: one
// object, reached through GetPELIO, that takes the game's usage and
// analytics records and keeps them in its local usage store until they are
// uploaded to the maker's analytics service.
//
// Before Init, and after Shutdown, GetPELIO answers a do-nothing default
// that ignores every record, so callers never test for the module.
//
// Threads: Init runs once during the application's start-up (its worker
// task, before any race loads), Shutdown at its destruction while the game
// thread is parked. LogOrvoServer may be called from the game thread and
// from the event loader's worker task; the store takes its own lock.

#include <cstdint>

#include <boost/function.hpp>

#include "qx/QXString.h"
#include "qx/pelio/UsageStore.h"

namespace qx {
namespace pelio {

class PELIO {
public:
    // The module keeps its records on the device: with less free space than
    // this it is not set up at all.
    static constexpr uint32_t kMinimumFreeSpaceMiB = 2;

    virtual ~PELIO();

    PELIO(const PELIO&) = delete;
    PELIO& operator=(const PELIO&) = delete;

    // The set-up module, or the do-nothing default.
    static PELIO& GetPELIO();

    // Sets the module up once, unless the documents folder's file system has
    // less than kMinimumFreeSpaceMiB free (then GetPELIO keeps answering the
    // default). True when the module is set up after the call.
    static bool Init();
    // The same with the free space given, in MiB (the platform's count).
    static bool Init(uint32_t freeSpaceMiB);
    // Deletes the set-up module with the records it still holds; GetPELIO
    // answers the default again. Nothing happens before Init.
    static void Shutdown();

    // One record: the one-pair form is the two-pair form with a second key
    // 0 and an empty second text. The default ignores records.
    virtual void LogOrvoServer(int32_t code, int32_t key, const String& value);
    virtual void LogOrvoServer(int32_t code, int32_t key1, const String& value1, int32_t key2, const String& value2);

    // Opens the maker's more-games page in the language of the game code
    // ("en", "fr", ...); onExited is called on the game thread when the
    // page closes. True when the page opened. This build has no page to
    // show (the service is offline): it answers false, with a log line,
    // and never calls back.
    virtual bool ShowMoreGames(const String& localeCode, const boost::function<void()>& onExited);

    // The records kept for the next upload, oldest first; none for the
    // default.
    UsageStore::RecordList GetUsageRecords() const;

    // True for the set-up module, false for the default.
    bool IsSetUp() const { return m_SetUp; }

protected:
    explicit PELIO(bool setUp);

private:
    bool m_SetUp;
    UsageStore m_UsageStore;
};

}  // namespace pelio
}  // namespace qx

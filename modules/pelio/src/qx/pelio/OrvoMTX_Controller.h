#pragma once
// The single engine of the service library: the queue of requests waiting
// for the maker's servers, the queue of answers waiting for the library's
// handlers, the watchdog that turns a silent server into an error, the
// pacing of analytics uploads and the tracking store. It does nothing
// between ticks: Run is one tick, called on the main thread by the own
// timer (ControllerTimer posts it) or by the host's per-frame driver.
//
// Threads: Run, the network poll, the store and the answers run on the
// main thread. addState, getNextRequestId, ReleaseRequestId, QueueRequest,
// the cancels and the request-queue queries may also be called from the
// library's callers' threads: each of them and the whole tick hold the
// controller's one (recursive) lock, so a handler called from the tick may
// call them too. Handlers must not wait for another thread that calls them.
//
// Uploads: every stored text goes into the body as UTF-8 (a row whose text
// is not is mended, each bad run becoming U+FFFD, with a log line), so the
// body is always JSON our own reader takes. When the tracking service
// answers an upload with a refusal of its content (a JSON answer with a
// negative "resultCode"), the rows are not simply offered again first:
// the refused batch is tried again in halves, each half on its own, until
// the rows refused alone are found; those are set aside (left out of every
// later upload of this run, kept in the store, logged), so one bad row
// never blocks the rows after it. A failed transfer or a non-JSON answer
// keeps the rows as they are.
//
// Request ids (0 to 99) are what the host's events carry; the in-flight
// table is keyed by a serial of our own, so two requests never share an
// entry, and a request is refused when no id is free.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "qx/ThreadLock.h"
#include "qx/pelio/MTXEvents.h"
#include "qx/pelio/OrvoMTX_Network.h"
#include "qx/pelio/OrvoMTX_UserInfo.h"
#include "qx/pelio/ServiceJson.h"
#include "qx/pelio/TrackingStore.h"

typedef void CURLM;

namespace qx {
namespace pelio {

// A request waiting to be sent: its description (all texts: "url",
// "currState", "returnState", "moduleId", "moduleState", "requestId",
// "requestType"), its headers and, for a POST, its body.
struct QueuedRequest {
    Dictionary fields;
    Dictionary headers;
    std::string postData;
    // For an upload: the stored events it carries.
    std::vector<int64_t> rowids;
};

// What the controller needs from its surroundings; every member has a
// harmless default.
struct ControllerSettings {
    // Reports an event to the host's handlers; the payload is a text or
    // null.
    boost::function<void(int32_t event, int32_t requestId, const std::string* payload)> sendEvent;
    // Builds and queues the request of a state other than the upload;
    // empty: "State Not Found".
    boost::function<void(OrvoMTX_Controller& controller, int32_t state, int32_t requestId)> prepareAndQueueRequest;
    // Handles an answer of a type other than the upload: the parsed body,
    // or null when it was a failure ("error") or no JSON object. The
    // upload's answers the controller handles itself: an acceptance deletes
    // the events it carried; anything else keeps them.
    boost::function<void(OrvoMTX_Controller& controller, const Dictionary& answer, const JsonValue* body)> handleAnswer;
    // Told of a request cancelled in flight (type and request id), after
    // its event; empty: nobody.
    boost::function<void(OrvoMTX_Controller& controller, int32_t state, int32_t requestId)> onCancelled;
    // Seconds of a monotonic clock; empty: the system's.
    boost::function<double()> clock;
    // Free MiB of the documents folder's file system; empty: plenty.
    boost::function<uint32_t()> freeSpaceMiB;
    // The documents folder (the store lives there) and the private
    // folder of the user record; an empty record folder keeps the record
    // in memory only.
    std::string documentPath;
    std::string recordFolder;
    // The tracking service's base address (https, no closing slash).
    std::string trackingAddress;
    // Certificates trusted by the transfers; empty: the system's bundle.
    std::string caFile;
    NetworkLimits limits;
    // The service library's lock: the tick takes it before its own, so
    // the library's entry points and the tick never wait on each other in
    // the opposite order. Null: the controller's lock alone.
    ThreadLock* libraryLock = nullptr;
    // Called at the start of each tick that runs, under the locks (the
    // library stores its handed-over events there).
    boost::function<void(OrvoMTX_Controller& controller)> onTick;
    // Sets the upload body's fixed keys beside "events"; empty: "sellId"
    // alone.
    boost::function<void(JsonValue& body)> fillUploadBody;

    // The machine's own: its documents folder, free space, certificates
    // and the private folder of the record; the rest as above.
    static ControllerSettings FromPlatform();
};

class OrvoMTX_Controller {
public:
    // The own timer's period, the watchdog's time and the ids.
    static constexpr double kTimerInterval = 1.0 / 6.0;
    static constexpr double kWatchdogSeconds = 40.0;
    static constexpr int32_t kRequestIdCount = 100;
    // Below this many free bytes nothing is sent.
    static constexpr uint64_t kMinFreeSpaceBytes = 5ull * 1024ull * 1024ull;
    // The hardware id that stands for one not yet assigned.
    static constexpr int32_t kUnassignedHWID = 9879;

    explicit OrvoMTX_Controller(const ControllerSettings& settings);
    ~OrvoMTX_Controller();
    OrvoMTX_Controller(const OrvoMTX_Controller&) = delete;
    OrvoMTX_Controller& operator=(const OrvoMTX_Controller&) = delete;

    // Prepares a fresh controller: states 0, the queues and tables empty,
    // the record loaded (or a new one), the free space measured.
    void Start();
    // One tick.
    void Run();
    // The state, read under the lock (the own timer asks it after a tick).
    int32_t GetCurrState() const;

    // Sets the state and queues its request.
    void addState(int32_t state, int32_t requestId);
    // Reserves a free request id; -1 (with a log line) when all are in use.
    int32_t getNextRequestId();
    // Gives an id back.
    void ReleaseRequestId(int32_t requestId);
    // Queues a built request (the library's builders call it). False, with
    // a log line, when its request id is not one reserved.
    bool QueueRequest(const QueuedRequest& request);

    bool isHWIDReqInQ() const;
    bool isUIDReqInQ() const;
    void removeHWIDReqInQ();
    size_t GetQueuedRequestCount() const;
    // A copy of the request queue, oldest first.
    std::vector<QueuedRequest> GetQueuedRequests() const;
    size_t GetInFlightCount() const { return networkObjsDict.size(); }
    size_t GetQueuedAnswerCount() const { return responseQ.size(); }
    // The in-flight request objects, by serial (tests and the library's
    // handlers).
    const std::map<uint64_t, std::unique_ptr<OrvoMTX_Network>>& GetInFlight() const { return networkObjsDict; }

    // Cancels the in-flight request of that id and reports it by its type
    // with "-1111"; the id is given back, found or not.
    void CancelNetworkRequest(int32_t requestId);
    void CancelAllRequests();

    // The measured free space in bytes, 0 below 5 MiB.
    void MeasureFreeSpace();

    TrackingStore& GetStore() { return m_Store; }
    OrvoMTX_UserInfo& GetUserInfo() { return *mtxUserInfo; }
    bool IsDebugEnabled() const;
    double Now() const;

    // Whether an upload's answer text accepts it: only a JSON object with a
    // "resultCode" of 0 or more does; `resultCode` is -1 for anything else.
    // The upload body's "events": one object a stored event, its columns as
    // texts, each mended to UTF-8 (logged) when it is not.
    static JsonValue UploadEvents(const std::vector<TrackedEvent>& events);
    static bool IsAcceptedUpload(const std::string& response, int64_t& resultCode);

    // The address completed with the ids learnt since it was built: the
    // user id in place of "uid=-1" and then "uid=0" (when above 0), the
    // hardware id in place of the first of "hwId=-1", "hwId=9879",
    // "hwId=0" (when above 0 and not 9879), the sell id in place of
    // "sellId=0" and then "masterSellId=0" (when above 0). Only whole
    // parameters match ("uid=0" is not "uid=05").
    static std::string CompleteURL(const std::string& url, int32_t userId, int32_t hardwareId, int32_t sellId);

    // Base64 and URL text helpers of the library.
    static std::string base64DataFromString(const std::string& text);
    static std::string stringURLEncode(const std::string& text);
    static std::string stringURLDecode(const std::string& text);

    // Called by the request objects.
    CURLM* GetMulti() const { return m_Multi; }
    const ControllerSettings& GetSettings() const { return m_Settings; }
    void InternalRequestStarted();
    void InternalResponseBegan() { bReceivedResponse = true; }
    void InternalQueueAnswer(const Dictionary& answer) { responseQ.push_back(answer); }

    int32_t iCurrState = 0;
    int32_t iReturnState = 0;
    bool bRequestInPending = false;
    bool bResponseInPending = false;
    double dTimeIntervalForEventsSending = 0.0;
    double dMaxEventsCache = 0.0;
    double dEventsSendStartTime = 0.0;
    bool bForcePostEventsData = false;
    double requestStartTime = 0.0;
    bool bReceivedResponse = true;
    bool bProcessStarted = false;
    uint64_t mFreeSpace = 0;

    bool bAppMinimized = false;
    std::string connectionType = "W";
    double appStartTime = 0.0;
    bool lastEventsSentTimeSet = false;
    double lastEventsSentTime = 0.0;
    int32_t eventsToPost = 0;

private:
    void InternalPollNetwork();
    bool InternalIsRequestIdQueued(int32_t requestId) const;
    bool InternalSendQueuedRequest(const QueuedRequest& request);
    bool InternalSendQueuedResponse(const Dictionary& answer);
    void InternalPrepareAndQueueRequest(int32_t state, int32_t requestId);
    void InternalQueueUpload(int32_t requestId);
    // The events the next upload carries: the first batch waiting to be
    // retried, or the first eventsToPost rows not set aside.
    std::vector<TrackedEvent> InternalSelectUpload();
    void InternalOnUploadRefused(const std::vector<int64_t>& rowids);
    void InternalHandleUploadAnswer(const Dictionary& answer, const OrvoMTX_Network* request);
    void InternalSendEvent(int32_t event, int32_t requestId, const char* payload);
    void InternalEraseRequest(uint64_t serial);

    ControllerSettings m_Settings;
    CURLM* m_Multi = nullptr;
    TrackingStore m_Store;
    std::unique_ptr<OrvoMTX_UserInfo> mtxUserInfo;

    // Held by the tick and by every call from the callers' threads.
    mutable std::recursive_mutex m_Lock;
    std::vector<QueuedRequest> requestsQ;
    bool networkRequests[kRequestIdCount] = {};

    // Main thread.
    std::vector<Dictionary> responseQ;
    std::map<uint64_t, std::unique_ptr<OrvoMTX_Network>> networkObjsDict;
    uint64_t m_NextSerial = 0;
    bool m_ForcedUpload = false;
    // Refused batches still to try on their own, first first; rows refused
    // alone, left out of every upload of this run.
    std::vector<std::vector<int64_t>> m_RetryBatches;
    std::set<int64_t> m_SetAside;

public:
    const std::set<int64_t>& GetSetAsideRows() const { return m_SetAside; }
};

}  // namespace pelio
}  // namespace qx

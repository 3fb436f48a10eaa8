#pragma once
// One event's Timeboard wall, for the police side or the racer side. The
// screen makes one per wall it asks for, starts it and takes the wall once
// the query has succeeded; the wall stays empty when the answer held none
// (a root of fewer than three members, or no JSON at all).
//
// Threads: construction and GetTimeboardDetails (after success) on the
// screen's thread; the request and the reading on the query's.

#include <boost/shared_ptr.hpp>

#include "general/http/duelnet/DuelnetIDs.h"
#include "general/http/duelnet/DuelnetQuery.h"
#include "general/http/duelnet/TimeboardDetails.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

class DuelnetQueryTimeboard : public DuelnetQuery {
public:
    DuelnetQueryTimeboard(const qx::String& sessionKey, DuelnetEventID eventID, bool isCop, bool useKPH);
    ~DuelnetQueryTimeboard() override;

    void OnBuildHTTPRequestDescription() override;
    // The wall is the root's first member; its rows come from "Items". The
    // wall carries the asked event id, whatever the answer says.
    void OnReceivedJSON(midp::JsonNode& root) override;

    const boost::shared_ptr<TimeboardDetails>& GetTimeboardDetails() const { return m_TimeboardDetails; }

private:
    qx::String m_SessionKey;
    bool m_IsCop;
    bool m_UseKPH;
    DuelnetEventID m_EventID;
    boost::shared_ptr<TimeboardDetails> m_TimeboardDetails;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general

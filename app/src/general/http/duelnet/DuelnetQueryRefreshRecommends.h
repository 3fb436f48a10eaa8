#pragma once
// Asks the service to refresh the player's recommendations feed. Nothing
// is read from the answer: an answer that is JSON, or any other that is not
// the service's error page, makes the query succeed.
//
// Threads: as DuelnetQueryTimeboard.

#include "general/http/duelnet/DuelnetQuery.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

class DuelnetQueryRefreshRecommends : public DuelnetQuery {
public:
    DuelnetQueryRefreshRecommends(const qx::String& sessionKey, bool useKPH);
    ~DuelnetQueryRefreshRecommends() override;

    void OnBuildHTTPRequestDescription() override;
    void OnReceivedJSON(midp::JsonNode& root) override;

private:
    qx::String m_SessionKey;
    bool m_UseKPH;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general

#pragma once
// The recommendations feed: the service's stories for the player, each
// with the texts about one event and that event's wall. The screen takes a
// copy of the stories once the query has succeeded.
//
// Threads: as DuelnetQueryTimeboard.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/http/duelnet/DuelnetQuery.h"
#include "general/http/duelnet/StoryDetails.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

class DuelnetQueryRecommends : public DuelnetQuery {
public:
    using Stories = orvostl::vector<boost::shared_ptr<StoryDetails>>;

    DuelnetQueryRecommends(const qx::String& sessionKey, bool useKPH);
    ~DuelnetQueryRecommends() override;

    void OnBuildHTTPRequestDescription() override;
    // The stories are the root's first member. Each story is read whole and
    // stamps the account service's last successful answer; a story without
    // a "Timeboard" (or whose wall has no "Items") gets a wall without rows.
    void OnReceivedJSON(midp::JsonNode& root) override;

    const Stories& GetStories() const { return m_Stories; }

private:
    qx::String m_SessionKey;
    bool m_UseKPH;
    Stories m_Stories;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general

#pragma once
// Uploads the player's whole friend list, by persona name, as the form
// body "type=full_list&friends_list=" followed by the names joined with
// ",", each name percent-encoded (so a name holding ",", "&" or "=" stays
// one item). The answer is not read. The body is an owned string: a list
// past the request's body limit (10239 bytes of UTF-8) fails the request
// with code 1 rather than reaching the service cut.
//
// Threads: as DuelnetQueryTimeboard. The list is copied when the query is
// made; the friend records are shared and only read.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/http/corvid/FriendDetails.h"
#include "general/http/duelnet/DuelnetQuery.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

class DuelnetQuerySyncFriends : public DuelnetQuery {
public:
    DuelnetQuerySyncFriends(const qx::String& sessionKey,
                            const std::vector<boost::shared_ptr<corvid::FriendDetails>>& friends);
    ~DuelnetQuerySyncFriends() override;

    void OnBuildHTTPRequestDescription() override;
    void OnReceivedJSON(midp::JsonNode& root) override;

    // The body for a list of persona names (an entry without a persona
    // counts as an empty name).
    static qx::String BuildFriendListBody(const std::vector<boost::shared_ptr<corvid::FriendDetails>>& friends);

private:
    qx::String m_SessionKey;
    std::vector<boost::shared_ptr<corvid::FriendDetails>> m_Friends;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general

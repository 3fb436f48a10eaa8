#pragma once
// The comparison data of the player's friends: for each friend the player
// name (the answer's "gamertag") and the bounties of the police and the
// racer career. The service answers for the friends of the session's
// account, so the request names none.
//
// Threads: as DuelnetQueryTimeboard. Unlike the walls, this answer does not
// stamp the account service's last successful answer.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/http/duelnet/DriverDetails.h"
#include "general/http/duelnet/DuelnetQuery.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

class DuelnetQueryFriendList : public DuelnetQuery {
public:
    // The answer's member holding a friend's player name.
    static const wchar_t* const kPlayerNameKey;

    explicit DuelnetQueryFriendList(const qx::String& sessionKey);
    ~DuelnetQueryFriendList() override;

    void OnBuildHTTPRequestDescription() override;
    // The friends are the root's first member, one record each in answer
    // order (a name twice gives two records); the ranks stay 0.
    void OnReceivedJSON(midp::JsonNode& root) override;

    const std::vector<boost::shared_ptr<DriverDetails>>& GetFriendsData() const { return m_FriendsData; }

private:
    qx::String m_SessionKey;
    std::vector<boost::shared_ptr<DriverDetails>> m_FriendsData;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general

#include "general/http/duelnet/DuelnetQuerySyncFriends.h"

#include "microedition/CppObjCInterop.h"

namespace general {
namespace http {
namespace duelnet {

DuelnetQuerySyncFriends::DuelnetQuerySyncFriends(const qx::String& sessionKey,
                                                 const std::vector<boost::shared_ptr<corvid::FriendDetails>>& friends)
    : m_SessionKey(sessionKey), m_Friends(friends)
{
}

DuelnetQuerySyncFriends::~DuelnetQuerySyncFriends()
{
    m_Friends.clear();
}

qx::String DuelnetQuerySyncFriends::BuildFriendListBody(
    const std::vector<boost::shared_ptr<corvid::FriendDetails>>& friends)
{
    qx::String names;
    for (const boost::shared_ptr<corvid::FriendDetails>& entry : friends) {
        // The comma goes only after something: an empty name at the front
        // adds nothing, one in the middle gives two commas in a row.
        if (!names.empty())
            names += L',';
        if (entry && entry->m_PersonaDetails && !entry->m_PersonaDetails->m_DisplayName.empty())
            names += midp::CppObjCInterop::StringFromMIDP(
                midp::CppObjCInterop::StringToMIDP(entry->m_PersonaDetails->m_DisplayName)->UrlEncode());
    }
    return L"type=full_list&friends_list=" + names;
}

void DuelnetQuerySyncFriends::OnBuildHTTPRequestDescription()
{
    BuildUploadRequest(L"friend_upload.php", m_SessionKey);
    BuildURLBody(BuildFriendListBody(m_Friends));
}

void DuelnetQuerySyncFriends::OnReceivedJSON(midp::JsonNode&)
{
}

}  // namespace duelnet
}  // namespace http
}  // namespace general

/*
 * Fetches the bounties of the player's friends from the portal and turns the answer into shared
 * driver records. The session key stored at construction goes into the URL when the request is
 * built. The JSON handler then appends its records to the list that the getter returns by
 * reference, and nothing here clears that list between answers.
 */
#include "general/http/duelnet/DuelnetQueryFriendList.h"

namespace general {
namespace http {
namespace duelnet {

const wchar_t* const DuelnetQueryFriendList::kPlayerNameKey = L"gamertag";

DuelnetQueryFriendList::DuelnetQueryFriendList(const qx::String& sessionKey) : m_SessionKey(sessionKey) {}

DuelnetQueryFriendList::~DuelnetQueryFriendList() = default;

void DuelnetQueryFriendList::OnBuildHTTPRequestDescription()
{
    BuildPortalRequest(L"friends", L"GetFriendData");
    BuildURLParameter(L"session", m_SessionKey);
}

void DuelnetQueryFriendList::OnReceivedJSON(midp::JsonNode& root)
{
    static const qx::String kName(kPlayerNameKey);
    static const qx::String kCopBounty(L"copBounty");
    static const qx::String kRacerBounty(L"racerBounty");
    // Element 0 is taken right below, so a root without members has to end here.
    if (!root.IsContainer() || root.GetSize() == 0)
        return;
    const midp::JsonNode& friends = *root.GetElement(0);
    // The container test is part of the loop condition, so a first member that is a plain value
    // yields no records.
    for (uint32_t i = 0; friends.IsContainer() && i < friends.GetSize(); ++i) {
        const midp::JsonNode& entry = *friends.GetElement(i);
        const qx::String name = GetStringFromJSONNode(entry, kName);
        const int32_t copBounty = GetIntFromJSONNode(entry, kCopBounty);
        const int32_t racerBounty = GetIntFromJSONNode(entry, kRacerBounty);
        const boost::shared_ptr<DriverDetails> details(new DriverDetails);
        details->m_CopBounty = copBounty;
        details->m_RacerBounty = racerBounty;
        details->m_Name = name;
        m_FriendsData.push_back(details);
    }
}

}  // namespace duelnet
}  // namespace http
}  // namespace general

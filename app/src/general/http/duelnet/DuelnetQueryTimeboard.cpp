#include "general/http/duelnet/DuelnetQueryTimeboard.h"

namespace general {
namespace http {
namespace duelnet {

namespace {

// A wall's answer has the wall first and two more members after it; a
// smaller root is no wall.
constexpr uint32_t kWallRootMembers = 3;

}  // namespace

DuelnetQueryTimeboard::DuelnetQueryTimeboard(const qx::String& sessionKey, DuelnetEventID eventID, bool isCop,
                                             bool useKPH)
    : m_SessionKey(sessionKey), m_IsCop(isCop), m_UseKPH(useKPH), m_EventID(eventID)
{
}

DuelnetQueryTimeboard::~DuelnetQueryTimeboard() = default;

void DuelnetQueryTimeboard::OnBuildHTTPRequestDescription()
{
    BuildPortalRequest(L"timeboard", L"locationTimeboards");
    BuildURLParameter(L"session", m_SessionKey);
    BuildURLParameter(L"isCop", m_IsCop ? 1 : 0);
    BuildURLParameter(L"locationId", static_cast<int>(m_EventID));
    BuildURLParameter(L"units", m_UseKPH ? L"kph" : L"mph");
}

void DuelnetQueryTimeboard::OnReceivedJSON(midp::JsonNode& root)
{
    if (!root.IsContainer() || root.GetSize() < kWallRootMembers)
        return;
    const midp::JsonNode& wall = *root.GetElement(0);
    const midp::JsonNode* items = wall.IsContainer() ? wall.GetMember(L"Items") : nullptr;
    m_TimeboardDetails.reset(new TimeboardDetails(ReadTimeboardRows(items), m_EventID));
    StampSuccess();
}

}  // namespace duelnet
}  // namespace http
}  // namespace general

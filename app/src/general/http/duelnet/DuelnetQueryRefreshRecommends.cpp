/*
 * Builds a request that only triggers work on the service, sending the stored session key and unit
 * choice and leaving the answer's content unused.
 */
#include "general/http/duelnet/DuelnetQueryRefreshRecommends.h"

namespace general {
namespace http {
namespace duelnet {

DuelnetQueryRefreshRecommends::DuelnetQueryRefreshRecommends(const qx::String& sessionKey, bool useKPH)
    : m_SessionKey(sessionKey), m_UseKPH(useKPH)
{
}

DuelnetQueryRefreshRecommends::~DuelnetQueryRefreshRecommends() = default;

void DuelnetQueryRefreshRecommends::OnBuildHTTPRequestDescription()
{
    BuildPortalRequest(L"duelnet_recommends", L"Index");
    // The id is the constant 1, so it does not tell one request from another.
    BuildURLParameter(L"requestId", 1);
    BuildURLParameter(L"session", m_SessionKey);
    BuildURLParameter(L"units", m_UseKPH ? L"kph" : L"mph");
}

void DuelnetQueryRefreshRecommends::OnReceivedJSON(midp::JsonNode&)
{
}

}  // namespace duelnet
}  // namespace http
}  // namespace general

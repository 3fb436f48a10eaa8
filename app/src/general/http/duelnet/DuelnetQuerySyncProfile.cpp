/*
 * Sends both experience totals to the service as a form body. The totals are fixed at
 * construction, while the time stamp is taken when the request is built. The body comes from a
 * static function of its inputs alone, so it can be produced without a query object or a clock.
 */
#include "general/http/duelnet/DuelnetQuerySyncProfile.h"

#include <string>

#include "qx/Platform.h"

namespace general {
namespace http {
namespace duelnet {

namespace {

// The text holds only digits and perhaps a minus sign, so it can be widened character by character
// and needs no percent-encoding in the body.
qx::String Decimal(int32_t value)
{
    const std::string digits = std::to_string(value);
    return qx::String(digits.begin(), digits.end());
}

}  // namespace

DuelnetQuerySyncProfile::DuelnetQuerySyncProfile(const qx::String& sessionKey, int copExperience,
                                                 int racerExperience)
    : m_SessionKey(sessionKey), m_CopExperience(copExperience), m_RacerExperience(racerExperience)
{
}

DuelnetQuerySyncProfile::~DuelnetQuerySyncProfile() = default;

qx::String DuelnetQuerySyncProfile::BuildProfileBody(int32_t copExperience, int32_t racerExperience,
                                                     uint64_t timeMilliseconds)
{
    // The service takes the stamp as a signed 32-bit number: the low 32
    // bits of the count, which may read negative.
    const int32_t timestamp = static_cast<int32_t>(static_cast<uint32_t>(timeMilliseconds & 0xFFFFFFFFu));
    const qx::String racer = Decimal(racerExperience);
    return L"code=XPRS&timestamp=" + Decimal(timestamp) + L"&copxp=" + Decimal(copExperience) + L"&spdxp=" + racer +
           L"&racxp=" + racer;
}

void DuelnetQuerySyncProfile::OnBuildHTTPRequestDescription()
{
    BuildUploadRequest(L"post_duelnet_event.php", m_SessionKey);
    BuildURLParameter(L"now", 1);
    BuildURLBody(BuildProfileBody(m_CopExperience, m_RacerExperience, qx::Platform::GetPlatform().GetWallClockTime()));
}

void DuelnetQuerySyncProfile::OnReceivedJSON(midp::JsonNode&)
{
}

}  // namespace duelnet
}  // namespace http
}  // namespace general

#pragma once
// Uploads the player's cop and racer experience as the form body
// "code=XPRS&timestamp=T&copxp=C&spdxp=R&racxp=R" (the racer experience
// under both names), with "now"=1 after the session in the URL. T is the
// platform clock's milliseconds cut to their low 32 bits, read as a signed
// number. The answer is not read.
//
// Threads: as DuelnetQueryTimeboard.

#include <cstdint>

#include "general/http/duelnet/DuelnetQuery.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

class DuelnetQuerySyncProfile : public DuelnetQuery {
public:
    DuelnetQuerySyncProfile(const qx::String& sessionKey, int copExperience, int racerExperience);
    ~DuelnetQuerySyncProfile() override;

    void OnBuildHTTPRequestDescription() override;
    void OnReceivedJSON(midp::JsonNode& root) override;

    // The body for the given experience and clock reading.
    static qx::String BuildProfileBody(int32_t copExperience, int32_t racerExperience, uint64_t timeMilliseconds);

private:
    qx::String m_SessionKey;
    int32_t m_CopExperience;
    int32_t m_RacerExperience;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general

#pragma once
// One signed-in session of the account service, as a login answer gave it.
// Never changed after it is made. The token, the key and the e-mail are
// credentials or personal data: they stay in memory (the token also in the
// credential store) and never go into a log line or the save.

#include <cstdint>

#include "qx/QXString.h"

namespace general {
namespace http {
namespace corvid {

struct SessionDetails {
    SessionDetails(const qx::String& pcLoginToken, const qx::String& sessionKey, const qx::String& email,
                   int64_t corvidUserID, int64_t userID)
        : m_PCLoginToken(pcLoginToken),
          m_SessionKey(sessionKey),
          m_CorvidUserID(corvidUserID),
          m_UserID(userID),
          m_Email(email)
    {
    }

    qx::String m_PCLoginToken;
    qx::String m_SessionKey;
    int64_t m_CorvidUserID;
    int64_t m_UserID;
    qx::String m_Email;
};

}  // namespace corvid
}  // namespace http
}  // namespace general

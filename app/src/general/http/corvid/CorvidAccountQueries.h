#pragma once
// The thirteen commands of the account and friends service, one query
// each: the logins (e-mail and password, silent with the stored token,
// with a persona), the persona list and creation, the friend list, the
// persona search, friend requests (send, fetch, delete), adding and
// removing friends, and the game report.
//
// Each keeps copies of its arguments and, once its result is 2
// (succeeded), the results the friends screens read; until then they are
// empty (null pointers, empty vectors, false). The two logins send their
// credentials as a form body, every other command its parameters in the
// query string after the encoded session key.
//
// Threads: made and read by the owning screen (the game thread), run on
// the query's own thread (HTTPQuery).

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/http/corvid/CorvidQuery.h"
#include "general/http/corvid/FriendDetails.h"
#include "general/http/corvid/PersonaDetails.h"
#include "general/http/corvid/SessionDetails.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace corvid {

class CorvidQueryLogin : public CorvidQuery {
public:
    CorvidQueryLogin(const qx::String& email, const qx::String& password);
    ~CorvidQueryLogin() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_Email;
    qx::String m_Password;
    boost::shared_ptr<SessionDetails> m_SessionDetails;
};

class CorvidQuerySilentLogin : public CorvidQuery {
public:
    CorvidQuerySilentLogin(const qx::String& pcLoginToken, int64_t personaID);
    ~CorvidQuerySilentLogin() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_PCLoginToken;
    int64_t m_PersonaID;
    boost::shared_ptr<SessionDetails> m_SessionDetails;
    boost::shared_ptr<PersonaDetails> m_PersonaDetails;
};

class CorvidQueryLoginPersona : public CorvidQuery {
public:
    CorvidQueryLoginPersona(const qx::String& pcLoginToken, const qx::String& sessionKey,
                            const qx::String& personaName);
    ~CorvidQueryLoginPersona() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_PCLoginToken;
    qx::String m_PersonaName;
    qx::String m_SessionKey;
    boost::shared_ptr<SessionDetails> m_SessionDetails;
    boost::shared_ptr<PersonaDetails> m_PersonaDetails;
};

class CorvidQueryCreatePersona : public CorvidQuery {
public:
    CorvidQueryCreatePersona(const qx::String& sessionKey, const qx::String& personaName);
    ~CorvidQueryCreatePersona() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_SessionKey;
    qx::String m_PersonaName;
    boost::shared_ptr<PersonaDetails> m_PersonaDetails;
};

class CorvidQueryListPersonas : public CorvidQuery {
public:
    explicit CorvidQueryListPersonas(const qx::String& sessionKey);
    ~CorvidQueryListPersonas() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_SessionKey;
    std::vector<boost::shared_ptr<PersonaDetails>> m_Personas;
};

class CorvidQueryListFriends : public CorvidQuery {
public:
    // The persona id is kept, not sent.
    CorvidQueryListFriends(const qx::String& sessionKey, int64_t personaID);
    ~CorvidQueryListFriends() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_SessionKey;
    int64_t m_PersonaID;
    std::vector<boost::shared_ptr<FriendDetails>> m_Friends;
};

class CorvidQuerySearchPersona : public CorvidQuery {
public:
    CorvidQuerySearchPersona(const qx::String& sessionKey, const qx::String& personaName);
    ~CorvidQuerySearchPersona() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_PersonaName;
    qx::String m_SessionKey;
    boost::shared_ptr<PersonaDetails> m_PersonaDetails;
    bool m_Found = false;
};

class CorvidQueryAddFriend : public CorvidQuery {
public:
    CorvidQueryAddFriend(const qx::String& sessionKey, int64_t personaID, const qx::String& personaName);
    ~CorvidQueryAddFriend() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_SessionKey;
    int64_t m_PersonaID;
    qx::String m_PersonaName;
};

class CorvidQueryRemoveFriend : public CorvidQuery {
public:
    CorvidQueryRemoveFriend(const qx::String& sessionKey, int64_t personaID, const qx::String& personaName);
    ~CorvidQueryRemoveFriend() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_SessionKey;
    int64_t m_PersonaID;
    qx::String m_PersonaName;
};

class CorvidQuerySendFriendRequest : public CorvidQuery {
public:
    CorvidQuerySendFriendRequest(const qx::String& sessionKey, int64_t targetID, int64_t senderPersonaID,
                                 const qx::String& senderName);
    ~CorvidQuerySendFriendRequest() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_SessionKey;
    int64_t m_TargetID;
    int64_t m_SenderPersonaID;
    qx::String m_SenderName;
};

class CorvidQueryReceiveFriendRequest : public CorvidQuery {
public:
    explicit CorvidQueryReceiveFriendRequest(const qx::String& sessionKey);
    ~CorvidQueryReceiveFriendRequest() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_SessionKey;
    std::vector<boost::shared_ptr<FriendDetails>> m_Requests;
};

class CorvidQueryPurgeFriendRequest : public CorvidQuery {
public:
    CorvidQueryPurgeFriendRequest(const qx::String& sessionKey, int64_t senderID);
    ~CorvidQueryPurgeFriendRequest() override;
    void OnBuildHTTPRequestDescription() override;
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    qx::String m_SessionKey;
    int64_t m_SenderID;
};

class CorvidQuerySubmitGameReport : public CorvidQuery {
public:
    CorvidQuerySubmitGameReport(const qx::String& sessionKey, const duelnet::GameReport& report,
                                int64_t gameReportTypeID, const qx::String& gameReportName);
    ~CorvidQuerySubmitGameReport() override;
    void OnBuildHTTPRequestDescription() override;
    // Any valid answer without an error name is success; an answer naming
    // an error fails, so that the report stays pending.
    void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) override;

    duelnet::GameReport m_Report;
    int64_t m_GameReportTypeID;
    qx::String m_SessionKey;
    qx::String m_GameReportName;
};

}  // namespace corvid
}  // namespace http
}  // namespace general

/*
 * Turns account and friends commands into HTTP requests and their XML answers into session,
 * persona and friend objects. Each query first builds its command URL and its parameters or form
 * body, then hands over to CorvidQuery for the rest of the description. When the answer arrives,
 * OnReceivedXML looks up fields by path through the small Read helpers, which return false or null
 * rather than throw, and stores what it found in the query's own members. An answer without a
 * needed field goes to OnXMLError, while certain named service errors count as a valid empty
 * result. The queries share no mutable state.
 */
#include "general/http/corvid/CorvidAccountQueries.h"

#include <string>
#include <utility>

#include "general/http/CredentialStore.h"
#include "general/http/corvid/Corvid.h"
#include "microedition/CppObjCInterop.h"
#include "microedition/XMLElement.h"

namespace general {
namespace http {
namespace corvid {

using midp::SafeReferenceCountedPointer;
using midp::XMLDocument;

namespace {

using Element = SafeReferenceCountedPointer<midp::XMLElement>;
using Fields = std::vector<std::pair<qx::String, qx::String>>;

// Error names that do not always mean failure: when fetching or purging requests, this one says
// there was nothing to match, and the handlers accept it.
const char kMessageNotFound[] = "MESSAGING_ERR_MATCH_NOT_FOUND";
const char kUserNotFound[] = "USER_ERR_USER_NOT_FOUND";
// Used both to fetch the list and to change it, so that both address the same list. Change it in
// one place only.
const wchar_t kFriendListName[] = L"friendList";
const wchar_t kUserPrefix[] = L"usersessions/user/";
// Put before each key of a game report: an entry with key "x" is sent as "rprt|game|x".
const wchar_t kReportEntryPrefix[] = L"rprt|game|";

qx::String Decimal(long long value)
{
    // std::to_string yields only ASCII digits and perhaps a minus sign, so copying char by char
    // into the wide string loses nothing: -42 becomes L"-42".
    const std::string digits = std::to_string(value);
    return qx::String(digits.begin(), digits.end());
}

// The text at `path` (the element must be there); `nonEmpty` also needs
// text.
bool ReadText(const Element& element, const char* path, bool nonEmpty, qx::String& out)
{
    // `out` is written only on success, so a caller's variable keeps its old value after a failed
    // lookup. A null element counts as a failed lookup, which lets callers pass a root or child
    // unchecked.
    SafeReferenceCountedPointer<midp::String> value;
    if (!element || !element->FindValue(path, value) || !value)
        return false;
    // Without `nonEmpty`, an element that is present but has no text succeeds and gives an empty
    // string.
    if (nonEmpty && value->Length() == 0)
        return false;
    out = midp::CppObjCInterop::StringFromMIDP(value);
    return true;
}

// A 64-bit id other than 0.
bool ReadID(const Element& element, const char* path, int64_t& out)
{
    // Zero is refused because the queries use it as "no id". Negative values pass. As in ReadText,
    // `out` is untouched on failure.
    long long value = 0;
    if (!element || !element->FindValue(path, value) || value == 0)
        return false;
    out = static_cast<int64_t>(value);
    return true;
}

// Unlike ReadID this accepts 0, because its callers only need to know that the number is there: a
// purge that answers a count of 0 is still a success.
bool ReadNumber(const Element& element, const char* path, int32_t& out)
{
    int value = 0;
    if (!element || !element->FindValue(path, value))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// A null name matches nothing, so an answer without an error name is never taken for one of the
// accepted errors.
bool NameIs(const SafeReferenceCountedPointer<midp::String>& name, const char* expected)
{
    return name && name->Equals(expected);
}

// The five lookups both logins share; null at the first that fails.
boost::shared_ptr<SessionDetails> ReadLoginSession(const Element& root)
{
    // Read into locals first, so that a SessionDetails exists only with all five values filled in;
    // callers need to test nothing but the pointer.
    qx::String token;
    qx::String key;
    qx::String email;
    int64_t corvidUserID = 0;
    int64_t userID = 0;
    // The || chain stops at the first failure. The paths are relative to the root, with the token
    // directly below it and the other four under sessioninfo.
    if (!ReadText(root, "pclogintoken", true, token) || !ReadText(root, "sessioninfo/sessionkey", true, key) ||
        !ReadText(root, "sessioninfo/email", true, email) ||
        !ReadID(root, "sessioninfo/corviduserid", corvidUserID) || !ReadID(root, "sessioninfo/userid", userID))
        return boost::shared_ptr<SessionDetails>();
    return boost::shared_ptr<SessionDetails>(new SessionDetails(token, key, email, corvidUserID, userID));
}

// A persona of the name and id at the two paths; null when either lookup
// fails.
boost::shared_ptr<PersonaDetails> ReadPersona(const Element& element, const char* namePath, const char* idPath,
                                              bool nameNonEmpty)
{
    // `nameNonEmpty` is true where the persona is the one being logged in, created or searched
    // for, and false for list entries and confirmations, where an empty name must not fail the
    // whole answer. The id must be nonzero in both cases.
    qx::String name;
    int64_t id = 0;
    if (!ReadText(element, namePath, nameNonEmpty, name) || !ReadID(element, idPath, id))
        return boost::shared_ptr<PersonaDetails>();
    return boost::shared_ptr<PersonaDetails>(new PersonaDetails(name, id));
}

}  // namespace

// ----------------------------------------------------------------- login

CorvidQueryLogin::CorvidQueryLogin(const qx::String& email, const qx::String& password)
    : m_Email(email), m_Password(password)
{
}

// The destructor body runs before the members are destroyed, so the password copy is still a live
// string when it is handed to Wipe.
CorvidQueryLogin::~CorvidQueryLogin()
{
    CredentialStore::Wipe(m_Password);
}

// The order used by all the queries here: the command URL, then the body or parameters, then the
// base class's own step last. Keep the base call, since overriding replaces its work otherwise.
void CorvidQueryLogin::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"authentication/expressLogin");
    BuildFormBody(Fields{{L"mail", m_Email}, {L"pass", m_Password}});
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// `document` must not be null, as it is dereferenced at once. A null root is fine here, because
// the Read helpers test for it.
void CorvidQueryLogin::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    m_SessionDetails = ReadLoginSession(document->GetRootElement());
    if (!m_SessionDetails)
        OnXMLError(document);
}

// ---------------------------------------------------------- silent login

CorvidQuerySilentLogin::CorvidQuerySilentLogin(const qx::String& pcLoginToken, int64_t personaID)
    : m_PCLoginToken(pcLoginToken), m_PersonaID(personaID)
{
}

// Same treatment for the stored token as for the password in CorvidQueryLogin.
CorvidQuerySilentLogin::~CorvidQuerySilentLogin()
{
    CredentialStore::Wipe(m_PCLoginToken);
}

// Form fields are pairs of strings, so the 64-bit persona id goes through Decimal; an id of 42 is
// sent as the text "42".
void CorvidQuerySilentLogin::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"authentication/silentLogin");
    BuildFormBody(Fields{{L"auth", m_PCLoginToken}, {L"pid", Decimal(m_PersonaID)}, {L"type", L"2"}});
    CorvidQuery::OnBuildHTTPRequestDescription();
}

void CorvidQuerySilentLogin::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    const Element& root = document->GetRootElement();
    m_SessionDetails = ReadLoginSession(root);
    // The persona is looked up only once the session has been read. Both failures then share the
    // one test below, so OnXMLError is called at most once for an answer.
    if (m_SessionDetails)
        m_PersonaDetails = ReadPersona(root, "sessioninfo/personadetails/displayname",
                                       "sessioninfo/personadetails/personaid", true);
    if (!m_SessionDetails || !m_PersonaDetails)
        OnXMLError(document);
}

// --------------------------------------------------------- persona login

CorvidQueryLoginPersona::CorvidQueryLoginPersona(const qx::String& pcLoginToken, const qx::String& sessionKey,
                                                 const qx::String& personaName)
    : m_PCLoginToken(pcLoginToken), m_PersonaName(personaName), m_SessionKey(sessionKey)
{
}

CorvidQueryLoginPersona::~CorvidQueryLoginPersona() = default;

// Only the session key and the persona name are sent. The login token stays in the query, waiting
// to be put into the new SessionDetails.
void CorvidQueryLoginPersona::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"authentication/loginPersona", m_SessionKey);
    BuildURLParameter(L"pnam", m_PersonaName);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// This answer has its fields directly under the root, without the sessioninfo level, and has no
// token, so ReadLoginSession cannot read it. The four session values and the persona are all
// checked before either result member is set, so the two are set together or not at all.
void CorvidQueryLoginPersona::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    const Element& root = document->GetRootElement();
    qx::String key;
    qx::String email;
    int64_t corvidUserID = 0;
    int64_t userID = 0;
    if (!ReadText(root, "sessionkey", true, key) || !ReadText(root, "email", true, email) ||
        !ReadID(root, "corviduserid", corvidUserID) || !ReadID(root, "userid", userID)) {
        OnXMLError(document);
        return;
    }
    // Kept in a local until the session is built too, so that a bad persona leaves both members
    // null.
    boost::shared_ptr<PersonaDetails> persona =
        ReadPersona(root, "personadetails/displayname", "personadetails/personaid", true);
    if (!persona) {
        OnXMLError(document);
        return;
    }
    // The caller's token: the answer carries none.
    m_SessionDetails.reset(new SessionDetails(m_PCLoginToken, key, email, corvidUserID, userID));
    m_PersonaDetails = persona;
}

// ------------------------------------------------------- persona creation

CorvidQueryCreatePersona::CorvidQueryCreatePersona(const qx::String& sessionKey, const qx::String& personaName)
    : m_SessionKey(sessionKey), m_PersonaName(personaName)
{
}

CorvidQueryCreatePersona::~CorvidQueryCreatePersona() = default;

void CorvidQueryCreatePersona::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"authentication/createPersona", m_SessionKey);
    BuildURLParameter(L"pnam", m_PersonaName);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// The root itself is the persona here, so the paths have no prefix.
void CorvidQueryCreatePersona::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    m_PersonaDetails = ReadPersona(document->GetRootElement(), "displayname", "personaid", true);
    if (!m_PersonaDetails)
        OnXMLError(document);
}

// ----------------------------------------------------------- persona list

CorvidQueryListPersonas::CorvidQueryListPersonas(const qx::String& sessionKey) : m_SessionKey(sessionKey) {}

CorvidQueryListPersonas::~CorvidQueryListPersonas() = default;

void CorvidQueryListPersonas::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"authentication/listPersonas", m_SessionKey);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// Three outcomes: a root without children is a valid empty list, a root with other children but no
// "list" is an error, and otherwise each child of "list" becomes one persona, in the order of the
// answer.
void CorvidQueryListPersonas::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    const Element& root = document->GetRootElement();
    if (root->GetChildCount() == 0)
        return;  // no persona yet
    const Element list = root->FindChild("list");
    if (!list) {
        OnXMLError(document);
        return;
    }
    for (const Element& child : list->GetChildren()) {
        // An empty display name is accepted, but a missing one or an id of 0 ends the reading with
        // an error.
        boost::shared_ptr<PersonaDetails> persona = ReadPersona(child, "displayname", "personaid", false);
        if (!persona) {
            OnXMLError(document);  // the entries before it stay
            return;
        }
        m_Personas.push_back(persona);
    }
}

// ------------------------------------------------------------ friend list

CorvidQueryListFriends::CorvidQueryListFriends(const qx::String& sessionKey, int64_t personaID)
    : m_SessionKey(sessionKey), m_PersonaID(personaID)
{
}

CorvidQueryListFriends::~CorvidQueryListFriends() = default;

// Asks for a single list by name, starting at offset parameter 0, with the same maximum that
// OnReceivedXML enforces on the answer. Raising the constant changes both sides at once.
void CorvidQueryListFriends::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"associationlists/getLists", m_SessionKey);
    BuildURLParameter(L"alst|", 1);
    BuildURLParameter(L"alst|0|lid|lnm", kFriendListName);
    BuildURLParameter(L"mxrc", Corvid::CORVID_MAX_FRIENDS);
    BuildURLParameter(L"ofrc", 0);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// Tells an empty friend list from a malformed answer. Unlike the persona list, a root without
// children is an error here, since even an empty list must come with its listmembers element.
void CorvidQueryListFriends::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    const Element& root = document->GetRootElement();
    if (root->GetChildCount() == 0) {
        OnXMLError(document);
        return;
    }
    const Element members = root->FindChild("listmembersvector/listmembers/listmemberinfovector");
    // A missing vector and an empty one are treated alike: both fall through to the check on the
    // parent element at the end.
    if (members && members->GetChildCount() > 0) {
        for (const Element& child : members->GetChildren()) {
            // The service caps the list; an answer past the cap is not one.
            if (m_Friends.size() >= static_cast<size_t>(Corvid::CORVID_MAX_FRIENDS)) {
                // The size is tested before each append, so an answer of exactly
                // CORVID_MAX_FRIENDS entries passes and only the next entry fails. Friends already
                // appended stay in m_Friends.
                OnXMLError(document);
                return;
            }
            boost::shared_ptr<PersonaDetails> persona =
                ReadPersona(child, "listmemberid/personaname", "listmemberid/corvidid", false);
            if (!persona) {
                OnXMLError(document);
                return;
            }
            // The state tells these entries from pending requests, which use the same
            // FriendDetails type with FRIEND_STATE_REQUEST.
            m_Friends.push_back(boost::shared_ptr<FriendDetails>(new FriendDetails(persona, FRIEND_STATE_FRIEND)));
        }
        return;
    }
    // With listmembers present but no entries below it, m_Friends stays empty and no error is
    // raised. Without listmembers the answer is not a friend list.
    if (!root->FindChild("listmembersvector/listmembers"))
        OnXMLError(document);
}

// --------------------------------------------------------- persona search

CorvidQuerySearchPersona::CorvidQuerySearchPersona(const qx::String& sessionKey, const qx::String& personaName)
    : m_PersonaName(personaName), m_SessionKey(sessionKey)
{
}

CorvidQuerySearchPersona::~CorvidQuerySearchPersona() = default;

void CorvidQuerySearchPersona::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"usersessions/lookupUser", m_SessionKey);
    BuildURLParameter(L"name", m_PersonaName);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// The error name is looked at before the persona, because "no such user" arrives as an error but
// is a normal search result. Callers therefore need both the query's result and m_Found: a search
// can succeed without finding anybody.
void CorvidQuerySearchPersona::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    const SafeReferenceCountedPointer<midp::String> error = GetErrorName(document);
    // A null name and an empty one both mean that the answer reports no error.
    if (error && error->Length() > 0) {
        if (!NameIs(error, kUserNotFound))
            OnXMLError(document);
        return;  // no persona of that name: m_Found stays false
    }
    m_PersonaDetails = ReadPersona(document->GetRootElement(), "userinfo/name", "userinfo/corvidid", true);
    if (!m_PersonaDetails) {
        OnXMLError(document);
        return;
    }
    // Set last, so m_Found being true implies that m_PersonaDetails is not null.
    m_Found = true;
}

// ---------------------------------------------------- add, remove friends

namespace {

// The parameters of a change to the friend list: one entry.
Fields ListChangeFields(int64_t personaID, const qx::String& name)
{
    // Adding and removing send the same fields; only the command in the URL differs. The single
    // entry sits at index 0 and carries both the id and the name of the persona.
    return Fields{{L"lid|lnm", kFriendListName},
                  {L"bidl|", L"1"},
                  {L"bidl|0|blid", Decimal(personaID)},
                  {L"bidl|0|pnam", name},
                  {L"muta", L"1"}};
}

}  // namespace

CorvidQueryAddFriend::CorvidQueryAddFriend(const qx::String& sessionKey, int64_t personaID,
                                           const qx::String& personaName)
    : m_SessionKey(sessionKey), m_PersonaID(personaID), m_PersonaName(personaName)
{
}

CorvidQueryAddFriend::~CorvidQueryAddFriend() = default;

void CorvidQueryAddFriend::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"associationlists/addUsersToList", m_SessionKey);
    // The returned vector is a temporary, but the range-for keeps it alive until the loop ends, so
    // the references to its pairs stay valid.
    for (const auto& field : ListChangeFields(m_PersonaID, m_PersonaName))
        BuildURLParameter(field.first, field.second);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// The persona is read only to confirm that the answer names the added member, and is then dropped.
// The name may be empty, but the id must be nonzero.
void CorvidQueryAddFriend::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    if (!ReadPersona(document->GetRootElement(), "listmemberinfovector/listmemberinfo/listmemberid/personaname",
                     "listmemberinfovector/listmemberinfo/listmemberid/corvidid", false))
        OnXMLError(document);
}

CorvidQueryRemoveFriend::CorvidQueryRemoveFriend(const qx::String& sessionKey, int64_t personaID,
                                                 const qx::String& personaName)
    : m_SessionKey(sessionKey), m_PersonaID(personaID), m_PersonaName(personaName)
{
}

CorvidQueryRemoveFriend::~CorvidQueryRemoveFriend() = default;

void CorvidQueryRemoveFriend::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"associationlists/removeUsersFromList", m_SessionKey);
    for (const auto& field : ListChangeFields(m_PersonaID, m_PersonaName))
        BuildURLParameter(field.first, field.second);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// Same confirmation as for adding, but the removed member is listed under a different path,
// without the listmemberinfo levels.
void CorvidQueryRemoveFriend::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    if (!ReadPersona(document->GetRootElement(), "removedlistmemberidvector/listmemberid/personaname",
                     "removedlistmemberidvector/listmemberid/corvidid", false))
        OnXMLError(document);
}

// -------------------------------------------------------- friend requests

CorvidQuerySendFriendRequest::CorvidQuerySendFriendRequest(const qx::String& sessionKey, int64_t targetID,
                                                           int64_t senderPersonaID, const qx::String& senderName)
    : m_SessionKey(sessionKey), m_TargetID(targetID), m_SenderPersonaID(senderPersonaID), m_SenderName(senderName)
{
}

CorvidQuerySendFriendRequest::~CorvidQuerySendFriendRequest() = default;

// The target is given as a path, not a bare number: id 42 becomes "usersessions/user/42". The
// sender's id and name travel as message attributes, and CorvidQueryReceiveFriendRequest reads
// them back on the other side.
void CorvidQuerySendFriendRequest::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"messaging/sendMessage", m_SessionKey);
    BuildURLParameter(L"targ", kUserPrefix + Decimal(m_TargetID));
    BuildURLParameter(L"flag", 1);
    BuildURLParameter(L"type", 1);
    // Attribute keys are written in hex here but come back in decimal: 0xB0000 is 11 * 65536 =
    // 720896, the id, and 0xB0001 is 720897, the name. Change them together with the keys compared
    // in CorvidQueryReceiveFriendRequest. The cast gives the same argument type on platforms where
    // int64_t is long.
    BuildURLParameter(L"attr|0xB0000", static_cast<long long>(m_SenderPersonaID));
    BuildURLParameter(L"attr|0xB0001", m_SenderName);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// A numeric messageid is the sign of success. Its value is not kept, and 0 is accepted.
void CorvidQuerySendFriendRequest::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    int32_t messageID = 0;
    if (!ReadNumber(document->GetRootElement(), "messageid", messageID))
        OnXMLError(document);
}

CorvidQueryReceiveFriendRequest::CorvidQueryReceiveFriendRequest(const qx::String& sessionKey)
    : m_SessionKey(sessionKey)
{
}

CorvidQueryReceiveFriendRequest::~CorvidQueryReceiveFriendRequest() = default;

// The type must match the one CorvidQuerySendFriendRequest sends, or the fetch would ask for other
// messages.
void CorvidQueryReceiveFriendRequest::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"messaging/getMessages", m_SessionKey);
    BuildURLParameter(L"flag", 4);
    BuildURLParameter(L"type", 1);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// Collects one FriendDetails for each message that has both a sender id and a name. Messages that
// lack either are skipped, while a malformed id ends the whole fetch with an error; requests
// collected before it stay in m_Requests.
void CorvidQueryReceiveFriendRequest::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    const Element& root = document->GetRootElement();
    if (root->GetChildCount() == 0) {
        OnXMLError(document);
        return;
    }
    const Element messages = root->FindChild("messages");
    if (!messages) {
        // Without a messages element, only the "not found" error is a valid empty result; any
        // other error, or none at all, is a failure.
        if (!NameIs(GetErrorName(document), kMessageNotFound))
            OnXMLError(document);
        return;  // no requests
    }
    for (const Element& message : messages->GetChildren()) {
        if (!message) {
            OnXMLError(document);
            return;
        }
        const Element map = message->FindChild("payload/attrmap");
        // A message without an attribute map cannot be a friend request of the form sent above, so
        // it is passed over without failing the others.
        if (!map)
            continue;
        // Declared inside the loop so that each message starts afresh; otherwise an id from one
        // message could be paired with the name from the next.
        qx::String name;
        // A separate flag, because an empty name still counts as present and cannot be told from
        // an unset string.
        bool hasName = false;
        int64_t id = 0;
        for (const Element& entry : map->GetChildren()) {
            const SafeReferenceCountedPointer<midp::String> key = entry->GetAttribute("key");
            if (!key)
                continue;
            // 720897 is 0xB0001, the attribute under which the sender's name was sent. The entries
            // may come in either order, so nothing is built until the map has been read to its
            // end.
            if (key->Equals("720897")) {
                name = midp::CppObjCInterop::StringFromMIDP(entry->GetText());
                hasName = true;
            } else if (key->Equals("720896")) {
                long long value = 0;
                const SafeReferenceCountedPointer<midp::String>& text = entry->GetText();
                // An id entry that is present but empty, not a number or 0 is an error, whereas an
                // absent id entry only causes the message to be skipped below.
                if (!text || !text->ToInt64(value) || value == 0) {
                    OnXMLError(document);
                    return;
                }
                id = static_cast<int64_t>(value);
            }
        }
        if (id != 0 && hasName) {
            boost::shared_ptr<PersonaDetails> persona(new PersonaDetails(name, id));
            m_Requests.push_back(boost::shared_ptr<FriendDetails>(new FriendDetails(persona, FRIEND_STATE_REQUEST)));
        }
    }
}

CorvidQueryPurgeFriendRequest::CorvidQueryPurgeFriendRequest(const qx::String& sessionKey, int64_t senderID)
    : m_SessionKey(sessionKey), m_SenderID(senderID)
{
}

CorvidQueryPurgeFriendRequest::~CorvidQueryPurgeFriendRequest() = default;

// The messages are chosen by their sender, not by a message id, using the same user path form that
// sending uses for its target.
void CorvidQueryPurgeFriendRequest::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"messaging/purgeMessages", m_SessionKey);
    BuildURLParameter(L"flag", 2);
    BuildURLParameter(L"srce", kUserPrefix + Decimal(m_SenderID));
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// Succeeds when the answer gives a count, even 0, or when it names the "not found" error: in both
// cases there is nothing left to delete, so purging the same sender twice is not a failure.
void CorvidQueryPurgeFriendRequest::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    int32_t count = 0;
    if (ReadNumber(document->GetRootElement(), "count", count))
        return;
    if (!NameIs(GetErrorName(document), kMessageNotFound))
        OnXMLError(document);
}

// ------------------------------------------------------------ game report

CorvidQuerySubmitGameReport::CorvidQuerySubmitGameReport(const qx::String& sessionKey,
                                                         const duelnet::GameReport& report, int64_t gameReportTypeID,
                                                         const qx::String& gameReportName)
    : m_Report(report), m_GameReportTypeID(gameReportTypeID), m_SessionKey(sessionKey), m_GameReportName(gameReportName)
{
}

CorvidQuerySubmitGameReport::~CorvidQuerySubmitGameReport() = default;

// The fixed parameters come first, then the report's own entries in the container's order.
// "rprt|game" alone carries the type id, and each entry extends that key with its own name after a
// further bar.
void CorvidQuerySubmitGameReport::OnBuildHTTPRequestDescription()
{
    BuildCommandURL(L"gamereporting/submitOfflineGameReport", m_SessionKey);
    BuildURLParameter(L"fnsh", 1);
    BuildURLParameter(L"rprt|grid", 0);
    BuildURLParameter(L"rprt|gtyp", m_GameReportName);
    BuildURLParameter(L"rprt|game", static_cast<long long>(m_GameReportTypeID));
    for (const auto& entry : m_Report)
        BuildURLParameter(kReportEntryPrefix + entry.first, entry.second);
    CorvidQuery::OnBuildHTTPRequestDescription();
}

// Nothing is read from the answer but its error name; null and empty both count as none, as in the
// persona search.
void CorvidQuerySubmitGameReport::OnReceivedXML(const SafeReferenceCountedPointer<XMLDocument>& document)
{
    const SafeReferenceCountedPointer<midp::String> error = GetErrorName(document);
    if (error && error->Length() > 0)
        OnXMLError(document);
}

}  // namespace corvid
}  // namespace http
}  // namespace general

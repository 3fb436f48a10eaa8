/*
 * Turns queued request types into HTTP requests, and the backend's XML answers into events or
 * follow-up requests. Describe fills a SocialRequest from the shared Social_Info record and the
 * settings; SocialResponse_CallBack parses the reply and hands it to InternalAnswer or
 * InternalErrorAnswer, which write results back into that record. A sign-in runs as a chain: the
 * lookup finds the backend user id, an error there leads to a create and another lookup, and the
 * token request that follows ends in the login event. Those events and follow-up requests carry
 * the request id the callback stored.
 */
#include "qx/pelio/social/SocialBackend.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <vector>

#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/mgp/MgpBundle.h"
#include "qx/pelio/mgp/MgpTransfer.h"

namespace qx {
namespace pelio {
namespace socialnet {

namespace {

bool NamedElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Every element of that name below `node`, in document order.
void FindAll(xmlNode* node, const char* name, std::vector<xmlNode*>& out, int depth = 0)
{
    // Recursion follows the nesting of the answer, so this cap bounds the stack use; elements
    // nested deeper are left out without an error.
    if (depth > 256)
        return;
    // The walk takes in `node` itself and its later siblings, so a call with the root can match
    // the root too. A matched element is still searched for more of the same name.
    for (xmlNode* child = node; child; child = child->next) {
        if (NamedElement(child, name))
            out.push_back(child);
        if (child->children)
            FindAll(child->children, name, out, depth + 1);
    }
}

std::string Attribute(xmlNode* node, const char* name)
{
    // libxml hands back an allocated copy that must be freed here, or null without the attribute.
    // A missing attribute and an empty one both come back as "".
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    if (value)
        xmlFree(value);
    return text;
}

std::string Content(xmlNode* node)
{
    // Joins the text of all descendants, so markup nested inside the element is flattened into one
    // string.
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    if (value)
        xmlFree(value);
    return text;
}

// A value of a record element: its child element of that name, else its
// attribute.
std::string Value(xmlNode* node, const char* name)
{
    // The first child of that name wins even when it is empty; the attribute is read only when
    // there is no such child.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (NamedElement(child, name))
            return Content(child);
    }
    return Attribute(node, name);
}

// Searches a lower-case copy, so mixed case is caught as well. It is a plain text search that runs
// before parsing, so the same characters inside a comment or CDATA section also get an answer
// refused.
bool HasDeclarations(const std::string& text)
{
    std::string lower;
    lower.reserve(text.size());
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("<!doctype") != std::string::npos || lower.find("<!entity") != std::string::npos;
}

// The allowed characters include no slash, question mark, ampersand or percent sign, which lets
// Describe put an id into an address path without encoding it.
bool IsBackendId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    }
    return true;
}

}  // namespace

SocialBackend::SocialBackend(Social_Info& social, const SocialBackendSettings& settings)
    : m_Social(social), m_Settings(settings)
{
}

// Any letter is accepted as a separator and the last one may be missing, so nine characters are
// enough. `seconds` is left untouched on failure.
bool SocialBackend::ReadLifetime(const std::string& text, double& seconds)
{
    auto digit = [&text](size_t at) { return std::isdigit(static_cast<unsigned char>(text[at])) != 0; };
    auto letter = [&text](size_t at) { return std::isalpha(static_cast<unsigned char>(text[at])) != 0; };
    // The length test stands first because the digit and letter tests index up to position 8, and
    // position 9 only when the text has ten characters.
    if (text.size() <= 8 || text.size() > 10 || !digit(0) || !letter(1) || !digit(2) || !letter(3) || !digit(4) ||
        !digit(5) || !letter(6) || !digit(7) || !digit(8) || (text.size() == 10 && !letter(9)))
        return false;
    const int days = text[0] - '0';
    const int hours = text[2] - '0';
    const int minutes = (text[4] - '0') * 10 + (text[5] - '0');
    const int secs = (text[7] - '0') * 10 + (text[8] - '0');
    // "0D1H30M00S" gives ((0 * 24 + 1) * 60 + 30) * 60 + 0 = 5400. Fields are not range-checked,
    // so "0D0H90M00S" gives 5400 too; the largest possible sum is 816039, well within an int.
    seconds = static_cast<double>(((days * 24 + hours) * 60 + minutes) * 60 + secs);
    return true;
}

bool SocialBackend::ReadUserAddress(const std::string& uri, std::string& id)
{
    id.clear();
    if (uri.size() < kMinUserAddressLength)
        return false;
    // "/users/42" is cut after seven characters and leaves "42". Only the length of the prefix
    // counts; its text is not compared.
    id = uri.substr(kMinUserAddressLength - 1);
    if (!IsBackendId(id)) {
        id.clear();
        return false;
    }
    return true;
}

bool SocialBackend::Describe(int32_t type, SocialRequest& out)
{
    // Starting from an empty request means that `out` has no address whenever this returns false.
    out = SocialRequest();
    const std::string& base = m_Settings.serverAddress;
    if (!MgpTransfer::IsHttpsAddress(base + "/")) {
        QX_LOG(g_PELIOWarn) << "Socialnet backend: the base address is not https; request " << type << " not made\n";
        return false;
    }
    const std::string token = m_Social.socialnetAccessToken;
    switch (type) {
    case kSocialUserLookup:
        // Leaving the switch without an address is how a bad id is reported; the check after the
        // switch turns it into a failure. An accepted id is digits only and needs no encoding.
        if (!IsSocialId(m_Social.socialnetuid))
            break;
        out.method = "GET";
        out.url = base + "/users?application=" + std::string(Social_Info::kApplicationName) +
                  "&applicationUserId=" + m_Social.socialnetuid;
        break;
    case kSocialUserCreate:
        if (!IsSocialId(m_Social.socialnetuid))
            break;
        out.method = "POST";
        out.url = base + "/users";
        // The pairs replace the record's shared form body, which getParamsData then copies into
        // this request.
        m_Social.setPostParams({{"game", m_Settings.gameCode},
                                {"application", m_Social.appName},
                                {"applicationUserId", m_Social.socialnetuid}});
        out.body = m_Social.getParamsData();
        out.headers["hv_auth_method"] = kAuthMethod;
        out.headers["hv_auth_params"] = token;
        break;
    case kSocialFriends:
        out.method = "POST";
        out.url = base + "/userlist";
        m_Social.setPostParams({{"game", m_Settings.gameCode},
                                {"application", m_Social.appName},
                                {"applicationUserIds", m_Social.friendsList}});
        out.body = m_Social.getParamsData();
        break;
    case kSocialToken: {
        // Without a user the id is an empty string, which IsBackendId rejects, so no null user is
        // read.
        const std::string id = m_Social.mUser ? m_Social.mUser->havrokUserId : std::string();
        if (!IsBackendId(id))
            break;
        out.method = "GET";
        out.url = base + "/users/" + id + "/token?game=" + PercentEncode(m_Settings.gameCode) +
                  "&sellId=" + std::to_string(m_Settings.sellId);
        out.headers["hv_auth_method"] = kAuthMethod;
        if (!token.empty())
            out.headers["hv_auth_params"] = token;
        out.headers["iphone_udid"] = m_Settings.installId;
        // The same request type serves sign-in, renewal and sign-out; isLoggingOut selects which
        // of these two headers it carries.
        if (m_Social.isLoggingOut)
            out.headers["iphone_device_token"] = "clear";
        else
            out.headers["tessar_uid"] = std::to_string(m_Settings.userId);
        break;
    }
    default:
        QX_LOG(g_PELIOTrace) << "State Not Found: " << type << "\n";
        return false;
    }
    if (out.url.empty()) {
        QX_LOG(g_PELIOWarn) << "Socialnet backend: request " << type << " without a valid id not made\n";
        return false;
    }
    out.headers["hv_client_version"] = m_Social.platform + "_" + m_Settings.gameCode + "_" + m_Social.gameVersion;
    out.headers["Content-Type"] = "application/json";
    if (m_Settings.sellId > 0)
        out.headers["ORVO-SELL-ID"] = std::to_string(m_Settings.sellId);
    return true;
}

// A token request that got no answer must still clear the renewal flag, or getToken would turn
// down every later renewal as already running. That happens before the event goes out.
void SocialBackend::NetworkFailed(int32_t type, int32_t requestId)
{
    if (type == kSocialToken)
        m_Social.TokenAnswered(false);
    m_Social.Send(MTX_EVENT_SOCIAL_REQUEST_ERROR, requestId, nullptr);
}

void SocialBackend::SocialResponse_CallBack(int32_t type, const std::string& text, int32_t requestId)
{
    // Types 36 to 48 pass this check and are parsed, and a 401 in them asks for a renewal, but
    // neither answer handler has a case for them, so they raise no event of their own.
    if (type < kSocialUserLookup || type > 48) {
        QX_LOG(g_PELIOWarn) << "Socialnet backend: an answer of type " << type << " is not a social one\n";
        return;
    }
    // Send and Queue calls made while handling this answer take their id from the record, so it is
    // set before anything is dispatched.
    m_Social.requestId = requestId;
    if (text.empty() || text.size() > kMaxAnswerBytes || HasDeclarations(text)) {
        QX_LOG(g_PELIOWarn) << "Socialnet backend: answer of type " << type << " (" << text.size()
                            << " bytes) refused: empty, too large or declaring a document type\n";
        NetworkFailed(type, requestId);
        return;
    }
    // No network fetches are allowed, parser messages are kept quiet, and CDATA sections are
    // merged into ordinary text. The size check above keeps the length within an int.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "social.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root) {
        QX_LOG(g_PELIOWarn) << "Socialnet backend: answer of type " << type << " is not XML\n";
        if (doc)
            xmlFreeDoc(doc);
        NetworkFailed(type, requestId);
        return;
    }
    std::vector<xmlNode*> errors;
    FindAll(root, "error", errors);
    ErrorDictionary last;
    // Each error overwrites the one before, so the handler receives the last, while a 401 is
    // looked for in each of them. After a first 401 has started a renewal, getToken ignores the
    // others.
    for (xmlNode* node : errors) {
        last["errorType"] = Attribute(node, "type");
        last["errorField"] = Attribute(node, "field");
        last["errorCode"] = Attribute(node, "code");
        last["errorReason"] = Attribute(node, "reason");
        last["errorSeverity"] = Attribute(node, "severity");
        // The token request's own refusal renews nothing.
        if (last["errorCode"] == "401" && type != kSocialToken)
            m_Social.getToken();
    }
    if (!errors.empty())
        InternalErrorAnswer(type, last);
    else
        InternalAnswer(type, root);
    // The nodes belong to the document, so it is freed only after the handlers have finished with
    // them.
    xmlFreeDoc(doc);
    QX_LOG(g_PELIOTrace) << "Response End: State: " << type << "\n";
}

void SocialBackend::InternalLoginError(const ErrorDictionary& error)
{
    if (m_Social.mSocialnetAgent)
        m_Social.mSocialnetAgent->socialnetLogout(true);
    SocialPayload payload;
    payload.kind = SocialPayload::Kind::Error;
    payload.error = error;
    m_Social.Send(MTX_EVENT_SOCIAL_LOGIN_ERROR, m_Social.requestId, &payload);
}

// A failed lookup is not reported but taken as a user still to be created; a failed create ends
// the sign-in. A refused token ends it as well, even during a renewal, except while signing out,
// when only the token error is sent.
void SocialBackend::InternalErrorAnswer(int32_t type, const ErrorDictionary& error)
{
    switch (type) {
    case kSocialUserLookup: m_Social.Queue(kSocialUserCreate); return;
    case kSocialUserCreate: InternalLoginError(error); return;
    case kSocialFriends: {
        m_Social.friendsArray.clear();
        SocialPayload payload;
        payload.kind = SocialPayload::Kind::Error;
        payload.error = error;
        m_Social.Send(MTX_EVENT_SOCIAL_FRIENDS_ERROR, m_Social.requestId, &payload);
        return;
    }
    case kSocialToken: {
        // Ends the running renewal before any event is raised, and keeps the lengthened spacing
        // because no session was obtained.
        m_Social.TokenAnswered(false);
        if (m_Social.isLoggingOut) {
            SocialPayload payload;
            payload.kind = SocialPayload::Kind::Error;
            payload.error = error;
            m_Social.Send(MTX_EVENT_SOCIAL_TOKEN_ERROR, m_Social.requestId, &payload);
        } else {
            InternalLoginError(error);
        }
        return;
    }
    default: return;
    }
}

// `document` is the root element, passed as void* so that the header needs no libxml type. The
// caller keeps ownership, so nothing here may hold on to a node.
void SocialBackend::InternalAnswer(int32_t type, void* document)
{
    xmlNode* root = static_cast<xmlNode*>(document);
    switch (type) {
    case kSocialUserLookup: {
        std::vector<xmlNode*> resources;
        FindAll(root, "Resources", resources);
        std::string uri;
        bool found = false;
        for (xmlNode* node : resources) {
            // Only the first URI found in document order is used; later resources are not tried if
            // it proves unusable.
            for (xmlNode* child = node->children; child && !found; child = child->next) {
                if (NamedElement(child, "URI")) {
                    uri = Content(child);
                    found = true;
                }
            }
            if (found)
                break;
        }
        std::string id;
        // mUser is null when the user signed out while the lookup was under way, and such a late
        // answer must not mark the record as connected.
        if (!found || !ReadUserAddress(uri, id) || !m_Social.mUser) {
            if (found)
                QX_LOG(g_PELIOWarn) << "Socialnet backend: a user address of " << uri.size()
                                    << " characters holds no user id\n";
            InternalLoginError(ErrorWithCode("-1001"));
            return;
        }
        m_Social.mUser->havrokUserId = id;
        m_Social.mUser->orvoUserId = m_Settings.userId;
        m_Social.m_IsConnected = true;
        // Both flags are cleared before the token request is queued: its answer raises the login
        // event only when it belongs to neither a sign-out nor a renewal.
        m_Social.isLoggingOut = false;
        m_Social.renewToken = false;
        m_Social.Queue(kSocialToken);
        return;
    }
    case kSocialUserCreate: m_Social.Queue(kSocialUserLookup); return;
    case kSocialFriends: {
        std::vector<xmlNode*> users;
        FindAll(root, "User", users);
        for (xmlNode* node : users) {
            const std::string socialId = Value(node, "applicationUserId");
            // Friends the backend does not list stay in the array without a backend id, and the
            // event carries them too.
            for (SocialUser& friendUser : m_Social.friendsArray) {
                if (!socialId.empty() && friendUser.socialnetUserId == socialId) {
                    friendUser.havrokUserId = Value(node, "havrokUserId");
                    friendUser.orvoUserId = SocialInteger(Value(node, "tessarUserId"), 0);
                }
            }
        }
        SocialPayload payload;
        payload.kind = SocialPayload::Kind::Friends;
        payload.users = m_Social.friendsArray;
        m_Social.Send(MTX_EVENT_SOCIAL_FRIENDS_DONE, m_Social.requestId, &payload);
        return;
    }
    case kSocialToken: {
        std::vector<xmlNode*> tokens;
        FindAll(root, "Token", tokens);
        // Read now because TokenAnswered clears the flag before the test for the login event
        // below.
        const bool renewing = m_Social.renewToken;
        std::string key;
        if (!tokens.empty()) {
            key = Value(tokens.front(), "sessionKey");
            m_Social.hvSessionKey = key;
            const std::string expiration = Value(tokens.front(), "expirationDate");
            double lifetime = 0.0;
            if (expiration.size() > 8) {
                if (ReadLifetime(expiration, lifetime)) {
                    // Renews a minute before the end: 5400 seconds become 5340, while a lifetime
                    // of 45 stays 45. ArmRenewal then applies its own minimum.
                    m_Social.ArmRenewal(lifetime > 60.0 ? lifetime - 60.0 : lifetime);
                } else {
                    QX_LOG(g_PELIOWarn) << "Socialnet backend: a token lifetime that is not one refused\n";
                }
            }
        }
        // An empty key counts as no session, so the spacing between renewals is not reset.
        m_Social.TokenAnswered(!key.empty());
        if (!renewing && !m_Social.isLoggingOut && m_Social.mUser) {
            SocialPayload payload;
            payload.kind = SocialPayload::Kind::UserInfo;
            payload.user = *m_Social.mUser;
            m_Social.Send(MTX_EVENT_SOCIAL_LOGIN_DONE, m_Social.requestId, &payload);
        }
        return;
    }
    default: return;
    }
}

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx

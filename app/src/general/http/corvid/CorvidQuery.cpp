/*
 * Turns the raw answer of an account service request into a parsed XML document for the subclass
 * or an error code on the query. On the way out, the builders assemble the address and, for
 * credentials, a form body. On the way back, OnDataReceived parses the bytes and calls
 * OnReceivedXML; a subclass that cannot use the document calls OnXMLError, which looks up the
 * error name and fails the query. The query's error code, read after the handler returns, decides
 * whether the answer counts as a success.
 */
#include "general/http/corvid/CorvidQuery.h"

#include <utility>

#include "general/http/CredentialStore.h"
#include "general/http/corvid/Corvid.h"
#include "microedition/CppObjCInterop.h"
#include "microedition/HTTPQueryBuilder.h"
#include "microedition/WebLog.h"

namespace general {
namespace http {
namespace corvid {

namespace {

const char kErrorNamePath[] = "errorName";

// One row of the lookup in GetErrorCodeFromName. A name without a row still fails the query, but
// as kOtherServiceError.
struct NamedError {
    const char* name;
    HTTPRequestError::HTTPRequestError code;
};

// In the order they are compared.
const NamedError kNamedErrors[] = {
    {"AUTH_ERR_INVALID_USER", HTTPRequestError::kInvalidUser},
    {"AUTH_ERR_INVALID_PASSWORD", HTTPRequestError::kInvalidPassword},
    {"AUTH_ERR_EXISTS", HTTPRequestError::kNameExists},
    {"AUTH_ERR_FIELD_TOO_SHORT", HTTPRequestError::kFieldTooShort},
    {"AUTH_ERR_FIELD_TOO_LONG", HTTPRequestError::kFieldTooLong},
    {"AUTH_ERR_FIELD_NOT_ALLOWED", HTTPRequestError::kFieldNotAllowed},
    {"ASSOCIATIONLIST_ERR_LIST_IS_FULL_OR_TOO_MANY_USERS", HTTPRequestError::kFriendListFull},
};

}  // namespace

CorvidQuery::CorvidQuery() = default;

CorvidQuery::~CorvidQuery() = default;

void CorvidQuery::OnBuildHTTPRequestDescription()
{
    BuildURLHeader(L"X-CORVID-ID", Corvid::s_CorvidHeaderID);
}

void CorvidQuery::OnDataReceived(std::vector<unsigned char> data)
{
    // In any other state the bytes are not parsed and no handler runs, so an error recorded before
    // stays as it is.
    if (GetState() != kAnswerReceived)
        return;
    const midp::SafeReferenceCountedPointer<midp::XMLDocument> document(
        new midp::XMLDocument(data.data(), data.size()));
    if (document->IsValidXml() && document->GetRootElement()) {
        OnReceivedXML(document);
        // Read only after the handler, because OnReceivedXML may itself have failed the query
        // through OnXMLError.
        if (GetErrorCode() == HTTPRequestError::kNone)
            Corvid::GetInstance()->OnCorvidQuerySuccessful();
    } else if (!data.empty()) {
        // Reached for non-empty answers only: an empty one runs no handler, sets no error here and
        // does not renew the login time.
        QX_LOG(midp::g_WebWarn) << "CorvidQuery: the answer (" << data.size() << " bytes) is not XML\n";
        OnError(HTTPRequestError::kUnreadableAnswer);
    }
}

midp::SafeReferenceCountedPointer<midp::String> CorvidQuery::GetErrorName(
    const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document)
{
    midp::SafeReferenceCountedPointer<midp::String> name;
    if (document && document->GetRootElement())
        document->GetRootElement()->FindValue(kErrorNamePath, name);
    return name;
}

HTTPRequestError::HTTPRequestError CorvidQuery::GetErrorCodeFromName(
    const midp::SafeReferenceCountedPointer<midp::String>& name)
{
    if (!name || name->Length() == 0)
        return HTTPRequestError::kUnreadableAnswer;
    for (const NamedError& named : kNamedErrors) {
        if (name->Equals(named.name))
            return named.code;
    }
    return HTTPRequestError::kOtherServiceError;
}

void CorvidQuery::OnXMLError(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document)
{
    // A document that merely lacks an element the subclass wanted has no error name, so it ends as
    // kUnreadableAnswer.
    const HTTPRequestError::HTTPRequestError code = GetErrorCodeFromName(GetErrorName(document));
    // The code only: a name may echo what was sent.
    QX_LOG(midp::g_WebWarn) << "CorvidQuery: the service's answer gives error " << static_cast<int>(code) << "\n";
    OnError(code);
}

qx::String CorvidQuery::EncodePathSegment(const qx::String& segment)
{
    return midp::CppObjCInterop::StringFromMIDP(midp::CppObjCInterop::StringToMIDP(segment)->UrlEncode());
}

qx::String CorvidQuery::InternalServerURL()
{
    const qx::String base = Corvid::GetServerURL();
    // The transfer refuses any other scheme: the request fails with code 1.
    if (base.compare(0, 8, L"https://") != 0)
        QX_LOG(midp::g_WebWarn) << "CorvidQuery: the account service's address is not set or not https\n";
    // Returned even after the warning: the log line only explains the failure that the transfer
    // then reports.
    return base;
}

void CorvidQuery::BuildCommandURL(const wchar_t* command)
{
    BuildURL(InternalServerURL() + command);
}

void CorvidQuery::BuildCommandURL(const wchar_t* command, const qx::String& sessionKey)
{
    BuildURL(InternalServerURL() + command + L"/" + EncodePathSegment(sessionKey));
}

void CorvidQuery::BuildFormBody(const std::vector<std::pair<qx::String, qx::String>>& fields)
{
    // The builder does the encoding, so callers pass plain text; text encoded beforehand would be
    // encoded twice.
    midp::HTTPQueryBuilder form;
    for (const auto& field : fields)
        form.AddValue(midp::CppObjCInterop::StringToMIDP(field.first),
                      midp::CppObjCInterop::StringToMIDP(field.second));
    // The fields are a login's credentials.
    qx::String body = midp::CppObjCInterop::StringFromMIDP(form.ToString());
    // Handed over before the wipe, since the text is needed until then.
    BuildURLBody(body);
    CredentialStore::Wipe(body);
    MarkBodySecret();
}

}  // namespace corvid
}  // namespace http
}  // namespace general

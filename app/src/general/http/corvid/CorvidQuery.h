#pragma once
// The base of every account and friends service request. A subclass sets
// its command's URL and parameters and then calls this base's
// OnBuildHTTPRequestDescription, which adds the client header; the answer
// is parsed here as an XML document and handed to the subclass's
// OnReceivedXML, and a successful answer renews the account's login time.
//
// The session key travels as the last path segment, percent-encoded, so
// that no key can reach another path or start a query string. Credentials
// (the login's e-mail and password, the silent login's token) never go
// into a URL: those commands send a form body (BuildFormBody).
//
// Error answers carry an element "errorName" under the root; OnXMLError
// turns it into an error code (GetErrorCodeFromName).
//
// Threads: as HTTPQuery; everything here runs on the query's thread.

#include <utility>
#include <vector>

#include "general/http/HTTPQuery.h"
#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"
#include "microedition/XMLDocument.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace corvid {

class CorvidQuery : public HTTPQuery {
public:
    ~CorvidQuery() override;

    void OnDataReceived(std::vector<unsigned char> data) override;
    void OnBuildHTTPRequestDescription() override;
    // The parsed, valid answer; the subclass calls OnXMLError and stops
    // reading at the first element it misses.
    virtual void OnReceivedXML(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document) = 0;
    // Fails the query with the code of the document's "errorName" (8 when
    // it names none).
    void OnXMLError(const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document);

    // The code of a service error name: the service's named errors, 10 for
    // any other name, 8 for none or an empty one. Case-sensitive.
    static HTTPRequestError::HTTPRequestError GetErrorCodeFromName(
        const midp::SafeReferenceCountedPointer<midp::String>& name);
    // The text of "errorName" under the document's root, or none.
    static midp::SafeReferenceCountedPointer<midp::String> GetErrorName(
        const midp::SafeReferenceCountedPointer<midp::XMLDocument>& document);
    // A session key as one path segment: every byte but unreserved ones
    // percent-encoded.
    static qx::String EncodePathSegment(const qx::String& segment);

protected:
    CorvidQuery();

    // The service base + `command`; with a key, "/" and the encoded key.
    void BuildCommandURL(const wchar_t* command);
    void BuildCommandURL(const wchar_t* command, const qx::String& sessionKey);
    // The pairs as an encoded form body (key=value joined by "&"); makes
    // the request a POST.
    void BuildFormBody(const std::vector<std::pair<qx::String, qx::String>>& fields);

private:
    // The service base, with a log line when it is not an https address.
    static qx::String InternalServerURL();
};

}  // namespace corvid
}  // namespace http
}  // namespace general

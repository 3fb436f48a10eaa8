#pragma once
// One web request as data: base URL, query string, header lines, body and
// method. Held by value in each query and read once when the request is
// made.

#include "microedition/HTTPHeaderCollection.h"
#include "microedition/HTTPQueryBuilder.h"
#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"

namespace midp {

class HTTPRequestDescription {
public:
    enum HTTPMethod { GET = 0, POST = 1 };

    HTTPRequestDescription() = default;
    virtual ~HTTPRequestDescription() = default;

    void SetBaseURL(const SafeReferenceCountedPointer<String>& url) { m_BaseURL = url; }
    void SetRequestBody(const SafeReferenceCountedPointer<String>& body) { m_RequestBody = body; }
    void SetMethod(HTTPMethod method) { m_Method = method; }
    void AddHeader(const SafeReferenceCountedPointer<String>& name, const SafeReferenceCountedPointer<String>& value)
    {
        m_Headers.Add(name, value);
    }
    // Stores the builder's encoded parameters as the query string, which
    // is never absent afterwards (empty without parameters).
    void SetQuery(const HTTPQueryBuilder& builder) { m_Query = builder.ToString(); }

    // Null without a base URL; the base URL alone before SetQuery; else
    // base URL + "?" + query string (so "?" alone without parameters).
    SafeReferenceCountedPointer<String> GetFullURL() const;
    const SafeReferenceCountedPointer<String>& GetRequestBody() const { return m_RequestBody; }
    HTTPMethod GetMethod() const { return m_Method; }
    const HTTPHeaderCollection& GetHeaders() const { return m_Headers; }

private:
    SafeReferenceCountedPointer<String> m_BaseURL;
    HTTPHeaderCollection m_Headers;
    SafeReferenceCountedPointer<String> m_Query;
    SafeReferenceCountedPointer<String> m_RequestBody;
    HTTPMethod m_Method = GET;
};

}  // namespace midp

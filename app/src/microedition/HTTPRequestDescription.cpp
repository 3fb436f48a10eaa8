/*
 * Assembles a request's full URL from the base URL and the query, which was already encoded when
 * it was stored.
 */
#include "microedition/HTTPRequestDescription.h"

#include "microedition/StringBuffer.h"

namespace midp {

SafeReferenceCountedPointer<String> HTTPRequestDescription::GetFullURL() const
{
    if (!m_BaseURL)
        return SafeReferenceCountedPointer<String>();
    if (!m_Query)
        return m_BaseURL;
    StringBuffer url;
    url.Append(m_BaseURL);
    url.Append("?");
    url.Append(m_Query);
    return url.ToString();
}

}  // namespace midp

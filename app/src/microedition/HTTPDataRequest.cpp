/*
 * Gathers an answer's status and body in memory while the base class runs the transfer and calls
 * back here. The cap is enforced twice: on the claimed length before anything is reserved, and on
 * the running total before each piece is added. Either refusal goes through AbortTransfer, after
 * which the base class reports the failure through OnFailure.
 */
#include "microedition/HTTPDataRequest.h"

#include <string.h>

#include "microedition/CurlEasySingleton.h"
#include "microedition/WebLog.h"

namespace midp {

HTTPDataRequest::HTTPDataRequest(const HTTPRequestDescription& description,
                                 const SafeReferenceCountedPointer<CurlEasy>& easy)
    : HTTPSynchronousRequest(description, easy),
      m_MaxBodyBytes(general::http::CurlEasySingleton::GetSettings().maxBodyBytes)
{
}

HTTPDataRequest::~HTTPDataRequest()
{
    // Unlike a memset just before the memory is freed, explicit_bzero is not optimised away.
    if (!m_Data.empty())
        explicit_bzero(m_Data.data(), m_Data.size());
}

void HTTPDataRequest::OnStatusRecieved(int status)
{
    m_HTTPStatus = status;
}

void HTTPDataRequest::OnExpectedContentLength(unsigned long length)
{
    if (length > m_MaxBodyBytes) {
        QX_LOG(g_WebWarn) << "HTTPDataRequest: refusing an answer that claims " << length << " bytes (at most "
                          << m_MaxBodyBytes << ")\n";
        AbortTransfer();
        return;
    }
    // A claimed length is reserved once; the cap bounds it.
    if (length > m_Data.capacity())
        m_Data.reserve(length);
}

void HTTPDataRequest::OnHeaderRecieved(const SafeReferenceCountedPointer<String>&, const SafeReferenceCountedPointer<String>&)
{
}

void HTTPDataRequest::OnDataRecieved(const unsigned char* bytes, unsigned long size)
{
    // The stored size never passes the cap, so the subtraction cannot wrap, while a sum could.
    // With a cap of 10 and 8 bytes stored, a piece of 3 exceeds the remaining 2 and is refused
    // whole.
    if (size > m_MaxBodyBytes - m_Data.size()) {
        QX_LOG(g_WebWarn) << "HTTPDataRequest: refusing an answer longer than " << m_MaxBodyBytes << " bytes\n";
        AbortTransfer();
        return;
    }
    m_Data.insert(m_Data.end(), bytes, bytes + size);
}

void HTTPDataRequest::OnSuccess() {}

void HTTPDataRequest::OnFailure(CURLcode code)
{
    m_FailureCode = code;
}

}  // namespace midp

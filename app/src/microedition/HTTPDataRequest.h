#pragma once
// A request that collects the answer's body in memory, up to the body cap
// of the settings it was made under: a claimed length or a body past the
// cap fails the transfer, and the reservation never exceeds the cap.

#include <cstddef>
#include <vector>

#include "microedition/HTTPSynchronousRequest.h"

namespace midp {

class HTTPDataRequest : public HTTPSynchronousRequest {
public:
    HTTPDataRequest(const HTTPRequestDescription& description, const SafeReferenceCountedPointer<CurlEasy>& easy);
    // Zeroes the collected bytes: an answer may carry a session key.
    ~HTTPDataRequest() override;

    const std::vector<unsigned char>& GetData() const { return m_Data; }
    CURLcode GetFailureCode() const { return m_FailureCode; }
    // The status of the answer's last status line; 0 before one arrived.
    int GetHTTPStatus() const { return m_HTTPStatus; }

protected:
    void OnStatusRecieved(int status) override;
    void OnExpectedContentLength(unsigned long length) override;
    void OnHeaderRecieved(const SafeReferenceCountedPointer<String>& name,
                          const SafeReferenceCountedPointer<String>& value) override;
    void OnDataRecieved(const unsigned char* bytes, unsigned long size) override;
    void OnSuccess() override;
    void OnFailure(CURLcode code) override;

private:
    std::vector<unsigned char> m_Data;
    CURLcode m_FailureCode = CURLE_OK;
    int m_HTTPStatus = 0;
    std::size_t m_MaxBodyBytes;
};

}  // namespace midp

#pragma once
// The social record's side of the maker's social backend: the requests of
// types 32 to 35 as they leave the queue (address, method, headers, form
// body) and the backend's XML answers turned into events and further
// requests.
//
// The answers are untrusted: one larger than kMaxAnswerBytes, one that
// declares a document type or entities, or one that is not XML fails at
// once as a request failure; ids are checked before they go into an
// address; a backend address too short to hold an id takes the "-1001"
// path; a token lifetime is read only when its digits and letters stand
// where they belong; the token request's own 401 renews nothing.

#include <cstdint>
#include <map>
#include <string>

#include "qx/pelio/social/Social_Info.h"

namespace qx {
namespace pelio {
namespace socialnet {

struct SocialBackendSettings {
    std::string serverAddress;  // the social backend's base, https
    std::string gameCode;
    int32_t sellId = 0;
    std::string installId;  // the device's identifier
    int32_t userId = 0;     // the library's user id
};

struct SocialRequest {
    std::string url;
    std::string method;
    std::map<std::string, std::string> headers;
    std::string body;
};

class SocialBackend {
public:
    static constexpr size_t kMaxAnswerBytes = 1024u * 1024u;
    // "/users/" and at least one character.
    static constexpr size_t kMinUserAddressLength = 8;
    static constexpr const char* kAuthMethod = "socialnet_oauth";

    SocialBackend(Social_Info& social, const SocialBackendSettings& settings);

    void SetSettings(const SocialBackendSettings& settings) { m_Settings = settings; }
    // The request of a type as it is sent; false (logged) when it cannot be
    // made safely (no https base, an id that is not one).
    bool Describe(int32_t type, SocialRequest& out);
    // An answer of the backend for a request type 32 to 48.
    void SocialResponse_CallBack(int32_t type, const std::string& text, int32_t requestId);
    // A request that failed on the network (event 55).
    void NetworkFailed(int32_t type, int32_t requestId);

    // A lifetime "DdHhMMmSSs" by position (day, hour, two minute and two
    // second digits, a letter after each): false unless it is one.
    static bool ReadLifetime(const std::string& text, double& seconds);
    // The backend user id of a user address: the text from its eighth
    // character on; false when too short or not an id.
    static bool ReadUserAddress(const std::string& uri, std::string& id);

private:
    void InternalErrorAnswer(int32_t type, const ErrorDictionary& error);
    void InternalAnswer(int32_t type, void* document);
    void InternalLoginError(const ErrorDictionary& error);

    Social_Info& m_Social;
    SocialBackendSettings m_Settings;
};

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx

#pragma once
// A stand-in for the maker's promotion services, for tests: the loopback
// HTTPS server with the services under their prefixes (/main, /tracking,
// /social, /mgp and /ad), the main and tracking services' JSON routes
// answering with a numeric "resultCode", and hostile answers on any route
// to show how the client copes. Every request the client sends is meant
// to carry "Content-Type: application/json"; AllAskedForJson checks that.
//
//     support::FakeServices services;
//     services.Answer("/tracking/tracking/api/core/logEvent", 0);
//     services.Make("/main/user/api/iphone/getUid", support::FakeServices::Hostile::Silence);
//     services.Address("/tracking");  // "https://127.0.0.1:PORT/tracking"

#include <string>
#include <vector>

#include "support/LoopbackHttpsServer.h"

namespace support {

class FakeServices {
public:
    enum class Hostile {
        Silence,            // reads the request, never answers (past 45 s)
        Trickle,            // a JSON body one byte every 200 ms
        Huge,               // a 64 MiB body
        LyingLength,        // claims 4294967295 bytes, sends a short body
        Reset,              // resets the connection in the middle of the body
        RedirectToHttp,     // 302 to an http address
        RedirectOtherHost,  // 302 to another host
        Status500,          // 500 carrying "resultCode" 0
        Status404,          // 404 carrying "resultCode" 0
        Portal,             // 200 with a captive portal's HTML page
        Empty200,           // 200 with no body
    };

    // The routes of the services, each answering resultCode 0.
    static const std::vector<std::string>& Routes();

    explicit FakeServices(ServerCertificate certificate = ServerCertificate::Localhost);

    bool IsListening() const { return m_Server.IsListening(); }
    // The base address of one service ("/main", "/tracking", ...), without
    // a closing slash.
    std::string Address(const std::string& prefix) const;
    // A JSON answer {"resultCode": code} plus `members` (JSON members
    // without braces, may be empty).
    void Answer(const std::string& path, int resultCode, const std::string& members = std::string());
    void Make(const std::string& path, Hostile hostile);
    std::vector<LoggedRequest> Requests() const { return m_Server.Requests(); }
    // Every request so far carried "Content-Type: application/json".
    bool AllAskedForJson() const;
    LoopbackHttpsServer& Server() { return m_Server; }

private:
    LoopbackHttpsServer m_Server;
};

}  // namespace support

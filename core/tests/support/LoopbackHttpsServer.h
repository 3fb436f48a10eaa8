#pragma once
// An HTTPS server on 127.0.0.1 for tests and the fake-online program: it
// listens on a port the system picks (or the one asked for), speaks
// HTTP/1.1 with keep-alive over OpenSSL with a certificate of
// TestCertificates, and answers each path with the reply it was given (404
// for other paths). Every request that arrives whole is logged: method, raw
// target, decoded query parameters in order, headers and body.
//
// Replies can be hostile, to show how a client copes: a claimed length of
// 4294967295 on a short body, a 64 MiB body, a trickle of one byte a
// second, a silence after the request, a reset in the middle of the body,
// a 301, an HTTP/1.0 answer without a length, a chunked body. The server as
// a whole can also offer TLS 1.0 only, or take connections and never
// handshake.
//
// One thread accepts (polling in 50 ms steps) and one thread serves each
// connection; every wait is bounded and checks the stop flag, so the
// destructor returns within about a second whatever a client does. At most
// kMaxConnections connections are served in a server's life.
//
//     support::LoopbackHttpsServer server;
//     server.Serve("/feed", support::HttpsReply::Ok("{}"));
//     server.BaseAddress();      // "https://127.0.0.1:PORT/"
//     TestCertificates::Get().WriteCaFile(dir.Path("ca.pem"));  // the client trusts it

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TestCertificates.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace support {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpsReply {
    enum class Mode {
        Normal,             // status, headers, Content-Length and the body
        HugeContentLength,  // claims 4294967295 bytes, sends the body, closes
        LargeBody,          // Content-Length 64 MiB and that many bytes
        Trickle,            // the body one byte per trickleMs, with its length
        Silent,             // reads the request, never answers
        ResetMidBody,       // claims twice the body, sends it, resets
        Http10NoLength,     // "HTTP/1.0", no length, the body, then closes
        Chunked,            // Transfer-Encoding: chunked, in 7-byte chunks
    };
    int status = 200;
    std::string body;
    HttpFields headers;
    Mode mode = Mode::Normal;
    int trickleMs = 1000;

    static HttpsReply Ok(std::string body);
    static HttpsReply Status(int status, std::string body = std::string());
    // A 301 to `location` (a client that follows it is wrong).
    static HttpsReply Redirect(std::string location);
    static HttpsReply Hostile(Mode mode, std::string body = std::string());
};

struct LoggedRequest {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;
    HttpFields parameters;  // the query's pairs, percent-decoded, in order
    HttpFields headers;     // names as sent
    std::string body;
    // The first header of that name (any case), or "" when none.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// Makes the reply to one request (on the connection's thread).
using HttpsHandler = std::function<HttpsReply(const LoggedRequest&)>;

class LoopbackHttpsServer {
public:
    struct Options {
        ServerCertificate certificate = ServerCertificate::Localhost;
        bool tls10Only = false;       // offers TLS 1.0 and nothing newer
        bool neverHandshake = false;  // takes connections, never answers
        int port = 0;                 // 0: the system picks one
    };
    static constexpr int kMaxConnections = 256;

    LoopbackHttpsServer();
    explicit LoopbackHttpsServer(const Options& options);
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    bool IsListening() const { return m_Port > 0; }
    int Port() const { return m_Port; }
    std::string BaseAddress() const { return "https://127.0.0.1:" + std::to_string(m_Port) + "/"; }

    // The reply to requests for `path` (the target without its query).
    void Serve(const std::string& path, HttpsReply reply);
    // Replies to requests for `path` made by `handler` from the request
    // (its parameters, body); it comes before a Serve of the same path.
    void Handle(const std::string& path, HttpsHandler handler);
    // A handler asked first for every request (on the connection's thread,
    // without the server's lock); false passes the request on to the path
    // handlers, then to the replies given with Serve. Set before the first
    // request.
    using Handler = std::function<bool(const LoggedRequest& request, HttpsReply& reply)>;
    void SetHandler(Handler handler);
    std::vector<LoggedRequest> Requests() const;
    // TCP connections taken so far.
    int ConnectionCount() const { return m_Connections.load(); }
    // Bytes of bodies written so far, over all connections.
    uint64_t BodyBytesSent() const { return m_BodyBytes.load(); }

    // Decodes "%XX" escapes (a bad escape stays as written); "+" stays.
    static std::string PercentDecode(const std::string& text);
    // The pairs of a query string, decoded, in order.
    static HttpFields ParseQuery(const std::string& query);

private:
    struct Connection;
    void InternalAccept();
    void InternalServeConnection(int fd);
    bool InternalAnswer(Connection& connection, const LoggedRequest& request);
    HttpsReply InternalReplyFor(const LoggedRequest& request) const;

    Options m_Options;
    SSL_CTX* m_Context = nullptr;
    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Connections{0};
    std::atomic<uint64_t> m_BodyBytes{0};
    mutable std::mutex m_Lock;
    std::map<std::string, HttpsReply> m_Replies;
    std::map<std::string, HttpsHandler> m_Handlers;
    Handler m_Handler;
    std::vector<LoggedRequest> m_Requests;
    std::vector<std::thread> m_Workers;
    std::thread m_Acceptor;
};

}  // namespace support

/*
 * Runs the life of a connection: the accepting thread hands each socket it keeps to a worker
 * thread, which does the TLS handshake, then parses a request, logs it, looks up its reply and
 * writes that reply in the way its mode asks, until one side ends it. A Connection object owns the
 * socket and the TLS state, so a worker ends a connection simply by returning. The reply tables,
 * the log and the list of workers are shared under m_Lock, while the counters and the stop flag
 * are atomic. Waits are cut into short steps that look at the stop flag, which is what lets the
 * destructor join the threads.
 */
#include "support/LoopbackHttpsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace support {

namespace {

using Clock = std::chrono::steady_clock;

// A request's header block and body beyond these end the connection.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
// Requests one connection may carry.
constexpr int kMaxRequestsPerConnection = 1000;
// How long a read, a write or a handshake may wait for the other side.
constexpr auto kIdleLimit = std::chrono::seconds(30);
// The idle limit above is for reads. This shorter one is for the handshake as a whole and for
// writes, where it starts again after each piece that gets through.
constexpr auto kStallLimit = std::chrono::seconds(10);
// The longest a silent reply or an unanswered connection is held.
constexpr auto kSilenceLimit = std::chrono::seconds(120);
constexpr auto kStep = std::chrono::milliseconds(50);
// A whole number of the 64 KiB chunks it is sent in (1024 of them), so the bytes sent match the
// length claimed.
constexpr uint64_t kLargeBodyBytes = 64ull * 1024ull * 1024ull;

const char* InternalReason(int status)
{
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 413: return "Payload Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        // A status not listed still gets a reason phrase: 418 is sent as "418 Status".
        default: return "Status";
    }
}

std::string InternalLower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for the negative values a
    // plain char can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string InternalTrim(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return text.substr(first, last - first);
}

// Sleeps in steps of at most kStep, so 120 ms is slept as about 50, 50 and 20, and a stop cuts it
// short within one step. The result is false when the server is stopping, and the caller must then
// give up.
bool InternalSleepUnlessStopped(const std::atomic<bool>& stop, std::chrono::milliseconds total)
{
    const auto end = Clock::now() + total;
    while (Clock::now() < end) {
        if (stop.load())
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(kStep, end - Clock::now()));
    }
    return !stop.load();
}

}  // namespace

HttpsReply HttpsReply::Ok(std::string body)
{
    HttpsReply reply;
    reply.body = std::move(body);
    return reply;
}

HttpsReply HttpsReply::Status(int status, std::string body)
{
    HttpsReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

HttpsReply HttpsReply::Redirect(std::string location)
{
    HttpsReply reply;
    reply.status = 301;
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

// The status stays 200 unless the caller changes it on the returned reply; only the way the reply
// is sent differs.
HttpsReply HttpsReply::Hostile(Mode mode, std::string body)
{
    HttpsReply reply;
    reply.mode = mode;
    reply.body = std::move(body);
    return reply;
}

// Searches in the order sent, so the first of several headers with one name wins. An empty result
// can also mean a header with an empty value; HasHeader tells the two apart.
std::string LoggedRequest::Header(const std::string& name) const
{
    const std::string wanted = InternalLower(name);
    for (const auto& header : headers) {
        if (InternalLower(header.first) == wanted)
            return header.second;
    }
    return std::string();
}

bool LoggedRequest::HasHeader(const std::string& name) const
{
    const std::string wanted = InternalLower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const std::pair<std::string, std::string>& h) { return InternalLower(h.first) == wanted; });
}

std::string LoopbackHttpsServer::PercentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" has size 3, so at i = 0 the test is 2 < 3
        // and it becomes "A", while "%4" is copied as it stands. Decoded text is not looked at
        // again, so "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Splits first and decodes afterwards, so an escaped "%26" or "%3D" stays part of its name or
// value. Empty pieces are dropped and repeated names are kept: "a=1&&b&c=x=y" gives (a, 1), (b,
// empty) and (c, x=y), since only the first "=" divides a pair.
HttpFields LoopbackHttpsServer::ParseQuery(const std::string& query)
{
    HttpFields pairs;
    std::size_t start = 0;
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos)
                pairs.emplace_back(PercentDecode(pair), std::string());
            else
                pairs.emplace_back(PercentDecode(pair.substr(0, equals)), PercentDecode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

// Owns the socket and the TLS object from the moment they are stored in it. The stop pointer must
// be set before Handshake, ReadSome or WriteAll, which read through it without a check.
struct LoopbackHttpsServer::Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    bool reset = false;
    const std::atomic<bool>* stop = nullptr;

    ~Connection()
    {
        if (ssl != nullptr) {
            // The shutdown sends TLS's closing alert through the socket, so it must come before
            // the close. After a planned reset it is skipped, so that the client sees the
            // connection break off and not an orderly end.
            if (!reset)
                SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (fd >= 0)
            close(fd);
    }

    bool Handshake()
    {
        const auto end = Clock::now() + kStallLimit;
        while (!stop->load() && Clock::now() < end) {
            const int result = SSL_accept(ssl);
            if (result == 1)
                return true;
            // The socket's short timeout makes a waiting SSL_accept come back with WANT_READ or
            // WANT_WRITE, which only means try again. Other errors end the handshake, and the
            // error queue is emptied because SSL_get_error reads it and old entries would mislead
            // a later call on this thread.
            const int error = SSL_get_error(ssl, result);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                ERR_clear_error();
                return false;
            }
        }
        return false;
    }

    // Appends what arrives; false when the peer closed, failed, or stayed
    // quiet past the idle limit, or the server stops.
    bool ReadSome(std::string& into)
    {
        const auto end = Clock::now() + kIdleLimit;
        char chunk[16 * 1024];
        while (!stop->load() && Clock::now() < end) {
            const int n = SSL_read(ssl, chunk, sizeof(chunk));
            if (n > 0) {
                into.append(chunk, static_cast<std::size_t>(n));
                return true;
            }
            const int error = SSL_get_error(ssl, n);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                ERR_clear_error();
                return false;
            }
        }
        return false;
    }

    // Sends all the bytes or returns false, with an unknown part of them sent. Size 0 succeeds
    // without calling SSL_write, so an empty body is no error.
    bool WriteAll(const char* data, std::size_t size)
    {
        auto end = Clock::now() + kStallLimit;
        while (size > 0) {
            if (stop->load() || Clock::now() >= end)
                return false;
            // The cap of 1 MiB keeps the length within the int that SSL_write takes.
            const int n = SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
                end = Clock::now() + kStallLimit;
                continue;
            }
            // On a retry data and size are unchanged, as OpenSSL requires when it repeats an
            // unfinished write.
            const int error = SSL_get_error(ssl, n);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                ERR_clear_error();
                return false;
            }
        }
        return true;
    }
    bool WriteAll(const std::string& text) { return WriteAll(text.data(), text.size()); }
};

LoopbackHttpsServer::LoopbackHttpsServer() : LoopbackHttpsServer(Options()) {}

// Each early return leaves m_Port at 0 with no thread started, so IsListening is false; the
// destructor copes with whatever had been set up by then.
LoopbackHttpsServer::LoopbackHttpsServer(const Options& options) : m_Options(options)
{
    // A client that hangs up mid-write must give the writer an error, not
    // end the process.
    std::signal(SIGPIPE, SIG_IGN);
    const TestCertificates& certificates = TestCertificates::Get();
    if (!certificates.IsValid())
        return;
    m_Context = SSL_CTX_new(TLS_server_method());
    if (m_Context == nullptr)
        return;
    bool ok = SSL_CTX_use_certificate(m_Context, certificates.Certificate(options.certificate)) == 1 &&
              SSL_CTX_use_PrivateKey(m_Context, certificates.Key(options.certificate)) == 1;
    if (options.tls10Only) {
        // The old protocol needs the lowest security level to be offered
        // at all.
        SSL_CTX_set_security_level(m_Context, 0);
        ok = ok && SSL_CTX_set_cipher_list(m_Context, "DEFAULT:@SECLEVEL=0") == 1 &&
             SSL_CTX_set_min_proto_version(m_Context, TLS1_VERSION) == 1 &&
             SSL_CTX_set_max_proto_version(m_Context, TLS1_VERSION) == 1;
    } else {
        ok = ok && SSL_CTX_set_min_proto_version(m_Context, TLS1_2_VERSION) == 1;
    }
    if (!ok) {
        std::fprintf(stderr, "LoopbackHttpsServer: the TLS context could not be set up\n");
        ERR_print_errors_fp(stderr);
        return;
    }

    m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(options.port));
    socklen_t length = sizeof(address);
    // SO_REUSEADDR lets a fixed port be bound again while connections of an earlier server on it
    // are still winding down. It must be set before the bind.
    if (m_Listen < 0 || setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) != 0 ||
        bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Listen, 16) != 0 ||
        getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("LoopbackHttpsServer: cannot listen on 127.0.0.1");
        if (m_Listen >= 0)
            close(m_Listen);
        m_Listen = -1;
        return;
    }
    // The port is stored before the thread starts and not changed later, so it can be read without
    // the lock.
    m_Port = ntohs(address.sin_port);
    m_Acceptor = std::thread([this] { InternalAccept(); });
}

LoopbackHttpsServer::~LoopbackHttpsServer()
{
    m_Stop.store(true);
    // The accepting thread goes first: once it has ended, no worker can be added to the list taken
    // below.
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        workers.swap(m_Workers);
    }
    // Joined without m_Lock, because a worker takes that lock to log a request or find a reply,
    // and holding it here would leave both waiting for good.
    for (std::thread& worker : workers)
        worker.join();
    if (m_Listen >= 0)
        close(m_Listen);
    SSL_CTX_free(m_Context);
}

// Replaces an earlier reply for the same path. It may be called while the server runs, since a
// request being answered works on its own copy.
void LoopbackHttpsServer::Serve(const std::string& path, HttpsReply reply)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Replies[path] = std::move(reply);
}

std::vector<LoggedRequest> LoopbackHttpsServer::Requests() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Requests;
}

void LoopbackHttpsServer::Handle(const std::string& path, HttpsHandler handler)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Handlers[path] = std::move(handler);
}

void LoopbackHttpsServer::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Handler = std::move(handler);
}

HttpsReply LoopbackHttpsServer::InternalReplyFor(const LoggedRequest& request) const
{
    // Both kinds of handler are called without the lock: a handler may
    // look at the server.
    Handler handler;
    HttpsHandler pathHandler;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        handler = m_Handler;
        const auto handled = m_Handlers.find(request.path);
        if (handled != m_Handlers.end())
            pathHandler = handled->second;
    }
    // A handler that returns false may have written to this reply; that is dropped, and the next
    // source makes its own.
    HttpsReply handled;
    if (handler && handler(request, handled))
        return handled;
    if (pathHandler)
        return pathHandler(request);
    std::lock_guard<std::mutex> hold(m_Lock);
    const auto found = m_Replies.find(request.path);
    // The copy is made before the lock is released, so a Serve on another thread cannot change the
    // reply while it is being sent.
    if (found != m_Replies.end())
        return found->second;
    return HttpsReply::Status(404, "not found");
}

void LoopbackHttpsServer::InternalAccept()
{
    while (!m_Stop.load()) {
        pollfd waiting = {m_Listen, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0 || (waiting.revents & POLLIN) == 0)
            continue;
        const int fd = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The count only goes up, and finished threads stay in m_Workers until the destructor
        // joins them, so the cap bounds that list too: with 256 taken, the next client is closed
        // at once. Only this thread adds to the count, so the check and the increment cannot race.
        if (m_Connections.load() >= kMaxConnections) {
            close(fd);
            continue;
        }
        ++m_Connections;
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Workers.emplace_back([this, fd] { InternalServeConnection(fd); });
    }
}

void LoopbackHttpsServer::InternalServeConnection(int fd)
{
    // Owns fd from here on, so every return below closes the socket.
    Connection connection;
    connection.fd = fd;
    connection.stop = &m_Stop;
    if (m_Options.neverHandshake) {
        // Held until the client hangs up, the server stops or the limit.
        const auto end = Clock::now() + kSilenceLimit;
        char ignored[4096];
        while (!m_Stop.load() && Clock::now() < end) {
            pollfd waiting = {fd, POLLIN, 0};
            // Bytes that arrive, such as the client's opening TLS message, are read and thrown
            // away, so that a recv of 0 or less can show that the client has gone.
            if (poll(&waiting, 1, 50) > 0 && recv(fd, ignored, sizeof(ignored), 0) <= 0)
                return;
        }
        return;
    }
    // Reads and writes wait in short steps, so that every loop sees the
    // stop flag.
    timeval step = {0, 100 * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &step, sizeof(step));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &step, sizeof(step));
    connection.ssl = SSL_new(m_Context);
    if (connection.ssl == nullptr || SSL_set_fd(connection.ssl, fd) != 1 || !connection.Handshake())
        return;

    // Lives across requests: a read may bring the start of the next request along with the end of
    // this one, and those bytes must be kept for the next round.
    std::string input;
    for (int served = 0; served < kMaxRequestsPerConnection && !m_Stop.load(); ++served) {
        std::size_t headerEnd;
        while ((headerEnd = input.find("\r\n\r\n")) == std::string::npos) {
            if (input.size() > kMaxHeaderBytes || !connection.ReadSome(input))
                return;
        }
        LoggedRequest request;
        const std::string block = input.substr(0, headerEnd);
        std::size_t lineEnd = block.find("\r\n");
        const std::string requestLine = block.substr(0, lineEnd);
        const std::size_t firstSpace = requestLine.find(' ');
        const std::size_t secondSpace = requestLine.find(' ', firstSpace == std::string::npos ? 0 : firstSpace + 1);
        if (firstSpace == std::string::npos || secondSpace == std::string::npos)
            return;
        request.method = requestLine.substr(0, firstSpace);
        // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
        // from 4, "/a?x=1"; the path is then "/a" and the parameters hold (x, 1). The path is not
        // percent-decoded, so Serve and Handle must be given it as the client sends it.
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        const std::size_t question = request.target.find('?');
        request.path = request.target.substr(0, question);
        if (question != std::string::npos)
            request.parameters = ParseQuery(request.target.substr(question + 1));
        std::size_t contentLength = 0;
        bool closeAfter = false;
        // lineEnd stands on the line break before the header to be read, and the block stops short
        // of the blank line, so the last header is the one with no break after it. A request line
        // alone skips the loop.
        while (lineEnd != std::string::npos) {
            const std::size_t next = block.find("\r\n", lineEnd + 2);
            const std::string line = block.substr(lineEnd + 2, next == std::string::npos ? std::string::npos
                                                                                         : next - lineEnd - 2);
            lineEnd = next;
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            request.headers.emplace_back(line.substr(0, colon), InternalTrim(line.substr(colon + 1)));
            const std::string name = InternalLower(line.substr(0, colon));
            // A length that is not a number reads as 0, and one too big for the type becomes the
            // largest value, which the limit below turns away.
            if (name == "content-length")
                contentLength = static_cast<std::size_t>(std::strtoull(request.headers.back().second.c_str(),
                                                                       nullptr, 10));
            else if (name == "connection" && InternalLower(request.headers.back().second) == "close")
                closeAfter = true;
        }
        // Answered without reading the body, and the request is not logged. The connection has to
        // end here, since the unread body would otherwise be taken for the next request.
        if (contentLength > kMaxBodyBytes) {
            connection.WriteAll("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd 40 and a length of 5 it waits for
        // 49 bytes, takes the body from 44 and erases 49, which leaves input at the start of the
        // next request.
        while (input.size() < headerEnd + 4 + contentLength) {
            if (!connection.ReadSome(input))
                return;
        }
        request.body = input.substr(headerEnd + 4, contentLength);
        input.erase(0, headerEnd + 4 + contentLength);
        {
            // Logged before the reply is made, so a client that has its reply finds its request in
            // Requests, and a handler that asks for the log sees the request it is answering.
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Requests.push_back(request);
        }
        if (!InternalAnswer(connection, request) || closeAfter)
            return;
    }
}

// Returns true only if the connection can carry another request: the reply was written in full and
// its end is clear to the client. On false the caller returns, which closes the connection.
bool LoopbackHttpsServer::InternalAnswer(Connection& connection, const LoggedRequest& request)
{
    const HttpsReply reply = InternalReplyFor(request);
    const bool head = request.method == "HEAD";
    std::string answer = std::string(reply.mode == HttpsReply::Mode::Http10NoLength ? "HTTP/1.0 " : "HTTP/1.1 ") +
                         std::to_string(reply.status) + " " + InternalReason(reply.status) + "\r\n";
    for (const auto& header : reply.headers)
        answer += header.first + ": " + header.second + "\r\n";
    // A HEAD request gets the headers, with the length a GET would have, but no body. A piece is
    // counted only once it is written in full, and headers and chunk sizes are not counted.
    auto sendBody = [&](const std::string& body) {
        if (head)
            return true;
        if (!connection.WriteAll(body))
            return false;
        m_BodyBytes += body.size();
        return true;
    };
    switch (reply.mode) {
        case HttpsReply::Mode::Normal:
            answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
            return connection.WriteAll(answer) && sendBody(reply.body);
        case HttpsReply::Mode::HugeContentLength:
            answer += "Content-Length: 4294967295\r\n\r\n";
            if (connection.WriteAll(answer))
                sendBody(reply.body);
            // The client still expects more bytes, so a further reply here would be read as part
            // of this body.
            return false;
        case HttpsReply::Mode::LargeBody: {
            answer += "Content-Length: " + std::to_string(kLargeBodyBytes) + "\r\n\r\n";
            if (!connection.WriteAll(answer))
                return false;
            const std::string chunk(64 * 1024, 'x');
            for (uint64_t sent = 0; sent < kLargeBodyBytes; sent += chunk.size()) {
                if (!sendBody(chunk))
                    return false;
            }
            return true;
        }
        case HttpsReply::Mode::Trickle:
            answer += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
            if (!connection.WriteAll(answer))
                return false;
            for (const char byte : reply.body) {
                // The pause comes before the byte, so a body of 5 bytes at 1000 ms takes about 5
                // seconds and its first byte comes after one.
                if (!InternalSleepUnlessStopped(m_Stop, std::chrono::milliseconds(reply.trickleMs)) ||
                    !sendBody(std::string(1, byte)))
                    return false;
            }
            return true;
        case HttpsReply::Mode::Silent: {
            // Held until the client hangs up, the server stops or the limit.
            const auto end = Clock::now() + kSilenceLimit;
            std::string ignored;
            // ReadSome also gives up after kIdleLimit without data, so a client that just waits is
            // let go after 30 seconds; the longer limit is for one that keeps sending.
            while (Clock::now() < end && connection.ReadSome(ignored))
                ignored.clear();
            return false;
        }
        case HttpsReply::Mode::ResetMidBody: {
            // For "abc" this claims 8 bytes and sends 3. The extra 2 keep the claim too long even
            // when the body is empty.
            answer += "Content-Length: " + std::to_string(2 * reply.body.size() + 2) + "\r\n\r\n";
            if (connection.WriteAll(answer))
                sendBody(reply.body);
            // A zero linger makes the close a reset.
            const linger abort = {1, 0};
            setsockopt(connection.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
            // Tells the destructor to leave out the TLS shutdown; its close then sends the reset.
            connection.reset = true;
            return false;
        }
        case HttpsReply::Mode::Http10NoLength:
            answer += "\r\n";
            if (connection.WriteAll(answer))
                sendBody(reply.body);
            // With no length given, the close is what marks the end of the body.
            return false;
        case HttpsReply::Mode::Chunked: {
            answer += "Transfer-Encoding: chunked\r\n\r\n";
            if (!connection.WriteAll(answer))
                return false;
            // A body of 16 bytes goes out as chunks of 7, 7 and 2. The loop makes no empty chunk,
            // which matters because a chunk of size 0 ends the body; the one after the loop does
            // that, and the connection stays usable.
            for (std::size_t at = 0; at < reply.body.size(); at += 7) {
                const std::string piece = reply.body.substr(at, 7);
                char size[16];
                std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
                if (!connection.WriteAll(size) || !sendBody(piece) || !connection.WriteAll("\r\n"))
                    return false;
            }
            return connection.WriteAll("0\r\n\r\n");
        }
    }
    return false;
}

}  // namespace support

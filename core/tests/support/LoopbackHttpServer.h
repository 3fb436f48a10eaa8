/*
 * Serves one client at a time on a single background thread: it accepts, reads the headers, takes
 * the path from the request line, sends an answer without a body and closes. The constructor
 * settles the socket and the port before the thread starts, so those two need no lock. The table
 * of answers and the list of paths are shared between the test's thread and the serving one, and
 * m_Lock guards both.
 */
#pragma once
// A tiny web server on 127.0.0.1 for tests: it listens on a port the
// system picks (port 0) and answers each request with the status its path
// is given (Answer), 404 for other paths. Its thread serves until the
// server is destroyed, polling in 50 ms steps, and keeps the paths asked
// for. Loopback only; no keep-alive.
//
//     support::LoopbackHttpServer server;
//     server.Answer("/legal/terms/de/", 200);
//     const std::string base = server.BaseAddress();  // "http://127.0.0.1:PORT/"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

class LoopbackHttpServer {
public:
    LoopbackHttpServer()
    {
        m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        // A step that fails leaves m_Port at 0 and starts no thread, so IsListening tells a test
        // whether the server came up.
        if (m_Listen < 0 || bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Listen, 8) != 0 || getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            Close();
            return;
        }
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer()
    {
        // The join comes before Close because the thread polls and accepts on m_Listen until it
        // sees the flag. A silent client can delay that by about a second, 20 waits of 50 ms.
        m_Stop.store(true);
        if (m_Thread.joinable())
            m_Thread.join();
        Close();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool IsListening() const { return m_Port > 0; }
    int Port() const { return m_Port; }
    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }
    void Answer(const std::string& path, int status)
    {
        // The lock lets a test add or replace a status while the thread is serving; requests
        // looked up afterwards get the new one.
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Answers[path] = status;
    }
    std::vector<std::string> Requested() const
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Requested;
    }

    // A port on 127.0.0.1 that nothing listens on (bound, then closed).
    static int ClosedPort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int port = 0;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0)
            close(fd);
        return port;
    }

private:
    void Close()
    {
        if (m_Listen >= 0)
            close(m_Listen);
        m_Listen = -1;
    }
    void Serve()
    {
        while (!m_Stop.load()) {
            pollfd entry = {m_Listen, POLLIN, 0};
            if (poll(&entry, 1, 50) <= 0)
                continue;
            const int client = accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string request;
            // At most 20 reads of 50 ms: a client that sends nothing is left.
            for (int k = 0; k < 20 && request.find("\r\n\r\n") == std::string::npos && request.size() < 4096; ++k) {
                pollfd in = {client, POLLIN, 0};
                if (poll(&in, 1, 50) <= 0)
                    continue;
                char buffer[512];
                const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            // The path lies between the first two spaces and keeps any query: in "GET /a HTTP/1.1"
            // they are at 3 and 6, so it is the 2 characters from 4, "/a". With fewer than two
            // spaces it is empty, and is logged so.
            const size_t start = request.find(' ');
            const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
            const std::string path = end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
            int status = 404;
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                // Logged before the answer is sent, so a client that has its answer finds its path
                // in Requested.
                m_Requested.push_back(path);
                const auto found = m_Answers.find(path);
                if (found != m_Answers.end())
                    status = found->second;
            }
            const std::string answer = "HTTP/1.0 " + std::to_string(status) +
                                       " Test\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // MSG_NOSIGNAL turns a write to a client that has hung up into an error instead of a
            // SIGPIPE, which would end the process.
            send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    mutable std::mutex m_Lock;
    std::map<std::string, int> m_Answers;
    std::vector<std::string> m_Requested;
    std::thread m_Thread;
};

}  // namespace support

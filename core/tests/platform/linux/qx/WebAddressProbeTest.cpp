/*
 * Checks a probe that finds out whether a web address can be loaded, using a loopback HTTP server,
 * a closed port and a socket that never accepts. SplitAddress is tested as a plain function. The
 * other tests construct a WebAddressProbe, which starts by itself, and mostly let Settled wait
 * until it leaves kPending. State and status are judged apart, since a probe can end either way
 * with a status of 0.
 */
#include "qx/WebAddressProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/LoopbackHttpServer.h"

namespace {

using qx::WebAddressProbe;

// The probe's state once it has settled, polled every 10 ms for at most
// 3 s (three times the probe's own limit).
WebAddressProbe::State Settled(const WebAddressProbe& probe)
{
    // If all 300 rounds pass, kPending itself is returned, so a probe that hangs fails the
    // caller's comparison instead of blocking the test run.
    for (int k = 0; k < 300 && probe.GetState() == WebAddressProbe::kPending; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return probe.GetState();
}

TEST(WebAddressProbeTest, AddressesSplitIntoSchemeHostPortAndPath)
{
    // Without a port the scheme decides, 443 for https and 80 for http, and a missing path becomes
    // "/". Port 70000 is refused because ports end at 65535.
    const struct {
        const char* address;
        bool ok;
        bool secure;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:8080/legal/terms/de/", true, false, "127.0.0.1", 8080, "/legal/terms/de/"},
        {"https://example.org/a", true, true, "example.org", 443, "/a"},
        {"http://example.org", true, false, "example.org", 80, "/"},
        {"file:///etc/passwd", false, false, "", 0, ""},
        {"javascript:alert(1)", false, false, "", 0, ""},
        {"http://", false, false, "", 0, ""},
        {"http://host:0/", false, false, "", 0, ""},
        {"http://host:70000/", false, false, "", 0, ""},
        {"http://host:12ab/", false, false, "", 0, ""},
        {"http://user@host/", false, false, "", 0, ""},
        {"http://host/a b", false, false, "", 0, ""},
        {"http://host/a\r\nX: 1", false, false, "", 0, ""},
    };
    for (const auto& e : cases) {
        bool secure = false;
        std::string host, path;
        int32_t port = 0;
        ASSERT_EQ(e.ok, WebAddressProbe::SplitAddress(e.address, secure, host, port, path)) << e.address;
        if (!e.ok)
            continue;
        EXPECT_EQ(e.secure, secure) << e.address;
        EXPECT_EQ(e.host, host) << e.address;
        EXPECT_EQ(e.port, port) << e.address;
        EXPECT_EQ(e.path, path) << e.address;
    }
}

TEST(WebAddressProbeTest, StatusesBelow400LoadAndTheRestFail)
{
    support::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    const struct {
        const char* path;
        int status;
        WebAddressProbe::State state;
    } cases[] = {
        {"legal/terms/de/", 200, WebAddressProbe::kLoaded},
        {"moved/", 302, WebAddressProbe::kLoaded},
        {"legal/privacy/de/", 500, WebAddressProbe::kFailed},
        {"missing/", 404, WebAddressProbe::kFailed},
        {"bad/", 400, WebAddressProbe::kFailed},
    };
    // Every answer is in place before the first probe exists, because a probe starts asking as
    // soon as it is constructed.
    for (const auto& e : cases)
        server.Answer(std::string("/") + e.path, e.status);
    for (const auto& e : cases) {
        WebAddressProbe probe(server.BaseAddress() + e.path);
        EXPECT_EQ(e.state, Settled(probe)) << e.path;
        EXPECT_EQ(e.status, probe.GetStatus()) << e.path;
    }
    // Five probes leave five requests; a retry would raise the count.
    EXPECT_EQ(5u, server.Requested().size());
}

TEST(WebAddressProbeTest, ARefusedConnectionOrAnUnusableAddressFails)
{
    const int port = support::LoopbackHttpServer::ClosedPort();
    ASSERT_GT(port, 0);
    // This address is well formed, so the probe gets as far as connecting. It therefore needs
    // Settled, unlike the addresses below.
    WebAddressProbe closed("http://127.0.0.1:" + std::to_string(port) + "/legal/terms/de/");
    EXPECT_EQ(WebAddressProbe::kFailed, Settled(closed));
    // Refused before any thread: failed at once.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", ""}) {
        WebAddressProbe refused(address);
        EXPECT_EQ(WebAddressProbe::kFailed, refused.GetState()) << address;
    }
}

TEST(WebAddressProbeTest, AServerThatNeverAnswersFailsAfterTheTimeLimit)
{
    // Listening but never accepting: the connection completes in the
    // backlog and no status line ever comes.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is still 0, so the kernel picks a free one, and getsockname reads it back for the
    // probe's address.
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, listen(fd, 4));
    ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length));
    {
        // The limit of 200 makes the failure come well before Settled gives up.
        WebAddressProbe silent("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", 200);
        EXPECT_EQ(WebAddressProbe::kFailed, Settled(silent));
        EXPECT_EQ(0, silent.GetStatus());
    }
    close(fd);
}

TEST(WebAddressProbeTest, HttpsOnlyConnects)
{
    support::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    WebAddressProbe probe("https://127.0.0.1:" + std::to_string(server.Port()) + "/legal/terms/de/");
    // No answer is set up for this path: for https the connection alone decides, and no status is
    // read.
    EXPECT_EQ(WebAddressProbe::kLoaded, Settled(probe));
    EXPECT_EQ(0, probe.GetStatus());
}

}  // namespace

/*
 * Runs real UDP sockets on the loopback to check opening, binding, sending and closing. Received
 * datagrams are posted to the pump's queue, so a handler runs only while a test pumps; each test
 * therefore sends first and then waits with Until. Where something must not arrive, a further 50
 * ms of pumping gives a stray datagram time to show up.
 */
#include "multiplayer/wifi/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "MainThreadPump.h"
#include "multiplayer/wifi/SocketAddress.h"

using multiplayer::wifi::Socket;
using multiplayer::wifi::SocketAddress;

namespace {

// A copy of one delivered datagram with its sender's key, kept so that the checks can run after
// the handler has returned.
struct Received {
    std::vector<uint8_t> bytes;
    std::string from;
};

std::string LoopbackKey(int port)
{
    return "127.0.0.1:" + std::to_string(port);
}

// A plain system socket, to send what our own writers would refuse.
int RawSend(int port, const std::vector<uint8_t>& bytes)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    close(fd);
    // Zero for success or the system's error number, the same convention the tests expect of
    // SendDatagram.
    return sent < 0 ? errno : 0;
}

}  // namespace

TEST(WifiSocketTest, PortIsTheSystemsChoiceOnlyWhileOpen)
{
    wifitest::MainThreadPump pump;
    Socket socket("lo");
    EXPECT_EQ(socket.GetPort(), 0);
    // The interface's address is known before the socket is opened; only the port is still 0.
    EXPECT_EQ(socket.GetLocalAddress(), SocketAddress(0x7F000001u, 0));
    ASSERT_TRUE(socket.Open(pump.Poster()));
    const int port = socket.GetPort();
    EXPECT_GT(port, 0);
    EXPECT_EQ(socket.GetLocalAddress(), SocketAddress(0x7F000001u, static_cast<uint16_t>(port)));
    // A second open changes nothing.
    EXPECT_TRUE(socket.Open(pump.Poster()));
    EXPECT_EQ(socket.GetPort(), port);
    socket.Close();
    EXPECT_EQ(socket.GetPort(), 0);
    EXPECT_FALSE(socket.IsOpen());
    // Closing a socket that is already closed must do no harm.
    socket.Close();
}

TEST(WifiSocketTest, AnInterfaceWithoutIPv4LeavesTheAnyAddress)
{
    Socket socket("qx-none0");
    EXPECT_EQ(socket.GetLocalAddress(), SocketAddress(0, 0));
    SocketAddress address, broadcast;
    EXPECT_FALSE(Socket::FindInterfaceAddress("qx-none0", address, &broadcast));
    ASSERT_TRUE(Socket::FindInterfaceAddress("lo", address, &broadcast));
    EXPECT_EQ(address, SocketAddress(0x7F000001u, 0));
    EXPECT_EQ(broadcast, SocketAddress(0x7FFFFFFFu, 0));
}

TEST(WifiSocketTest, TheSocketIsBoundToItsInterfacesAddressAlone)
{
    // On "lo" the socket holds 127.0.0.1 only: a datagram to another of the
    // machine's addresses (here 127.0.0.2, another loopback one) finds no
    // socket, one to 127.0.0.1 arrives.
    wifitest::MainThreadPump pump;
    Socket socket("lo");
    std::vector<Received> got;
    socket.SetReceiveHandler([&](const uint8_t* data, size_t size, const std::string& from) {
        got.push_back({std::vector<uint8_t>(data, data + size), from});
    });
    ASSERT_TRUE(socket.Open(pump.Poster()));
    EXPECT_EQ(socket.GetBoundAddress(), SocketAddress(0x7F000001u, static_cast<uint16_t>(socket.GetPort())));
    const auto sendTo = [](uint32_t address, int port, uint8_t byte) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(address);
        const ssize_t sent = sendto(fd, &byte, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        close(fd);
        return sent == 1;
    };
    // The datagram that must be lost goes first and carries a 2, the one that must arrive carries
    // a 1. The send itself succeeds in both cases, so only what the handler got can tell them
    // apart.
    ASSERT_TRUE(sendTo(0x7F000002u, socket.GetPort(), 2));
    ASSERT_TRUE(sendTo(0x7F000001u, socket.GetPort(), 1));
    ASSERT_TRUE(pump.Until([&] { return !got.empty(); }));
    // Without this wait a wrongly delivered datagram that came late would go unnoticed, since
    // Until stops at the first arrival.
    pump.For(50);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, std::vector<uint8_t>{1});
    socket.Close();
    // Closing clears the bound address along with the port.
    EXPECT_EQ(socket.GetBoundAddress(), SocketAddress());

    // No interface, no socket: it never falls back to every address.
    Socket nowhere("qx-none0");
    EXPECT_FALSE(nowhere.Open(pump.Poster()));
    EXPECT_FALSE(nowhere.IsOpen());
}

TEST(WifiSocketTest, DatagramsArriveWholeWithTheirSenderOnTheMainThread)
{
    wifitest::MainThreadPump pump;
    Socket a("lo"), b("lo");
    std::vector<Received> got;
    // Stays true only if every call of the handler came on the pump's thread; one call from
    // elsewhere turns it false for good.
    bool onMain = true;
    b.SetReceiveHandler([&](const uint8_t* data, size_t size, const std::string& from) {
        onMain = onMain && pump.Queue().IsMainThread();
        got.push_back({std::vector<uint8_t>(data, data + size), from});
    });
    ASSERT_TRUE(a.Open(pump.Poster()));
    ASSERT_TRUE(b.Open(pump.Poster()));
    // From the smallest to 2048 bytes, the longest datagram the socket accepts; one byte more is
    // refused below.
    const std::vector<size_t> sizes = {1, 24, 1023, 2048};
    for (size_t size : sizes) {
        std::vector<uint8_t> bytes(size);
        // The pattern depends on the size as well as the position, so datagrams that were cut or
        // swapped show up. For 24 bytes the last one is 23 * 7 + 24 = 185.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + size);
        EXPECT_EQ(a.SendDatagram(bytes.data(), bytes.size(), LoopbackKey(b.GetPort())), 0);
    }
    // Longer than a datagram may be: refused on sending, dropped on receiving.
    std::vector<uint8_t> big(2049, 1);
    EXPECT_EQ(a.SendDatagram(big.data(), big.size(), LoopbackKey(b.GetPort())), EMSGSIZE);
    // The system itself sends 2049 bytes without complaint, so the oversized datagram does reach b
    // and has to be dropped there.
    EXPECT_EQ(RawSend(b.GetPort(), big), 0);
    ASSERT_TRUE(pump.Until([&] { return got.size() >= sizes.size(); }));
    pump.For(50);
    // An exact count: the four good datagrams came through and the oversized one did not.
    ASSERT_EQ(got.size(), sizes.size());
    EXPECT_TRUE(onMain);
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(got[i].bytes.size(), sizes[i]);
        EXPECT_EQ(got[i].bytes.back(), static_cast<uint8_t>((sizes[i] - 1) * 7 + sizes[i]));
        EXPECT_EQ(got[i].from, LoopbackKey(a.GetPort()));
    }
}

TEST(WifiSocketTest, PacketsTravelPackedAndBadDestinationsAreRefused)
{
    wifitest::MainThreadPump pump;
    Socket a("lo"), b("lo");
    std::vector<Received> got;
    b.SetReceiveHandler([&](const uint8_t* data, size_t size, const std::string& from) {
        got.push_back({std::vector<uint8_t>(data, data + size), from});
    });
    const uint8_t payload[3] = {9, 8, 7};
    // The packet is sent twice, first from a closed socket and then from an open one, and its Pack
    // result is what must arrive.
    multiplayer::data::Packet packet(0x02, 1004, 77, 0, payload, sizeof(payload));
    // Closed: nothing leaves.
    EXPECT_EQ(a.SendData(SocketAddress(0x7F000001u, 9), packet), EBADF);
    ASSERT_TRUE(a.Open(pump.Poster()));
    ASSERT_TRUE(b.Open(pump.Poster()));
    // Each of these fails to be a full dotted address, colon and port: parts missing, 256 or 65536
    // out of range, stray characters before or after. None may reach b, so the first datagram it
    // gets is the packet sent afterwards.
    for (const char* bad : {"", "127.0.0.1", "127.0.0.1:", "127.0.0.256:5", "1.2.3:4", "127.0.0.1:65536",
                            "127.0.0.1:5x", " 127.0.0.1:5", "peer-id"})
        EXPECT_EQ(a.SendDatagram(payload, sizeof(payload), bad), EDESTADDRREQ) << bad;
    EXPECT_EQ(a.SendData(SocketAddress(0x7F000001u, static_cast<uint16_t>(b.GetPort())), packet), 0);
    ASSERT_TRUE(pump.Until([&] { return !got.empty(); }));
    const orvostl::vector<uint8_t> packed = packet.Pack();
    EXPECT_EQ(got[0].bytes, std::vector<uint8_t>(packed.begin(), packed.end()));
}

TEST(WifiSocketTest, NothingArrivesAfterClose)
{
    wifitest::MainThreadPump pump;
    Socket a("lo");
    // Held by pointer so that the socket can be destroyed while its posted work still waits in the
    // pump's queue.
    std::unique_ptr<Socket> b(new Socket("lo"));
    int calls = 0;
    b->SetReceiveHandler([&](const uint8_t*, size_t, const std::string&) { ++calls; });
    ASSERT_TRUE(a.Open(pump.Poster()));
    ASSERT_TRUE(b->Open(pump.Poster()));
    // Read while b is open, since the port is 0 once it is closed.
    const int port = b->GetPort();
    const uint8_t byte = 1;
    for (int i = 0; i < 20; ++i)
        a.SendDatagram(&byte, 1, LoopbackKey(port));
    // Let the receive thread post them, then close before the main thread
    // runs any: what was posted is forgotten, even once the socket is gone.
    usleep(100 * 1000);
    // The pump has not run since the sends, so no handler call can have happened before this
    // point.
    b->Close();
    b.reset();
    // Runs whatever is still queued after the socket is gone; a call that got through would raise
    // the count above 0.
    pump.For(50);
    EXPECT_EQ(calls, 0);
}

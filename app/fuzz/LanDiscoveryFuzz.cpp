// Local service discovery's receive path as the discovery ports hand it
// datagrams: a browser and a published host of the game's service type
// hear queries, announcements and goodbyes from many loopback senders,
// with the clock moving between them and the ends ticking. Whatever the
// bytes say: nothing crashes, the browser lists at most its cap, hands the
// backend no host twice without losing it between, never one at the any
// address, and the host's name stays clean
// UTF-8 of at most 63 bytes.
//
// The input: records, each an operation byte and its bytes:
//   bit 0 clear: a datagram; bit 1: to the host, else to the browser;
//     bits 2-7 the sender (127.0.0.1 to .8, and one of eight ports); then
//     a 16-bit little-endian length and that many bytes (or what is left)
//   bit 0 set: a tick after (the operation byte >> 1) x 10 ms
// Both ends live for the whole run (their ports are opened once); the
// browser forgets its list before each input.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/wifi/DiscoveryMessage.h"
#include "multiplayer/wifi/FreePort.h"
#include "multiplayer/wifi/LanDiscovery.h"

namespace {

using multiplayer::wifi::DiscoveryMessage;
using multiplayer::wifi::DiscoveryOwner;
using multiplayer::wifi::LanDiscovery;
using multiplayer::wifi::SocketAddress;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "landiscovery: %s\n", what);
    std::abort();
}

// The backend's side, keeping what discovery handed over.
class Owner : public DiscoveryOwner {
public:
    bool OpenSessionSocket() override { return true; }
    int GetSessionPort() const override { return 40123; }
    void AddHostUnconfirmed(const SocketAddress& address, const qx::String& name) override
    {
        Require(address.address != 0, "a host handed over at the any address");
        Require(!found.count(name), "a host handed over twice without being lost");
        found[name] = address;
    }
    // Every listed host is reported lost when it goes, also one that was
    // never handed over (its address already known under another name).
    void RemoveHostUnconfirmed(const qx::String& name) override { found.erase(name); }
    bool IsAddressFound(const SocketAddress& address) const override
    {
        for (const auto& entry : found)
            if (entry.second == address)
                return true;
        return false;
    }
    void OnDiscoveryError(const multiplayer::event::ErrorEvent&) override {}

    std::map<qx::String, SocketAddress> found;
};

uint64_t g_Now = 1000000;

LanDiscovery::Options Options(const char* name, int port)
{
    LanDiscovery::Options options;
    options.interfaceName = "lo";
    options.discoveryPort = port;
    options.instanceName = name;
    // The ports' receive threads would post here: stray datagrams from the
    // machine are dropped, the target's own go in directly.
    options.poster = [](const boost::function<void()>&) { return false; };
    options.clock = [] { return g_Now; };
    return options;
}

struct Ends {
    Owner browserOwner, hostOwner;
    std::unique_ptr<LanDiscovery> browser, host;

    Ends()
    {
        const int port = wifitest::FreeUdpPort();
        browser.reset(new LanDiscovery(browserOwner, false, L"QXGame", Options("Browser", port)));
        host.reset(new LanDiscovery(hostOwner, true, L"QXGame", Options("Kitchen", port)));
        browser->StartBrowser();
        host->StartHost();
        g_Now += LanDiscovery::kProbeInterval + 1;
        host->Tick();
    }
};

Ends& TheEnds()
{
    static Ends ends;
    return ends;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    Ends& ends = TheEnds();
    ends.browser->RestartBrowser();
    Require(ends.browserOwner.found.empty(), "a host still handed over after the list was forgotten");
    bool any = false;
    size_t at = 0;
    while (at < size) {
        const uint8_t op = data[at++];
        if (op & 1) {
            g_Now += static_cast<uint64_t>(op >> 1) * 10;
            ends.browser->Tick();
            ends.host->Tick();
        } else {
            size_t length = 0;
            if (at + 2 <= size)
                length = data[at] | (static_cast<size_t>(data[at + 1]) << 8);
            at = at + 2 <= size ? at + 2 : size;
            if (length > size - at)
                length = size - at;
            const unsigned sender = op >> 2;
            const SocketAddress from(0x7F000001u + (sender & 7), static_cast<uint16_t>(50000 + (sender >> 3)));
            DiscoveryMessage parsed;
            any = DiscoveryMessage::Parse(data + at, length, parsed) || any;
            (op & 2 ? ends.host : ends.browser)->ReceiveDatagram(data + at, length, from);
            at += length;
        }
        Require(ends.browser->GetListedCount() <= LanDiscovery::kMaxListed, "more hosts listed than the cap");
        Require(ends.browserOwner.found.size() <= LanDiscovery::kMaxListed, "more hosts handed over than listed");
        const std::string& name = ends.host->GetPublishedName();
        Require(name.size() <= 63 && multiplayer::wifi::IsCleanUtf8(name), "a published name past 63 clean bytes");
    }
    return any;
}

std::vector<uint8_t> Datagram(uint8_t op, const DiscoveryMessage& message)
{
    const std::vector<uint8_t> bytes = message.Write();
    std::vector<uint8_t> out = {op, static_cast<uint8_t>(bytes.size()), static_cast<uint8_t>(bytes.size() >> 8)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

DiscoveryMessage Message(DiscoveryMessage::Kind kind, const std::string& instance, uint16_t port)
{
    DiscoveryMessage message;
    message.kind = kind;
    message.serviceType = "_QXGame-wifi._udp.";
    message.domain = "local";
    if (kind != DiscoveryMessage::kQuery) {
        message.instance = instance;
        message.port = port;
        message.ttl = kind == DiscoveryMessage::kAnnounce ? 1000 : 0;
        message.age = 500;
    }
    return message;
}

qx::fuzz::Seeds DiscoverySeeds()
{
    auto joined = [](std::vector<std::vector<uint8_t>> parts) {
        qx::fuzz::Seed out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    return {
        // Two hosts announce to the browser; one says goodbye; time passes.
        joined({Datagram(0x04, Message(DiscoveryMessage::kAnnounce, "Den", 41000)),
                Datagram(0x08, Message(DiscoveryMessage::kAnnounce, "Attic", 41001)),
                Datagram(0x04, Message(DiscoveryMessage::kGoodbye, "Den", 41000)), {0x41}}),
        // A query and a host of the same name to the host.
        joined({Datagram(0x06, Message(DiscoveryMessage::kQuery, "", 0)),
                Datagram(0x0A, Message(DiscoveryMessage::kAnnounce, "Kitchen", 41002))}),
        // One name from two addresses, then the first again, while another
        // name holds the first address.
        joined({Datagram(0x04, Message(DiscoveryMessage::kAnnounce, "Tvin", 41000)),
                Datagram(0x04, Message(DiscoveryMessage::kAnnounce, "Twin", 41000)),
                Datagram(0x0C, Message(DiscoveryMessage::kAnnounce, "Twin", 41003)),
                Datagram(0x04, Message(DiscoveryMessage::kAnnounce, "Twin", 41000)), {0xFF}}),
    };
}

}  // namespace

QX_FUZZ_TARGET("landiscovery", ReadInput, DiscoverySeeds);

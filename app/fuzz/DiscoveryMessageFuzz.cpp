// Local service discovery messages as an end hears them on the discovery
// port: queries, announcements and goodbyes. Whatever the bytes say:
// nothing is read past them, a message taken obeys every rule of the
// layout, and it writes back to exactly the bytes it came from (the layout
// has one form per message); the names a host would take after collisions
// with it stay within 63 bytes of clean UTF-8.
//
// The input is one datagram.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/wifi/DiscoveryMessage.h"

namespace {

using multiplayer::wifi::DiscoveryMessage;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "discoverymessage: %s\n", what);
    std::abort();
}

bool ReadInput(const uint8_t* data, size_t size)
{
    DiscoveryMessage message;
    if (!DiscoveryMessage::Parse(data, size, message))
        return false;
    Require(message.IsValid(), "a message taken that breaks the layout");
    Require(message.instance.size() <= DiscoveryMessage::kMaxInstanceBytes, "a name past 63 bytes");
    Require(multiplayer::wifi::IsCleanUtf8(message.instance), "a name that is no clean UTF-8");
    const std::vector<uint8_t> written = message.Write();
    Require(written == std::vector<uint8_t>(data, data + size), "the message writes other bytes");
    for (int attempt : {1, 2, 10, 1000000}) {
        const std::string name = multiplayer::wifi::InstanceNameForAttempt(message.instance, attempt);
        Require(name.size() <= DiscoveryMessage::kMaxInstanceBytes, "a renamed name past 63 bytes");
        Require(multiplayer::wifi::IsCleanUtf8(name), "a renamed name that is no clean UTF-8");
    }
    return true;
}

std::vector<uint8_t> Message(uint8_t kind, uint16_t port, uint32_t ttl, const std::string& name)
{
    DiscoveryMessage m;
    m.kind = static_cast<DiscoveryMessage::Kind>(kind);
    m.port = port;
    m.ttl = ttl;
    m.age = kind == DiscoveryMessage::kQuery ? 0 : 1234;
    m.serviceType = "_QXGame-wifi._udp.";
    m.domain = "local";
    m.instance = name;
    return m.Write();
}

qx::fuzz::Seeds DiscoveryMessageSeeds()
{
    return {
        Message(DiscoveryMessage::kQuery, 0, 0, ""),
        Message(DiscoveryMessage::kAnnounce, 50123, 1000, "Player"),
        Message(DiscoveryMessage::kAnnounce, 1, 60000, std::string(58, 'a') + "\xE2\x82\xAC"),
        Message(DiscoveryMessage::kGoodbye, 65535, 0, "Zo\xC3\xAB (2)"),
    };
}

}  // namespace

QX_FUZZ_TARGET("discoverymessage", ReadInput, DiscoveryMessageSeeds);

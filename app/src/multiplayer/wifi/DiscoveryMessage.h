#pragma once
// One datagram of the local service discovery: a browser's query, a host's
// announcement or its goodbye, broadcast on the discovery port (or, for the
// answer to a query, sent to the querier alone). Little-endian:
//
//   0   "QXSD"
//   4   version (1)
//   5   kind: 1 query, 2 announcement, 3 goodbye
//   6   port (uint16): the host's session port; 0 in a query
//   8   TTL (uint32): milliseconds between the host's announcements; 0 in
//       a query
//   12  age (uint32): milliseconds since the host published this name; 0 in
//       a query (of two hosts of one name, the younger renames itself)
//   16  service type: a length byte (1 to 255) and that many bytes
//       ("_" + game id + "-wifi._udp.")
//   ..  domain: a length byte (1 to 63) and the bytes ("local")
//   ..  instance name: a length byte (0 to 63) and that many bytes of UTF-8
//       (empty in a query, 1 to 63 bytes otherwise)
//
// Nothing follows. Types and domains are printable ASCII; names are UTF-8
// without control characters. Parse refuses anything else.
//
// Any thread; plain data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace multiplayer {
namespace wifi {

struct DiscoveryMessage {
    enum Kind : uint8_t {
        kQuery = 1,
        kAnnounce = 2,
        kGoodbye = 3,
    };
    static constexpr uint8_t kVersion = 1;
    static constexpr size_t kFixedSize = 16;
    static constexpr size_t kMaxInstanceBytes = 63;
    static constexpr size_t kMaxDomainBytes = 63;
    static constexpr size_t kMaxServiceTypeBytes = 255;
    static constexpr uint32_t kMinTTL = 100;
    static constexpr uint32_t kMaxTTL = 60000;

    Kind kind = kQuery;
    uint16_t port = 0;
    uint32_t ttl = 0;
    uint32_t age = 0;
    std::string serviceType;
    std::string domain;
    std::string instance;

    // The datagram; empty (with a log line) when the message breaks a rule
    // of the layout above (Parse would refuse it).
    std::vector<uint8_t> Write() const;
    // False, with a log line, for bytes that are not exactly one message by
    // the layout's rules: the wrong magic or version, an unknown kind, a
    // length past the end or bytes after the end, a query with a name, port
    // or TTL, an announcement or goodbye without a name or port, an
    // announcement's TTL outside kMinTTL to kMaxTTL, text that is not
    // printable ASCII or valid UTF-8. `out` is left as it was then.
    static bool Parse(const uint8_t* bytes, size_t size, DiscoveryMessage& out);
    // The rules Parse checks, on a message as it stands.
    bool IsValid() const;
};

// Valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF)
// without C0 controls or DEL.
bool IsCleanUtf8(const std::string& text);
// The text cut to at most maxBytes at a character boundary.
std::string CutUtf8(const std::string& text, size_t maxBytes);
// The name a host takes after `attempt` collisions: the base itself for 1,
// else the base (cut so the whole fits 63 bytes) and " (attempt)".
std::string InstanceNameForAttempt(const std::string& base, int attempt);

}  // namespace wifi
}  // namespace multiplayer

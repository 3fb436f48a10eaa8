#pragma once
// The messages local peer sessions exchange, one a datagram. Byte 0 is the
// kind; what follows depends on it:
//
//   1 HELLO        nothing: "who are you?", sent by a browsing client
//   2 INFO         mode (0 server, 1 client), available (0 or 1), the name's
//                  byte count (0 to 255), the name in UTF-8
//   3 CONNECT_REQ  the name's byte count (0 to 255), the name in UTF-8
//   4 ACCEPT, 5 DENY, 6 CANCEL, 7 DISCONNECT   nothing
//   8 DATA         one transport datagram, 1 to 1023 bytes (unreliable:
//                  the backend core acknowledges and resends)
//
// Every message is exactly as long as its kind says; anything else is
// refused with a log line. The sender is the socket the message came from.
//
// Any thread; plain data.

#include <cstddef>
#include <cstdint>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace multiplayer {
namespace bluetooth {

struct PeerMessage {
    enum Kind : uint8_t {
        kHello = 1,
        kInfo = 2,
        kConnectRequest = 3,
        kAccept = 4,
        kDeny = 5,
        kCancel = 6,
        kDisconnect = 7,
        kData = 8,
    };
    static constexpr size_t kMaxNameBytes = 255;
    static constexpr size_t kMaxDataBytes = 1023;

    Kind kind = kHello;
    // INFO only.
    uint8_t mode = 0;
    bool available = false;
    // INFO and CONNECT_REQ.
    qx::String name;
    // DATA only: the datagram, not owned (it points into the bytes read).
    const uint8_t* data = nullptr;
    size_t dataSize = 0;

    // The bytes of the message; a name longer than 255 bytes of UTF-8 is
    // cut at the last whole character that fits. A DATA message of no
    // bytes or of more than 1023 gives no bytes (with a log line).
    orvostl::vector<uint8_t> Write() const;
    // False, with a log line naming what is wrong, for anything but a whole
    // message of a known kind; the message is then unchanged.
    static bool Read(const uint8_t* bytes, size_t size, PeerMessage& message);

    // The UTF-8 form of a name, at most 255 bytes, cut at a character.
    static orvostl::vector<uint8_t> NameBytes(const qx::String& name);
};

}  // namespace bluetooth
}  // namespace multiplayer

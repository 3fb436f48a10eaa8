#pragma once
// The Wi-Fi details exchange's records, little-endian:
//
// Host details, the payload of a details answer (type 2), 456 bytes:
//   0    16   the request's address record, as the client sent it
//   16   132  the host's display name (data::NetworkStringStruct)
//   148  16   the host socket's address record (interface address, port)
//   164  4    the host's multiplayer version, signed
//   168  288  the host's session info:
//        0    4    number count, 0 to 4
//        4    16   four numbers (uint32); those past the count zero
//        20   4    string count, 0 to 2
//        24   264  two data::NetworkStringStruct; those past the count zero
//
// A host without session info sends both counts 0. A local record with more
// than 4 numbers or 2 strings travels with its first 4 and 2 (a log line
// says so); a received record whose counts exceed 4 or 2 gives no session
// info.
//
// Any thread; plain functions.

#include <cstddef>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/wifi/SocketAddress.h"

namespace multiplayer {
namespace wifi {

class InternalData {
public:
    static constexpr size_t kSessionInfoSize = 288;
    static constexpr size_t kHostDetailsSize = 456;
    static constexpr size_t kRequestSize = SocketAddress::kRecordSize;
    static constexpr size_t kNameOffset = 16;
    static constexpr size_t kHostAddressOffset = 148;
    static constexpr size_t kVersionOffset = 164;
    static constexpr size_t kSessionInfoOffset = 168;
    static constexpr uint32_t kMaxNumbers = 4;
    static constexpr uint32_t kMaxStrings = 2;

    InternalData() = delete;

    // Every byte of `out` (kHostDetailsSize) is written.
    static void CreateHostDetailsStruct(const uint8_t* requestRecord, const SocketAddress& hostAddress,
                                        const Peer& localPeer, uint8_t* out);
    // Every byte of `out` (kSessionInfoSize) is written; null info gives
    // both counts 0.
    static void CreateSessionInfoStruct(const data::SessionInfo* info, uint8_t* out);
    // Null (with a log line) for fewer than kSessionInfoSize bytes or
    // counts past 4 and 2.
    static boost::shared_ptr<data::SessionInfo> ParseSessionInfoStruct(const uint8_t* bytes, size_t size);
};

}  // namespace wifi
}  // namespace multiplayer

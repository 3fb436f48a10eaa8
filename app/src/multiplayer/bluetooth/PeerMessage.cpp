/*
 * Turns a peer message into bytes and back: a kind byte, then what that kind carries. Write
 * returns no bytes for data it refuses, and Read fills the caller's message only once the whole
 * input has passed its checks. Both share one layout, so a change to either must be matched in the
 * other.
 */
#include "multiplayer/bluetooth/PeerMessage.h"

#include "multiplayer/bluetooth/BluetoothLog.h"
#include "qx/log/Guard.h"

namespace multiplayer {
namespace bluetooth {

orvostl::vector<uint8_t> PeerMessage::NameBytes(const qx::String& name)
{
    orvostl::vector<uint8_t> bytes;
    for (wchar_t c : name) {
        // Stops before a character that would not fit whole, so the cut never splits a UTF-8
        // sequence.
        if (bytes.size() + static_cast<size_t>(qx::detail::Utf8Length(c)) > kMaxNameBytes)
            break;
        qx::WcharToUTF8(&c, &c + 1, std::back_inserter(bytes));
    }
    return bytes;
}

orvostl::vector<uint8_t> PeerMessage::Write() const
{
    orvostl::vector<uint8_t> bytes;
    if (kind == kData) {
        QX_FAIL_COND_V(!data || dataSize == 0 || dataSize > kMaxDataBytes, warn, bytes,
                       "a datagram of " << dataSize << " bytes");
        bytes.reserve(1 + dataSize);
        bytes.push_back(kind);
        bytes.insert(bytes.end(), data, data + dataSize);
        return bytes;
    }
    bytes.push_back(kind);
    if (kind == kInfo) {
        bytes.push_back(mode);
        bytes.push_back(available ? 1 : 0);
    }
    if (kind == kInfo || kind == kConnectRequest) {
        const orvostl::vector<uint8_t> text = NameBytes(name);
        // The count is a single byte, so kMaxNameBytes must not exceed 255.
        bytes.push_back(static_cast<uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

bool PeerMessage::Read(const uint8_t* bytes, size_t size, PeerMessage& message)
{
    QX_FAIL_COND_V(!bytes || size == 0, warn, false, "an empty message");
    PeerMessage read;
    read.kind = static_cast<Kind>(bytes[0]);
    size_t at = 1;
    switch (bytes[0]) {
    case kHello:
    case kAccept:
    case kDeny:
    case kCancel:
    case kDisconnect:
        QX_FAIL_COND_V(size != 1, warn, false, "kind " << int(bytes[0]) << " with " << size - 1 << " bytes after it");
        break;
    case kData:
        QX_FAIL_COND_V(size - 1 > kMaxDataBytes || size == 1, warn, false, "a datagram of " << size - 1 << " bytes");
        // Points into the caller's buffer without copying, so the message's data is valid only as
        // long as those bytes are.
        read.data = bytes + 1;
        read.dataSize = size - 1;
        break;
    case kInfo:
        // Kind, mode, available and name count make four bytes, the least an INFO with an empty
        // name can have.
        QX_FAIL_COND_V(size < 4, warn, false, "an INFO of " << size << " bytes");
        QX_FAIL_COND_V(bytes[1] > 1 || bytes[2] > 1, warn, false,
                       "an INFO of mode " << int(bytes[1]) << ", available " << int(bytes[2]));
        read.mode = bytes[1];
        read.available = bytes[2] != 0;
        at = 3;
        [[fallthrough]];  // the name
    case kConnectRequest: {
        QX_FAIL_COND_V(size < at + 1, warn, false, "no name count at byte " << at);
        const size_t count = bytes[at];
        // The size must match exactly, so both cut-off names and trailing bytes are refused. An
        // INFO with a two-byte name has its count at byte 3 and must be 3 + 1 + 2 = 6 bytes; a
        // connect request with the same name has it at byte 1 and must be 4.
        QX_FAIL_COND_V(size != at + 1 + count, warn, false,
                       "a name of " << count << " bytes in " << size - at - 1 << " bytes");
        read.name = qx::StringFromUTF8(bytes + at + 1, static_cast<int32_t>(count));
        break;
    }
    default:
        QX_FAIL_COND_V(true, warn, false, "unknown kind " << int(bytes[0]));
    }
    message = read;
    return true;
}

}  // namespace bluetooth
}  // namespace multiplayer

// The second link's readers: a host display name as a client reads it into
// a peer record, one session message as a peer session reads it, and a
// run of messages from a stranger into a hosting and into a browsing
// session (each with the wrapper and a recording backend seat above it).
// Whatever the bytes say: a name gives a record with at most 2 string and 4
// number fields and takes no block sized by a count it claims; a message that is taken
// writes back to the same bytes; a session never crashes, hangs or reads
// past the bytes, whatever order the messages come in.
//
// The input: byte 0 picks the reader (0 name, 1 message, 2 messages to a
// host, 3 messages to a client); the name is the rest as UTF-8; a message
// is the rest; messages are the rest as records of a 16-bit little-endian
// length and that many bytes.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <boost/make_shared.hpp>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/DatagramBytes.h"
#include "multiplayer/Peer.h"
#include "multiplayer/bluetooth/SessionRig.h"
#include "multiplayer/bluetooth/MemoryPeerCarrier.h"
#include "multiplayer/bluetooth/PeerMessage.h"
#include "multiplayer/bluetooth/PeerSession.h"
#include "multiplayer/data/SessionInfo.h"

#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#define PEER_SESSION_FUZZ_COUNTS_ALLOCATIONS 1
#endif
#endif

namespace {

using multiplayer::bluetooth::LocalPeerSession;
using multiplayer::bluetooth::MemoryPeerCarrier;
using multiplayer::bluetooth::MemoryPeerHub;
using multiplayer::bluetooth::PeerCarrier;
using multiplayer::bluetooth::PeerMessage;
using multiplayer::bluetooth::PeerSession;

constexpr size_t kMaxRecords = 64;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "peersession: %s\n", what);
    std::abort();
}

std::atomic<bool> g_Counting{false};
std::atomic<size_t> g_Largest{0};

#ifdef PEER_SESSION_FUZZ_COUNTS_ALLOCATIONS
void OnMalloc(const volatile void*, size_t size)
{
    if (g_Counting.load(std::memory_order_relaxed) && size > g_Largest.load(std::memory_order_relaxed))
        g_Largest.store(size, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}
#endif

void StartCounting()
{
#ifdef PEER_SESSION_FUZZ_COUNTS_ALLOCATIONS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    (void)installed;
#endif
    g_Largest = 0;
    g_Counting = true;
}

bool ReadName(const uint8_t* data, size_t size)
{
    const qx::String name = qx::StringFromUTF8(data, static_cast<int32_t>(size));
    const boost::shared_ptr<multiplayer::Peer> peer = boost::make_shared<multiplayer::Peer>(L"1", 2);
    StartCounting();
    const bool taken = PeerSession::ExtractInfoFromName(name, peer);
    g_Counting = false;
    // Blocks for the name's pieces and its component table, a few fields'
    // worth and the record: nothing sized by a claimed count.
    Require(g_Largest <= (name.size() + 1) * sizeof(size_t) + 4096, "a block larger than the name asks for");
    const boost::shared_ptr<multiplayer::data::SessionInfo>& info = peer->GetSessionInfo();
    Require(taken == static_cast<bool>(info), "a session info without a name that carries one, or the other way");
    if (info) {
        Require(info->GetStringFieldCount() <= 2 && info->GetNumberFieldCount() <= 4, "more fields than allowed");
        const qx::String& shown = peer->GetDisplayName().GetText();
        Require(shown.size() <= name.size() &&
                    name.compare(name.size() - shown.size(), shown.size(), shown) == 0,
                "the name is not the text's end");
    } else {
        Require(peer->GetDisplayName().GetText() == name, "a refused name is not kept whole");
    }
    // Every text gives a record, with or without a session info.
    return true;
}

bool ReadMessage(const uint8_t* data, size_t size)
{
    PeerMessage message;
    if (!PeerMessage::Read(data, size, message))
        return false;
    const orvostl::vector<uint8_t> written = message.Write();
    // A name of bytes that are no UTF-8 reads with replacements, which
    // write to other bytes; every other message writes back the same.
    if (message.kind != PeerMessage::kInfo && message.kind != PeerMessage::kConnectRequest)
        Require(written.size() == size && std::memcmp(written.data(), data, size) == 0,
                "the message writes back other bytes");
    else
        Require(written.size() <= 1 + 3 + PeerMessage::kMaxNameBytes, "a name past its limit");
    return true;
}

bool ReadSession(const uint8_t* data, size_t size, bool hosting)
{
    MemoryPeerHub hub;
    uint64_t clock = 1000;
    bttest::Side side(hub, clock);
    if (hosting)
        side.Host();
    else
        side.Browse();
    // The stranger's own carrier in the same session.
    MemoryPeerCarrier stranger(hub);
    if (stranger.Open(side.wrapper->GetSessionId(), [](const std::string&, const uint8_t*, size_t) {}) != 0)
        return false;
    const std::string target = side.Id();
    size_t at = 0, records = 0;
    while (at + 2 <= size && records < kMaxRecords) {
        const size_t length = data[at] | (size_t(data[at + 1]) << 8);
        at += 2;
        if (length > size - at)
            return false;
        stranger.Send(target, data + at, length);
        at += length;
        ++records;
        clock += 600;
        side.Pump();
        if (side.owner.state == bttest::RecordingOwner::kStopped)
            side.wrapper->SendData(multiplayer::data::Packet(0, 1001, 1, 0, nullptr, 0), side.owner.peers.empty()
                                                                                         ? qx::String(L"0")
                                                                                         : side.owner.peers[0]->GetKey());
    }
    side.wrapper->ProcessPeerList();
    for (const boost::shared_ptr<multiplayer::Peer>& peer : side.owner.peers) {
        Require(peer->GetDisplayName().GetText().size() <= 32, "a record's name past the wire's 32");
        if (peer->GetSessionInfo())
            Require(peer->GetSessionInfo()->GetStringFieldCount() <= 2, "more string fields than allowed");
    }
    return at == size;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return false;
    switch (data[0]) {
    case 0:
        return ReadName(data + 1, size - 1);
    case 1:
        return ReadMessage(data + 1, size - 1);
    case 2:
        return ReadSession(data + 1, size - 1, true);
    case 3:
        return ReadSession(data + 1, size - 1, false);
    default:
        return false;
    }
}

qx::fuzz::Seed Tagged(uint8_t tag, const std::vector<uint8_t>& rest)
{
    qx::fuzz::Seed seed(1, tag);
    seed.insert(seed.end(), rest.begin(), rest.end());
    return seed;
}

qx::fuzz::Seed Text(const char* text)
{
    return Tagged(0, std::vector<uint8_t>(text, text + std::strlen(text)));
}

// Messages as records of a 16-bit length and the bytes.
qx::fuzz::Seed Records(uint8_t tag, const std::vector<std::vector<uint8_t>>& messages)
{
    std::vector<uint8_t> rest;
    for (const std::vector<uint8_t>& m : messages) {
        rest.push_back(static_cast<uint8_t>(m.size()));
        rest.push_back(static_cast<uint8_t>(m.size() >> 8));
        rest.insert(rest.end(), m.begin(), m.end());
    }
    return Tagged(tag, rest);
}

qx::fuzz::Seeds PeerSessionSeeds()
{
    const char name[] = "3,0,0,Host";
    std::vector<uint8_t> info = {2, 0, 1, static_cast<uint8_t>(sizeof(name) - 1)};
    info.insert(info.end(), name, name + sizeof(name) - 1);
    const std::vector<uint8_t> request = {3, 2, 'J', 'o'};
    const std::vector<uint8_t> datagram = mptest::DatagramBytes(1001).Payload({1, 2, 3}).Bytes();
    std::vector<uint8_t> data(1, 8);
    data.insert(data.end(), datagram.begin(), datagram.end());
    return {
        Text("3,0,2,120,45,Player Two"),
        Text("3,0,2,120,45,Home, Team"),
        Text("1,0,0,1,2"),
        Text("2,2,1,oval,,-1,Name"),
        // Counts that ask for a million fields, and for the most there are.
        Text("3,1000000,0,Bob"),
        Text("3,2147483647,2147483647,Bob"),
        Tagged(1, info),
        Tagged(1, request),
        Tagged(1, {4}),
        Tagged(1, data),
        // A stranger asks a host, cancels, asks again, sends data unasked.
        Records(2, {{1}, request, {6}, request, data, {7}}),
        // A stranger poses as a host to a client, accepts unasked, goes.
        Records(3, {info, {4}, data, {5}, {2, 0, 0, 0}, {7}}),
    };
}

}  // namespace

QX_FUZZ_TARGET("peersession", ReadInput, PeerSessionSeeds);

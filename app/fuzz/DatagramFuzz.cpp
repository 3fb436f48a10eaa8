// Local-multiplayer datagrams as a backend receives them: the bytes become
// a packet (the header as it lies, the payload by the 1-to-999 rule), are
// checked as the receiver checks them (a whole header, the magic), and
// pack back to the header and the kept payload; the payload is then read
// as the wire strings a connection request or host details carry, one per
// 132 bytes. Whatever the bytes say: nothing is read past them, the packet
// is made without the heap, a wire string reads at most 32 units with none
// that is no character, and its two forms agree.
//
// The input is one datagram.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/DatagramBytes.h"
#include "multiplayer/WireStringBytes.h"
#include "multiplayer/data/NetworkString.h"
#include "multiplayer/data/Packet.h"

#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#define DATAGRAM_FUZZ_COUNTS_ALLOCATIONS 1
#endif
#endif

namespace {

using multiplayer::data::Header;
using multiplayer::data::NetworkString;
using multiplayer::data::NetworkStringStruct;
using multiplayer::data::Packet;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "datagram: %s\n", what);
    std::abort();
}

// Heap blocks this thread takes while counting, and the largest, through
// the address checker's hooks (where there is none, nothing is counted).
// Per thread: the hooks see every thread's blocks, and libFuzzer's own
// threads (its start-up, its timers) are no part of the packet's making.
thread_local bool g_Counting = false;
thread_local long g_Blocks = 0;
thread_local size_t g_Largest = 0;

#ifdef DATAGRAM_FUZZ_COUNTS_ALLOCATIONS
void OnMalloc(const volatile void*, size_t size)
{
    if (!g_Counting)
        return;
    ++g_Blocks;
    if (size > g_Largest)
        g_Largest = size;
}
void OnFree(const volatile void*) {}
#endif

void StartCounting()
{
#ifdef DATAGRAM_FUZZ_COUNTS_ALLOCATIONS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    (void)installed;
#endif
    g_Blocks = 0;
    g_Largest = 0;
    g_Counting = true;
}

void StopCounting()
{
    g_Counting = false;
}

void CheckWireString(const uint8_t* bytes, size_t size)
{
    NetworkStringStruct wire;
    if (!NetworkString::FromBytes(bytes, size, wire))
        return;
    StartCounting();
    {
        const qx::String text = NetworkString::ToString(wire);
        Require(text.size() <= NetworkStringStruct::kMaxLength, "a wire string reads more than 32 units");
        for (wchar_t c : text)
            Require(NetworkString::IsSafeUnit(static_cast<uint32_t>(c)), "a unit that is no character came through");
        const NetworkString name(wire);
        Require(name.GetText() == text, "the name's text differs from the reading");
        Require(name.GetLength() == text.size(), "the name's count differs from its text");
        for (size_t i = 0; i < NetworkStringStruct::kMaxLength; ++i)
            Require(name.GetStruct().units[i] == (i < text.size() ? static_cast<uint32_t>(text[i]) : 0u),
                    "the name's units differ from its text");
    }
    StopCounting();
    // The texts themselves, nothing sized by the count.
    Require(g_Largest <= (NetworkStringStruct::kMaxLength + 1) * sizeof(wchar_t),
            "a wire string took a block larger than its 32 units");
}

bool ReadInput(const uint8_t* data, size_t size)
{
    StartCounting();
    const Packet received(data, size);
    Packet checked;
    const bool taken = checked.Parse(data, size);
    StopCounting();
    Require(g_Blocks == 0, "a packet was made with the heap");

    if (size < Packet::kHeaderSize) {
        Require(!taken, "a datagram without a whole header was taken");
        Require(received.GetType() == 0 && received.GetHeader().magic == Header::kMagic &&
                    received.GetPayloadLength() == 0,
                "a datagram without a whole header is not the default packet");
        return false;
    }
    Require(std::memcmp(&received.GetHeader(), data, Packet::kHeaderSize) == 0, "the header is not taken as it lies");
    const size_t rest = size - Packet::kHeaderSize;
    const size_t kept = rest <= Packet::kMaxPayloadSize ? rest : 0;
    Require(received.GetPayloadLength() == kept, "the payload breaks the 1-to-999 rule");
    Require((received.GetPayload() == nullptr) == (kept == 0), "the payload pointer does not follow its size");
    if (kept)
        Require(std::memcmp(received.GetPayload(), data + Packet::kHeaderSize, kept) == 0, "the payload differs");
    const bool marked = std::memcmp(data + 12, Packet::kMagic, sizeof Packet::kMagic) == 0;
    Require(taken == marked, "the receiver's check does not follow the magic");

    const orvostl::vector<uint8_t> packed = received.Pack();
    Require(packed.size() == Packet::kHeaderSize + kept, "the packet packs to another length");
    for (size_t i = 0; i < packed.size(); ++i)
        Require(packed[i] == ((i >= 1 && i <= 3) ? 0 : data[i]), "the packet packs other bytes");
    const Packet copy(received);
    Require(copy.Pack() == packed, "a copy packs to other bytes");

    for (size_t at = 0; at + NetworkString::kWireSize <= kept; at += NetworkString::kWireSize)
        CheckWireString(received.GetPayload() + at, NetworkString::kWireSize);
    return taken;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

qx::fuzz::Seeds DatagramSeeds()
{
    using mptest::DatagramBytes;
    using mptest::WireStringBytes;
    const std::vector<uint8_t> name = WireStringBytes().Text(L"Player").Bytes();
    const std::vector<uint8_t> hostile = WireStringBytes()
                                             .Unit('A')
                                             .Unit(0)
                                             .Unit(0xD800)
                                             .Unit(0x110000)
                                             .Unit(0x1F)
                                             .Unit(0x2026)
                                             .Length(0xFFFFFFFFu)
                                             .Bytes();
    std::vector<uint8_t> full(999);
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<uint8_t>(i * 31 + 7);
    return {
        // A connection request with the client's name, and one with a hostile name.
        DatagramBytes(3).Flags(0x02).Sequence(1).Payload(name).Bytes(),
        DatagramBytes(3).Flags(0x02).Sequence(2).Payload(hostile).Bytes(),
        // Three names one after another, as longer records hold them.
        DatagramBytes(2).Flags(0x04).Payload(Joined(Joined(name, hostile), name)).Bytes(),
        // An acknowledgement, header alone; a ping with its clock.
        DatagramBytes(9).Flags(0x0B).Sequence(7).TimeStamp(123456789).Bytes(),
        DatagramBytes(16).Flags(0x10).Payload({1, 2, 3, 4, 5, 6, 7, 8}).Bytes(),
        // The longest datagram kept whole, and one byte more.
        DatagramBytes(1001).Payload(full).Bytes(),
        DatagramBytes(1001).Payload(Joined(full, {0})).Bytes(),
        // Game data with the type's top bit set.
        DatagramBytes(0x80000001u).Flags(0x02).Payload({1}).Bytes(),
    };
}

}  // namespace

QX_FUZZ_TARGET("datagram", ReadInput, DatagramSeeds);

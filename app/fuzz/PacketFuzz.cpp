// Two-player datagrams as a client hears them: each is parsed as the
// transport parses it and handed, as peer data, to the client's race-state
// channel, which applies the host's race states and result to the race mode
// and records the result in the session. A host's channel hears the same
// and must take none of it. A datagram that parses must write back to the
// same header and payload.
//
// The input is a run of frames, each a sender byte (even: the joined host,
// odd: a stranger), a 16-bit little-endian length and that many datagram
// bytes; a last frame cut short is taken as far as it goes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/DatagramBytes.h"
#include "multiplayer/LoopbackConnection.h"
#include "multiplayer/data/Packet.h"
#include "zarn/multiplayer/CarStateRecordBuilder.h"
#include "zarn/multiplayer/RaceRecordBytes.h"
#include "zarn/multiplayer/RecordingRace.h"
#include "zarn/multiplayer/HostMonitor.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"

namespace {

using ::multiplayer::data::Packet;
using mptest::DatagramBytes;

// Peers by their numbers (mptest::PeerOf).
constexpr int kHost = 5;
constexpr int kStranger = 6;
constexpr size_t kFrameHeader = 3;
constexpr int32_t kStepMilliseconds = 33;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "packet: %s\n", what);
    std::abort();
}

// A parsed datagram writes back to the bytes it came from, but for the
// three bytes after the flags, which the writer zeroes, and a payload past
// 999 bytes, which is dropped.
void CheckRoundTrip(const uint8_t* bytes, size_t size)
{
    Packet packet;
    if (!packet.Parse(bytes, size))
        return;
    // A rest of 1000 bytes or more is dropped: the header goes back alone.
    const size_t rest = size - Packet::kHeaderSize;
    const size_t kept = rest <= Packet::kMaxPayloadSize ? rest : 0;
    Require(packet.GetPayloadLength() == kept, "the payload is not the datagram's rest");
    const orvostl::vector<uint8_t> written = packet.Pack();
    Require(written.size() == Packet::kHeaderSize + kept, "the packet writes another length");
    for (size_t i = 0; i < written.size(); ++i)
        Require(written[i] == bytes[i] || (i >= 1 && i <= 3), "the packet writes other bytes");
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const boost::shared_ptr<mptest::LoopbackConnection> link =
        boost::make_shared<mptest::LoopbackConnection>(mptest::PeerOf(kHost));
    link->hosts.push_back(mptest::PeerOf(kHost));
    mptest::OwnedRace owned;
    const boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer> flow =
        boost::make_shared<zarn::multiplayer::ZARNMultiplayer>(zarn::multiplayer::ZARNMultiplayer::Services());
    flow->m_SessionData.m_IsHost = false;
    flow->m_SessionData.m_RemotePlayers.push_back(zarn::multiplayer::Opponent(mptest::PeerOf(kHost)));

    int32_t clock = 1000;
    zarn::multiplayer::HostMonitor client(owned.race, false, link);
    client.SetRaceClock([&clock] { return clock; });
    client.SetFlow(flow);
    client.StartListening();
    zarn::multiplayer::HostMonitor host(owned.race, true, link);
    host.StartListening();

    bool parsed = false;
    size_t at = 0;
    while (at + kFrameHeader <= size) {
        const int sender = (data[at] & 1) ? kStranger : kHost;
        const size_t claimed = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
        at += kFrameHeader;
        const size_t length = std::min(claimed, size - at);
        const orvostl::vector<uint8_t> datagram(data + at, data + at + length);
        at += length;
        CheckRoundTrip(datagram.data(), datagram.size());
        Packet packet;
        parsed = packet.Parse(datagram.data(), datagram.size()) || parsed;
        const size_t applied = owned.race->applied.size() + owned.race->results.size();
        link->Deliver(mptest::PeerOf(sender), datagram);
        if (sender == kStranger)
            Require(owned.race->applied.size() + owned.race->results.size() == applied,
                    "a stranger's packet reached the race");
        clock += kStepMilliseconds;
        host.PrepareUpdate(clock);
    }
    const zarn::multiplayer::Opponent& remote = flow->m_SessionData.m_RemotePlayers[0];
    Require(static_cast<size_t>(remote.m_Wins + remote.m_Losses) <= owned.race->results.size(),
            "more results were counted than arrived");
    Require(flow->m_ResultExchanged == !owned.race->results.empty(), "the result exchange is marked wrongly");
    return parsed;
}

qx::fuzz::Seed Frames(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& frames)
{
    qx::fuzz::Seed bytes;
    for (const auto& frame : frames) {
        bytes.push_back(frame.first);
        bytes.push_back(static_cast<uint8_t>(frame.second.size()));
        bytes.push_back(static_cast<uint8_t>(frame.second.size() >> 8));
        bytes.insert(bytes.end(), frame.second.begin(), frame.second.end());
    }
    return bytes;
}

qx::fuzz::Seeds PacketSeeds()
{
    using mptest::HostResultBytes;
    using mptest::RaceStateBytes;
    using mptest::RaceUpdateBytes;
    const std::vector<uint8_t> state =
        DatagramBytes(1002)
            .Sequence(1)
            .TimeStamp(123456789)
            .Payload(RaceStateBytes(900, RaceUpdateBytes().Escape(3.0f, true).Race(8.0f).Outside(true)).Bytes())
            .Bytes();
    const std::vector<uint8_t> late =
        DatagramBytes(1002).Sequence(2).Payload(RaceStateBytes(-70000, RaceUpdateBytes().Race(1.0e9f)).Bytes()).Bytes();
    const std::vector<uint8_t> result =
        DatagramBytes(1003).Flags(0x02).Sequence(3).Payload(HostResultBytes().Host(0, 1).Client(1, 3).Bytes()).Bytes();
    const std::vector<uint8_t> car =
        DatagramBytes(1001).Sequence(4).Payload(mptest::CarStateRecordBuilder().TimeStamp(40).Bytes()).Bytes();
    const std::vector<uint8_t> empty = DatagramBytes(1055).Flags(0x80).Bytes();
    return {
        Frames({{0, state}, {0, late}, {0, result}}),
        Frames({{1, state}, {0, car}, {1, result}, {0, empty}}),
    };
}

}  // namespace

QX_FUZZ_TARGET("packet", ReadInput, PacketSeeds);

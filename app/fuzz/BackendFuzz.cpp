// The backend core as a carrier feeds it: datagrams from up to 32 keys,
// commands and game data from the frontend, and ticks on a fed clock, in
// any order and in any state. Whatever the bytes say: nothing crashes or
// trips a checker, the peer table never holds more entries the frontend
// was not told about than the backend allows, at most one reliable
// sequence is ever in flight, and only game data is reported as such.
//
// The input: one byte of set-up (bits 0-1: idle, hosting, browsing or
// stopped; bit 2: the clocks' synchronisation entered), then records, each
// an operation byte (low 2 bits the kind, high 5 bits a key: keys 0 and 1
// are known to the frontend, 31 means every peer) and its bytes:
//   0 a datagram: a 16-bit length, then that many bytes (or what is left)
//   1 a tick: 16-bit milliseconds
//   2 game data from the frontend: a flags byte
//   3 a command: one byte choosing it

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/BackendInterface.h"
#include "multiplayer/DatagramBytes.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/SyncEvent.h"
#include "support/multiplayer/EndpointBackend.h"
#include "support/multiplayer/EventRecorder.h"
#include "support/multiplayer/RecordingEndpoint.h"

namespace {

namespace ev = multiplayer::event;
using multiplayer::BackendInterface;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "backend: %s\n", what);
    std::abort();
}

std::string KeyOf(unsigned index)
{
    return "10.0.0." + std::to_string(index) + ":5000";
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_At >= m_Size; }
    unsigned Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    unsigned Word()
    {
        const unsigned low = Byte();
        return low | (Byte() << 8);
    }
    std::vector<uint8_t> Bytes(size_t count)
    {
        const size_t n = std::min(count, m_Size - std::min(m_At, m_Size));
        std::vector<uint8_t> out(m_Data + m_At, m_Data + m_At + n);
        m_At += n;
        return out;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

void Command(mptest::EndpointBackend& backend, unsigned choice, const qx::String& key, uint64_t now)
{
    switch (choice % 10) {
    case 0:
        backend.OnEvent(ev::BackendPeerReadyEvent());
        break;
    case 1:
        backend.OnEvent(ev::BackendPeerUnreadyEvent());
        break;
    case 2: {
        multiplayer::data::Proceed proceed;
        proceed.action = static_cast<int32_t>(choice);
        backend.OnEvent(ev::BackendPeerProceedEvent(qx::String(), proceed));
        break;
    }
    case 3:
        backend.OnEvent(ev::SyncEnterEvent(choice * 1000, now + choice * 10));
        break;
    case 4:
        backend.OnEvent(ev::SyncLeaveEvent());
        break;
    case 5:
        backend.OnEvent(ev::SyncFailedEvent());
        break;
    case 6:
        backend.OnEvent(ev::CommandStopEvent());
        break;
    case 7:
        backend.OnEvent(ev::BackendPeerRemoveEvent(key));
        break;
    case 8:
        backend.SetPeerKnownToFrontend(key, (choice & 0x10) != 0);
        break;
    default:
        backend.OnEvent(ev::CommandQuitEvent());
        break;
    }
}

// `touched`: the keys the frontend itself made entries for.
void CheckTable(const BackendInterface& backend, uint64_t records, const std::set<qx::String>& touched)
{
    size_t strangers = 0;
    bool haveSequence = false;
    uint32_t sequence = 0;
    for (const auto& entry : backend.GetPeerTable()) {
        const BackendInterface::PeerData& peer = entry.second;
        strangers += !peer.knownToFrontend && !touched.count(entry.first) ? 1 : 0;
        // A record sends at most two reliable datagrams of its own making
        // (the frontend's, or the synchroniser's answer).
        Require(peer.sendQueue.size() <= 2 * records + 1, "a queue grows faster than the records");
        if (!peer.inFlight)
            continue;
        Require(!haveSequence || peer.inFlight->GetSequence() == sequence, "two reliable sequences in flight");
        haveSequence = true;
        sequence = peer.inFlight->GetSequence();
    }
    Require(strangers <= BackendInterface::kMaxUnknownPeers, "strangers grew the table past its cap");
}

bool ReadInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return false;
    Reader in(data, size);
    uint64_t now = 1000000;
    mptest::RecordingEndpoint wire;
    mptest::EventRecorder reports;
    reports.SetKeeping(false);
    reports.SetObserver([](const qx::Event& event) {
        if (const auto* d = dynamic_cast<const ev::DataReceivedEvent*>(&event))
            Require(d->GetPacket() && multiplayer::data::Header::IsGameType(d->GetPacket()->GetType()),
                    "a transport datagram was reported as game data");
    });
    multiplayer::Settings settings;
    mptest::EndpointBackend backend(wire, settings, reports,
                                    boost::make_shared<multiplayer::Peer>(qx::String(), multiplayer::Peer::kLocal));
    backend.SetClock([&now] { return now; });

    const unsigned setup = in.Byte();
    switch (setup & 3) {
    case 1:
        backend.OnEvent(ev::CommandHostEvent());
        break;
    case 2:
        backend.OnEvent(ev::CommandBrowseEvent());
        break;
    case 3:
        backend.OnEvent(ev::CommandHostEvent());
        break;
    default:
        break;
    }
    for (unsigned k = 0; k < 2; ++k)
        backend.SetPeerKnownToFrontend(qx::StringFromStdString(KeyOf(k)), true);
    if ((setup & 3) == 3)
        backend.OnEvent(ev::CommandStopEvent());
    if (setup & 4)
        backend.OnEvent(ev::SyncEnterEvent(5000, now + 200));

    bool handled = false;
    uint64_t records = 0;
    std::set<qx::String> touched = {qx::StringFromStdString(KeyOf(0)), qx::StringFromStdString(KeyOf(1))};
    while (!in.AtEnd()) {
        const unsigned op = in.Byte();
        const unsigned keyIndex = op >> 3;
        const qx::String key = keyIndex == 31 ? qx::String() : qx::StringFromStdString(KeyOf(keyIndex));
        switch (op & 3) {
        case 0: {
            const std::vector<uint8_t> bytes = in.Bytes(in.Word());
            handled = backend.ReceiveDatagram(bytes.data(), bytes.size(), key) || handled;
            break;
        }
        case 1:
            now += in.Word();
            backend.OnEvent(ev::CommandTickEvent());
            break;
        case 2: {
            const uint8_t flags = static_cast<uint8_t>(in.Byte());
            if (flags & multiplayer::data::Header::kReliable)
                touched.insert(key);
            multiplayer::data::Packet packet(flags, 1004, 0, 0, nullptr, 0);
            backend.SendData(packet, key);
            break;
        }
        default: {
            const unsigned choice = in.Byte();
            if (choice % 10 == 8)
                touched.insert(key);
            Command(backend, choice, key, now);
            break;
        }
        }
        CheckTable(backend, ++records, touched);
        wire.Sent().clear();
    }
    return handled;
}

// A datagram record from key index `key`.
std::vector<uint8_t> Datagram(unsigned key, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out = {static_cast<uint8_t>(key << 3), static_cast<uint8_t>(bytes.size()),
                                static_cast<uint8_t>(bytes.size() >> 8)};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> Tick(unsigned ms)
{
    return {1, static_cast<uint8_t>(ms), static_cast<uint8_t>(ms >> 8)};
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts, uint8_t setup)
{
    std::vector<uint8_t> out = {setup};
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

qx::fuzz::Seeds BackendSeeds()
{
    using mptest::DatagramBytes;
    const std::vector<uint8_t> sample = {0x88, 0x13, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0};
    return {
        // A reliable game datagram twice, then silence past the timeout.
        Joined({Datagram(0, DatagramBytes(1004).Flags(0x02).Sequence(3).Bytes()),
                Datagram(0, DatagramBytes(1004).Flags(0x02).Sequence(3).Bytes()), Tick(2500)},
               3),
        // A stranger's ping, then pings and pongs of a known peer.
        Joined({Datagram(9, DatagramBytes(16).Flags(0x10).Payload({1, 2, 3, 4, 5, 6, 7, 8}).Bytes()),
                Datagram(1, DatagramBytes(16).Flags(0x10).Payload({1, 2, 3, 4, 5, 6, 7, 8}).Bytes()),
                Datagram(1, DatagramBytes(17).Sequence(2).Payload({0x40, 0x42, 0x0F, 0, 0, 0, 0, 0}).Bytes()),
                Tick(250), Tick(250)},
               1),
        // Reliable data out to every peer, acknowledged, resent.
        Joined({{2 | (31 << 3), 0x02}, Tick(201), Datagram(0, DatagramBytes(1004).Flags(0x0B).Bytes()),
                Datagram(0, DatagramBytes(1001).Sequence(1).Bytes()), Tick(201)},
               3),
        // A follower's synchronisation: samples from the host, then calculate.
        Joined({Datagram(0, DatagramBytes(19).Sequence(1).Payload(sample).Bytes()),
                Datagram(0, DatagramBytes(19).Sequence(2).Payload(sample).Bytes()),
                Datagram(0, DatagramBytes(21).Flags(0x03).Sequence(3).Bytes()), Tick(33)},
               4 | 3),
        // Strangers past the cap while hosting, a proceed, an oversized datagram.
        Joined({Datagram(20, DatagramBytes(1001).Bytes()), Datagram(21, DatagramBytes(9).Flags(0x03).Bytes()),
                Datagram(0, DatagramBytes(11).Flags(0x02).Payload({1, 0, 0, 0, 2, 0, 0, 0}).Bytes()),
                Datagram(0, DatagramBytes(1004).Flags(0x02).Sequence(9).Payload(std::vector<uint8_t>(1000, 7)).Bytes()),
                {3, 3}, Tick(100)},
               1),
    };
}

}  // namespace

QX_FUZZ_TARGET("backend", ReadInput, BackendSeeds);

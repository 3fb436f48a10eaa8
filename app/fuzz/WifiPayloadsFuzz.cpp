// The Wi-Fi backend's own datagrams as they arrive: details requests and
// answers, join requests, cancels, accepts, rejects and quits (types 1 to
// 6 and 8) with the session-info record inside the details, heard by a
// hosting and a browsing backend from a handful of senders, the browser
// having asked the first four for their details. No socket is
// opened: the backends are put in their states directly and send nothing.
// Whatever the bytes say: nothing is read past them, the mappings and the
// peer table stay bounded, every reported peer is keyed by a sender's
// address text, no more hosts are listed than were asked, and a session info read has at most 4 numbers and 2
// strings.
//
// The input is a run of frames, each a sender byte (bit 0: to the browser,
// bits 1 to 3: one of eight sending ports, the browser's joined host being
// the first), a 16-bit little-endian length and that many datagram bytes;
// a last frame cut short is taken as far as it goes. The last 288 bytes of
// every frame at least that long are also read as a session-info record
// on their own.

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/DatagramBytes.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/wifi/InternalData.h"
#include "multiplayer/wifi/Interface.h"

namespace {

using multiplayer::BackendInterface;
using multiplayer::wifi::InternalData;
using multiplayer::wifi::Interface;
using multiplayer::wifi::SocketAddress;
using mptest::DatagramBytes;

constexpr size_t kFrameHeader = 3;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "wifipayloads: %s\n", what);
    std::abort();
}

void CheckSessionInfo(const boost::shared_ptr<multiplayer::data::SessionInfo>& info)
{
    if (!info)
        return;
    Require(info->GetNumberFieldCount() <= 4 && info->GetStringFieldCount() <= 2, "a session info past 4 and 2");
}

class Reports : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        using AddEvent = multiplayer::event::BackendPeerAddEvent;
        if (const AddEvent* add = dynamic_cast<const AddEvent*>(&event)) {
            SocketAddress address;
            Require(multiplayer::wifi::ParseAddressText(add->GetKey(), address), "a peer keyed by no address");
            Require(add->GetPeer() && add->GetPeer()->GetKey() == add->GetKey(), "a peer under another key");
            CheckSessionInfo(add->GetPeer()->GetSessionInfo());
            added.insert(add->GetKey());
        }
        ++count;
        return true;
    }
    size_t count = 0;
    std::set<qx::String> added;
};

boost::shared_ptr<multiplayer::Peer> LocalPeer()
{
    boost::shared_ptr<multiplayer::Peer> peer = boost::make_shared<multiplayer::Peer>(qx::String(), 5);
    peer->SetDisplayName(multiplayer::data::NetworkString(L"Local"));
    peer->SetMultiplayerVersion(1);
    return peer;
}

// The browser has asked this many of the senders (the first ports) for
// their details, as discovery would have.
constexpr uint16_t kAskedHosts = 4;

void CheckBounded(const Interface& b, size_t asked, const Reports& reports, bool browsing)
{
    const size_t limit = BackendInterface::kMaxUnknownPeers + 4 + asked;
    Require(b.GetPeerTable().size() <= limit, "the peer table grew past its bound");
    Require(b.GetMappedKeyCount() <= limit && b.GetMappedAddressCount() <= limit, "the mappings grew past the table");
    Require(b.GetTempKeyCount() <= asked && b.GetTempAddressCount() <= asked, "a temporary mapping from a datagram");
    // Each asked host is taken once at most: nobody else is listed (the
    // host lists the joiners that ask it).
    Require(!browsing || reports.added.size() <= asked, "a host listed that nobody asked for");
}

bool ReadInput(const uint8_t* data, size_t size)
{
    Reports hostReports, browserReports;
    Interface host(multiplayer::Settings(), hostReports, LocalPeer(), Interface::Options());
    Interface browser(multiplayer::Settings(), browserReports, LocalPeer(), Interface::Options());
    host.StateTransition(BackendInterface::kHosting);
    browser.StateTransition(BackendInterface::kBrowsing);
    const SocketAddress joined(0x7F000001u, 40000);
    for (uint16_t port = 0; port < kAskedHosts; ++port)
        browser.AddHostUnconfirmed(SocketAddress(0x7F000001u, static_cast<uint16_t>(40000 + port)),
                                   qx::String(L"asked ") + static_cast<wchar_t>(L'0' + port));
    browser.Connect(multiplayer::wifi::ToString(joined));

    bool parsed = false;
    size_t at = 0;
    while (at < size) {
        const uint8_t sender = data[at];
        size_t length = 0;
        if (at + kFrameHeader <= size)
            length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        const size_t start = at + kFrameHeader < size ? at + kFrameHeader : size;
        const size_t end = length <= size - start ? start + length : size;
        const SocketAddress from(0x7F000001u, static_cast<uint16_t>(40000 + ((sender >> 1) & 7)));
        if (end - start >= InternalData::kSessionInfoSize)
            CheckSessionInfo(InternalData::ParseSessionInfoStruct(data + end - InternalData::kSessionInfoSize,
                                                                  InternalData::kSessionInfoSize));
        multiplayer::data::Packet probe;
        parsed = parsed || BackendInterface::ParseDatagram(data + start, end - start, probe);
        Interface& target = (sender & 1) ? browser : host;
        target.OnPacketReceived(data + start, end - start, from);
        const bool toBrowser = (sender & 1) != 0;
        CheckBounded(target, toBrowser ? kAskedHosts : 0, toBrowser ? browserReports : hostReports, toBrowser);
        at = end > at ? end : size;
    }
    return parsed;
}

std::vector<uint8_t> Frame(uint8_t sender, const std::vector<uint8_t>& datagram)
{
    std::vector<uint8_t> frame = {sender, static_cast<uint8_t>(datagram.size()),
                                  static_cast<uint8_t>(datagram.size() >> 8)};
    frame.insert(frame.end(), datagram.begin(), datagram.end());
    return frame;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

qx::fuzz::Seeds WifiPayloadsSeeds()
{
    std::vector<uint8_t> record(16);
    multiplayer::wifi::WriteAddressRecord(SocketAddress(0x7F000001u, 40000), record.data());
    std::vector<uint8_t> details(InternalData::kHostDetailsSize);
    boost::shared_ptr<multiplayer::Peer> host = LocalPeer();
    boost::shared_ptr<multiplayer::data::SessionInfo> info = boost::make_shared<multiplayer::data::SessionInfo>(1, 2);
    info->SetNumberField(0, 1200);
    info->SetNumberField(1, 3400);
    info->SetStringField(0, L"Bay");
    host->SetSessionInfo(info);
    InternalData::CreateHostDetailsStruct(record.data(), SocketAddress(0x7F000001u, 40000), *host, details.data());
    std::vector<uint8_t> tooMany = details;
    tooMany[InternalData::kSessionInfoOffset] = 5;  // five numbers
    multiplayer::data::NetworkString name(L"Guest");
    const uint8_t* nameBytes = reinterpret_cast<const uint8_t*>(&name.GetStruct());
    const std::vector<uint8_t> request(nameBytes, nameBytes + sizeof(multiplayer::data::NetworkStringStruct));
    return {
        // A details answer to the browser, and one whose session info claims five numbers.
        Frame(1, DatagramBytes(2).Flags(0x04).Payload(details).Bytes()),
        Frame(1, DatagramBytes(2).Flags(0x04).Payload(tooMany).Bytes()),
        // A details request and a join request to the host, then a cancel.
        Joined(Joined(Frame(2, DatagramBytes(1).Flags(0x04).Payload(record).Bytes()),
                      Frame(2, DatagramBytes(3).Flags(0x02).Sequence(1).Payload(request).Bytes())),
               Frame(2, DatagramBytes(4).Flags(0x03).Sequence(2).Bytes())),
        // The joined host accepts; a stranger rejects; a quit.
        Joined(Joined(Frame(1, DatagramBytes(5).Flags(0x03).Sequence(3).Bytes()),
                      Frame(3, DatagramBytes(6).Flags(0x03).Sequence(1).Bytes())),
               Frame(4, DatagramBytes(8).Flags(0x01).Sequence(9).Bytes())),
        // The joined host rejects.
        Frame(1, DatagramBytes(6).Flags(0x03).Sequence(4).Bytes()),
    };
}

}  // namespace

QX_FUZZ_TARGET("wifipayloads", ReadInput, WifiPayloadsSeeds);

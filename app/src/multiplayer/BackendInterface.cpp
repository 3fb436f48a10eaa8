/*
 * Runs the link-independent half of a multiplayer transport: commands enter through OnEvent,
 * datagrams through ReceiveDatagram, and reports leave through m_Listener. On the way out,
 * InternalSend numbers a packet and either hands it straight to DoSendData or, if it is reliable,
 * queues it for ProcessQueues. On the way in, ParseDatagram, Verify and ProcessPacket must run in
 * that order, because each relies on the checks of the one before. All paths share the peer table
 * m_Peers, and calls to the carrier or the listener may come back and change it, so walks that
 * lead to such calls first collect keys or copies. Tick drives resends, pings, synchronisation and
 * link aging from accumulated milliseconds.
 */
#include "multiplayer/BackendInterface.h"

#include <cstring>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/data/LogLimiter.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/SyncEvent.h"
#include "qx/Platform.h"
#include "qx/log/Guard.h"

namespace multiplayer {

namespace {

qx::log::LogBuffer g_BackendWarn("Multiplayer/BackendInterface/warn", &qx::log::warn, true, false);

// The event as its class when its id and its class agree; else null.
template <class E>
const E* As(const qx::Event& event)
{
    // The id is compared first, so the dynamic_cast runs just for the one candidate class, and
    // OnEvent can try its long list of classes cheaply.
    if (event.GetEventId() != E::kEventId)
        return nullptr;
    return dynamic_cast<const E*>(&event);
}

int64_t PlatformTime()
{
    return static_cast<int64_t>(qx::Platform::GetPlatform().GetTime());
}

// The result is never null, which the later m_LocalPeer->IsHost() calls rely on, as they make no
// check of their own.
boost::shared_ptr<Peer> OwnCopy(const boost::shared_ptr<Peer>& localPeer)
{
    if (!localPeer) {
        QX_LOG(g_BackendWarn) << "BackendInterface: no local peer given; an unnamed one stands in\n";
        return boost::make_shared<Peer>(qx::String(), Peer::kLocal);
    }
    boost::shared_ptr<Peer> copy = boost::make_shared<Peer>(*localPeer);
    // Copying the Peer alone could leave both records pointing at one session info, so that is
    // cloned as well and a change on one side cannot show on the other.
    if (copy->GetSessionInfo())
        copy->SetSessionInfo(copy->GetSessionInfo()->Clone());
    return copy;
}

}  // namespace

// The listener is held by reference and must outlive the backend. The synchroniser receives *this
// while the derived part is not yet built, so its constructor must not call back into the pure
// virtual methods.
BackendInterface::BackendInterface(const Settings& settings, qx::IEventListener& listener,
                                   const boost::shared_ptr<Peer>& localPeer)
    : m_Settings(settings),
      m_Listener(listener),
      m_LocalPeer(OwnCopy(localPeer)),
      m_Timer(&PlatformTime),
      m_Synchroniser(*this)
{
}

BackendInterface::~BackendInterface() {}

void BackendInterface::SetClock(const Clock& clock)
{
    // Calling an empty boost::function throws, so an empty clock is replaced here instead of being
    // wrapped. In both cases a new timer takes the old one's place, and nothing the old one
    // measured carries over.
    if (clock.empty()) {
        m_Timer = qx::GameTimer(&PlatformTime);
        return;
    }
    m_Timer = qx::GameTimer([clock] { return static_cast<int64_t>(clock()); });
}

uint64_t BackendInterface::GetNow()
{
    return static_cast<uint64_t>(m_Timer.GetTime());
}

// Verify asks this before it makes an entry, so a true result also keeps the sender out of the
// table. An acknowledgement from a stranger could match nothing in flight anyway.
bool BackendInterface::ShouldIgnoreFromUnknown(const data::Header& header)
{
    if (header.flags & data::Header::kAcknowledgement)
        return true;
    if (header.type == kTypePing || header.type == kTypePong)
        return true;
    return m_State == kStopped;
}

// An empty hook for derived backends. PurgePeer calls it before erasing, so an override can still
// look the entry up.
void BackendInterface::OnPeerPurged(const qx::String&) {}

bool BackendInterface::InternalOnIdleEvent(const qx::Event& event)
{
    if (As<event::CommandHostEvent>(event)) {
        // The returned step is dropped on purpose: time spent idle should not reach the
        // accumulators as part of the first CommandTick.
        m_Timer.Tick();
        Host();
        return true;
    }
    if (As<event::CommandBrowseEvent>(event)) {
        m_Timer.Tick();
        Browse();
        return true;
    }
    return false;
}

// The order of the tests matters: quit is taken in any state, an idle backend then accepts nothing
// but host and browse, and the remaining commands need a backend that has left idle. False means
// that the event was not consumed.
bool BackendInterface::OnEvent(const qx::Event& event)
{
    if (As<event::CommandQuitEvent>(event)) {
        Quit();
        // The shutdown is reported at once only if Quit has already brought the state to idle;
        // otherwise nothing is reported from here.
        if (m_State == kIdle)
            m_Listener.OnEvent(event::BackendShutdownEvent());
        return true;
    }
    if (m_State == kIdle)
        return InternalOnIdleEvent(event);
    // Host and browse start only from idle.
    if (As<event::CommandHostEvent>(event) || As<event::CommandBrowseEvent>(event))
        return false;

    if (As<event::CommandStopEvent>(event)) {
        // Peers the frontend was not told about go first, so whatever Stop does with the table
        // concerns known peers only.
        PurgeAllUnknownToFrontend();
        Stop();
        return true;
    }
    if (As<event::CommandTickEvent>(event)) {
        Tick(m_Timer.Tick());
        return true;
    }
    if (const auto* e = As<event::SessionInfoUpdateEvent>(event)) {
        UpdateSessionInfo(e->GetSessionInfo());
        return true;
    }
    if (const auto* e = As<event::SettingsEvent>(event)) {
        // Tick reads the intervals from m_Settings each time, while the accumulators keep their
        // values. With 600 ms gathered, a new interval of 500 is exceeded at the next tick.
        m_Settings = e->GetSettings();
        return true;
    }
    if (const auto* e = As<event::BackendPeerConnectRequestEvent>(event)) {
        Connect(e->GetKey());
        return true;
    }
    if (const auto* e = As<event::BackendPeerConnectCancelEvent>(event)) {
        CancelConnect(e->GetKey());
        return true;
    }
    if (const auto* e = As<event::BackendPeerConnectAcceptEvent>(event)) {
        Accept(e->GetKey());
        return true;
    }
    if (const auto* e = As<event::BackendPeerConnectDenyEvent>(event)) {
        Reject(e->GetKey());
        return true;
    }
    if (As<event::BackendPeerReadyEvent>(event)) {
        SendSignal(kTypeReady);
        return true;
    }
    if (As<event::BackendPeerUnreadyEvent>(event)) {
        SendSignal(kTypeUnready);
        return true;
    }
    if (const auto* e = As<event::BackendPeerProceedEvent>(event)) {
        // The payload is the raw memory of this struct, so both devices must agree on its layout.
        // ProcessPacket refuses a proceed of any other size.
        const data::Proceed proceed = e->GetProceed();
        data::Packet packet(data::Header::kReliable, kTypeProceed, 0, 0, reinterpret_cast<const uint8_t*>(&proceed),
                            sizeof(proceed));
        SendData(packet);
        return true;
    }
    if (const auto* e = As<event::BackendPeerRemoveEvent>(event)) {
        PurgePeer(e->GetKey());
        return true;
    }
    if (const auto* e = As<event::SyncEnterEvent>(event)) {
        InternalOnSyncEnter(e->GetTarget(), e->GetClock());
        return true;
    }
    if (As<event::SyncLeaveEvent>(event)) {
        m_Synchroniser.Stop();
        SendSignal(kTypeSyncLeave);
        return true;
    }
    if (As<event::SyncFailedEvent>(event)) {
        const int32_t state = m_Synchroniser.GetState();
        // With the synchroniser idle or already failed there is no run to wind down, so no second
        // failure signal goes to the peers.
        if (state != Synchroniser::kIdle && state != Synchroniser::kFailed) {
            m_Synchroniser.Stop();
            SendSignal(kTypeSyncFailed);
        }
        InternalForgetSyncEntries();
        // Left for other receivers.
        return false;
    }
    // The same event class serves both directions: going up it reports received game data, coming
    // down it asks for data to be sent. The event's own packet is numbered and queued, not a copy,
    // and an empty key addresses every peer.
    if (const auto* e = As<event::DataReceivedEvent>(event)) {
        QX_FAIL_COND_V(!e->GetPacket(), g_BackendWarn, false, "a data event without a packet");
        boost::shared_ptr<data::Packet> packet = e->GetPacket();
        SendData(packet, &e->GetKey());
        return true;
    }
    return false;
}

void BackendInterface::SendSignal(int32_t type)
{
    data::Header header;
    header.flags = data::Header::kReliable;
    header.type = type;
    data::Packet packet(header);
    SendData(packet);
}

// Ready must come before the state test. Either this device or a peer may be the last to enter, so
// the same test stands under kTypeSyncEnter in ProcessPacket. A host with an empty table passes it
// at once.
void BackendInterface::InternalOnSyncEnter(uint64_t target, uint64_t clock)
{
    m_Synchroniser.Ready(target, clock);
    SendSignal(kTypeSyncEnter);
    if (m_LocalPeer->IsHost() && m_Synchroniser.GetState() == Synchroniser::kReady &&
        InternalEveryPeerInSyncState(1))
        m_Synchroniser.begin();
}

void BackendInterface::InternalForgetSyncEntries()
{
    // A peer's entry (and completion) belongs to the run that failed: the
    // next run waits for the peer to enter again rather than leading on a
    // stale entry while the peer still winds the failed run down.
    for (auto& entry : m_Peers)
        entry.second.syncData.state = 0;
}

// The match is exact: a peer in state 3 does not count as being in state 1. An empty table gives
// true, and peers unknown to the frontend are counted too.
bool BackendInterface::InternalEveryPeerInSyncState(int32_t state) const
{
    for (const auto& entry : m_Peers) {
        if (entry.second.syncData.state != state)
            return false;
    }
    return true;
}

// ---- sending ----

void BackendInterface::SendData(boost::shared_ptr<data::Packet>& packet, const qx::String* key)
{
    InternalSend(packet, key, false);
}

void BackendInterface::SendData(data::Packet& packet)
{
    // The copy lets the caller pass a packet from its stack: a reliable one stays in the queues
    // after this call returns, and the caller's header is left unnumbered.
    boost::shared_ptr<data::Packet> shared = boost::make_shared<data::Packet>(packet);
    InternalSend(shared, nullptr, false);
}

void BackendInterface::SendData(data::Packet& packet, const qx::String& key)
{
    boost::shared_ptr<data::Packet> shared = boost::make_shared<data::Packet>(packet);
    InternalSend(shared, &key, false);
}

void BackendInterface::InternalSend(boost::shared_ptr<data::Packet>& packet, const qx::String* key, bool knownOnly)
{
    QX_FAIL_COND(!packet, g_BackendWarn, "no packet");
    data::Header& header = packet->GetHeader();
    // One number is drawn per call, not per peer. A packet to three peers carries the same
    // sequence to each, which ProcessQueues uses to send it to them together, and a peer left out
    // sees a gap, which Verify accepts.
    header.sequence = m_SendSequence++;
    // Reliable packets may wait and be resent, so a common-clock stamp on them would be out of
    // date. Verify skips the stamp check for the same two flags.
    if (!(header.flags & (data::Header::kReliable | data::Header::kNoTimestamp)))
        header.timestamp = m_Synchroniser.GetTimestamp(GetNow());
    const bool toAll = !key || key->empty();

    if (!(header.flags & data::Header::kReliable)) {
        if (!toAll) {
            // An unreliable packet to one key needs no table entry and makes none, unlike the
            // reliable path below, where GetPeerData creates it.
            DoSendData(*packet, *key);
            return;
        }
        // DoSendData may not change the table; the keys are taken first all
        // the same, so a derived backend that purges from it cannot break
        // the walk.
        std::vector<qx::String> keys;
        keys.reserve(m_Peers.size());
        for (const auto& entry : m_Peers) {
            if (!knownOnly || entry.second.knownToFrontend)
                keys.push_back(entry.first);
        }
        for (const qx::String& k : keys)
            DoSendData(*packet, k);
        return;
    }

    if (toAll) {
        // The queues share one packet object. With an empty table nothing is queued, though the
        // sequence number has been used.
        for (auto& entry : m_Peers)
            entry.second.sendQueue.push_back(packet);
    } else {
        GetPeerData(*key).sendQueue.push_back(packet);
    }
    // While a run is pending the packet just waits in its queue, even if the acknowledgements have
    // already come in; the next run from Tick picks it up.
    if (!m_ResendPending)
        ProcessQueues();
}

// Works in two passes: the first gathers unacknowledged datagrams and finds the lowest queued
// sequence, the second starts that sequence if nothing is in flight. With fronts 7, 7 and 9 for
// peers A, B and C, A and B get 7 while C waits. If B stays silent, the next run resends 7 to B
// alone, and 9 leaves at the first run after B has acknowledged.
void BackendInterface::ProcessQueues()
{
    m_ResendPending = false;
    bool haveLowest = false;
    uint32_t lowest = 0;
    std::vector<std::pair<qx::String, boost::shared_ptr<data::Packet>>> sends;
    for (auto& entry : m_Peers) {
        PeerData& peer = entry.second;
        if (peer.inFlight) {
            sends.emplace_back(entry.first, peer.inFlight);
            m_ResendPending = true;
        } else if (!peer.sendQueue.empty()) {
            const uint32_t sequence = peer.sendQueue.front()->GetSequence();
            if (!haveLowest || sequence < lowest)
                lowest = sequence;
            haveLowest = true;
        }
    }
    // A single peer that has not acknowledged holds back new reliable datagrams for all peers,
    // which keeps them leaving in sequence order.
    if (!m_ResendPending && haveLowest) {
        for (auto& entry : m_Peers) {
            PeerData& peer = entry.second;
            if (!peer.sendQueue.empty() && peer.sendQueue.front()->GetSequence() == lowest) {
                peer.inFlight = peer.sendQueue.front();
                peer.sendQueue.pop_front();
                sends.emplace_back(entry.first, peer.inFlight);
            }
        }
        // Stays set until a later run finds nothing to send; after that, the next reliable packet
        // leaves directly from InternalSend.
        m_ResendPending = true;
    }
    // The resend interval counts from this run, also when InternalSend started it between two
    // ticks.
    m_ResendAccumulator = 0;
    // Sent after the walk, each datagram held by its own pointer, so that a
    // carrier that fails and purges the peer cannot pull either away.
    for (const auto& send : sends)
        DoSendData(*send.second, send.first);
}

// ---- receiving ----

bool BackendInterface::ParseDatagram(const uint8_t* bytes, size_t size, data::Packet& packet)
{
    // Anyone on the network can send these: the lines are limited in rate.
    static data::LogLimiter limiter;
    const char* fault = nullptr;
    // The length test has to come first, since the magic comparison below reads from byte 12
    // onwards.
    if (!bytes || size < data::Packet::kHeaderSize)
        fault = " bytes, no whole header: dropped";
    else if (size > data::Packet::kMaxDatagramSize)
        fault = " bytes, over the datagram size: dropped unacknowledged";
    else if (std::memcmp(bytes + 12, data::Packet::kMagic, sizeof(data::Packet::kMagic)) != 0)
        fault = " bytes without the magic number: dropped";
    if (fault) {
        uint64_t left = 0;
        if (limiter.Allow(data::LogLimiter::SteadyNow(), left))
            QX_LOG(g_BackendWarn) << "BackendInterface: " << size << fault << data::LogLimiter::Suppressed(left)
                                  << "\n";
        return false;
    }
    return packet.Parse(bytes, size);
}

// False does not always mean a bad datagram: acknowledgements and duplicates end in Verify as
// well. True is returned even for a type that ProcessPacket ignores.
bool BackendInterface::ReceiveDatagram(const uint8_t* bytes, size_t size, const qx::String& key)
{
    data::Packet packet;
    if (!ParseDatagram(bytes, size, packet))
        return false;
    if (!Verify(packet, key))
        return false;
    ProcessPacket(packet, key);
    return true;
}

size_t BackendInterface::InternalCountUnknownPeers() const
{
    // Counted afresh instead of kept in a member, because knownToFrontend can be changed directly
    // through the reference GetPeerData returns. Verify needs the count only for a key without an
    // entry.
    size_t count = 0;
    for (const auto& entry : m_Peers) {
        if (!entry.second.knownToFrontend)
            ++count;
    }
    return count;
}

bool BackendInterface::Verify(const data::Packet& packet, const qx::String& key)
{
    const data::Header& header = packet.GetHeader();
    if (header.magic != data::Header::kMagic)
        return false;
    // Looked up before GetPeerData, which would make the entry and hide that the sender is new.
    // With 15 unknown peers a new key becomes the sixteenth; with 16 its datagram is dropped.
    const bool known = m_Peers.find(key) != m_Peers.end();
    if (!known) {
        if (ShouldIgnoreFromUnknown(header))
            return false;
        QX_FAIL_COND_V(InternalCountUnknownPeers() >= kMaxUnknownPeers, g_BackendWarn, false,
                       "already " << kMaxUnknownPeers << " peers unknown to the frontend: "
                                  << "a datagram from " << key << " dropped");
    }
    PeerData& peer = GetPeerData(key);
    const uint64_t now = GetNow();

    if (header.flags & data::Header::kAcknowledgement) {
        // Type and sequence must both match, so a late acknowledgement of an earlier datagram
        // cannot release the current one. Clearing inFlight sends nothing by itself; the next
        // queue run does.
        if (peer.inFlight && peer.inFlight->GetType() == header.type &&
            peer.inFlight->GetSequence() == header.sequence)
            peer.inFlight.reset();
        UpdatePeerStatus(key, peer.status, true);
        // An acknowledgement is used up here: it grades the link but is neither acknowledged in
        // turn nor checked against the sequence counters.
        return false;
    }

    // Reliable and unreliable datagrams have separate counters. If reliable 5 is lost and
    // unreliable 6 arrives, the resent 5 would look old against a shared counter.
    uint32_t* counter = &peer.nextUnreliableSequence;
    if (header.flags & data::Header::kReliable) {
        // The received header goes back with one more flag and no payload, bypassing InternalSend
        // so that its sequence is kept. This happens before the duplicate test: if an
        // acknowledgement was lost, the resent datagram must be acknowledged again or its sender
        // would go on resending.
        data::Header ackHeader = header;
        ackHeader.flags |= data::Header::kAcknowledgement;
        DoSendData(data::Packet(ackHeader), key);
        // The carrier may have dropped the peer while sending.
        auto it = m_Peers.find(key);
        if (it == m_Peers.end())
            return false;
        counter = &it->second.nextReliableSequence;
    }
    // The counter holds the lowest sequence still accepted. At 8, a 7 is dropped, while a 12 is
    // accepted and moves the counter to 13, after which 8 to 11 count as old. A late
    // synchronisation sample passes without moving it back.
    if (header.sequence < *counter) {
        // A clock-synchronisation sample that the link delayed past a later
        // datagram is still one of the run: the synchroniser knows it by its
        // index (and drops a second copy).
        if (header.type != kTypeSyncSample || (header.flags & data::Header::kReliable))
            return false;
    } else {
        *counter = header.sequence + 1;
    }

    if (!(header.flags & (data::Header::kNoTimestamp | data::Header::kReliable)))
        m_Synchroniser.CheckTimestamp(header.timestamp, now);

    // Looked up again by key, so an entry removed in the meantime is skipped instead of being
    // reached through a stale reference. Old datagrams returned earlier and do not count as a sign
    // of life.
    auto it = m_Peers.find(key);
    if (it != m_Peers.end())
        UpdatePeerStatus(key, it->second.status, false);
    return true;
}

void BackendInterface::ProcessPacket(const data::Packet& packet, const qx::String& key)
{
    const int32_t type = packet.GetType();
    if (data::Header::IsGameType(type)) {
        // The event gets a copy because the packet may be a local of the caller, as in
        // ReceiveDatagram, while a listener may keep the shared pointer.
        m_Listener.OnEvent(event::DataReceivedEvent(key, boost::make_shared<data::Packet>(packet)));
        return;
    }
    switch (type) {
    case kTypeReady:
        m_Listener.OnEvent(event::BackendPeerReadyEvent(key));
        break;
    case kTypeUnready:
        m_Listener.OnEvent(event::BackendPeerUnreadyEvent(key));
        break;
    case kTypeProceed: {
        QX_FAIL_COND(packet.GetPayloadLength() != sizeof(data::Proceed), g_BackendWarn,
                     "a proceed of " << packet.GetPayloadLength() << " bytes from " << key);
        data::Proceed proceed;
        std::memcpy(&proceed, packet.GetPayload(), sizeof(proceed));
        m_Listener.OnEvent(event::BackendPeerProceedEvent(key, proceed));
        break;
    }
    case kTypePing: {
        // The payload is echoed untouched, so the round trip is measured on the ping sender's
        // clock alone. Flags of 0 make the pong unreliable, and InternalSend stamps it with the
        // common clock.
        data::Packet pong(0x00, kTypePong, 0, 0, packet.GetPayload(), packet.GetPayloadLength());
        SendData(pong, key);
        break;
    }
    case kTypePong:
        InternalOnPong(packet, key);
        break;
    case kTypeSyncEnter: {
        // State 1 means that the peer has entered. It is set before the test, so the last peer to
        // enter is the one that starts the host's run.
        GetPeerData(key).syncData.state = 1;
        if (m_LocalPeer->IsHost() && m_Synchroniser.GetState() == Synchroniser::kReady &&
            InternalEveryPeerInSyncState(1))
            m_Synchroniser.begin();
        break;
    }
    case kTypeSyncSample:
        m_Synchroniser.ReceiveSyncData(packet, GetPeerData(key).syncData, GetNow());
        break;
    case kTypeSyncSamplesComplete: {
        Synchroniser::PeerSyncData& sync = GetPeerData(key).syncData;
        // State 3, all samples complete, can only follow state 1. A completion left over from a
        // run whose entries were reset to 0 is therefore ignored.
        if (sync.state != 1)
            break;
        sync.state = 3;
        if (m_LocalPeer->IsHost() && InternalEveryPeerInSyncState(3))
            m_Synchroniser.Finish();
        break;
    }
    case kTypeSyncCalculate:
        m_Synchroniser.Calculate();
        break;
    case kTypeSyncFailed:
        // The run is stopped and the entries are reset before the listener hears of it, so a
        // listener that enters again at once starts from cleared states.
        m_Synchroniser.Stop();
        InternalForgetSyncEntries();
        m_Listener.OnEvent(event::SyncFailedEvent(0, 0));
        break;
    case kTypeSyncLeave:
        GetPeerData(key).syncData.state = 0;
        break;
    // The handshake types also end here without effect; a derived backend has to handle its own
    // types before calling this method.
    default:
        break;
    }
}

void BackendInterface::InternalOnPong(const data::Packet& packet, const qx::String& key)
{
    QX_FAIL_COND(packet.GetPayloadLength() != sizeof(uint64_t), g_BackendWarn,
                 "a pong of " << packet.GetPayloadLength() << " bytes from " << key);
    uint64_t sent = 0;
    std::memcpy(&sent, packet.GetPayload(), sizeof(sent));
    // Unsigned 32-bit subtraction stays right when the low half of the clock wraps: sent at
    // 0xFFFFFFF0 and received at 0x10 gives 32 ms.
    const uint32_t difference = static_cast<uint32_t>(GetNow()) - static_cast<uint32_t>(sent);
    const int32_t roundTrip = static_cast<int32_t>(difference);
    Synchroniser::PeerSyncData& sync = GetPeerData(key).syncData;
    // Wrapping 32-bit sums, as the field is; sessions end long before.
    const uint32_t sum = static_cast<uint32_t>(sync.roundTripSum / 3) + static_cast<uint32_t>(sync.lastRoundTrip) +
                         static_cast<uint32_t>(roundTrip);
    // A decaying sum, not an average: a third of the old sum plus the last two round trips.
    // Starting from zeros, steady trips of 90 ms give 90, 210, 250 and settle at 269, about three
    // times the round trip.
    sync.roundTripSum = static_cast<int32_t>(sum);
    sync.lastRoundTrip = roundTrip;
}

// ---- the table ----

BackendInterface::PeerData& BackendInterface::GetPeerData(const qx::String& key)
{
    auto it = m_Peers.find(key);
    if (it != m_Peers.end())
        return it->second;
    // References into the map survive the making of other entries but not the purge of their own,
    // so callers must not keep one across a call that may purge the peer.
    PeerData& peer = m_Peers[key];
    peer.status.Initialise(GetNow());
    return peer;
}

const BackendInterface::PeerData* BackendInterface::FindPeerData(const qx::String& key) const
{
    auto it = m_Peers.find(key);
    return it == m_Peers.end() ? nullptr : &it->second;
}

void BackendInterface::SetPeerKnownToFrontend(const qx::String& key, bool known)
{
    PeerData& peer = GetPeerData(key);
    peer.knownToFrontend = known;
    // A forgotten peer whose link is still good keeps its entry until UpdatePeerStatuses finds it
    // silent. After the purge the reference above is dead, so this has to be the last step.
    if (!known && peer.status.GetLevel() != data::Status::kGood)
        PurgePeer(key);
}

void BackendInterface::PurgePeer(const qx::String& key)
{
    // A copy: the key may be the entry's own.
    const qx::String name = key;
    // Called even when the key has no entry, in which case the erase does nothing.
    OnPeerPurged(name);
    m_Peers.erase(name);
}

void BackendInterface::PurgeAllExceptPeer(const qx::String& key)
{
    // Keys are gathered first because erasing would invalidate the iterator of the walk. A key
    // that is not in the table purges every peer.
    std::vector<qx::String> others;
    for (const auto& entry : m_Peers) {
        if (entry.first != key)
            others.push_back(entry.first);
    }
    for (const qx::String& other : others)
        PurgePeer(other);
}

void BackendInterface::PurgeAllUnknownToFrontend()
{
    std::vector<qx::String> unknown;
    for (const auto& entry : m_Peers) {
        if (!entry.second.knownToFrontend)
            unknown.push_back(entry.first);
    }
    for (const qx::String& key : unknown)
        PurgePeer(key);
}

// This just answers; StateTransition sets the state without asking, so callers ask first. Going
// from hosting to browsing leads through idle, and a value outside the enum is refused.
bool BackendInterface::CanStateTransition(int state) const
{
    switch (state) {
    case kIdle:
        return true;
    case kHosting:
    case kBrowsing:
        return m_State == kIdle;
    case kStopped:
        return m_State != kIdle;
    default:
        return false;
    }
}

void BackendInterface::OnErrorOccurred(const event::ErrorEvent& error)
{
    // Shutdown runs before the report, so the listener learns of the error when the backend has
    // already been told to shut down. Type 0 is reported without stopping anything.
    if (error.GetType() != 0)
        Shutdown();
    m_Listener.OnEvent(error);
}

// ---- timed work ----

void BackendInterface::Tick(qx::Timestep step)
{
    const uint32_t elapsed = static_cast<uint32_t>(step.GetMilliseconds());
    // Runs first so that acknowledgements it delivers can clear datagrams in flight before the
    // resend step below.
    if (m_Pump)
        m_Pump(GetNow());
    if (m_State == kBrowsing) {
        m_RenewBrowseAccumulator += elapsed;
        // With an interval of 1000 ms and ticks of 250, the fifth tick acts, at 1250. The
        // accumulator then restarts from 0 and the extra 250 is dropped. Resends and pings follow
        // the same rule.
        if (m_RenewBrowseAccumulator > static_cast<uint32_t>(m_Settings.GetRenewBrowseInterval())) {
            m_RenewBrowseAccumulator = 0;
            RenewBrowse();
        }
    }
    if (m_ResendPending) {
        m_ResendAccumulator += elapsed;
        if (m_ResendAccumulator > static_cast<uint32_t>(m_Settings.GetResendReliableInterval()))
            ProcessQueues();
    }
    // Tested at this point because the calls above may have brought the backend to idle; pings and
    // aging are then skipped.
    if (m_State == kIdle)
        return;
    const uint64_t now = GetNow();
    // The entries are reset only on the tick in which the run fails. Doing it on each tick in the
    // failed state would wipe out peers that have already entered for the next run.
    const bool failedBefore = m_Synchroniser.GetState() == Synchroniser::kFailed;
    m_Synchroniser.Update(now);
    if (!failedBefore && m_Synchroniser.GetState() == Synchroniser::kFailed)
        InternalForgetSyncEntries();

    m_PingAccumulator += elapsed;
    if (m_PingAccumulator > static_cast<uint32_t>(m_Settings.GetPingInterval())) {
        m_PingAccumulator = 0;
        // The payload is this device's clock, which the pong brings back to InternalOnPong. Being
        // unreliable, a lost ping is not resent; the next interval sends a new one.
        boost::shared_ptr<data::Packet> ping = boost::make_shared<data::Packet>(
            data::Header::kNoTimestamp, kTypePing, 0, 0, reinterpret_cast<const uint8_t*>(&now), sizeof(now));
        // Only peers the frontend knows: a stranger is never pinged.
        InternalSend(ping, nullptr, true);
    }
    UpdatePeerStatuses(now);
}

void BackendInterface::UpdatePeerStatus(const qx::String& key, data::Status& status, bool acknowledgement)
{
    if (status.OnDataReceived(acknowledgement, GetNow()))
        m_Listener.OnEvent(event::BackendPeerStatusEvent(key, status));
}

void BackendInterface::UpdatePeerStatuses(uint64_t now)
{
    // Reports and purges wait until the walk is over, since a listener may answer a report with a
    // command that changes the table; the statuses are copied for the same reason.
    std::vector<qx::String> silent;
    std::vector<std::pair<qx::String, data::Status>> changed;
    for (auto& entry : m_Peers) {
        PeerData& peer = entry.second;
        if (!peer.status.OnTicked(now, m_Settings.GetLostPeerTimeout()))
            continue;
        // A known peer is only reported, however long it is silent, and its removal is left to a
        // command from above. A silent unknown one is purged, which frees one of the
        // kMaxUnknownPeers places.
        if (peer.knownToFrontend)
            changed.emplace_back(entry.first, peer.status);
        else if (peer.status.GetLevel() > data::Status::kGood)
            silent.push_back(entry.first);
    }
    for (const auto& report : changed)
        m_Listener.OnEvent(event::BackendPeerStatusEvent(report.first, report.second));
    for (const qx::String& key : silent)
        PurgePeer(key);
}

}  // namespace multiplayer

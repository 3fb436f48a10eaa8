/*
 * Checks the events that carry multiplayer news: their ids, their texts and what Clone gives for
 * them. A table creates an event for each row and compares id, text and copy. The later tests look
 * inside the copies, because a queued event must keep its values when the sender changes its own
 * objects afterwards. How deep a copy goes depends on the event: session info and packets are
 * duplicated, while a copied peer still shares its session info.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>

#include <boost/make_shared.hpp>

#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "multiplayer/event/PeerEvent.h"
#include "multiplayer/event/SyncEvent.h"

namespace multiplayer {
namespace event {
namespace {

// Turns the wide event text into a std::string, the type of the table's expected texts.
std::string Text(const qx::Event& event)
{
    return qx::StringToStdString(event.ToString());
}

// Sets the key, flags, name, version and session info to recognisable values, so a copy that loses
// one of them can be noticed.
boost::shared_ptr<Peer> HostRecord()
{
    const boost::shared_ptr<Peer> peer = boost::make_shared<Peer>(L"10.0.0.2:4000", Peer::kHost);
    peer->SetDisplayName(data::NetworkString(qx::String(L"Host")));
    peer->SetMultiplayerVersion(1);
    peer->SetSessionInfo(boost::make_shared<data::SessionInfo>(0, 2));
    return peer;
}

// Type 1004 is in the game range above 1000. Sequence 11, time stamp 12 and the payload bytes all
// differ, so mixed-up fields do not compare equal.
boost::shared_ptr<data::Packet> GamePacket()
{
    const uint8_t payload[3] = {7, 8, 9};
    return boost::make_shared<data::Packet>(0x02, 1004, 11, 12, payload, sizeof payload);
}

// Every id: its class, its text, and whether it copies (queued events) or
// not (the game's own, handed on synchronously).
TEST(MultiplayerEventsTest, EachIdHasItsClassTextAndCopy)
{
    // The peer and the key outlive the table, because many of its makers capture them by reference
    // and run only in the loop below.
    const boost::shared_ptr<Peer> peer = HostRecord();
    const std::string key = "10.0.0.2:4000";
    const struct {
        int32_t id;
        // A maker rather than a finished event, so that construction happens inside the loop,
        // under the trace naming its row.
        std::function<boost::shared_ptr<qx::Event>()> make;
        // The text is not always the class name: DataReceivedEvent reads as
        // BackendPeerDataReceivedEvent, and PeerStatusChangedEvent as
        // PeerConnectStatusChangedEvent. Backend peer events add a colon and their key, so an
        // empty key leaves the colon at the end. The sync events print target and clock as
        // unsigned numbers, which the values of the 1062 row, too large for a signed 64-bit
        // number, make visible.
        std::string text;
        // True for the backend, command, settings and sync events. The rows that are false, 1044
        // to 1057, must give a null pointer from Clone.
        bool copies;
    } cases[] = {
        {1023, [] { return boost::make_shared<ErrorEvent>(5, 1); }, "multiplayer::ErrorEvent(code=5, type=1)", true},
        {1023, [] { return boost::make_shared<ErrorEvent>(-1, 0); }, "multiplayer::ErrorEvent(code=-1, type=0)", true},
        {1023, [] { return boost::make_shared<ErrorEvent>(INT32_MIN, 3); },
         "multiplayer::ErrorEvent(code=-2147483648, type=3)", true},
        {1024, [] { return boost::make_shared<SettingsEvent>(Settings()); }, "multiplayer::SettingsEvent", true},
        {1025, [] { return boost::make_shared<CommandHostEvent>(); }, "multiplayer::CommandHostEvent", true},
        {1026, [] { return boost::make_shared<CommandBrowseEvent>(); }, "multiplayer::CommandBrowseEvent", true},
        {1027, [] { return boost::make_shared<CommandStopEvent>(); }, "multiplayer::CommandStopEvent", true},
        {1028, [] { return boost::make_shared<CommandQuitEvent>(); }, "multiplayer::CommandQuitEvent", true},
        {1029, [] { return boost::make_shared<CommandTickEvent>(); }, "multiplayer::CommandTickEvent", true},
        {1030, [] { return boost::make_shared<SessionInfoUpdateEvent>(boost::make_shared<data::SessionInfo>(1, 1)); },
         "multiplayer::SessionInfoUpdateEvent", true},
        {1031, [] { return boost::make_shared<BackendShutdownEvent>(); }, "multiplayer::BackendShutdownEvent", true},
        {1032, [&] { return boost::make_shared<BackendPeerAddEvent>(peer->GetKey(), peer); },
         "multiplayer::BackendPeerAddEvent:" + key, true},
        {1033, [&] { return boost::make_shared<BackendPeerRemoveEvent>(peer->GetKey()); },
         "multiplayer::BackendPeerRemoveEvent:" + key, true},
        {1034, [&] { return boost::make_shared<BackendPeerUpdateEvent>(peer->GetKey(), peer); },
         "multiplayer::BackendPeerUpdateEvent:" + key, true},
        {1035, [&] { return boost::make_shared<BackendPeerConnectRequestEvent>(peer->GetKey()); },
         "multiplayer::BackendPeerConnectRequestEvent:" + key, true},
        {1036, [&] { return boost::make_shared<BackendPeerConnectCancelEvent>(peer->GetKey()); },
         "multiplayer::BackendPeerConnectCancelEvent:" + key, true},
        {1037, [&] { return boost::make_shared<BackendPeerConnectDenyEvent>(peer->GetKey()); },
         "multiplayer::BackendPeerConnectDenyEvent:" + key, true},
        {1038, [&] { return boost::make_shared<BackendPeerConnectAcceptEvent>(peer->GetKey()); },
         "multiplayer::BackendPeerConnectAcceptEvent:" + key, true},
        {1039, [] { return boost::make_shared<BackendPeerReadyEvent>(); }, "multiplayer::BackendPeerReadyEvent:", true},
        {1040, [] { return boost::make_shared<BackendPeerUnreadyEvent>(); }, "multiplayer::BackendPeerUnreadyEvent:",
         true},
        {1041, [] { return boost::make_shared<BackendPeerProceedEvent>(L"", data::Proceed{0, 2}); },
         "multiplayer::BackendPeerProceedEvent:", true},
        {1042, [&] { return boost::make_shared<BackendPeerStatusEvent>(peer->GetKey(), data::Status()); },
         "multiplayer::BackendPeerStatusEvent:" + key, true},
        {1043, [] { return boost::make_shared<DataReceivedEvent>(L"", GamePacket()); },
         "multiplayer::BackendPeerDataReceivedEvent:", true},
        {1044, [&] { return boost::make_shared<PeerAddEvent>(peer); }, "multiplayer::PeerAddEvent", false},
        {1045, [&] { return boost::make_shared<PeerRemoveEvent>(peer); }, "multiplayer::PeerRemoveEvent", false},
        {1046, [&] { return boost::make_shared<PeerUpdateEvent>(peer); }, "multiplayer::PeerUpdateEvent", false},
        {1047, [&] { return boost::make_shared<PeerConnectRequestEvent>(peer); },
         "multiplayer::PeerConnectRequestEvent", false},
        {1048, [&] { return boost::make_shared<PeerConnectCancelEvent>(peer); }, "multiplayer::PeerConnectCancelEvent",
         false},
        {1049, [&] { return boost::make_shared<PeerConnectDenyEvent>(peer); }, "multiplayer::PeerConnectDenyEvent",
         false},
        {1050, [&] { return boost::make_shared<PeerConnectAcceptEvent>(peer); }, "multiplayer::PeerConnectAcceptEvent",
         false},
        {1051, [&] { return boost::make_shared<PeerStatusChangedEvent>(peer); },
         "multiplayer::PeerConnectStatusChangedEvent", false},
        {1055, [&] { return boost::make_shared<PeerDataEvent>(peer, GamePacket()); },
         "multiplayer::PeerDataReceivedEvent", false},
        {1056, [] { return boost::make_shared<SignalProceedEvent>(); }, "multiplayer::SignalProceedEvent", false},
        {1057, [] { return boost::make_shared<SignalProceedCancelledEvent>(); },
         "multiplayer::SignalProceedCancelledEvent", false},
        {1058, [] { return boost::make_shared<SyncEnterEvent>(1500, 1200); },
         "multiplayer::SyncEnterEvent:target=1500,clock=1200", true},
        {1059, [] { return boost::make_shared<SyncSuccessEvent>(1500, 1200); },
         "multiplayer::SyncSuccessEvent:target=1500,clock=1200", true},
        {1060, [] { return boost::make_shared<SyncLeaveEvent>(); }, "multiplayer::SyncLeaveEvent:target=0,clock=0",
         true},
        {1061, [] { return boost::make_shared<SyncNowEvent>(1500, 1200); },
         "multiplayer::SyncNowEvent:target=1500,clock=1200", true},
        {1062, [] { return boost::make_shared<SyncFailedEvent>(0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull); },
         "multiplayer::SyncFailedEvent:target=9223372036854775808,clock=18446744073709551615", true},
    };
    for (const auto& c : cases) {
        // Several rows share id 1023, so the text is what identifies a failing row.
        SCOPED_TRACE(c.text);
        const boost::shared_ptr<qx::Event> event = c.make();
        EXPECT_EQ(c.id, event->GetEventId());
        EXPECT_EQ(c.text, Text(*event));
        const boost::shared_ptr<qx::Event> copy = event->Clone();
        // The loop moves on here because a null copy must not reach the checks below, which
        // dereference it.
        if (!c.copies) {
            EXPECT_FALSE(copy) << "delivered only synchronously: no copy";
            continue;
        }
        ASSERT_TRUE(copy);
        EXPECT_NE(event.get(), copy.get());
        // On a reference to a polymorphic class, typeid gives the type of the actual object. A
        // Clone inherited from a base template could return the right id and text and would fail
        // only here.
        const qx::Event& source = *event;
        const qx::Event& copied = *copy;
        EXPECT_TRUE(typeid(source) == typeid(copied)) << "the copy is of the most-derived class";
        EXPECT_EQ(c.id, copy->GetEventId());
        EXPECT_EQ(c.text, Text(*copy));
    }
}

// Receivers select by id, then confirm the class: the plain peer-event
// instance of 1042 is no status event.
TEST(MultiplayerEventsTest, TheClassOfAnIdIsTheOneOfItsRow)
{
    // The id and the name are template arguments, so this object reports 1042 just as the real
    // status event does, yet it has no status to read. The null result of the cast is what tells a
    // receiver so.
    const BackendPeerEvent<kBackendPeerStatusEventId, &_BackendPeerStatusEventName> plain(L"k");
    const qx::Event& event = plain;
    EXPECT_EQ(1042, event.GetEventId());
    EXPECT_EQ(nullptr, dynamic_cast<const BackendPeerStatusEvent*>(&event));
    // The same check for the data event: an instance of the bare template with its id carries a
    // peer but no packet.
    const PeerEvent<kPeerDataEventId, &_PeerDataReceivedEventName> bare(HostRecord());
    EXPECT_EQ(nullptr, dynamic_cast<const PeerDataEvent*>(static_cast<const qx::Event*>(&bare)));
}

TEST(MultiplayerEventsTest, APeerRecordsCopyIsItsOwnButSharesTheSessionInfo)
{
    const boost::shared_ptr<Peer> peer = HostRecord();
    const BackendPeerAddEvent event(peer->GetKey(), peer);
    const boost::shared_ptr<qx::Event> copy = event.Clone();
    // The pointer form of dynamic_cast gives null for a wrong class, so the assertion below can
    // stop the test. The reference form used in other places throws std::bad_cast instead.
    const auto* added = dynamic_cast<const BackendPeerAddEvent*>(copy.get());
    ASSERT_NE(nullptr, added);
    ASSERT_TRUE(added->GetPeer());
    // Comparing shared pointers compares addresses, so this asks for a second Peer object; the
    // lines after it ask for equal contents.
    EXPECT_NE(peer, added->GetPeer());
    EXPECT_EQ(peer->GetKey(), added->GetKey());
    EXPECT_EQ(peer->GetKey(), added->GetPeer()->GetKey());
    EXPECT_EQ(Peer::kHost, added->GetPeer()->GetFlags());
    EXPECT_EQ(qx::String(L"Host"), added->GetPeer()->GetDisplayName().GetText());
    EXPECT_EQ(1, added->GetPeer()->GetMultiplayerVersion());
    // Both peers point to one session info, so a change made through either is seen by both. Event
    // 1030 differs: its copy gets a session info of its own.
    EXPECT_EQ(peer->GetSessionInfo(), added->GetPeer()->GetSessionInfo()) << "shared";
    // The copy is changed and the original read, the direction in which a receiver's edits could
    // otherwise leak back to the sender.
    added->GetPeer()->SetDisplayName(data::NetworkString(qx::String(L"Changed")));
    added->GetPeer()->SetFlags(Peer::kMember, true);
    EXPECT_EQ(qx::String(L"Host"), peer->GetDisplayName().GetText());
    EXPECT_EQ(Peer::kHost, peer->GetFlags());

    // A peer event without a peer must still copy, giving an event whose peer is null too. The
    // source is a temporary that is gone after this statement, so the copy has to stand alone.
    const boost::shared_ptr<qx::Event> empty = BackendPeerAddEvent(L"k", nullptr).Clone();
    ASSERT_TRUE(empty);
    EXPECT_FALSE(dynamic_cast<const BackendPeerAddEvent&>(*empty).GetPeer());
}

TEST(MultiplayerEventsTest, APacketsCopyOwnsItsPacket)
{
    const boost::shared_ptr<data::Packet> packet = GamePacket();
    const DataReceivedEvent event(L"10.0.0.2:4000", packet);
    const boost::shared_ptr<qx::Event> copy = event.Clone();
    const auto& received = dynamic_cast<const DataReceivedEvent&>(*copy);
    ASSERT_TRUE(received.GetPacket());
    EXPECT_NE(packet, received.GetPacket());
    // Pack covers the header and the payload together, so one comparison shows that the copied
    // packet would go out as the same bytes.
    EXPECT_EQ(packet->Pack(), received.GetPacket()->Pack());
    // The backend stamps its own copy.
    received.GetPacket()->GetHeader().sequence = 99;
    // The copy's sequence was set to 99, while the sender's packet still has the 11 it was made
    // with.
    EXPECT_EQ(11u, packet->GetSequence());
    // Different addresses show that the payload bytes were duplicated as well, not just the packet
    // around them.
    EXPECT_NE(packet->GetPayload(), received.GetPacket()->GetPayload());
}

TEST(MultiplayerEventsTest, ValueCopiesMissLaterChanges)
{
    // 1030: a deep copy of the session info.
    const boost::shared_ptr<data::SessionInfo> info = boost::make_shared<data::SessionInfo>(1, 2);
    // The fields are filled before the event is made. The counts of 1 text and 2 numbers differ,
    // so a copy that swaps them is caught below.
    info->SetNumberField(1, 4200);
    info->SetStringField(0, L"tier");
    // The event is a temporary destroyed at the end of this statement, so the session info read
    // afterwards has to be kept alive by the copy.
    const boost::shared_ptr<qx::Event> infoCopy = SessionInfoUpdateEvent(info).Clone();
    const auto& update = dynamic_cast<const SessionInfoUpdateEvent&>(*infoCopy);
    ASSERT_TRUE(update.GetSessionInfo());
    EXPECT_NE(info, update.GetSessionInfo());
    EXPECT_EQ(1u, update.GetSessionInfo()->GetStringFieldCount());
    EXPECT_EQ(2u, update.GetSessionInfo()->GetNumberFieldCount());
    EXPECT_EQ(4200u, update.GetSessionInfo()->GetNumberField(1));
    EXPECT_EQ(qx::String(L"tier"), update.GetSessionInfo()->GetStringField(0));
    // The sender's value changes after the copy was taken, and the copy must go on reading 4200.
    info->SetNumberField(1, 1);
    EXPECT_EQ(4200u, update.GetSessionInfo()->GetNumberField(1));
    // With no session info there is nothing to duplicate: the copy is still made and holds a null
    // pointer.
    const boost::shared_ptr<qx::Event> none = SessionInfoUpdateEvent(nullptr).Clone();
    EXPECT_FALSE(dynamic_cast<const SessionInfoUpdateEvent&>(*none).GetSessionInfo());

    // 1024: the settings by value, the changed mark included.
    Settings settings;
    // Setting the interval also sets the changed mark, which the copy has to carry along with the
    // value.
    settings.SetPingInterval(300);
    const SettingsEvent event(settings);
    const boost::shared_ptr<qx::Event> queued = event.Clone();
    // Both the value and the mark are altered on the sender's side after queueing, so a copy that
    // referred back to this object would show 50 and a cleared mark.
    settings.SetPingInterval(50);
    settings.ClearChanged();
    const Settings& carried = dynamic_cast<const SettingsEvent&>(*queued).GetSettings();
    EXPECT_EQ(300, carried.GetPingInterval());
    // False here means that the changed mark is still set in the carried settings, although the
    // sender has cleared its own.
    EXPECT_FALSE(carried.AppliedToBackend());
    // The first event holds 300 as well, so the settings were already taken by value when it was
    // constructed, not only when it was cloned.
    EXPECT_EQ(300, event.GetSettings().GetPingInterval());

    // 1041, 1042, 1023, 1061: their values.
    const boost::shared_ptr<qx::Event> proceed = BackendPeerProceedEvent(L"p", data::Proceed{1, -7}).Clone();
    // Action 1 and value -7 differ, so swapped fields would be noticed, and the negative value
    // shows that the sign is kept.
    EXPECT_EQ(1, dynamic_cast<const BackendPeerProceedEvent&>(*proceed).GetProceed().action);
    EXPECT_EQ(-7, dynamic_cast<const BackendPeerProceedEvent&>(*proceed).GetProceed().value);
    data::Status lost;
    lost.Initialise(0);
    // 5000 after the start is past the timeout of 2000, so the level becomes 2. A copy holding a
    // fresh Status would give 0 and fail.
    lost.OnTicked(5000, 2000);
    const boost::shared_ptr<qx::Event> status = BackendPeerStatusEvent(L"p", lost).Clone();
    EXPECT_EQ(2, dynamic_cast<const BackendPeerStatusEvent&>(*status).GetStatus().GetLevel());
    // Code and type are both plain numbers, so different values are used to show that the copy
    // does not exchange them.
    const boost::shared_ptr<qx::Event> error = ErrorEvent(-1, 2).Clone();
    EXPECT_EQ(-1, dynamic_cast<const ErrorEvent&>(*error).GetCode());
    EXPECT_EQ(2, dynamic_cast<const ErrorEvent&>(*error).GetType());
    // The target comes before the clock. Checking 1500 and 1200 separately shows that the copy
    // keeps that order.
    const boost::shared_ptr<qx::Event> now = SyncNowEvent(1500, 1200).Clone();
    EXPECT_EQ(1500u, dynamic_cast<const SyncNowEvent&>(*now).GetTarget());
    EXPECT_EQ(1200u, dynamic_cast<const SyncNowEvent&>(*now).GetClock());
}

}  // namespace
}  // namespace event
}  // namespace multiplayer

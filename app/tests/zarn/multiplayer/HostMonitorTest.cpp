// The host's race-state channel: the record the host samples, the packets
// the client takes (only the joined host's race state and result, each of
// exactly its size) and what each does to the race mode and the session's
// records, the age of a race state against the local clock, and the
// monitor's registration with the connection manager.

#include "zarn/multiplayer/HostMonitor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "RaceRecordBytes.h"
#include "RecordingRace.h"
#include "multiplayer/data/Packet.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "multiplayer/event/SyncEvent.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "support/Captured.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"

namespace zarn {
namespace multiplayer {
namespace {

namespace cs = qx::componentsold;
using mptest::OwnedRace;
using mptest::RecordingRace;
using ::multiplayer::data::Packet;
using ::multiplayer::event::PeerDataEvent;
using mptest::HostResultBytes;
using mptest::LoopbackConnection;
using mptest::RaceStateBytes;
using mptest::RaceUpdateBytes;

// Peers by their numbers (mptest::PeerOf).
using PeerID = int;
// These numbers go through mptest::PeerOf wherever a peer is needed. kHost is the peer entered in
// the link's host list and in the flow's remote players; kStranger is put in neither, so its
// packets stand for a sender the client did not join.
constexpr PeerID kHost = 5;
constexpr PeerID kStranger = 6;

// A manager whose packets come from, and whose host list holds, the host.
boost::shared_ptr<LoopbackConnection> HostLink()
{
    const boost::shared_ptr<LoopbackConnection> link = boost::make_shared<LoopbackConnection>(mptest::PeerOf(kHost));
    // The monitor asks the manager's host list who the joined host is. Without this entry a race
    // state from kHost would be refused as well, as the manager without a host list shows further
    // down.
    link->hosts.push_back(mptest::PeerOf(kHost));
    return link;
}

// Builds the event as if the packet had just arrived from the peer. Tests hand it straight to
// OnEvent, past the link, so the sender can be someone other than the link's own peer and the
// payload can have a length that does not fit its type.
PeerDataEvent Data(PeerID peer, int32_t type, const std::vector<uint8_t>& payload)
{
    return PeerDataEvent(mptest::PeerOf(peer),
                         boost::make_shared<Packet>(0x00, type, 0, 0, payload.data(), payload.size()));
}

// Cuts from the end or pads with zeros. The bytes are taken by value, so the caller's record stays
// whole and can be used again in other rows; a record cut from 20 to 19 bytes still has its first
// 19 right, which leaves the length as the reason for a refusal.
std::vector<uint8_t> Resized(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}

// A client's flow: the local player and the host as its first remote.
boost::shared_ptr<ZARNMultiplayer> ClientFlow()
{
    const boost::shared_ptr<ZARNMultiplayer> flow = boost::make_shared<ZARNMultiplayer>(ZARNMultiplayer::Services());
    flow->m_SessionData.m_IsHost = false;
    // The host has to be the first remote: the result test reads its record back as
    // m_RemotePlayers.at(0).
    flow->m_SessionData.m_RemotePlayers.push_back(Opponent(mptest::PeerOf(kHost)));
    return flow;
}

// Compares whole records byte for byte, so a field in the wrong place or order fails even if a
// reader with the same mistake would accept it.
TEST(HostMonitorTest, TheHostsRecordIsTheRaceClockThenTheRaceModesState)
{
    OwnedRace owned;
    const cs::component_ptr<RecordingRace>& race = owned.race;
    // The two timers differ, so a swap would show, and both 12.5 and 40.25 are exact in binary, so
    // the byte comparison has no rounding to allow for.
    race->prepared.m_EscapeTimerSeconds = 12.5f;
    race->prepared.m_EscapeTimerRunning = true;
    race->prepared.m_RaceTimerSeconds = 40.25f;
    race->prepared.m_RacerOutsideEscapeDistance = true;
    race->prepared.m_FinalCountdown = true;
    HostMonitor monitor(race, true);

    // Zero, a large value and a negative one: the clock is signed and has to go out unchanged, not
    // clamped at zero.
    for (int32_t clock : {0, 123456, -7}) {
        SCOPED_TRACE(clock);
        const HostMonitor::Record record = monitor.PrepareUpdate(clock);
        uint8_t bytes[HostMonitor::Record::kSize];
        record.Write(bytes);
        const std::vector<uint8_t> expected =
            RaceStateBytes(clock, RaceUpdateBytes().Escape(12.5f, true).Race(40.25f).Outside(true).FinalCountdown(true))
                .Bytes();
        EXPECT_EQ(expected, std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    }
    // One sample per PrepareUpdate call, three calls in all. A monitor that kept its first sample
    // would send an old state under a new clock.
    EXPECT_EQ(3, race->prepares);

    // Without a race mode the state goes out as zeros.
    HostMonitor bare(cs::component_ptr<event::RaceComponent>(), true);
    uint8_t bytes[HostMonitor::Record::kSize];
    // The clock of 900 is still written; it is the race mode's part of the record that stays zero.
    bare.PrepareUpdate(900).Write(bytes);
    EXPECT_EQ(RaceStateBytes(900, RaceUpdateBytes()).Bytes(), std::vector<uint8_t>(bytes, bytes + sizeof bytes));
}

// Refusals come in two kinds. A packet of the right type from the joined host but of the wrong
// size is logged; a wrong sender, another packet type or a monitor that is itself hosting is
// refused without a log line, since such packets can be ordinary traffic meant for other
// listeners.
TEST(HostMonitorTest, OnlyTheJoinedHostsRaceStateAndResultOfExactlyTheirSizeAreTaken)
{
    // Both timers are finite, so no row is refused for a bad number instead of for its size,
    // sender or type.
    const std::vector<uint8_t> state = RaceStateBytes(900, RaceUpdateBytes().Escape(3.0f, true).Race(8.0f)).Bytes();
    // The arguments are the result type, then the rating, for each side.
    const std::vector<uint8_t> result = HostResultBytes().Host(0, 1).Client(1, 2).Bytes();
    // The last three columns are the race states applied, the results delivered and whether
    // anything was written to stderr. The car-state row is padded to 220 bytes, the full length of
    // such a record, so that its type and not its length decides.
    const struct {
        const char* name;
        bool hosting;
        PeerID sender;
        int32_t type;
        std::vector<uint8_t> payload;
        bool taken;
        size_t applied;
        size_t results;
        bool logs;
    } cases[] = {
        {"race state of 20 bytes", false, kHost, 1002, state, true, 1, 0, false},
        {"race state of 19 bytes", false, kHost, 1002, Resized(state, 19), false, 0, 0, true},
        {"race state of 21 bytes", false, kHost, 1002, Resized(state, 21), false, 0, 0, true},
        {"empty race state", false, kHost, 1002, {}, false, 0, 0, true},
        {"result of 16 bytes", false, kHost, 1003, result, true, 0, 1, false},
        {"result of 15 bytes", false, kHost, 1003, Resized(result, 15), false, 0, 0, true},
        {"result of 17 bytes", false, kHost, 1003, Resized(result, 17), false, 0, 0, true},
        {"race state from a peer that is not the host", false, kStranger, 1002, state, false, 0, 0, false},
        {"result from a peer that is not the host", false, kStranger, 1003, result, false, 0, 0, false},
        {"the host's car state", false, kHost, 1001, Resized(state, 220), false, 0, 0, false},
        {"the host's lobby race", false, kHost, 1005, Resized(state, 132), false, 0, 0, false},
        {"race state on the host", true, kHost, 1002, state, false, 0, 0, false},
        {"result on the host", true, kHost, 1003, result, false, 0, 0, false},
    };
    // Link, race, flow and monitor are made anew for every row, so the counts are those of a
    // single packet.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<LoopbackConnection> link = HostLink();
        OwnedRace owned;
    const cs::component_ptr<RecordingRace>& race = owned.race;
        const boost::shared_ptr<ZARNMultiplayer> flow = ClientFlow();
        HostMonitor monitor(race, c.hosting, link);
        monitor.SetFlow(flow);
        monitor.SetRaceClock([] { return 1000; });

        bool taken = false;
        // The helper hands back the captured text, so the answer of OnEvent has to come out
        // through the captured reference.
        const std::string log =
            qx::testsupport::CapturedStderr([&] { taken = monitor.OnEvent(Data(c.sender, c.type, c.payload)); });
        EXPECT_EQ(c.taken, taken);
        EXPECT_EQ(c.applied, race->applied.size());
        EXPECT_EQ(c.results, race->results.size());
        // A race state leaves the mark alone; a delivered result sets it.
        EXPECT_EQ(c.results != 0, flow->m_ResultExchanged);
        EXPECT_EQ(c.logs, !log.empty()) << log;
    }
}

TEST(HostMonitorTest, OtherEventsAndAManagerWithoutAHostListAreRefused)
{
    OwnedRace owned;
    const cs::component_ptr<RecordingRace>& race = owned.race;
    const std::vector<uint8_t> state = RaceStateBytes(0, RaceUpdateBytes()).Bytes();

    const boost::shared_ptr<LoopbackConnection> link = HostLink();
    HostMonitor monitor(race, false, link);
    EXPECT_FALSE(monitor.OnEvent(::multiplayer::event::SyncFailedEvent()));
    // Id 1055 of another class than the peer-data event is not read.
    EXPECT_FALSE(monitor.OnEvent(::multiplayer::event::PeerEvent<::multiplayer::event::kPeerDataEventId,
                                                                 &::multiplayer::event::_PeerDataReceivedEventName>(
        mptest::PeerOf(kHost))));
    // The second event has the peer-data id but is built from a peer alone, with no packet. Going
    // by the id and skipping the class check would read a packet that the object does not have.
    EXPECT_TRUE(race->applied.empty());
    // The same monitor then takes a proper packet, which shows that the two refusals above came
    // from the events and not from the setup.
    EXPECT_TRUE(monitor.OnEvent(Data(kHost, 1002, state))) << "the joined host's race state is read";
    // Emptied so that the last check of this test speaks for the two monitors made below.
    race->applied.clear();

    // The interface's own answer: no peer is a host.
    struct NoHostList : ::multiplayer::IConnectionManager {
        // These overrides do nothing. The question of who is a host is left out on purpose, so
        // that the interface's default answers it.
        void AddListener(qx::IEventListener*, const char*) override {}
        void RemoveListener(qx::IEventListener*) override {}
        void Send(const boost::shared_ptr<::multiplayer::Peer>&, int32_t, const uint8_t*, size_t, bool) override {}
        void FailSynchronisation() override {}
    };
    HostMonitor trusting(race, false, boost::make_shared<NoHostList>());
    EXPECT_FALSE(trusting.OnEvent(Data(kHost, 1002, state)));

    // No manager at all: nothing is the joined host.
    HostMonitor alone(race, false);
    EXPECT_FALSE(alone.OnEvent(Data(kHost, 1002, state)));
    EXPECT_TRUE(race->applied.empty());
}

// The age is the local clock minus the stamp: 1000 - 900 gives 100, and 900 - 1000 gives -100,
// which is passed on as it is and not raised to zero. From the highest to the lowest 32-bit value
// the difference is 4294967295, which saturates at 2147483647.
TEST(HostMonitorTest, TheRaceStateIsAppliedAsSentWithItsAgeByTheLocalClock)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct {
        const char* name;
        int32_t local;
        int32_t stamp;
        int32_t age;
    } cases[] = {
        {"a packet 100 ms old", 1000, 900, 100},
        {"a packet of this very millisecond", 4321, 4321, 0},
        {"a stamp ahead of the local clock", 900, 1000, -100},
        // Worked in 64 bits, then saturated.
        {"a stamp far behind saturates", kMax, kMin, kMax},
        {"a stamp far ahead saturates", kMin, kMax, kMin},
        {"the widest difference that fits", kMax, 0, kMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arithmetic is checked by itself first, then the same age is expected to reach the
        // race mode through a packet.
        EXPECT_EQ(c.age, HostMonitor::Age(c.local, c.stamp));

        const boost::shared_ptr<LoopbackConnection> link = HostLink();
        OwnedRace owned;
    const cs::component_ptr<RecordingRace>& race = owned.race;
        HostMonitor monitor(race, false, link);
        // A lambda cannot capture a member of a structure by name, so the value is copied out
        // first and the clock keeps its own copy.
        const int32_t local = c.local;
        monitor.SetRaceClock([local] { return local; });
        ASSERT_TRUE(monitor.OnEvent(Data(
            kHost, 1002,
            RaceStateBytes(c.stamp, RaceUpdateBytes().Escape(12.5f, true).Race(40.0f).Outside(true).FinalCountdown(true))
                .Bytes())));
        ASSERT_EQ(1u, race->applied.size());
        // Entries of ages and applied belong together by index.
        EXPECT_EQ(c.age, race->ages[0]);
        const RaceUpdate& applied = race->applied[0];
        EXPECT_FLOAT_EQ(12.5f, applied.m_EscapeTimerSeconds);
        EXPECT_TRUE(applied.m_EscapeTimerRunning);
        EXPECT_FLOAT_EQ(40.0f, applied.m_RaceTimerSeconds);
        EXPECT_TRUE(applied.m_RacerOutsideEscapeDistance);
        EXPECT_TRUE(applied.m_FinalCountdown);
    }

    // Without a clock the state is taken as fresh.
    const boost::shared_ptr<LoopbackConnection> link = HostLink();
    OwnedRace owned;
    const cs::component_ptr<RecordingRace>& race = owned.race;
    HostMonitor monitor(race, false, link);
    // The stamp of 5000 makes the missing clock visible: reading it as zero would give an age of
    // -5000 instead of 0.
    ASSERT_TRUE(monitor.OnEvent(Data(kHost, 1002, RaceStateBytes(5000, RaceUpdateBytes()).Bytes())));
    EXPECT_EQ(std::vector<int32_t>{0}, race->ages);
}

// Each timer is tried in turn with both bad values, four packets in all, so a check on just one of
// the two fields would be caught. The size and sender are right, which leaves the number as the
// reason to refuse.
TEST(HostMonitorTest, ARaceStateWithATimerThatIsNoNumberIsRefusedWithALogLine)
{
    const boost::shared_ptr<LoopbackConnection> link = HostLink();
    OwnedRace owned;
    const cs::component_ptr<RecordingRace>& race = owned.race;
    HostMonitor monitor(race, false, link);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        for (bool inEscape : {true, false}) {
            SCOPED_TRACE(std::to_string(bad) + (inEscape ? " escape timer" : " race timer"));
            const RaceUpdateBytes update = inEscape ? RaceUpdateBytes().Escape(bad, true) : RaceUpdateBytes().Race(bad);
            // Starts as true so that the check for false fails if OnEvent is not reached.
            bool taken = true;
            const std::string log = qx::testsupport::CapturedStderr(
                [&] { taken = monitor.OnEvent(Data(kHost, 1002, RaceStateBytes(0, update).Bytes())); });
            EXPECT_FALSE(taken);
            EXPECT_FALSE(log.empty());
        }
    }
    // One monitor and race serve all four packets, so this covers every one of them.
    EXPECT_TRUE(race->applied.empty());
}

// The rows show how types are counted: 0 adds a win, 1 adds a loss, and 3 adds neither but is
// still stored as the last result. The flow is new in each row, so the expected counts start from
// zero.
TEST(HostMonitorTest, TheHostsResultGoesToTheRaceAndBothRecordsAndMarksTheResultExchanged)
{
    const struct {
        const char* name;
        int32_t hostType;
        int32_t clientType;
        int32_t hostWins, hostLosses, clientWins, clientLosses;
    } cases[] = {
        {"the host won", 0, 1, 1, 0, 0, 1},
        {"the client won", 1, 0, 0, 1, 1, 0},
        // Neither won nor lost: kept as the latest, counted in neither.
        {"no result", 3, 3, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<LoopbackConnection> link = HostLink();
        OwnedRace owned;
    const cs::component_ptr<RecordingRace>& race = owned.race;
        const boost::shared_ptr<ZARNMultiplayer> flow = ClientFlow();
        HostMonitor monitor(race, false, link);
        monitor.SetFlow(flow);

        // The ratings differ, 2 for the host and 1 for the client, so swapped halves show up even
        // in the row where both types are 3.
        ASSERT_TRUE(monitor.OnEvent(Data(kHost, 1003, HostResultBytes().Host(c.hostType, 2).Client(c.clientType, 1).Bytes())));
        ASSERT_EQ(1u, race->results.size());
        const HostResult& applied = race->results[0];
        EXPECT_EQ(c.hostType, applied.GetHostResultType());
        EXPECT_EQ(2, applied.GetHostRating());
        EXPECT_EQ(c.clientType, applied.GetResultType());
        EXPECT_EQ(1, applied.GetRating());
        EXPECT_TRUE(flow->m_ResultExchanged);
        // The monitor runs on the client here, so the host's half of the result belongs to the
        // remote player and the other half to the local one.
        const Opponent& host = flow->m_SessionData.m_RemotePlayers.at(0);
        const Opponent& client = flow->m_SessionData.m_LocalPlayer;
        EXPECT_EQ(c.hostType, host.m_LastResult);
        EXPECT_EQ(c.hostWins, host.m_Wins);
        EXPECT_EQ(c.hostLosses, host.m_Losses);
        EXPECT_EQ(c.clientType, client.m_LastResult);
        EXPECT_EQ(c.clientWins, client.m_Wins);
        EXPECT_EQ(c.clientLosses, client.m_Losses);
    }
}

// Losing the session is no reason to drop a result: the packet is still taken and the race still
// gets it, while the records are skipped and a line is logged. A missing race, tested next, does
// lead to a refusal.
TEST(HostMonitorTest, AResultWithNoSessionToRecordItInStillReachesTheRaceWithALogLine)
{
    const boost::shared_ptr<LoopbackConnection> link = HostLink();
    OwnedRace owned;
    const cs::component_ptr<RecordingRace>& race = owned.race;
    HostMonitor monitor(race, false, link);
    {
        // The flow ended: the monitor does not keep it alive.
        monitor.SetFlow(ClientFlow());
    }
    bool taken = false;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { taken = monitor.OnEvent(Data(kHost, 1003, HostResultBytes().Host(0, 3).Client(1, 0).Bytes())); });
    EXPECT_TRUE(taken);
    EXPECT_EQ(1u, race->results.size());
    EXPECT_NE(std::string::npos, log.find("no session")) << log;
}

TEST(HostMonitorTest, ARaceModeWhoseActorHasGoneIsNeitherSampledNorReached)
{
    const boost::shared_ptr<LoopbackConnection> link = HostLink();
    OwnedRace owned;
    // A value other than zero, so that a sample taken from the race after its actor has gone would
    // show in the bytes.
    owned.race->prepared.m_RaceTimerSeconds = 5.0f;
    HostMonitor monitor(owned.race, false, link);
    // The monitor was built while the actor lived, so it has to notice the loss at the time of use
    // and not just in its constructor.
    owned.actor.reset();

    uint8_t bytes[HostMonitor::Record::kSize];
    // This monitor is a client's, yet it still fills a record: PrepareUpdate does not depend on
    // the hosting flag. The clock of 70 goes out with a zero state.
    monitor.PrepareUpdate(70).Write(bytes);
    EXPECT_EQ(RaceStateBytes(70, RaceUpdateBytes()).Bytes(), std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    // Both packet types are tried, since each reaches for the race mode.
    for (const auto& packet : {std::make_pair(1002, RaceStateBytes(0, RaceUpdateBytes()).Bytes()),
                               std::make_pair(1003, HostResultBytes().Bytes())}) {
        SCOPED_TRACE(packet.first);
        bool taken = true;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { taken = monitor.OnEvent(Data(kHost, packet.first, packet.second)); });
        EXPECT_FALSE(taken);
        EXPECT_NE(std::string::npos, log.find("no race")) << log;
    }
}

// Building a monitor does not register it; StartListening does, and on a hosting monitor it has no
// effect.
TEST(HostMonitorTest, OnlyTheClientListensOnceUnderItsNameUntilItIsDestroyed)
{
    for (bool hosting : {false, true}) {
        SCOPED_TRACE(hosting ? "host" : "client");
        const boost::shared_ptr<LoopbackConnection> link = HostLink();
        OwnedRace owned;
    const cs::component_ptr<RecordingRace>& race = owned.race;
        {
            HostMonitor monitor(race, hosting, link);
            EXPECT_FALSE(monitor.IsListening());
            EXPECT_TRUE(link->Listeners().empty()) << "listening before it was started";
            monitor.StartListening();
            // The second call must not add a second entry, or the manager would deliver each
            // packet twice and the race would apply it twice.
            monitor.StartListening();
            EXPECT_EQ(!hosting, monitor.IsListening());
            ASSERT_EQ(hosting ? 0u : 1u, link->Listeners().size());
            if (!hosting) {
                EXPECT_EQ(&monitor, link->Listeners()[0].first);
                EXPECT_EQ("HostMonitor", link->Listeners()[0].second);
                // What the manager replays reaches the monitor.
                const std::vector<uint8_t> state = RaceStateBytes(0, RaceUpdateBytes()).Bytes();
                link->Send(nullptr, 1002, state.data(), state.size(), false);
                // One answer, because there is one listener, and true, because the monitor took
                // the packet.
                EXPECT_EQ(std::vector<bool>{true}, link->LastAnswers());
                EXPECT_EQ(1u, race->applied.size());
            }
        }
        // The link outlives the monitor and AddListener takes a plain pointer, so the monitor has
        // to remove itself on destruction; an entry left behind would point at a destroyed object.
        EXPECT_TRUE(link->Listeners().empty()) << "still listed after it went";
    }

    // With no manager there is nothing to listen to.
    OwnedRace owned;
    HostMonitor alone(owned.race, false);
    alone.StartListening();
    EXPECT_FALSE(alone.IsListening());
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn

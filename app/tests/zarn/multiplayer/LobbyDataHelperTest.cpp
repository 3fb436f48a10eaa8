// The two-player lobby on one device over the loopback session: what it
// sends when the player chooses, and what the other device's packets (built
// byte by byte from their tables) do to it. The careers' car lists are
// fixtures: two police cars and three racer cars, one of them locked and
// not always offered, one locked under an always-offered id.

#include "zarn/multiplayer/LobbyDataHelper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "../../multiplayer/TestPeers.h"
#include "LobbyPacketBytes.h"
#include "multiplayer/data/Packet.h"
#include "qx/componentsold/Actor.h"
#include "support/Captured.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/multiplayer/LobbyPackets.h"

namespace zarn {
namespace multiplayer {
namespace {

namespace cs = qx::componentsold;
using CarPtr = LobbyDataHelper::CarPtr;
using RacePtr = LobbyDataHelper::RacePtr;

// The tests build one or two LobbyRigs and check what came of an action: the packets Wire heard,
// the callback names in calls, and the lobby's session data. A rig serves the lobby its cars,
// unlock states, colours, races and bounties through lambdas. Choices go in through the lobby's
// setters and come out as packets on the loopback, while Receive brings a packet in from another
// peer. A host and a client are two separate rigs, and the test carries the bytes between them by
// hand. The lobby sends packets while it is being constructed, so checks of later traffic clear
// wire.sent first.
constexpr int kRemotePlayer = 2;
constexpr int kThirdDevice = 3;

// One packet as the other device's lobby would have heard it.
struct Sent {
    int32_t type;
    // A copy of the bytes, so that a test can compare them after the event and its packet are
    // gone.
    std::vector<uint8_t> payload;
};

// Hears what this device sends (the loopback hands it to every listener,
// this device's lobby too: the lobby leaves it, as it comes from this
// device's own peer, not the remote player's).
class Wire : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        // The cast gives null for any other kind of event, which is then skipped. The peer has to
        // be checked as well, because packets put in through Receive come over the same loopback
        // under another peer.
        const auto* data = dynamic_cast<const ::multiplayer::event::PeerDataEvent*>(&event);
        // Only what this device sends.
        if (data && data->GetPeer() == mptest::PeerOf(1)) {
            const ::multiplayer::data::Packet& packet = *data->GetPacket();
            sent.push_back({packet.GetType(), std::vector<uint8_t>(packet.GetPayload(), packet.GetPayload() +
                                                                                         packet.GetPayloadLength())});
        }
        // False means not consumed, the same answer the lobby gives for packets it leaves to
        // others.
        return false;
    }
    // The types in the order they were sent, so one comparison checks order, count and the absence
    // of extra packets.
    std::vector<int32_t> Types() const
    {
        std::vector<int32_t> types;
        for (const Sent& s : sent)
            types.push_back(s.type);
        return types;
    }
    std::vector<Sent> sent;
};

// One device with its lobby and all the data the lobby asks for. The service and callback lambdas
// capture this, so a rig has to stay where it was built; the unique_ptr and the declared
// destructor leave it neither copyable nor movable.
struct LobbyRig {
    mptest::LoopbackConnection link{mptest::PeerOf(1)};
    // The services want a shared_ptr, but link is a plain member, so the deleter does nothing.
    // With the default deleter the rig would delete its own member.
    boost::shared_ptr<mptest::LoopbackConnection> connection =
        boost::shared_ptr<mptest::LoopbackConnection>(&link, [](mptest::LoopbackConnection*) {});
    Wire wire;
    // Holds the actors behind the car and race pointers for the life of the rig, including those a
    // test makes later through Car or Race.
    std::vector<boost::shared_ptr<cs::Actor>> actors;
    // Keyed by career: 1 holds the police cars, 2 the racer cars. Tests index into these lists, so
    // careers[2][1] is racer_car_01 and careers[2][2] the locked racer_car_02.
    std::map<int, LobbyDataHelper::CarList> careers;
    // An id that is not in the map counts as locked, since operator[] inserts false for it.
    std::map<std::wstring, bool> unlocked;
    // Names of the callbacks in the order they ran, which lets a test tell "career" before "car"
    // from the reverse.
    std::vector<std::string> calls;
    LobbyDataHelper::RaceList races;
    std::unique_ptr<LobbyDataHelper> lobby;

    // Each call makes a new actor and component, even for an id that exists already. The tests use
    // this to offer the lobby a car that has a known id but is not in its list.
    CarPtr Car(const wchar_t* id)
    {
        actors.push_back(boost::make_shared<cs::Actor>(id));
        car::CarDescriptionComponent* description = new car::CarDescriptionComponent();
        actors.back()->AddComponent(cs::component_ptr<cs::Component>(description));
        description->m_ID = id;
        return CarPtr(description, actors.back());
    }
    RacePtr Race(const wchar_t* id)
    {
        actors.push_back(boost::make_shared<cs::Actor>(id));
        event::description::RaceDescriptionComponent* race = new event::description::RaceDescriptionComponent();
        actors.back()->AddComponent(cs::component_ptr<cs::Component>(race));
        race->SetEventID(id);
        return RacePtr(race, actors.back());
    }

    // By default the local player is a racer and there is one remote player on the police side.
    // With remote set to false the session has no opponent at all, and Remote() must not be
    // called.
    explicit LobbyRig(bool hosting, bool localPolice = false, bool remote = true)
    {
        careers[1] = {Car(L"car_p01_description"), Car(L"cop_car_01")};
        careers[2] = {Car(L"car_r05_racer_description"), Car(L"racer_car_01"), Car(L"racer_car_02")};
        unlocked[L"cop_car_01"] = true;
        unlocked[L"racer_car_01"] = true;
        races = {Race(L"racer_05_interceptor"), Race(L"racer_01_roadrace")};

        ZARNSessionData session;
        session.m_IsHost = hosting;
        session.m_LocalPlayer.m_IsCop = localPolice;
        if (remote) {
            session.m_RemotePlayers.push_back(Opponent(mptest::PeerOf(kRemotePlayer)));
            // The two players are on opposite sides from the start, the state the lobby is
            // expected to keep through every change of side.
            session.m_RemotePlayers[0].m_IsCop = !localPolice;
        }
        LobbyDataHelper::Services services;
        services.m_Connection = connection;
        // This lambda and the next read the maps when they are called, so a test can change
        // unlocked after construction and the next reload of the cars sees it.
        services.m_GetCars = [this](int career) { return careers[career]; };
        services.m_IsCarUnlocked = [this](const qx::String& id) { return unlocked[std::wstring(id.c_str())]; };
        // The same colour for every id. As ARGB it is 0xFF0A141E: alpha 255, then 10, 20 and 30 as
        // 0A, 14 and 1E.
        services.m_GetCarColour = [](const qx::String&) { return qx::Color(10, 20, 30, 255); };
        services.m_Races = races;
        // Fixed bounties, which return as 1200 and 5000 in the bounty packets the tests expect.
        services.m_UpdatePlayerData = [](ZARNSessionData& data) {
            data.m_LocalPlayer.SetCopBounty(1200);
            data.m_LocalPlayer.SetRacerBounty(5000);
        };
        // The wire has to listen before the lobby exists, or the packets sent during construction
        // would be missed. It also fixes the order of listeners: index 0 is the wire and index 1
        // the lobby, which the tests rely on for Listeners() and LastAnswers().
        link.AddListener(&wire, "wire");
        lobby.reset(new LobbyDataHelper(session, services));
        // The callbacks are set after construction, so calls starts empty whatever the lobby did
        // while it was built.
        lobby->m_CareerDataChanged = [this] { calls.push_back("career"); };
        lobby->m_TrackDataChanged = [this] { calls.push_back("track"); };
        lobby->m_CarDataChanged = [this] { calls.push_back("car"); };
        lobby->m_OpponentDataChanged = [this] { calls.push_back("opponent"); };
    }
    ~LobbyRig()
    {
        // The lobby goes first, while the connection and the maps its lambdas read are still
        // there.
        lobby.reset();
        // The wire is declared after link and so is destroyed before it; without this line the
        // link would be left holding a pointer to a dead listener.
        link.RemoveListener(&wire);
    }

    // A packet from the remote player (or another device).
    void Receive(int32_t type, const std::vector<uint8_t>& payload, int from = kRemotePlayer)
    {
        // Framed as the transport would hand it up; what the lobby sends in
        // answer still goes out from this device.
        link.Deliver(mptest::PeerOf(from),
                     ::multiplayer::data::Packet(0x02, type, 1, 0, payload.data(), payload.size()).Pack());
    }
    // Keeps the order of m_OfferedCars, so the expected lists check the order as well as the
    // choice of cars.
    std::vector<std::wstring> OfferedIds() const
    {
        std::vector<std::wstring> ids;
        for (const CarPtr& car : lobby->m_OfferedCars)
            ids.push_back(car->m_ID.c_str());
        return ids;
    }
    const Opponent& Remote() const { return lobby->m_SessionData.m_RemotePlayers[0]; }
    const Opponent& Local() const { return lobby->m_SessionData.m_LocalPlayer; }
};

// The request comes first and has no payload; the bounties follow with the numbers that
// m_UpdatePlayerData filled in.
TEST(LobbyDataHelperTest, OnEnteringAskForTheOthersDataAndTellTheBounties)
{
    LobbyRig rig(false);
    ASSERT_EQ((std::vector<int32_t>{kLobbyDataRequestPacketType, kLobbyBountyPacketType}), rig.wire.Types());
    EXPECT_TRUE(rig.wire.sent[0].payload.empty());
    EXPECT_EQ(mptest::LobbyBountyBytes(1200, 5000).Bytes(), rig.wire.sent[1].payload);
    EXPECT_EQ(2u, rig.lobby->m_Races.size());
    EXPECT_EQ("LobbyDataHelper", rig.link.Listeners()[1].second);
}

TEST(LobbyDataHelperTest, OfferedCarsFollowTheUnlockStateAndTheFixedList)
{
    LobbyRig racer(true);
    // racer_car_02 is locked and not always offered; the locked
    // car_r05_racer_description is always offered.
    EXPECT_EQ((std::vector<std::wstring>{L"car_r05_racer_description", L"racer_car_01"}), racer.OfferedIds());
    // On the police side the fixed police id is offered; the racer one
    // has no effect there.
    racer.unlocked[L"cop_car_01"] = false;
    // Changing sides reloads the offered cars from the other career. With cop_car_01 locked just
    // above, only the car under the fixed id is left.
    ASSERT_TRUE(racer.lobby->SetCopRacer(true));
    EXPECT_EQ(std::vector<std::wstring>{L"car_p01_description"}, racer.OfferedIds());
}

// A car is accepted by being the very component in the offered list, not by its id: a fresh
// component named racer_car_01 is refused. A refusal leaves no trace, neither a packet nor a
// callback.
TEST(LobbyDataHelperTest, AnOfferedCarTakesItsSidesColourAndGoesOut)
{
    LobbyRig rig(true);
    rig.wire.sent.clear();
    EXPECT_FALSE(rig.lobby->SetCarDescription(rig.careers[2][2])) << "locked";
    EXPECT_FALSE(rig.lobby->SetCarDescription(rig.Car(L"racer_car_01"))) << "another component of the same id";
    EXPECT_TRUE(rig.wire.sent.empty());
    EXPECT_TRUE(rig.calls.empty());

    ASSERT_TRUE(rig.lobby->SetCarDescription(rig.careers[2][1]));
    // The colour the rig's m_GetCarColour returns for every car, with its alpha kept.
    EXPECT_EQ(0xFF0A141Eu, rig.Local().m_CarColour.GetARGB()) << "the saved paint";
    EXPECT_EQ(std::vector<std::string>{"car"}, rig.calls);
    ASSERT_EQ(std::vector<int32_t>{kLobbyCarPacketType}, rig.wire.Types());
    EXPECT_EQ(mptest::LobbyCarBytes().Car(L"racer_car_01").Police(false).Colour(0xFF0A141E).Bytes(),
              rig.wire.sent[0].payload);

    LobbyRig police(true, true);
    ASSERT_TRUE(police.lobby->SetCarDescription(police.careers[1][1]));
    // A police car goes white and ignores the colour service, which would have given 0xFF0A141E
    // here as well.
    EXPECT_EQ(qx::Color::WHITE.GetARGB(), police.Local().m_CarColour.GetARGB());
}

TEST(LobbyDataHelperTest, TheHostChangesSidesAndTheClientFollows)
{
    LobbyRig host(true, true);
    LobbyRig client(false, false);
    // The host has a car before the change, so the later check for an empty car shows that it was
    // cleared and not just never set.
    ASSERT_TRUE(host.lobby->SetCarDescription(host.careers[1][1]));
    host.wire.sent.clear();
    host.calls.clear();

    // Choosing the side one already has succeeds but sends nothing, so the car chosen above is not
    // lost on the other device.
    EXPECT_TRUE(host.lobby->SetCopRacer(true)) << "the same side";
    EXPECT_TRUE(host.wire.sent.empty());

    ASSERT_TRUE(host.lobby->SetCopRacer(false));
    EXPECT_FALSE(host.Local().m_IsCop);
    EXPECT_FALSE(host.Local().m_CarDescription);
    EXPECT_TRUE(host.Remote().m_IsCop);
    EXPECT_FALSE(host.Remote().m_CarDescription);
    EXPECT_EQ(std::vector<std::string>{"career"}, host.calls);
    ASSERT_EQ(std::vector<int32_t>{kLobbyCarPacketType}, host.wire.Types());
    // The police byte gives the sender's new side. The host is now a racer and sends 0, from which
    // the client works out that it must be police itself.
    EXPECT_EQ(mptest::LobbyCarBytes().Police(false).Bytes(), host.wire.sent[0].payload) << "an empty car";

    // The client takes the other side, clears both cars and reloads.
    client.Receive(kLobbyCarPacketType, host.wire.sent[0].payload);
    EXPECT_TRUE(client.Local().m_IsCop);
    EXPECT_FALSE(client.Remote().m_IsCop);
    EXPECT_FALSE(client.Local().m_CarDescription);
    // The side is settled before the car: "career" comes from the change of side, "car" from the
    // record as a whole.
    EXPECT_EQ((std::vector<std::string>{"career", "car"}), client.calls);
    EXPECT_EQ((std::vector<std::wstring>{L"car_p01_description", L"cop_car_01"}), client.OfferedIds());

    // The client's own selector changes nothing and sends nothing.
    client.wire.sent.clear();
    EXPECT_FALSE(client.lobby->SetCopRacer(false));
    EXPECT_TRUE(client.wire.sent.empty());
    EXPECT_TRUE(client.Local().m_IsCop);

    // The host never takes a side from a record.
    host.Receive(kLobbyCarPacketType, mptest::LobbyCarBytes().Police(false).Bytes());
    // The record says the remote player is a racer. A host that followed it as the client does
    // would turn police; it stays a racer.
    EXPECT_FALSE(host.Local().m_IsCop);
}

// The remote car is looked up by its whole id in the career that the police byte names. Locks do
// not count, since the other player may own a car that is locked here. Without a match the remote
// player has no car, but the colour is still taken and the callback still runs.
TEST(LobbyDataHelperTest, TheRemoteCarByIdEvenLockedAndNoneWhenUnknown)
{
    struct Case {
        const char* name;
        const wchar_t* id;
        bool police;
        const wchar_t* expected;  // null: no car
    };
    const Case cases[] = {
        {"a locked car", L"racer_car_02", false, L"racer_car_02"},
        {"a police car", L"cop_car_01", true, L"cop_car_01"},
        {"an id this device lacks", L"racer_car_09", false, nullptr},
        {"an id of the other career", L"cop_car_01", false, nullptr},
        {"a prefix only", L"racer_car_0", false, nullptr},
        {"no car", L"", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The local player starts on the side opposite to the record's, so no change of side is
        // needed and "car" is the only callback expected.
        LobbyRig rig(true, !c.police);
        qx::testsupport::CapturedStderr([&] {
            rig.Receive(kLobbyCarPacketType,
                        mptest::LobbyCarBytes().Car(c.id).Police(c.police).Colour(0x80112233).Bytes());
        });
        if (c.expected) {
            ASSERT_TRUE(rig.Remote().m_CarDescription);
            EXPECT_EQ(qx::String(c.expected), rig.Remote().m_CarDescription->m_ID);
        } else {
            EXPECT_FALSE(rig.Remote().m_CarDescription);
        }
        // The remote colour is taken as sent, alpha 0x80 included. That holds for the police case
        // too, where a local choice would have become white.
        EXPECT_EQ(0x80112233u, rig.Remote().m_CarColour.GetARGB());
        EXPECT_EQ(std::vector<std::string>{"car"}, rig.calls) << "called whatever was found";
    }
}

TEST(LobbyDataHelperTest, TheRaceIsTheHostsToChoose)
{
    LobbyRig host(true);
    LobbyRig client(false);
    // Refused because this rig is not the host. It runs no callback either: client.calls later
    // holds just the one "track" from the received record.
    EXPECT_FALSE(client.lobby->SetRaceDescription(client.races[1]));
    EXPECT_FALSE(host.lobby->SetRaceDescription(host.Race(L"racer_01_roadrace"))) << "not one of the races";
    host.wire.sent.clear();
    ASSERT_TRUE(host.lobby->SetRaceDescription(host.races[1]));
    EXPECT_EQ(std::vector<std::string>{"track"}, host.calls);
    ASSERT_EQ(std::vector<int32_t>{kLobbyRacePacketType}, host.wire.Types());
    EXPECT_EQ(mptest::LobbyRaceBytes(L"racer_01_roadrace").Bytes(), host.wire.sent[0].payload);

    client.Receive(kLobbyRacePacketType, host.wire.sent[0].payload);
    // Compared by pointer: the id in the packet has to lead to the client's own race component, as
    // the two rigs each made their own.
    EXPECT_EQ(client.races[1].get(), client.lobby->m_SessionData.m_Race.get());
    EXPECT_EQ(std::vector<std::string>{"track"}, client.calls);
    // A race the client lacks keeps the choice, without a callback.
    qx::testsupport::CapturedStderr(
        [&] { client.Receive(kLobbyRacePacketType, mptest::LobbyRaceBytes(L"racer_99_missing").Bytes()); });
    EXPECT_EQ(client.races[1].get(), client.lobby->m_SessionData.m_Race.get());
    EXPECT_EQ(1u, client.calls.size());

    // The client's race record does not move the host.
    host.Receive(kLobbyRacePacketType, mptest::LobbyRaceBytes(L"racer_05_interceptor").Bytes());
    EXPECT_EQ(host.races[1].get(), host.lobby->m_SessionData.m_Race.get());
}

// The answer comes in a fixed order: car, race, bounties. The race is left out until one is
// chosen, while the car record goes out even when it is empty.
TEST(LobbyDataHelperTest, ARequestBringsTheLobbyData)
{
    // Before any choice: an empty car, no race, the bounties.
    LobbyRig host(true);
    host.wire.sent.clear();
    // The payload of a request is not looked at: three stray bytes bring the same kind of answer
    // as the empty payload further down.
    host.Receive(kLobbyDataRequestPacketType, {1, 2, 3});
    ASSERT_EQ((std::vector<int32_t>{kLobbyCarPacketType, kLobbyBountyPacketType}), host.wire.Types());
    EXPECT_EQ(mptest::LobbyCarBytes().Police(false).Bytes(), host.wire.sent[0].payload);

    ASSERT_TRUE(host.lobby->SetRaceDescription(host.races[0]));
    ASSERT_TRUE(host.lobby->SetCarDescription(host.careers[2][0]));
    // Both choices above were sent as they were made, so they are cleared to leave just the answer
    // to the request.
    host.wire.sent.clear();
    host.Receive(kLobbyDataRequestPacketType, {});
    ASSERT_EQ((std::vector<int32_t>{kLobbyCarPacketType, kLobbyRacePacketType, kLobbyBountyPacketType}),
              host.wire.Types());
    EXPECT_EQ(mptest::LobbyRaceBytes(L"racer_05_interceptor").Bytes(), host.wire.sent[1].payload);
    EXPECT_EQ(mptest::LobbyBountyBytes(1200, 5000).Bytes(), host.wire.sent[2].payload);
}

TEST(LobbyDataHelperTest, BountiesOfTheOtherPlayer)
{
    LobbyRig rig(false);
    rig.Receive(kLobbyBountyPacketType, mptest::LobbyBountyBytes(300, -4).Bytes());
    EXPECT_EQ(300, rig.Remote().m_CopBounty);
    // Negative points pass through unchanged, with no clamping to zero.
    EXPECT_EQ(-4, rig.Remote().m_RacerBounty);
    EXPECT_EQ(std::vector<std::string>{"opponent"}, rig.calls);
}

// A packet of a lobby type from the remote player is consumed even when its size is wrong, as no
// other listener could use it. From a third device, or with a type the lobby does not know, it is
// left unconsumed.
TEST(LobbyDataHelperTest, WrongSizesAndStrangersChangeNothing)
{
    struct Case {
        const char* name;
        int32_t type;
        std::vector<uint8_t> payload;
        int from;
        bool consumed;
    };
    // A valid car record of 140 bytes with one byte added; the next one has its last byte, part of
    // the colour, cut off. Both name a car this device has, so reading them in spite of their size
    // would show.
    std::vector<uint8_t> longCar = mptest::LobbyCarBytes().Car(L"racer_car_01").Bytes();
    longCar.push_back(0);
    std::vector<uint8_t> shortCar = mptest::LobbyCarBytes().Car(L"racer_car_01").Bytes();
    shortCar.pop_back();
    std::vector<uint8_t> shortBounty = mptest::LobbyBountyBytes(9, 9).Bytes();
    shortBounty.pop_back();
    const Case cases[] = {
        {"a car of 141 bytes", kLobbyCarPacketType, longCar, kRemotePlayer, true},
        {"a car of 139 bytes", kLobbyCarPacketType, shortCar, kRemotePlayer, true},
        {"a race of 131 bytes", kLobbyRacePacketType, std::vector<uint8_t>(131, 0), kRemotePlayer, true},
        {"bounties of 7 bytes", kLobbyBountyPacketType, shortBounty, kRemotePlayer, true},
        {"a car from a third device", kLobbyCarPacketType, mptest::LobbyCarBytes().Car(L"racer_car_01").Bytes(),
         kThirdDevice, false},
        {"bounties from a third device", kLobbyBountyPacketType, mptest::LobbyBountyBytes(9, 9).Bytes(), kThirdDevice,
         false},
        {"a request from a third device", kLobbyDataRequestPacketType, {}, kThirdDevice, false},
        {"another game packet", 1003, std::vector<uint8_t>(16, 0), kRemotePlayer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyRig rig(false);
        rig.wire.sent.clear();
        const std::string log = qx::testsupport::CapturedStderr([&] { rig.Receive(c.type, c.payload, c.from); });
        // Index 1 is the lobby's own answer; the wire at index 0 returns false for everything.
        EXPECT_EQ(c.consumed, rig.link.LastAnswers()[1]);
        EXPECT_FALSE(rig.Remote().m_CarDescription);
        // The car records carry police byte 0. Taking that byte for the remote player alone would
        // make both players racers, and the sides would no longer differ.
        EXPECT_FALSE(rig.Remote().m_IsCop == rig.Local().m_IsCop);
        EXPECT_EQ(0, rig.Remote().m_CopBounty);
        EXPECT_TRUE(rig.calls.empty());
        EXPECT_TRUE(rig.wire.sent.empty()) << "no answer";
    }
}

// With no remote player, a car packet from peer 2 counts as coming from a stranger and is logged.
// With an empty callback, a local choice is logged but still made.
TEST(LobbyDataHelperTest, WithoutARemotePlayerOrCallbacksNothingBreaks)
{
    LobbyRig rig(false, false, false);
    rig.lobby->m_CarDataChanged = LobbyDataHelper::Callback();
    const std::string log = qx::testsupport::CapturedStderr([&] {
        rig.Receive(kLobbyCarPacketType, mptest::LobbyCarBytes().Car(L"racer_car_01").Bytes());
        rig.lobby->SetCarDescription(rig.careers[2][1]);
    });
    EXPECT_NE(std::string::npos, log.find("not the other player")) << log;
    EXPECT_NE(std::string::npos, log.find("no car data changed callback")) << log;
    EXPECT_EQ(rig.careers[2][1].get(), rig.Local().m_CarDescription.get());
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn

// The players' records of a session: defaults, bounties and rank names from
// this device's careers or the host's session info, validity of the side
// and the car, and the session data's records made from the session.
#include "zarn/multiplayer/Opponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "multiplayer/data/NetworkString.h"
#include "multiplayer/data/SessionInfo.h"
#include "qx/componentsold/Actor.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/multiplayer/ZARNSessionData.h"

namespace zarn {
namespace multiplayer {
namespace {

namespace cs = qx::componentsold;
using Role = ::multiplayer::IConnectionManager::Role;

// Rank names that tell the career and the points apart; this device has
// 1200 police and 5000 racer points.
class CareerFactsTest : public ::testing::Test {
protected:
    // Career facts are set through a static setter, not on a record, so they have to be in place
    // before a test makes its first Opponent.
    void SetUp() override
    {
        Opponent::CareerFacts facts;
        // The name spells out both arguments: career 2 with 5000 points gives RANK_2_5000. A
        // swapped career or a stale point count therefore shows in the string.
        facts.rankName = [](int32_t career, int32_t points) {
            return qx::StringFromStdString("RANK_" + std::to_string(career) + "_" + std::to_string(points));
        };
        // Any career but kCopCareer gets the racer points. The expected names show which number is
        // which: the police rank starts with RANK_1 and the racer rank with RANK_2.
        facts.careerPoints = [](int32_t career) { return career == Opponent::kCopCareer ? 1200 : 5000; };
        Opponent::SetCareerFacts(facts);
    }
    // The facts outlive the fixture, so they are set back to empty ones. Otherwise the lambdas of
    // one test would still answer in the next.
    void TearDown() override { Opponent::SetCareerFacts(Opponent::CareerFacts()); }

    // Each call makes a new peer object, even for a key already used.
    // AddOpponentsAddsOnlyPeersNoRecordHolds needs this to get two peers under one key.
    static boost::shared_ptr<::multiplayer::Peer> NamedPeer(const std::string& key, const std::string& name)
    {
        const auto peer = boost::make_shared<::multiplayer::Peer>(qx::StringFromStdString(key), 0);
        peer->SetDisplayName(::multiplayer::data::NetworkString(qx::StringFromStdString(name)));
        return peer;
    }
    // Field i holds 100 * (i + 1), so the fields read 100, 200, 300 and a value tells which
    // position it was read from. String fields are only counted, not filled.
    static boost::shared_ptr<::multiplayer::data::SessionInfo> Info(int strings, int numbers)
    {
        const auto info = boost::make_shared<::multiplayer::data::SessionInfo>(strings, numbers);
        for (int i = 0; i < numbers; ++i)
            info->SetNumberField(i, static_cast<unsigned int>(100 * (i + 1)));
        return info;
    }

    // A car of the side, kept alive by its actor.
    cs::component_ptr<car::CarDescriptionComponent> Car(bool cop)
    {
        const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(cop ? L"cop" : L"racer");
        car::CarDescriptionComponent* description = new car::CarDescriptionComponent();
        // This flag is the one IsValid holds against the record's own m_IsCop.
        description->m_IsCop = cop;
        actor->AddComponent(cs::component_ptr<cs::Component>(description));
        // The local actor pointer ends with this function, so the list keeps a reference that
        // lasts as long as the fixture.
        m_Actors.push_back(actor);
        return cs::component_ptr<car::CarDescriptionComponent>(description, actor);
    }
    cs::component_ptr<event::description::RaceDescriptionComponent> Race()
    {
        const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"race");
        auto* description = new event::description::RaceDescriptionComponent();
        actor->AddComponent(cs::component_ptr<cs::Component>(description));
        m_Actors.push_back(actor);
        return cs::component_ptr<event::description::RaceDescriptionComponent>(description, actor);
    }

    // Shared by the records and the session data of a test. Tests set role and connectedPeers on
    // it before the call that reads them.
    boost::shared_ptr<mptest::LoopbackConnection> link = boost::make_shared<mptest::LoopbackConnection>();

private:
    // Owns the actors made by Car and Race until the fixture is destroyed, so a test may overwrite
    // its component pointers freely.
    std::vector<boost::shared_ptr<cs::Actor>> m_Actors;
};

// Checks two ways to get an empty record, from a null peer and from the default constructor,
// against the same expectations.
TEST_F(CareerFactsTest, ARecordWithoutAPeerIsUnknownWhiteRacerAndInvalid)
{
    const Opponent record{boost::shared_ptr<::multiplayer::Peer>(), link};
    // The null entry stands for the default-constructed record, which is made inside the loop. The
    // cast gives both entries one type, without which the braced list could not be deduced.
    for (const Opponent* r : {&record, static_cast<const Opponent*>(nullptr)}) {
        const Opponent fresh;
        const Opponent& o = r ? *r : fresh;
        EXPECT_EQ(qx::String(L"Unknown"), o.m_Name);
        EXPECT_FALSE(o.m_CarDescription);
        EXPECT_EQ(qx::Color::WHITE.GetARGB(), o.m_CarColour.GetARGB());
        EXPECT_FALSE(o.m_IsCop);
        EXPECT_EQ(3, o.m_LastResult);
        EXPECT_EQ(0, o.m_CopBounty);
        EXPECT_EQ(0, o.m_RacerBounty);
        // Zero points still go through rankName, so an unknown player has the name for 0 points
        // and not an empty rank.
        EXPECT_EQ(qx::String(L"RANK_1_0"), o.m_CopRank);
        EXPECT_EQ(qx::String(L"RANK_2_0"), o.m_RacerRank);
        EXPECT_FALSE(o.IsValid());
    }
}

// The source of the bounties depends on whether the peer is the link's localPeer: careerPoints for
// that one, number fields 0 and 1 of the session info for another.
TEST_F(CareerFactsTest, TheLocalPeersRecordTakesThisDevicesPointsAndAnotherItsSessionInfo)
{
    link->localPeer->SetDisplayName(::multiplayer::data::NetworkString(qx::String(L"Me")));
    const Opponent local(link->localPeer, link);
    EXPECT_EQ(qx::String(L"Me"), local.m_Name);
    EXPECT_EQ(1200, local.m_CopBounty);
    EXPECT_EQ(5000, local.m_RacerBounty);
    EXPECT_EQ(qx::String(L"RANK_1_1200"), local.m_CopRank);
    EXPECT_EQ(qx::String(L"RANK_2_5000"), local.m_RacerRank);

    struct Case {
        const char* name;
        boost::shared_ptr<::multiplayer::data::SessionInfo> info;
        int32_t cop;
        int32_t racer;
    };
    // Only an info with exactly two number fields is read, and a string field beside them does not
    // matter. With one or three numbers both bounties are 0, so the single number's 100 is not
    // taken as a police bounty.
    const Case cases[] = {
        {"two numbers", Info(0, 2), 100, 200},
        {"two numbers and a string", Info(1, 2), 100, 200},
        {"none", nullptr, 0, 0},
        {"one number", Info(0, 1), 0, 0},
        {"three numbers", Info(0, 3), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto peer = NamedPeer("peer", "Other");
        // The info has to be on the peer before the record is built, because the bounties are
        // checked straight after construction with no refresh between.
        peer->SetSessionInfo(c.info);
        const Opponent other(peer, link);
        EXPECT_EQ(qx::String(L"Other"), other.m_Name);
        EXPECT_EQ(c.cop, other.m_CopBounty);
        EXPECT_EQ(c.racer, other.m_RacerBounty);
        EXPECT_EQ(qx::StringFromStdString("RANK_1_" + std::to_string(c.cop)), other.m_CopRank);
        EXPECT_EQ(qx::StringFromStdString("RANK_2_" + std::to_string(c.racer)), other.m_RacerRank);
    }
}

TEST_F(CareerFactsTest, ThePublishedSessionInfoReadsBackAsTheBountiesOnAnotherDevice)
{
    // The police points go into field 0 and the racer points into field 1, the same order in which
    // a record reads them back. Changing one side alone would swap the two bounties on the other
    // device.
    const boost::shared_ptr<::multiplayer::data::SessionInfo> info = Opponent::CreateSessionInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(0u, info->GetStringFieldCount());
    ASSERT_EQ(2u, info->GetNumberFieldCount());
    EXPECT_EQ(1200u, info->GetNumberField(0));
    EXPECT_EQ(5000u, info->GetNumberField(1));
    // Another device: the host's peer carries it.
    const auto host = NamedPeer("host", "Host");
    host->SetSessionInfo(info->Clone());
    // With the facts cleared, 1200 and 5000 can come only from the session info. Rank names are
    // not checked here because no rankName is set any more.
    Opponent::SetCareerFacts(Opponent::CareerFacts());
    const Opponent record(host, link);
    EXPECT_EQ(1200, record.m_CopBounty);
    EXPECT_EQ(5000, record.m_RacerBounty);
}

// Each setter renews its own rank name along with the number, so the two cannot drift apart. A
// negative bounty is passed on unclamped, giving RANK_2_-5.
TEST_F(CareerFactsTest, TheBountySettersTakeTheRankNames)
{
    Opponent o;
    o.SetCopBounty(300);
    o.SetRacerBounty(-5);
    EXPECT_EQ(qx::String(L"RANK_1_300"), o.m_CopRank);
    EXPECT_EQ(qx::String(L"RANK_2_-5"), o.m_RacerRank);
}

// A record needs both a car and a car whose m_IsCop equals its own. Of the six combinations only
// racer with racer and police with police pass.
TEST_F(CareerFactsTest, ARecordIsValidWhenItsCarIsOfItsSide)
{
    struct Case {
        bool side;
        int car;  // -1 none, 0 racer, 1 police
        bool valid;
    };
    const Case cases[] = {{false, -1, false}, {true, -1, false}, {false, 1, false},
                          {false, 0, true},   {true, 1, true},   {true, 0, false}};
    for (const Case& c : cases) {
        Opponent o;
        o.m_IsCop = c.side;
        if (c.car >= 0)
            o.m_CarDescription = Car(c.car == 1);
        EXPECT_EQ(c.valid, o.IsValid()) << c.side << " " << c.car;
    }
}

// Initialise replaces the remote records with one for each connected peer, in the order of
// connectedPeers. The host's local player is police and its opponents are racers; on a client it
// is the other way round.
TEST_F(CareerFactsTest, InitialiseMakesTheRecordsOfTheSessionOnEitherSide)
{
    const auto a = NamedPeer("a", "A");
    const auto b = NamedPeer("b", "B");
    // Only the first peer carries an info. The bounties 100 and 0 below then also show that
    // nothing is carried over from one record to the next.
    a->SetSessionInfo(Info(0, 2));
    for (Role role : {Role::Host, Role::Client}) {
        SCOPED_TRACE(static_cast<int>(role));
        link->role = role;
        link->connectedPeers = {a, b};
        ZARNSessionData data(link);
        data.m_RemotePlayers.push_back(Opponent());  // dropped
        data.Initialise(link);
        const bool host = role == Role::Host;
        EXPECT_EQ(host, data.m_IsHost);
        EXPECT_EQ(host, data.m_LocalPlayer.m_IsCop);
        // Stops the test here on a wrong count, since the lines below index both records.
        ASSERT_EQ(2u, data.m_RemotePlayers.size());
        EXPECT_EQ(a, data.m_RemotePlayers[0].peer);
        EXPECT_EQ(b, data.m_RemotePlayers[1].peer);
        EXPECT_EQ(!host, data.m_RemotePlayers[0].m_IsCop);
        EXPECT_EQ(!host, data.m_RemotePlayers[1].m_IsCop);
        EXPECT_EQ(100, data.m_RemotePlayers[0].m_CopBounty);
        EXPECT_EQ(0, data.m_RemotePlayers[1].m_CopBounty);
        EXPECT_EQ(1200, data.m_LocalPlayer.m_CopBounty);
    }
}

// AddOpponents may be called repeatedly: it keeps the records it has and appends one for each
// connected peer that has none.
TEST_F(CareerFactsTest, AddOpponentsAddsOnlyPeersNoRecordHolds)
{
    const auto a = NamedPeer("a", "A");
    const auto twin = NamedPeer("a", "A");  // another record under the same key
    link->role = Role::Host;
    link->connectedPeers = {a};
    ZARNSessionData data(link);
    data.Initialise(link);
    // A marker on the existing record. A record made anew for the same peer would lose the 4.
    data.m_RemotePlayers[0].m_Wins = 4;
    data.AddOpponents(link);
    data.AddOpponents(link);
    ASSERT_EQ(1u, data.m_RemotePlayers.size());
    EXPECT_EQ(4, data.m_RemotePlayers[0].m_Wins);
    // The twin has the same key and name but is another object, and it still gets its own record.
    // Peers are therefore matched by object and not by key.
    link->connectedPeers = {a, twin};
    data.AddOpponents(link);
    ASSERT_EQ(2u, data.m_RemotePlayers.size());
    EXPECT_EQ(twin, data.m_RemotePlayers[1].peer);
    EXPECT_FALSE(data.m_RemotePlayers[1].m_IsCop);
}

// IsPlayerValid needs a valid local record, plus a race on the host and no race on the client.
// IsValid needs a race, a valid local record and valid remote records, so a ready client without a
// race passes the first and fails the second.
TEST_F(CareerFactsTest, ThePlayerIsValidWithARaceOnTheHostAndWithoutOneOnTheClient)
{
    struct Case {
        bool host;
        bool race;
        bool playerValid;
        bool remoteValid;
        bool isPlayerValid;
        bool isValid;
    };
    const Case cases[] = {
        {true, false, true, true, false, false},   {true, true, true, true, true, true},
        {false, false, true, true, true, false},   {false, true, false, true, false, false},
        {true, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        ZARNSessionData data(link);
        data.m_IsHost = c.host;
        if (c.race)
            data.m_Race = Race();
        data.m_LocalPlayer.m_IsCop = c.host;
        // A valid record gets a car of its own side, an invalid one a car of the other. In the
        // last case the host's remote record is a racer holding a police car, which fails IsValid
        // but leaves IsPlayerValid true.
        data.m_LocalPlayer.m_CarDescription = Car(c.playerValid ? c.host : !c.host);
        Opponent remote;
        remote.m_IsCop = !c.host;
        remote.m_CarDescription = Car(c.remoteValid ? !c.host : c.host);
        data.m_RemotePlayers.push_back(remote);
        // The four flags print as digits, so a failure marked 1110 is the host with a race, a
        // valid player and an invalid remote.
        EXPECT_EQ(c.isPlayerValid, data.IsPlayerValid()) << c.host << c.race << c.playerValid << c.remoteValid;
        EXPECT_EQ(c.isValid, data.IsValid()) << c.host << c.race << c.playerValid << c.remoteValid;
    }
    // A race, a valid local record and no remote record.
    ZARNSessionData alone(link);
    alone.m_Race = Race();
    alone.m_LocalPlayer.m_CarDescription = Car(false);
    // An empty list of remote records has nothing that could fail, so it does not make the session
    // invalid.
    EXPECT_TRUE(alone.IsValid());
}

TEST_F(CareerFactsTest, UpdatePlayerDataReadsThisDevicesPointsAgain)
{
    ZARNSessionData data(link);
    // The constructor has already filled the local record from the facts; Initialise is not needed
    // for that.
    EXPECT_EQ(1200, data.m_LocalPlayer.m_CopBounty);
    // Starting from the current facts keeps rankName and replaces only the points. Fresh facts
    // would leave no function to make RANK_2_8.
    Opponent::CareerFacts facts = Opponent::GetCareerFacts();
    facts.careerPoints = [](int32_t career) { return career == Opponent::kCopCareer ? 7 : 8; };
    Opponent::SetCareerFacts(facts);
    // The bounties are plain numbers taken earlier, so new facts reach the record through this
    // call, which also renews the rank names.
    data.UpdatePlayerData();
    EXPECT_EQ(7, data.m_LocalPlayer.m_CopBounty);
    EXPECT_EQ(8, data.m_LocalPlayer.m_RacerBounty);
    EXPECT_EQ(qx::String(L"RANK_2_8"), data.m_LocalPlayer.m_RacerRank);
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn

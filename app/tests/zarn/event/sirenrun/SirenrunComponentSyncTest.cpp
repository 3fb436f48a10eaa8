/*
 * These tests cover the two records of a two-player chase: the running RaceUpdate with its clocks
 * and the closing HostResult. Host tests set values on a loaded chase and read the record it
 * fills. Client tests write a record to bytes, pass them to ApplyMultiplayerUpdateRecord or
 * ApplyResultsRecord and then read the clocks or results back. A client limits the numbers it
 * accepts and leaves its own state alone when it drops a record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "SirenrunRig.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace zarn {
namespace event {
namespace {

using pursuittest::SirenrunRig;

// A loaded chase turned into a two-player client (180 s initial time).
struct Client {
    Client()
    {
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(rig.Load());
        // The role is switched before InitializeMultiplayer runs, so the chase is set up as a
        // client. Load itself gets no session, since loading with one is refused.
        rig.recorder.host = false;
        rig.chase->InitializeMultiplayer(*rig.task);
        // A marker that differs from the initial 180 s, so a test can tell an applied race clock
        // from an untouched one.
        rig.chase->GetRaceTimer()->SetSeconds(50.0f);
    }
    SirenrunRig rig;
};

TEST(SirenrunSyncTest, TheHostFillsItsThreeFieldsAndLeavesTheRest)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Start();
    rig.chase->GetEscapeTimer().SetSeconds(12.5f);
    rig.chase->GetEscapeTimer().m_Running = true;
    rig.chase->GetRaceTimer()->SetSeconds(77.0f);
    multiplayer::RaceUpdate update;
    // Both flags start as true, so a host that cleared them while filling in its clocks would be
    // noticed.
    update.m_RacerOutsideEscapeDistance = true;
    update.m_FinalCountdown = true;
    rig.chase->PrepareMultiplayerUpdate(update);
    EXPECT_FLOAT_EQ(12.5f, update.m_EscapeTimerSeconds);
    EXPECT_TRUE(update.m_EscapeTimerRunning);
    EXPECT_FLOAT_EQ(77.0f, update.m_RaceTimerSeconds);
    EXPECT_TRUE(update.m_RacerOutsideEscapeDistance);
    EXPECT_TRUE(update.m_FinalCountdown);
}

TEST(SirenrunSyncTest, AClientTakesOnlyPeerValuesItCanTrust)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float escape;
        bool running;
        float race;
        // The age in milliseconds is taken off the running escape timer alone: 20 s aged by 500 ms
        // gives 19.5 s, while the race clock stays at the 90 s sent.
        int32_t age;
        float escapeAfter;
        bool runningAfter;
        float raceAfter;
    };
    // Clocks are held between 0 and the initial 180 s. A stopped escape timer reads 0 even though
    // 20 was sent. The not-a-number record changes nothing, so the markers 7 and 50 remain.
    const Case cases[] = {
        {"as sent, aged 500 ms", 20.0f, true, 90.0f, 500, 19.5f, true, 90.0f},
        {"a negative age reads as 0", 20.0f, true, 90.0f, -4000, 20.0f, true, 90.0f},
        {"beyond the initial time", 1.0e9f, true, 1.0e9f, 0, 180.0f, true, 180.0f},
        {"below 0", -5.0f, true, -5.0f, 0, 0.0f, true, 0.0f},
        {"not a number drops the record", nan, true, nan, 0, 7.0f, false, 50.0f},
        {"stopped", 20.0f, false, 90.0f, 0, 0.0f, false, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        client.rig.chase->GetEscapeTimer().SetSeconds(7.0f);
        multiplayer::RaceUpdate update;
        update.m_EscapeTimerSeconds = c.escape;
        update.m_EscapeTimerRunning = c.running;
        update.m_RaceTimerSeconds = c.race;
        uint8_t bytes[multiplayer::RaceUpdate::kSize];
        update.Write(bytes);
        // A record whose clocks are not numbers is dropped whole.
        EXPECT_EQ(!std::isnan(c.escape),
                  client.rig.chase->ApplyMultiplayerUpdateRecord(bytes, sizeof bytes, qx::Timestep(c.age)));
        EXPECT_FLOAT_EQ(c.escapeAfter, client.rig.chase->GetEscapeTimer().GetSeconds());
        EXPECT_EQ(c.runningAfter, client.rig.chase->GetEscapeTimer().m_Running);
        EXPECT_FLOAT_EQ(c.raceAfter, client.rig.chase->GetRaceTimer()->GetSeconds());
    }
}

TEST(SirenrunSyncTest, WrongSizedRecordsAreDropped)
{
    Client client;
    // One byte longer than an update, so the oversized case still points at memory that exists.
    uint8_t bytes[multiplayer::RaceUpdate::kSize + 1] = {};
    // Both record kinds get the same three sizes, so none of them may equal HostResult::kSize, or
    // the second expectation would no longer test a wrong size.
    for (size_t size : {size_t(0), multiplayer::RaceUpdate::kSize - 1, multiplayer::RaceUpdate::kSize + 1}) {
        EXPECT_FALSE(client.rig.chase->ApplyMultiplayerUpdateRecord(bytes, size, qx::Timestep(0))) << size;
        EXPECT_FALSE(client.rig.chase->ApplyResultsRecord(bytes, size)) << size;
    }
    // The size is right here, so the null pointer alone must cause the refusal.
    EXPECT_FALSE(client.rig.chase->ApplyResultsRecord(nullptr, multiplayer::HostResult::kSize));
    EXPECT_FLOAT_EQ(50.0f, client.rig.chase->GetRaceTimer()->GetSeconds());
    EXPECT_EQ("none", client.rig.Result(client.rig.chase->GetRacer()));
}

TEST(SirenrunSyncTest, TheHostsResultsReachTheClientWithRatingsHeldToTheirRange)
{
    struct Case {
        const char* name;
        int32_t hostType, hostRating, clientType, clientRating;
        const char* local;
        const char* opponent;
    };
    // Results read as type/rating. The client's own pair lands on the racer and the host's on the
    // cop. Ratings are held to 0 through 3, so -7 becomes 0 and 99 becomes 3, and the unknown
    // types 5 and 9 both become 1.
    const Case cases[] = {
        {"the client won silver", 1, 3, 0, 1, "0/1", "1/3"},
        {"ratings out of range", 0, -7, 1, 99, "1/3", "0/0"},
        {"an unknown result type", 5, 2, 9, 2, "1/2", "1/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client client;
        multiplayer::HostResult result;
        result.SetHostResultType(c.hostType);
        result.SetHostRating(c.hostRating);
        result.SetResultType(c.clientType);
        result.SetRating(c.clientRating);
        uint8_t bytes[multiplayer::HostResult::kSize];
        result.Write(bytes);
        ASSERT_TRUE(client.rig.chase->ApplyResultsRecord(bytes, sizeof bytes));
        EXPECT_EQ(c.local, client.rig.Result(client.rig.chase->GetRacer()));
        EXPECT_EQ(c.opponent, client.rig.Result(client.rig.chase->GetCop()));
    }
}

TEST(SirenrunSyncTest, TheHostReportsItsOwnResultFirst)
{
    SirenrunRig rig;
    ASSERT_TRUE(rig.Load());
    // Completed and Silver come out as 0 and 1 in the host fields. The other player gets 1 and 3,
    // the same losing pair the client test gives its host.
    rig.chase->SetResults(EventResultType::Completed, Rating::Silver);
    const multiplayer::HostResult result = rig.chase->GetAllResults();
    EXPECT_EQ(0, result.GetHostResultType());
    EXPECT_EQ(1, result.GetHostRating());
    EXPECT_EQ(1, result.GetResultType());
    EXPECT_EQ(3, result.GetRating());
}

}  // namespace
}  // namespace event
}  // namespace zarn

// How a race comes to its end: the race-end check on host and client, the
// completion that happens once per run, the win event, the host's result
// taken in on the client and the two-player hand-over.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RaceEndRig.h"
#include "support/Captured.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/event/race/RaceComponent.h"

namespace zarn {
namespace event {
namespace {

namespace CareerType = gamedata::CareerType;
using raceendtest::Kind;
using raceendtest::RaceEndRig;
using multiplayer::HostResult;

// Counts the hits instead of looking for one, so an event posted twice fails a check for exactly
// one.
int Heard(const std::vector<int>& ids, int id)
{
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

// Takes raw integers so that a test can pass values outside the enums. The two filler words are
// written first, so whatever the setters write afterwards stands.
HostResult Record(int32_t type, int32_t rating)
{
    HostResult record;
    record.m_Words[0] = 77;
    record.m_Words[1] = 88;
    record.SetResultType(type);
    record.SetRating(rating);
    return record;
}

TEST(RaceEndCompletionTest, ASecondCompleteRacePaysAndSavesNothingUntilTheRaceStartsAgain)
{
    RaceEndRig rig;
    rig.progress.bounty = 100;
    // Gold is already stored for this event, so the run earns the lower award: 75000 points plus
    // the 100 of bounty make 75100. The save test, on a new progression, expects 100000 plus its
    // bounty for the same medal.
    rig.progress.ratings[RaceEndRig::kEventID] = Rating::Gold;
    rig.SetLocalResult(0, Rating::Gold);
    EXPECT_FALSE(rig.race->RaceCompleteFlagSet());

    rig.race->CompleteRace();
    const uint32_t paid = rig.progress.points[CareerType::Racer];
    EXPECT_EQ(75100u, paid);
    EXPECT_TRUE(rig.race->RaceCompleteFlagSet());
    EXPECT_TRUE(rig.race->IsRaceEnded());

    rig.race->CompleteRace();
    rig.race->CheckRaceEndConditions();
    // Even with the mode's rule now met, the check must not end the race again, because the
    // complete flag is already set. The counts below stay at one after two completions and two
    // checks.
    rig.race->endRule = true;
    rig.race->CheckRaceEndConditions();
    EXPECT_EQ(1, rig.race->raceEnds);
    EXPECT_EQ(1, rig.progress.saves);
    EXPECT_EQ(paid, rig.progress.points[CareerType::Racer]) << "a second CompleteRace pays nothing";
    EXPECT_EQ(1, Heard(rig.carHeard.ids, 1084));

    // A restart clears the results and the flags; the new run pays afresh.
    rig.race->Reset();
    EXPECT_FALSE(rig.race->RaceCompleteFlagSet());
    EXPECT_FALSE(rig.race->IsRaceEnded());
    // Reset takes the current total as the new baseline. That is why the second run's gain reads
    // 75100 below and not 150200, the sum of both runs.
    EXPECT_EQ(paid, rig.race->GetCareerPointsAtStart());
    rig.SetLocalResult(0, Rating::Gold);
    rig.race->CompleteRace();
    EXPECT_EQ(2, rig.race->raceEnds);
    EXPECT_EQ(2, rig.progress.saves);
    EXPECT_EQ(paid + 75100u, rig.progress.points[CareerType::Racer]);
    EXPECT_EQ(75100, rig.race->GetCareerPointsGained());
}

TEST(RaceEndCompletionTest, StartingTheRaceAgainAllowsAnotherEnd)
{
    RaceEndRig rig;
    rig.SetLocalResult(0, Rating::Bronze);
    rig.race->CompleteRace();
    // No Reset comes between the runs, so StartRace itself has to clear the flag. If it didn't,
    // the second CompleteRace would do nothing and raceEnds would stay at 1.
    rig.race->StartRace();
    EXPECT_FALSE(rig.race->RaceCompleteFlagSet());
    rig.race->CompleteRace();
    EXPECT_EQ(2, rig.race->raceEnds);
}

TEST(RaceEndCompletionTest, OnlyAWonLocalResultPostsTheWinEventToTheCar)
{
    const struct {
        const char* name;
        int result;  // -1 none, else the result type
        int wins;
    } cases[] = {
        {"won", 0, 1},
        {"won without a medal", 0, 1},
        {"lost", 1, 0},
        {"another mode's result", 4, 0},
        {"no result", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig;
        // The rating is None in each case, so the result type alone decides whether 1084 goes out.
        // With -1 the driver has no result at all, and the race must still complete.
        if (c.result >= 0)
            rig.SetLocalResult(c.result, Rating::None);
        rig.race->CompleteRace();
        EXPECT_EQ(c.wins, Heard(rig.carHeard.ids, 1084));
        EXPECT_EQ(1, rig.race->raceEnds);
        EXPECT_TRUE(rig.race->RaceCompleteFlagSet());
    }
}

TEST(RaceEndCompletionTest, TheWinEventReachesTheCarBeforeTheBountyIsRead)
{
    // The win action pays its bounty when it hears 1084; the total is read
    // after it.
    RaceEndRig rig;
    rig.SetLocalResult(0, Rating::Gold);
    struct PayOnWin : qx::IEventListener {
        raceendtest::ProgressDouble* progress;
        bool OnEvent(const qx::Event& event) override
        {
            // Raises the bounty while CompleteRace is still running. Had the total been read
            // before the event went out, GetBountyEarned would miss these 500.
            if (event.GetEventId() == 1084)
                progress->bounty += 500;
            return false;
        }
    } pay;
    pay.progress = &rig.progress;
    rig.carEvents->RegisterEvent(&pay);
    rig.race->CompleteRace();
    // The listener lives on this stack frame and is destroyed before the rig, so the dispatcher
    // must let go of its pointer first.
    rig.carEvents->UnregisterEvent(&pay);
    EXPECT_EQ(500, rig.race->GetBountyEarned());
}

TEST(RaceEndCompletionTest, TheLocalDriversVoiceLinesFallSilentAtTheEnd)
{
    RaceEndRig rig;
    boost::shared_ptr<car::RaycastDriver> local = boost::static_pointer_cast<car::RaycastDriver>(rig.Local());
    car::CarSoundComponent sound(true, false, L"box");
    local->SetSoundComponent(qx::componentsold::component_ptr<car::CarSoundComponent>(&sound));
    // Unmuted by hand first, so that the mute seen afterwards has to come from ending the race.
    sound.SetMuted(false);
    rig.SetLocalResult(0, Rating::Gold);
    rig.race->CompleteRace();
    EXPECT_TRUE(sound.IsMuted());
    // The driver points at a sound on this stack, which goes away before the rig does. Clearing
    // the pointer keeps the driver from reaching a destroyed component during teardown.
    local->SetSoundComponent(qx::componentsold::component_ptr<car::CarSoundComponent>());
}

TEST(RaceEndCompletionTest, TheHostEndsByTheModesRuleAndTheClientByTheHostsResult)
{
    RaceEndRig host(Kind::Career);
    host.race->CheckRaceEndConditions();
    EXPECT_EQ(0, host.race->raceEnds) << "the base rule never ends a race";
    host.SetLocalResult(0, Rating::Gold);
    host.race->CheckRaceEndConditions();
    EXPECT_EQ(0, host.race->raceEnds) << "a result alone does not end it on the host";
    host.race->endRule = true;
    host.race->CheckRaceEndConditions();
    EXPECT_EQ(1, host.race->raceEnds);

    RaceEndRig client(Kind::TwoPlayerClient);
    ASSERT_FALSE(client.race->IsHost());
    client.race->endRule = true;
    client.race->CheckRaceEndConditions();
    EXPECT_EQ(0, client.race->raceEnds) << "the client waits for the host's result";
    // The record gives the client a won result for its local driver, and the next check acts on
    // it. From there the completion runs on the client too, with the win event and here a win
    // bonus of 10000.
    client.race->ApplyResults(Record(0, Rating::Silver));
    client.race->CheckRaceEndConditions();
    EXPECT_EQ(1, client.race->raceEnds);
    EXPECT_EQ(10000, client.race->GetMultiplayerWinBonus());
    EXPECT_EQ(1, Heard(client.carHeard.ids, 1084));
}

TEST(RaceEndCompletionTest, TheClientTakesTheHostsRecordWithinTheKnownValues)
{
    // Ratings run from 0 for Gold to 3 for None and are clamped to that range: 7 becomes None, -1
    // becomes Gold. Result types aren't clamped: 0 is a win and 1 a loss, while 5, -3 or
    // 0x7FFFFFFF count as not completed. A word out of range is logged, but the result is still
    // stored.
    const struct {
        const char* name;
        int32_t type;
        int32_t rating;
        EventResultType::EventResultType expectedType;
        Rating::Rating expectedRating;
        bool logged;
    } cases[] = {
        {"won with silver", 0, 1, EventResultType::Completed, Rating::Silver, false},
        {"lost, no rating", 1, 3, EventResultType::NotCompleted, Rating::None, false},
        {"won with gold", 0, 0, EventResultType::Completed, Rating::Gold, false},
        {"another result type", 5, 2, EventResultType::NotCompleted, Rating::Bronze, true},
        {"a negative result type", -3, 2, EventResultType::NotCompleted, Rating::Bronze, true},
        {"a rating past none", 0, 7, EventResultType::Completed, Rating::None, true},
        {"a rating below gold", 0, -1, EventResultType::Completed, Rating::Gold, true},
        {"the largest words", 0x7FFFFFFF, static_cast<int32_t>(0x80000000u), EventResultType::NotCompleted,
         Rating::Gold, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig(Kind::TwoPlayerClient);
        const std::string log =
            qx::testsupport::CapturedStderr([&] { rig.race->ApplyResults(Record(c.type, c.rating)); });
        const RatedEventResult* result =
            dynamic_cast<const RatedEventResult*>(rig.race->GetEventResult(rig.Local()).get());
        ASSERT_TRUE(result);
        EXPECT_EQ(c.expectedType, result->GetResultType());
        EXPECT_EQ(c.expectedRating, result->GetRating());
        EXPECT_EQ(c.logged, log.find("ApplyResults") != std::string::npos) << log;
        EXPECT_FALSE(rig.race->GetEventResult(rig.race->GetDrivers()[1])) << "only the local driver's";
    }
}

TEST(RaceEndCompletionTest, TheHostIgnoresAResultRecord)
{
    RaceEndRig rig(Kind::TwoPlayerHost);
    rig.race->ApplyResults(Record(0, Rating::Gold));
    EXPECT_FALSE(rig.race->GetEventResult(rig.Local()));
    rig.race->CheckRaceEndConditions();
    EXPECT_EQ(0, rig.race->raceEnds);
}

TEST(RaceEndCompletionTest, TheTwoPlayerHandOverSendsTheHostsRecordThenMovesToPostRace)
{
    const struct {
        const char* name;
        Kind kind;
        bool session;
        std::vector<std::string> steps;
    } cases[] = {
        {"host", Kind::TwoPlayerHost, true, {"send result", "flow 5"}},
        {"client", Kind::TwoPlayerClient, true, {"flow 5"}},
        {"no session", Kind::TwoPlayerHost, false, {}},
        {"single player", Kind::Career, true, {}},
    };
    const HostResult record = Record(1, Rating::Bronze);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig(c.kind);
        rig.progress.session = c.session;
        // The race is given a pointer, so the record is declared outside the loop, where it
        // outlives each rig. It says lost with Bronze while the local result says won with Gold,
        // so the words sent show which of the two was used.
        rig.race->hostRecord = &record;
        rig.SetLocalResult(0, Rating::Gold);
        rig.race->CompleteRace();
        std::vector<std::string> steps;
        // The journal also holds other steps such as the save, so only the send and flow entries
        // are kept for comparing the order.
        for (const std::string& entry : rig.progress.journal)
            if (entry == "send result" || entry.compare(0, 5, "flow ") == 0)
                steps.push_back(entry);
        EXPECT_EQ(c.steps, steps);
        if (!rig.progress.sent.empty()) {
            for (int word = 0; word < HostResult::kWordCount; ++word)
                EXPECT_EQ(record.m_Words[word], rig.progress.sent[0].m_Words[word]);
        }
        if (!steps.empty()) {
            EXPECT_LT(rig.progress.IndexOf("save"), rig.progress.IndexOf("flow")) << "after the award is saved";
        }
    }
}

TEST(RaceEndCompletionTest, TheBaseRecordForThePeerIsFourZeroWords)
{
    RaceEndRig rig(Kind::TwoPlayerHost);
    // The qualified call bypasses virtual dispatch, so the base version runs whatever the test
    // race overrides.
    const HostResult record = rig.race->RaceComponent::GetAllResults();
    for (int word = 0; word < HostResult::kWordCount; ++word)
        EXPECT_EQ(0, record.m_Words[word]);
}

}  // namespace
}  // namespace event
}  // namespace zarn

// The award at the end of a race: the rating's event reward, the quick-race
// and two-player bonuses, the bounty, the career points with what unlocks
// pay on top, and the order of the steps up to the save.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RaceEndRig.h"
#include "support/Captured.h"
#include "zarn/event/race/RaceComponent.h"

namespace zarn {
namespace event {
namespace {

namespace CareerType = gamedata::CareerType;
using raceendtest::Kind;
using raceendtest::RaceEndRig;
using raceendtest::Rewards;

// Small and uneven beside the round rewards, so a total shows at once whether the bounty was
// added: a repeated gold gives 75000 + 1234 = 76234.
constexpr int32_t kBounty = 1234;
// A non-zero start separates the points held from the points gained; with a start of 0 the two
// would be equal and a mix-up would pass.
constexpr uint32_t kPointsAtStart = 5000;

// An improved rating pays the full reward of the new rating. A rating equal to or worse than the
// stored one pays a share of its own reward: three quarters for gold, half for silver or bronze.
// Fractions are dropped, so 100001 * 3 / 4 = 75000.75 pays 75000 and 20001 / 2 pays 10000.
TEST(RaceEndAwardTest, ACareerRatingPaysItsRewardInFullWhenImprovedAndAShareWhenRepeated)
{
    const struct {
        const char* name;
        // The rating stored for the event before the race; it decides between full reward and
        // share.
        Rating::Rating previous;
        Rating::Rating rating;
        // Rewards for gold, silver and bronze, in that order.
        Rewards rewards;
        int32_t reward;
    } cases[] = {
        {"first gold", Rating::None, Rating::Gold, {100000, 50000, 20000}, 100000},
        {"repeated gold: three quarters", Rating::Gold, Rating::Gold, {100000, 50000, 20000}, 75000},
        {"gold after silver: improved", Rating::Silver, Rating::Gold, {100000, 50000, 20000}, 100000},
        {"repeated gold rounds toward zero", Rating::Gold, Rating::Gold, {100001, 50000, 20000}, 75000},
        {"repeated silver of 50001: half", Rating::Silver, Rating::Silver, {100000, 50001, 20000}, 25000},
        {"first silver", Rating::None, Rating::Silver, {100000, 50001, 20000}, 50001},
        {"bronze after gold: half the bronze", Rating::Gold, Rating::Bronze, {100000, 50000, 20001}, 10000},
        {"silver after bronze: improved", Rating::Bronze, Rating::Silver, {100000, 50000, 20000}, 50000},
        {"no rating pays nothing", Rating::None, Rating::None, {100000, 50000, 20000}, 0},
        {"no rating after gold pays nothing", Rating::Gold, Rating::None, {100000, 50000, 20000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig(Kind::Career, false, c.rewards);
        rig.progress.ratings[RaceEndRig::kEventID] = c.previous;
        rig.progress.points[CareerType::Racer] = kPointsAtStart;
        rig.progress.bounty = kBounty;
        // The points must be set before this call, since the gain is measured from the value read
        // here. Set afterwards, the 5000 would not be part of the starting figure.
        rig.race->Reset();  // re-reads the points at race start
        rig.SetLocalResult(0, c.rating);
        rig.race->CompleteRace();

        EXPECT_EQ(c.reward, rig.race->GetEventReward());
        EXPECT_EQ(kBounty, rig.race->GetBountyEarned());
        EXPECT_EQ(0, rig.race->GetQuickRaceRatingBonus());
        EXPECT_EQ(0, rig.race->GetMultiplayerWinBonus());
        EXPECT_EQ(0, rig.race->GetOtherCareerPoints());
        EXPECT_EQ(c.reward + kBounty, rig.race->GetCareerPointsGained());
        // The sum is computed as unsigned because of kPointsAtStart, which is harmless here as no
        // reward in the table is negative.
        EXPECT_EQ(kPointsAtStart + c.reward + kBounty, rig.progress.points[CareerType::Racer]);
        EXPECT_EQ(0u, rig.progress.points[CareerType::Cop]) << "only the selected career is credited";
        // Better ratings have smaller values, from gold as 0 to none as 3, so the minimum is the
        // better of the two. A bronze after gold leaves gold stored, and no rating never replaces
        // a medal.
        EXPECT_EQ(std::min(c.previous, c.rating), rig.progress.ratings[RaceEndRig::kEventID]);
        // The completion is reported once, with the rating of this race and not the best one kept;
        // the size is asserted first because the next line indexes the vector.
        ASSERT_EQ(1u, rig.race->completionRatings.size());
        EXPECT_EQ(c.rating, rig.race->completionRatings[0]);
    }
}

// A result that can't be used is handled as Rating::None and logged, and the race still runs
// through to its points. The stored silver proves that such a result can't lower the best rating.
TEST(RaceEndAwardTest, AMissingUnratedOrUnknownLocalResultCountsAsNoRating)
{
    const struct {
        const char* name;
        int kind;  // 0 none, 1 unrated, 2 rated
        // Used for kind 2 alone; the other rows leave it at 0.
        int32_t rating;
        const char* logged;
    } cases[] = {
        {"no result", 0, 0, "no result"},
        {"an unrated result", 1, 0, "an unrated result"},
        {"a rating past none", 2, 9, "rating 9"},
        {"a negative rating", 2, -1, "rating -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig;
        rig.progress.ratings[RaceEndRig::kEventID] = Rating::Silver;
        rig.progress.bounty = kBounty;
        if (c.kind == 1)
            rig.SetLocalUnratedResult(0);
        // The cast carries values outside the enumerators, such as 9 and -1, into the result. With
        // kind 0 neither branch runs, so the race ends with no local result at all.
        if (c.kind == 2)
            rig.SetLocalResult(0, static_cast<Rating::Rating>(c.rating));
        // Capturing only around CompleteRace keeps messages from the setup out of the text
        // searched below.
        const std::string log = qx::testsupport::CapturedStderr([&] { rig.race->CompleteRace(); });

        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        EXPECT_EQ(0, rig.race->GetEventReward());
        EXPECT_EQ(Rating::Silver, rig.progress.ratings[RaceEndRig::kEventID]) << "the best stays";
        // The write still happens, with 3 for no rating, while the stored silver survives it. So a
        // recorded call does not mean that the best rating changed.
        EXPECT_EQ(1, rig.progress.Count("set rating 3"));
        ASSERT_EQ(1u, rig.race->completionRatings.size());
        EXPECT_EQ(Rating::None, rig.race->completionRatings[0]);
        EXPECT_EQ(static_cast<uint32_t>(kBounty), rig.progress.points[CareerType::Racer]) << "the bounty counts";
        EXPECT_FALSE(rig.race->IsCareerCompleted());
    }
}

// Four conditions must hold together: last event of its tier, last tier, no rating before, and a
// medal now. The third to sixth rows each break one of them, so a failing row points at the
// condition that was lost.
TEST(RaceEndAwardTest, TheFirstCompletionOfTheCareersLastEventCompletesTheCareer)
{
    const struct {
        const char* name;
        bool eventIsLast;
        bool tierIsLast;
        Rating::Rating previous;
        Rating::Rating rating;
        bool completed;
    } cases[] = {
        {"first bronze of the last event", true, true, Rating::None, Rating::Bronze, true},
        {"first gold of the last event", true, true, Rating::None, Rating::Gold, true},
        {"completed again", true, true, Rating::Bronze, Rating::Gold, false},
        {"no rating", true, true, Rating::None, Rating::None, false},
        {"not the last event of its tier", false, true, Rating::None, Rating::Gold, false},
        {"the last event of an earlier tier", true, false, Rating::None, Rating::Gold, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig;
        rig.PlaceInCareer(c.eventIsLast, c.tierIsLast);
        rig.progress.ratings[RaceEndRig::kEventID] = c.previous;
        rig.SetLocalResult(0, c.rating);
        rig.race->CompleteRace();
        EXPECT_EQ(c.completed, rig.race->IsCareerCompleted());
    }
    // PlaceInCareer is not called here, so the event belongs to no tier and even a first gold
    // completes nothing.
    RaceEndRig outside;
    outside.SetLocalResult(0, Rating::Gold);
    outside.race->CompleteRace();
    EXPECT_FALSE(outside.race->IsCareerCompleted()) << "an event in no tier";
}

// The flag needs a gold that was not there before and both careers complete with gold. The
// repeated gold row keeps it from being raised again on a later win of the same event.
TEST(RaceEndAwardTest, AFirstGoldThatCompletesBothCareersWithGoldSetsTheAllGoldFlag)
{
    const struct {
        const char* name;
        Rating::Rating previous;
        Rating::Rating rating;
        bool copComplete;
        bool racerComplete;
        bool allGold;
    } cases[] = {
        {"first gold completes both", Rating::Silver, Rating::Gold, true, true, true},
        {"repeated gold", Rating::Gold, Rating::Gold, true, true, false},
        {"the cop career lacks gold", Rating::Silver, Rating::Gold, false, true, false},
        {"the racer career lacks gold", Rating::None, Rating::Gold, true, false, false},
        {"silver", Rating::None, Rating::Silver, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig;
        rig.progress.ratings[RaceEndRig::kEventID] = c.previous;
        // Both answers are set by hand, independent of the ratings, so the silver row can claim
        // two complete careers and still show that this race must itself bring the gold.
        rig.progress.copCompleteWithGold = c.copComplete;
        rig.progress.racerCompleteWithGold = c.racerComplete;
        rig.SetLocalResult(0, c.rating);
        rig.race->CompleteRace();
        EXPECT_EQ(c.allGold, rig.race->IsAllGold());
    }
}

TEST(RaceEndAwardTest, ATutorialRaceAwardsNoRatingButItsBounty)
{
    RaceEndRig rig;
    rig.race->tutorial = true;
    rig.progress.bounty = kBounty;
    rig.SetLocalResult(0, Rating::Gold);
    rig.race->CompleteRace();
    EXPECT_EQ(0, rig.race->GetEventReward());
    EXPECT_EQ(-1, rig.progress.IndexOf("set rating"));
    EXPECT_TRUE(rig.race->completionRatings.empty());
    EXPECT_EQ(kBounty, rig.race->GetCareerPointsGained());
    EXPECT_EQ(static_cast<uint32_t>(kBounty), rig.progress.points[CareerType::Racer]);
}

// Type 0 is the won result; a medal with type 1 or 2 pays no bonus. The bonus goes to the selected
// career with the bounty, so a gold win credits 5000 + 1234 = 6234 to the cop side.
TEST(RaceEndAwardTest, AQuickRaceWonPaysTheBonusOfItsRatingAndNoEventReward)
{
    const struct {
        const char* name;
        int32_t type;
        Rating::Rating rating;
        // When false, the rating column is ignored and the result is set without one.
        bool rated;
        int32_t bonus;
    } cases[] = {
        {"gold", 0, Rating::Gold, true, 5000},
        {"silver", 0, Rating::Silver, true, 3000},
        {"bronze", 0, Rating::Bronze, true, 1000},
        {"won without a medal", 0, Rating::None, true, 0},
        {"won, unrated", 0, Rating::Gold, false, 0},
        {"not won, silver", 2, Rating::Silver, true, 0},
        {"not won, gold", 1, Rating::Gold, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig(Kind::QuickRace);
        rig.progress.selected = CareerType::Cop;
        rig.progress.bounty = kBounty;
        if (c.rated)
            rig.SetLocalResult(c.type, c.rating);
        else
            rig.SetLocalUnratedResult(c.type);
        rig.race->CompleteRace();
        EXPECT_EQ(c.bonus, rig.race->GetQuickRaceRatingBonus());
        EXPECT_EQ(0, rig.race->GetEventReward());
        EXPECT_EQ(-1, rig.progress.IndexOf("set rating")) << "a quick race keeps no rating";
        EXPECT_TRUE(rig.race->completionRatings.empty());
        EXPECT_EQ(static_cast<uint32_t>(c.bonus + kBounty), rig.progress.points[CareerType::Cop]);
        EXPECT_EQ(0, rig.race->GetOtherCareerPoints());
    }
}

TEST(RaceEndAwardTest, ATwoPlayerWinPostsEndedThenWonAndCreditsTheLocalSide)
{
    const struct {
        const char* name;
        bool localIsCop;
        int32_t type;
        bool won;
    } cases[] = {
        {"racer wins", false, 0, true},
        {"cop wins", true, 0, true},
        {"racer loses", false, 1, false},
        {"cop loses", true, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig(Kind::TwoPlayerHost, c.localIsCop);
        // The selected career is the other side: the local side is what
        // counts.
        rig.progress.selected = c.localIsCop ? CareerType::Racer : CareerType::Cop;
        rig.progress.bounty = kBounty;
        // The loser gets gold too, which shows that the win bonus depends on the result type and
        // not on the rating.
        rig.SetLocalResult(c.type, Rating::Gold);
        rig.race->CompleteRace();

        const std::vector<int> expected = c.won ? std::vector<int>{1091, 1092} : std::vector<int>{1091};
        std::vector<int> heard;
        // Other messages may reach the driver as well; they are skipped, while the order of these
        // two is kept, so won before ended would fail.
        for (int id : rig.driverHeard.ids)
            if (id == 1091 || id == 1092)
                heard.push_back(id);
        EXPECT_EQ(expected, heard);
        const int32_t bonus = c.won ? 10000 : 0;
        EXPECT_EQ(bonus, rig.race->GetMultiplayerWinBonus());
        EXPECT_EQ(0, rig.race->GetEventReward());
        const CareerType::CareerType side = c.localIsCop ? CareerType::Cop : CareerType::Racer;
        EXPECT_EQ(static_cast<uint32_t>(bonus + kBounty), rig.progress.points[side]);
        EXPECT_EQ(0u, rig.progress.points[rig.progress.selected]);
    }
}

// One pass runs the progression and achievement updates twice, and a pass that paid anything is
// followed by another. The loop therefore ends with a pass that pays nothing, which is why even a
// race without unlocks counts one pass.
TEST(RaceEndAwardTest, UnlockPaymentsRepeatThePassesAndShowAsOtherPoints)
{
    const struct {
        const char* name;
        // One entry is used up per run of the pair, two per pass. With {500, 0, 200} the first
        // pass takes 500 and 0, the second takes 200, and the third finds nothing: three passes
        // and 700 points.
        std::vector<uint32_t> payments;
        int passes;
        int32_t other;
    } cases[] = {
        {"nothing unlocked", {}, 1, 0},
        {"one unlock", {500}, 2, 500},
        {"an unlock that unlocks another", {500, 0, 200}, 3, 700},
        {"paid in the second run of a pass", {0, 300}, 2, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig;
        rig.progress.unlockPayments = c.payments;
        rig.progress.points[CareerType::Racer] = kPointsAtStart;
        rig.progress.bounty = kBounty;
        rig.race->Reset();
        rig.SetLocalResult(0, Rating::Gold);
        rig.race->CompleteRace();

        EXPECT_EQ(2 * c.passes, rig.progress.progressionUpdates) << "each pass runs the pair twice";
        EXPECT_EQ(2 * c.passes, rig.progress.achievementUpdates);
        EXPECT_EQ(2 * c.passes, rig.progress.commits);
        EXPECT_EQ(c.other, rig.race->GetOtherCareerPoints());
        EXPECT_EQ(100000 + kBounty + c.other, rig.race->GetCareerPointsGained());
        EXPECT_EQ(kPointsAtStart + 100000 + kBounty + c.other, rig.progress.points[CareerType::Racer]);
    }
}

// The cap on passes is what ends the loop when content keeps paying. At one point per run, 32
// passes of two runs give 64 updates and 64 other points.
TEST(RaceEndAwardTest, UnlocksThatNeverStopPayingEndAfterThirtyTwoPassesWithALogLine)
{
    RaceEndRig rig;
    rig.progress.thenEach = 1;
    rig.SetLocalResult(0, Rating::None);
    const std::string log = qx::testsupport::CapturedStderr([&] { rig.race->CompleteRace(); });
    EXPECT_EQ(2 * RaceComponent::kMaxProgressionPasses, rig.progress.progressionUpdates);
    EXPECT_NE(std::string::npos, log.find("32 progression passes")) << log;
    EXPECT_EQ(2 * RaceComponent::kMaxProgressionPasses, rig.race->GetOtherCareerPoints());
    EXPECT_EQ(1, rig.progress.saves) << "and the race still saves";
}

TEST(RaceEndAwardTest, TheStepsRunInOrderAndTheSaveComesLast)
{
    RaceEndRig rig;
    // One payment makes two passes, hence the four progression, achievements, commit groups in the
    // expected journal.
    rig.progress.unlockPayments = {100};
    rig.SetLocalResult(0, Rating::Silver);
    rig.race->CompleteRace();
    // The rating is stored before the driver actions and the points are set before the first
    // progression run; a save any earlier would miss what the unlocks pay.
    const std::vector<std::string> expected = {
        "set rating 1", "driver actions", "set points 2",
        "progression", "achievements", "commit", "progression", "achievements", "commit",
        "progression", "achievements", "commit", "progression", "achievements", "commit",
        "save",
    };
    EXPECT_EQ(expected, rig.progress.journal);
    ASSERT_EQ(1u, rig.progress.saved.size());
    EXPECT_EQ(50000u + 100u, rig.progress.saved[0][CareerType::Racer]) << "the save holds the final points";
}

// The total is held between 0 and the largest uint32_t instead of wrapping, and the gain reports
// what really changed: 100 - 5000 stops at 0 for a gain of -100, and the second row gains 255, not
// two thousand million.
TEST(RaceEndAwardTest, PointsStayWithinTheirRangeWhateverTheContentPays)
{
    const struct {
        const char* name;
        uint32_t start;
        Rewards rewards;
        uint32_t points;
    } cases[] = {
        {"a negative reward leaves no points", 100, {-5000, 0, 0}, 0},
        {"a reward past the top stops at the top", 0xFFFFFF00u, {2000000000, 0, 0}, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaceEndRig rig(Kind::Career, false, c.rewards);
        rig.progress.points[CareerType::Racer] = c.start;
        rig.race->Reset();
        rig.SetLocalResult(0, Rating::Gold);
        rig.race->CompleteRace();
        EXPECT_EQ(c.points, rig.progress.points[CareerType::Racer]);
        // Widening to 64 bits keeps the difference signed; in uint32_t, 0 - 100 would wrap to a
        // huge positive number.
        EXPECT_EQ(static_cast<int64_t>(c.points) - c.start, rig.race->GetCareerPointsGained());
    }
}

}  // namespace
}  // namespace event
}  // namespace zarn

/*
 * Tests the achievements that count an action, from the event through the count to the points paid
 * into a career. Events raise a count in memory, Commit writes it to the save and pays for the
 * levels reached since the last commit, and Reset goes back to the saved count. The gadget variant
 * counts in the same way but takes success notices, filtered by gadget and by whose gadget it was.
 * The tests set rewards and requirements before committing, and read the points from the save's
 * root to see what was really stored.
 */
#include "zarn/gamedata/achievements/ActionAchievement.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "qx/BaseEvent.h"
#include "qx/serialization/Database.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "zarn/gamedata/records/CareerPoints.h"

namespace {

using qx::serialization::Object;
using zarn::gamedata::ReadCareerPoints;
using zarn::gamedata::achievements::ActionAchievement;
using zarn::gamedata::achievements::PowerupSuccessAchievement;
namespace Ids = zarn::gamedata::AchievementID;
namespace Careers = zarn::gamedata::CareerType;

// These ids are template arguments of the kinds below, so they must be compile-time constants.
const int kNearMiss = 1068;
const int kTutorialDone = 1090;

using NearMiss = ActionAchievement<kNearMiss, 5>;
using Tutorial = ActionAchievement<kTutorialDone, 1>;
using SpikeStrip = PowerupSuccessAchievement<5, 5>;

// A save with an empty "Achievements" object, as the set leaves it.
class ActionAchievementTest : public ::testing::Test {
protected:
    // The object is created from the database in the initialiser list, which works because
    // m_Database is declared first.
    ActionAchievementTest() : m_Achievements(m_Database.CreateObject())
    {
        m_Database.GetRoot().Set(qx::String(L"Achievements"), m_Achievements);
    }

    // Sets up a kind the way the tests need it: one reward for each requirement, in ascending
    // order of level, and then the binding to the save.
    template <typename Kind>
    void Bind(Kind& kind, std::initializer_list<int> rewards, std::initializer_list<int> requirements)
    {
        kind.SetRewards(rewards);
        kind.SetRequirements(requirements);
        kind.Initialize(m_Achievements);
    }

    // Each event must be counted yet return false, which means that it is not consumed.
    void NearMisses(NearMiss& kind, int count)
    {
        const qx::Event nearMiss(kNearMiss);
        for (int i = 0; i < count; ++i)
            EXPECT_FALSE(kind.OnEvent(nearMiss));
    }

    // Reads the save and not the achievement, so points show up here after a commit and not
    // before.
    unsigned int Points(Careers::CareerType career) { return ReadCareerPoints(m_Database.GetRoot(), career); }

    qx::serialization::Database m_Database;
    Object m_Achievements;
};


TEST_F(ActionAchievementTest, CountJumpingTwoThresholdsPaysBothLevelsIntoItsCareer) {
    NearMiss kind(nullptr, Careers::Racer, Ids::NearMiss, L"NEARMISS");
    Bind(kind, {1000, 2500, 5000, 10000, 20000}, {10, 25, 50, 100, 200});
    // 30 passes the thresholds 10 and 25 in one go, so one commit owes 1000 and 2500, together
    // 3500.
    NearMisses(kind, 30);
    // An event with the next id must leave the count at 30.
    EXPECT_FALSE(kind.OnEvent(qx::Event(kNearMiss + 1)));
    EXPECT_EQ(2, kind.GetLevel());
    EXPECT_EQ(0, kind.GetCommittedCount());

    kind.Commit();
    EXPECT_EQ(3500u, Points(Careers::Racer));
    EXPECT_EQ(0u, Points(Careers::Cop));
    // The default of -1 would show a missing field, which a default of 0 could not tell from a
    // stored zero.
    EXPECT_EQ(30, kind.GetData().Get<int>(qx::String(L"Count"), -1));

    // Nothing new: written again, paid nothing.
    kind.Commit();
    EXPECT_EQ(3500u, Points(Careers::Racer));
}

TEST_F(ActionAchievementTest, ResetDropsTheUncommittedCount) {
    NearMiss kind(nullptr, Careers::Cop, Ids::NearMiss, L"NEARMISS");
    Bind(kind, {1000, 2500, 5000, 10000, 20000}, {10, 25, 50, 100, 200});
    NearMisses(kind, 12);
    kind.Commit();
    // The count is now 52, enough for level 3. The reset takes it back to the committed 12, so the
    // second commit finds no new level and the points stay at 1000.
    NearMisses(kind, 40);
    kind.Reset();
    EXPECT_EQ(12, kind.GetCount());
    EXPECT_EQ(1, kind.GetLevel());
    kind.Commit();
    EXPECT_EQ(1000u, Points(Careers::Cop));
}

TEST_F(ActionAchievementTest, SecondTutorialCountsButPaysNothingMore) {
    Tutorial kind(nullptr, Careers::Cop, Ids::TutorialLawbreaker, L"TUTORIAL");
    Bind(kind, {5000}, {1});
    // The single threshold is 1. The second race raises the count to 2 but the level stays at 1,
    // so the reward is paid once.
    for (int race = 0; race < 2; ++race) {
        kind.OnEvent(qx::Event(kTutorialDone));
        kind.Commit();
    }
    EXPECT_EQ(2, kind.GetCount());
    EXPECT_EQ(1, kind.GetLevel());
    EXPECT_EQ(2, kind.GetData().Get<int>(qx::String(L"Count"), -1));
    EXPECT_EQ(5000u, Points(Careers::Cop));
}

TEST_F(ActionAchievementTest, SavedCountReloadsAndDamagedCountsReadAsNone) {
    struct SavedCase {
        const char* name;
        int stored;
        int count;
    };
    // A stored 60 comes back as it is, while a negative count is read as 0.
    const SavedCase cases[] = {{"Kept", 60, 60}, {"Negative", -5, 0}};
    for (const SavedCase& c : cases) {
        qx::serialization::Database database;
        Object achievements = database.CreateObject();
        database.GetRoot().Set(qx::String(L"Achievements"), achievements);
        {
            // Lives in a scope of its own, so the save is all that the second achievement can get
            // the count from.
            NearMiss first(nullptr, Careers::Cop, Ids::NearMiss, L"NEARMISS");
            first.Initialize(achievements);
            // Written straight into the save object, since counting events and committing could
            // not produce a negative number.
            first.GetData().Set(qx::String(L"Count"), c.stored);
        }
        NearMiss again(nullptr, Careers::Cop, Ids::NearMiss, L"NEARMISS");
        again.SetRequirements({10, 25, 50, 100, 200});
        again.Initialize(achievements);
        EXPECT_EQ(c.count, again.GetCount()) << c.name;
        // The committed count starts from the loaded value too, not from 0.
        EXPECT_EQ(c.count, again.GetCommittedCount()) << c.name;
    }
}

TEST_F(ActionAchievementTest, GadgetSuccessCountsOnlyTheLocalPlayersOwnGadget) {
    // The kind's first template argument is the gadget, here 5, and the second the number of
    // levels. Of the three calls, just the one with gadget 5 and the local player's flag counts.
    SpikeStrip kind(nullptr, Careers::Cop, Ids::SpikeStripOilSlick, L"SPIKESTRIP_OILSLICK");
    Bind(kind, {1000, 2500, 5000, 10000, 50000}, {5, 10, 25, 50, 100});
    EXPECT_FALSE(kind.OnPowerupSuccess(5, true));
    EXPECT_FALSE(kind.OnPowerupSuccess(5, false));
    EXPECT_FALSE(kind.OnPowerupSuccess(1, true));
    EXPECT_EQ(1, kind.GetCount());
}

// Another class under the success notice's id, as a mode's event could be.
const wchar_t kOtherSuccessName[] = L"_OtherSuccess";
using OtherEventOfTheSuccessId = qx::BaseEvent<zarn::powerups::kPowerUpSuccessEventId, &kOtherSuccessName>;

// The notices as the player's driver posts them: only the success of the
// local player's own gadget counts, whatever else shares its id or gadget.
TEST_F(ActionAchievementTest, GadgetSuccessNoticesReachTheCountThroughTheEvent)
{
    namespace P = zarn::powerups;
    // Each row builds its own notice, and std::function lets rows post different event classes.
    // The last row has the success id but another class, so matching the id alone is not enough to
    // read a gadget from the event.
    const struct {
        const char* name;
        std::function<bool(SpikeStrip&)> post;
        int count;
    } cases[] = {
        {"OwnSpikeStripOfTheLocalPlayer", [](SpikeStrip& k) { return k.OnEvent(P::PowerUpSuccessEvent(P::SpikeStrip, true)); }, 1},
        {"AnotherDriversSpikeStrip", [](SpikeStrip& k) { return k.OnEvent(P::PowerUpSuccessEvent(P::SpikeStrip, false)); }, 0},
        {"TheLocalPlayersOilSlick", [](SpikeStrip& k) { return k.OnEvent(P::PowerUpSuccessEvent(P::OilSlick, true)); }, 0},
        {"AFailureOfTheSpikeStrip", [](SpikeStrip& k) { return k.OnEvent(P::PowerUpFailureEvent(P::SpikeStrip, true)); }, 0},
        {"HitByASpikeStrip", [](SpikeStrip& k) { return k.OnEvent(P::HitByPowerUpEvent(P::SpikeStrip, true)); }, 0},
        {"AnotherClassOfTheSuccessId", [](SpikeStrip& k) { return k.OnEvent(OtherEventOfTheSuccessId()); }, 0},
    };
    for (const auto& c : cases) {
        // A new save for each row makes the count start at 0, so the expected count comes from
        // that one notice.
        qx::serialization::Database database;
        Object achievements = database.CreateObject();
        database.GetRoot().Set(qx::String(L"Achievements"), achievements);
        SpikeStrip kind(nullptr, Careers::Cop, Ids::SpikeStripOilSlick, L"SPIKESTRIP_OILSLICK");
        kind.SetRequirements({5, 10, 25, 50, 100});
        kind.Initialize(achievements);
        EXPECT_FALSE(c.post(kind)) << c.name << ": never consumed";
        EXPECT_EQ(c.count, kind.GetCount()) << c.name;
    }
}

TEST_F(ActionAchievementTest, GrantPutsTheCountOnTheNextRequirement) {
    NearMiss kind(nullptr, Careers::Cop, Ids::NearMiss, L"NEARMISS");
    Bind(kind, {1000, 2500, 5000, 10000, 20000}, {10, 25, 50, 100, 200});
    kind.GrantLevel();
    EXPECT_EQ(10, kind.GetCount());
    // 200 is the requirement of the top level, so the grant after it has no next level and leaves
    // the count alone.
    kind.SetSuccessCount(200.0f);
    kind.GrantLevel();
    EXPECT_EQ(200, kind.GetCount());
    // NaN has no int value, so it is taken as a count of 0.
    kind.SetSuccessCount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(0, kind.GetCount());
}

}  // namespace

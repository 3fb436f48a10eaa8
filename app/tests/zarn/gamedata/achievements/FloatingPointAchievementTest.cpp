/*
 * Checks the achievements that measure an amount: distance, top speed, nitro time, drift time and
 * career points. Bind gives each one its rewards, requirements, save object and a shared FakeRace.
 * The tests then change the fake car, call UpdateEvent with a time in milliseconds and read the
 * value. Commit writes that value and pays the levels crossed, while Reset goes back to what was
 * saved. The bounty achievement takes its value from the career points in the save root instead of
 * the race.
 */
#include "zarn/gamedata/achievements/FloatingPointAchievement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qx/serialization/Database.h"
#include "zarn/gamedata/records/CareerPoints.h"

namespace {

using qx::serialization::Object;
using zarn::gamedata::ReadCareerPoints;
using zarn::gamedata::achievements::BountyAchievement;
using zarn::gamedata::achievements::DistanceAchievement;
using zarn::gamedata::achievements::DriftAchievement;
using zarn::gamedata::achievements::NitrousAchievement;
using zarn::gamedata::achievements::RaceProbe;
using zarn::gamedata::achievements::TopSpeedAchievement;
namespace Ids = zarn::gamedata::AchievementID;
namespace Careers = zarn::gamedata::CareerType;

// The player's car as the test sets it.
class FakeRace : public RaceProbe {
public:
    bool HasDriver() const override { return m_Driver; }
    bool IsInRaceState() const override { return m_InRace; }
    bool IsInTutorial() const override { return m_Tutorial; }
    bool IsNitroActive() const override { return m_Nitro; }
    bool HasWheelOnGround() const override { return m_OnGround; }
    float GetSpeed() const override { return m_Speed; }
    float GetSpeedScale() const override { return m_Scale; }
    void GetCarPosition(float (&position)[3]) const override
    {
        // Copies the three floats into the caller's array, so later moves do not change a position
        // that was already read.
        for (int k = 0; k < 3; ++k)
            position[k] = m_Position[k];
    }

    void MoveTo(float x, float y, float z)
    {
        m_Position[0] = x;
        m_Position[1] = y;
        m_Position[2] = z;
    }

    bool m_Driver = true;
    bool m_InRace = true;
    bool m_Tutorial = false;
    bool m_Nitro = false;
    bool m_OnGround = true;
    float m_Speed = 0.0f;
    // Top speed is divided by this scale: 79 / 0.79 is 100, and times 3.6 that gives the 360
    // expected below.
    float m_Scale = 0.79f;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
};

class FloatingPointAchievementTest : public ::testing::Test {
protected:
    // The raw FakeRace goes straight into the shared pointer, which owns it from then on. The save
    // object needs m_Database, which is declared first.
    FloatingPointAchievementTest() : m_Achievements(m_Database.CreateObject()), m_Race(new FakeRace)
    {
        m_Database.GetRoot().Set(qx::String(L"Achievements"), m_Achievements);
    }

    // T has to match the value type of the kind, so callers write 25000.0 for the distance and
    // 100.0f for the times. StartRace comes last, and from then on changes to m_Race are what the
    // kind sees.
    template <typename Kind, typename T>
    void Bind(Kind& kind, std::initializer_list<T> requirements)
    {
        kind.SetRewards({1000, 2500, 5000, 10000, 50000});
        kind.SetRequirements(requirements);
        kind.Initialize(m_Achievements);
        kind.StartRace(m_Race);
    }

    unsigned int Points(Careers::CareerType career) { return ReadCareerPoints(m_Database.GetRoot(), career); }

    qx::serialization::Database m_Database;
    Object m_Achievements;
    boost::shared_ptr<FakeRace> m_Race;
};

using Distance = DistanceAchievement<5>;

TEST_F(FloatingPointAchievementTest, DistanceCountsTheGroundPlaneFromTheSecondSample) {
    Distance kind(nullptr, Careers::Cop, Ids::Distance, L"DISTANCE");
    Bind(kind, {25000.0, 50000.0, 100000.0, 250000.0, 500000.0});
    m_Race->MoveTo(100.0f, 0.0f, 100.0f);
    kind.UpdateEvent(33);
    // The first sample has no earlier position to measure from, so it adds nothing, although the
    // car stands away from the origin.
    EXPECT_DOUBLE_EQ(0.0, kind.GetValue());
    m_Race->MoveTo(103.0f, 50.0f, 104.0f);
    kind.UpdateEvent(33);
    // The car moved 3 in x and 4 in z, and the root of 9 + 16 is 5. The climb of 50 in y is left
    // out.
    EXPECT_DOUBLE_EQ(5.0, kind.GetValue());
    // Outside the race state nothing is sampled, and the last position stays.
    m_Race->m_InRace = false;
    m_Race->MoveTo(500.0f, 0.0f, 104.0f);
    kind.UpdateEvent(33);
    EXPECT_DOUBLE_EQ(5.0, kind.GetValue());
    m_Race->m_InRace = true;
    m_Race->MoveTo(103.0f, 0.0f, 114.0f);
    kind.UpdateEvent(33);
    // Measured from the last sampled point, x 103 and z 104, the car moved 10 in z, so 5 becomes
    // 15. Had the position at x 500 been sampled, the total would be far higher.
    EXPECT_DOUBLE_EQ(15.0, kind.GetValue());
    m_Race->m_Driver = false;
    m_Race->MoveTo(0.0f, 0.0f, 0.0f);
    kind.UpdateEvent(33);
    // Without a driver the jump to the origin must not be sampled either.
    EXPECT_DOUBLE_EQ(15.0, kind.GetValue());
}

TEST_F(FloatingPointAchievementTest, DistanceIgnoresTheJumpBackToTheStartAfterARestart) {
    Distance kind(nullptr, Careers::Racer, Ids::Distance, L"DISTANCE");
    Bind(kind, {25000.0, 50000.0, 100000.0, 250000.0, 500000.0});
    m_Race->MoveTo(0.0f, 0.0f, 0.0f);
    kind.UpdateEvent(33);
    m_Race->MoveTo(0.0f, 0.0f, 30000.0f);
    kind.UpdateEvent(33);
    // 30000 passes the first requirement of 25000 but not the second of 50000.
    EXPECT_EQ(1, kind.GetLevel());
    // Reset must forget the last position as well as the value. Otherwise the move back to the
    // start would add 30000 again, and the Commit below would pay 1000 points for it.
    kind.Reset();
    m_Race->MoveTo(0.0f, 0.0f, 0.0f);
    kind.UpdateEvent(33);
    EXPECT_DOUBLE_EQ(0.0, kind.GetValue());
    kind.Commit();
    EXPECT_EQ(0u, Points(Careers::Racer));
}

TEST_F(FloatingPointAchievementTest, TopSpeedSamplesOnlyRacingOnTheGround) {
    struct SpeedCase {
        const char* name;
        bool tutorial;
        bool inRace;
        bool onGround;
        bool driver;
        float scale;
        float expected;
    };
    // Each row after the first changes one condition, and each such change alone must keep the
    // value at 0. The zero scale matters because dividing by it would give an infinite speed.
    const SpeedCase cases[] = {
        {"Racing", false, true, true, true, 0.79f, 360.0f},
        {"Tutorial", true, true, true, true, 0.79f, 0.0f},
        {"Intro", false, false, true, true, 0.79f, 0.0f},
        {"Airborne", false, true, false, true, 0.79f, 0.0f},
        {"DriverGone", false, true, true, false, 0.79f, 0.0f},
        {"ZeroScale", false, true, true, true, 0.0f, 0.0f},
    };
    for (const SpeedCase& c : cases) {
        // A new achievement for each case keeps the top speed of one row out of the next.
        TopSpeedAchievement<5> kind(nullptr, Careers::Cop, Ids::Speed, L"SPEED");
        Bind(kind, {288.0f, 320.0f, 360.0f, 400.0f, 440.0f});
        m_Race->m_Tutorial = c.tutorial;
        m_Race->m_InRace = c.inRace;
        m_Race->m_OnGround = c.onGround;
        m_Race->m_Driver = c.driver;
        m_Race->m_Scale = c.scale;
        m_Race->m_Speed = 79.0f;
        kind.UpdateEvent(33);
        // The slower second sample, about 45.6 after scaling, must not replace the 360 already
        // reached.
        m_Race->m_Speed = 10.0f;
        kind.UpdateEvent(33);
        EXPECT_NEAR(c.expected, kind.GetValue(), 0.01f) << c.name;
    }
}

TEST_F(FloatingPointAchievementTest, NitroAndDriftAddTheirSeconds) {
    NitrousAchievement<5> nitro(nullptr, Careers::Cop, Ids::Nitrous, L"NITROUS");
    Bind(nitro, {100.0f, 250.0f, 500.0f, 1000.0f, 2000.0f});
    DriftAchievement<5> drift(nullptr, Careers::Cop, Ids::Drift, L"DRIFT");
    Bind(drift, {25.0f, 50.0f, 100.0f, 250.0f, 500.0f});
    // Neither nitro nor a drift is active yet, so this half second must not count for either kind.
    nitro.UpdateEvent(500);
    drift.UpdateEvent(500);
    EXPECT_FLOAT_EQ(0.0f, nitro.GetValue());
    EXPECT_FLOAT_EQ(0.0f, drift.GetValue());

    m_Race->m_Nitro = true;
    // Event 1066 begins a drift and 1067 ends it. Of the two drift updates that follow, the one
    // between the events counts, so 500 ms give 0.5 seconds.
    EXPECT_FALSE(drift.OnEvent(qx::Event(1066)));
    nitro.UpdateEvent(500);
    drift.UpdateEvent(500);
    drift.OnEvent(qx::Event(1067));
    drift.UpdateEvent(500);
    EXPECT_FLOAT_EQ(0.5f, nitro.GetValue());
    EXPECT_FLOAT_EQ(0.5f, drift.GetValue());

    drift.OnEvent(qx::Event(1066));
    // Nothing was committed, so Reset takes the value back to 0. It also ends the drift that was
    // still open, or later updates would go on adding time.
    drift.Reset();
    EXPECT_FALSE(drift.IsDrifting());
    EXPECT_FLOAT_EQ(0.0f, drift.GetValue());
}

TEST_F(FloatingPointAchievementTest, CommitPaysCrossedLevelsAndWritesTheValue) {
    NitrousAchievement<5> kind(nullptr, Careers::Racer, Ids::Nitrous, L"NITROUS");
    Bind(kind, {100.0f, 250.0f, 500.0f, 1000.0f, 2000.0f});
    // 260 passes the requirements 100 and 250, so Commit pays 1000 + 2500 = 3500. The second
    // Commit finds no new level.
    kind.SetSuccessCount(260.0f);
    kind.Commit();
    EXPECT_EQ(3500u, Points(Careers::Racer));
    EXPECT_FLOAT_EQ(260.0f, kind.GetData().Get<float>(qx::String(L"Value"), -1.0f));
    kind.Commit();
    EXPECT_EQ(3500u, Points(Careers::Racer));

    // A second achievement with the same id and key, bound to the same save object, must read back
    // the 260 and work out level 2 from it.
    NitrousAchievement<5> again(nullptr, Careers::Racer, Ids::Nitrous, L"NITROUS");
    again.SetRequirements({100.0f, 250.0f, 500.0f, 1000.0f, 2000.0f});
    again.Initialize(m_Achievements);
    EXPECT_FLOAT_EQ(260.0f, again.GetCommittedValue());
    EXPECT_EQ(2, again.GetLevel());
}

TEST_F(FloatingPointAchievementTest, DamagedValuesReadAsNone) {
    // NaN needs a case of its own: every ordered comparison with it is false, so a check for
    // values below zero does not catch it.
    const float damaged[] = {-5.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float value : damaged) {
        NitrousAchievement<5> kind(nullptr, Careers::Cop, Ids::Nitrous, L"NITROUS");
        Bind(kind, {100.0f, 250.0f, 500.0f, 1000.0f, 2000.0f});
        kind.GetData().Set(qx::String(L"Value"), value);
        kind.Reset();
        EXPECT_FLOAT_EQ(0.0f, kind.GetValue()) << value;
        kind.SetSuccessCount(value);
        EXPECT_FLOAT_EQ(0.0f, kind.GetValue()) << value;
    }
    BountyAchievement<5> bounty(nullptr, Careers::Cop, Ids::Bounty, L"BOUNTY");
    // The bounty value is an int, and converting a float beyond its range is undefined in C++. The
    // amount therefore has to be held to the largest int.
    bounty.SetSuccessCount(1.0e12f);
    EXPECT_EQ(std::numeric_limits<int>::max(), bounty.GetValue());
}

TEST_F(FloatingPointAchievementTest, BountyFollowsThePointsAndGrantRaisesThemOnly) {
    BountyAchievement<5> kind(nullptr, Careers::Racer, Ids::Bounty, L"BOUNTY");
    kind.SetRewards({3000, 8000, 15000, 25000, 100000});
    kind.SetRequirements({300000, 800000, 1500000, 2500000, 6000000});
    kind.Initialize(m_Achievements);
    m_Database.GetRoot().Set(qx::String(L"RacerCareerPoints"), 900000u);
    kind.UpdateProgression();
    EXPECT_EQ(900000, kind.GetValue());
    // 900000 lies between the second requirement, 800000, and the third, 1500000.
    EXPECT_EQ(2, kind.GetLevel());

    // Granting raises the saved points to the requirement of the next level, 1500000. The value
    // held by the achievement stays at 900000.
    kind.GrantLevel();
    EXPECT_EQ(1500000u, Points(Careers::Racer));
    EXPECT_EQ(900000, kind.GetValue());
    // Points beyond the next requirement are never lowered.
    m_Database.GetRoot().Set(qx::String(L"RacerCareerPoints"), 2000000u);
    kind.GrantLevel();
    EXPECT_EQ(2000000u, Points(Careers::Racer));

    // 7000000 is past the last requirement of 6000000, so no next level is left and granting must
    // change nothing. The cop points stay 0 throughout.
    m_Database.GetRoot().Set(qx::String(L"RacerCareerPoints"), 7000000u);
    kind.UpdateProgression();
    kind.GrantLevel();
    EXPECT_EQ(7000000u, Points(Careers::Racer));
    EXPECT_EQ(0u, Points(Careers::Cop));
}

}  // namespace

/*
 * Drives tier progression through the manager that ProgressionFixture supplies: a test sets
 * ratings and career points, calls UpdateProgression and compares the announced unlocks by type.
 * Announcements pile up until ResetNewUnlocks clears their type, so steps within a test build on
 * the ones before.
 */
#include "zarn/gamedata/TierProgression.h"

#include <gtest/gtest.h>

#include "ProgressionFixture.h"

namespace zarn {
namespace gamedata {
namespace {

namespace sb = qx::serialization;

class TierProgressionTest : public ProgressionFixture {};

TEST_F(TierProgressionTest, AMetTierRequirementGivesOneUnlockAndOpensItsEvents)
{
    m_Manager->SetEventRating(L"cop_e1", Rating::Bronze);
    m_Manager->UpdateProgression();
    EXPECT_FALSE(m_Manager->HasNewUnlocks(kAll)) << "one of two required events";

    m_Manager->SetEventRating(L"cop_e2", Rating::Silver);
    m_Manager->UpdateProgression();
    // Bronze on the first event and Silver on the second are enough, so cop_t2 counts Bronze. The
    // same update opens its event cop_e3.
    EXPECT_EQ(NewUnlocks(ProgressionType::Tiers), IdSet{"cop_t2"});
    EXPECT_EQ(NewUnlocks(ProgressionType::Events), IdSet{"cop_e3"});
    EXPECT_EQ(NewUnlocks(kAll), (IdSet{"cop_t2", "cop_e3"}));
    EXPECT_EQ(m_Manager->GetTierProgression()->GetMaxTierUnlockIndex(CareerType::Cop), 1u);

    m_Manager->UpdateProgression();
    EXPECT_EQ(NewUnlocks(kAll), (IdSet{"cop_t2", "cop_e3"})) << "nothing is announced twice";
    m_Manager->ResetNewUnlocks(ProgressionType::Tiers);
    EXPECT_EQ(NewUnlocks(kAll), IdSet{"cop_e3"});
}


TEST_F(TierProgressionTest, ATierNeedsItsMedalAndItsRank)
{
    m_Manager->SetEventRating(L"cop_e1", Rating::Gold);
    m_Manager->SetEventRating(L"cop_e2", Rating::Gold);
    m_Manager->UpdateProgression();
    // The two Golds have opened cop_t2 and cop_e3; clearing them leaves the steps below with just
    // what they add.
    m_Manager->ResetNewUnlocks(kAll);

    const struct {
        const char* name;
        int rating;
        uint32_t points;
        IdSet announced;
    } steps[] = {
        {"SilverIsNotGold", Rating::Silver, 0, {}},
        {"GoldWithoutTheRank", Rating::Gold, 0, {}},
        {"TheRankOpensTierEventAndCar", Rating::Gold, 100, {"c1", "cop_t3", "cop_e4", "cop_car1"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        m_Manager->SetEventRating(L"cop_e3", step.rating);
        m_Manager->SetCareerPoints(step.points, CareerType::Cop);
        // In the last step 100 points reach rank c1, and this single update carries on from there
        // to the tier, its event and the car.
        m_Manager->UpdateProgression();
        EXPECT_EQ(NewUnlocks(kAll), step.announced);
    }
    EXPECT_EQ(NewUnlocks(ProgressionType::Cars), IdSet{"cop_car1"});
    EXPECT_TRUE(m_Manager->HasNewUnlocks(ProgressionType::Cars));
    m_Manager->ResetNewUnlocks(ProgressionType::Cars);
    EXPECT_FALSE(m_Manager->HasNewUnlocks(ProgressionType::Cars));
    EXPECT_TRUE(m_Manager->HasNewUnlocks(ProgressionType::Tiers));
}


TEST_F(TierProgressionTest, TierSelectionsFollowTheirCareer)
{
    EXPECT_EQ(m_Manager->GetSelectedTierID(CareerType::Cop), L"cop_t1");
    EXPECT_EQ(m_Manager->GetSelectedTierID(CareerType::Racer), L"racer_t1");
    m_Manager->SetSelectedTierID(L"cop_t2", CareerType::Cop);
    // Both selects for neither career here: cop_t2 stays selected and the racer selection is
    // untouched.
    m_Manager->SetSelectedTierID(L"cop_t3", CareerType::Both);
    EXPECT_EQ(m_Manager->GetSelectedTierID(CareerType::Cop), L"cop_t2");
    EXPECT_EQ(m_Manager->GetSelectedTierID(CareerType::Racer), L"racer_t1");
    // Indexes count from 0 within the tier's own career.
    EXPECT_EQ(m_Manager->GetTierIndexInCareer(L"cop_t3"), 2);
    EXPECT_EQ(m_Manager->GetTierIndexInCareer(L"racer_t1"), 0);
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn

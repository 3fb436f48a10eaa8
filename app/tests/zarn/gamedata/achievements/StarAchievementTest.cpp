/*
 * Checks an achievement whose stars follow the worst rating among the events of one tier. The
 * ratings come from a source function that is set for the whole class, and the fixture answers it
 * from m_Ratings. UpdateProgression asks the source and sets the level. Commit pays the new stars
 * and saves the level, and Reset reads the saved level back.
 */
#include "zarn/gamedata/achievements/StarAchievement.h"

#include <gtest/gtest.h>

#include "qx/serialization/Database.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/records/CareerPoints.h"

namespace {

using qx::serialization::Object;
using zarn::gamedata::ReadCareerPoints;
using zarn::gamedata::achievements::StarAchievement;
namespace Ids = zarn::gamedata::AchievementID;
namespace Careers = zarn::gamedata::CareerType;
namespace Rating = zarn::event::Rating;

// A save and the ratings of one tier, as the test sets them.
class StarAchievementTest : public ::testing::Test {
protected:
    StarAchievementTest() : m_Achievements(m_Database.CreateObject())
    {
        m_Database.GetRoot().Set(qx::String(L"Achievements"), m_Achievements);
        // The source is shared by the whole class and captures this fixture. The destructor has to
        // clear it, or a later call would reach a fixture that no longer exists.
        StarAchievement::SetTierRatingSource(
            [this](Careers::CareerType, int tier, StarAchievement::RatingList& ratings) {
                // Tier 1 is the one known tier. For any other index the answer is false and the
                // list is left untouched.
                if (tier != 1 || !m_HasTier)
                    return false;
                ratings = m_Ratings;
                return true;
            });
    }
    ~StarAchievementTest() override { StarAchievement::SetTierRatingSource(StarAchievement::TierRatingSource()); }

    void Bind(StarAchievement& kind)
    {
        kind.SetRewards({10000, 20000, 75000});
        kind.Initialize(m_Achievements);
    }

    qx::serialization::Database m_Database;
    Object m_Achievements;
    bool m_HasTier = true;
    StarAchievement::RatingList m_Ratings;
};

TEST_F(StarAchievementTest, StarsFollowTheWorstRatingOfTheTier) {
    struct StarCase {
        const char* name;
        StarAchievement::RatingList ratings;
        int level;
    };
    // An empty tier has no rating to pull the stars down, so it gives all 3. One unrated event is
    // enough to give 0, even next to a gold.
    const StarCase cases[] = {
        {"NoEvents", {}, 3},
        {"AllGold", {Rating::Gold, Rating::Gold}, 3},
        {"WorstSilver", {Rating::Gold, Rating::Silver}, 2},
        {"WorstBronze", {Rating::Bronze, Rating::Silver}, 1},
        {"OneUnrated", {Rating::Gold, Rating::None}, 0},
        {"BrokenRating", {Rating::Gold, 7}, 2},
    };
    for (const StarCase& c : cases) {
        StarAchievement kind(nullptr, Careers::Cop, Ids::Tier2Rating, L"TIER2_RATING", 1);
        Bind(kind);
        // Starting from 2 shows that the update can move the level both up to 3 and down to 1 or
        // 0.
        kind.SetSuccessCount(2.0f);
        m_Ratings = c.ratings;
        kind.UpdateProgression();
        EXPECT_EQ(c.level, kind.GetLevel()) << c.name;
    }
}

TEST_F(StarAchievementTest, MissingTierKeepsTheStars) {
    // The source does not know tier 0, so the update has nothing to go by and must leave the level
    // at 1.
    StarAchievement kind(nullptr, Careers::Cop, Ids::Tier1Rating, L"TIER1_RATING", 0);
    Bind(kind);
    kind.SetSuccessCount(1.0f);
    kind.UpdateProgression();
    EXPECT_EQ(1, kind.GetLevel());
}

TEST_F(StarAchievementTest, CommitPaysNewStarsAndWritesOnlyThen) {
    StarAchievement kind(nullptr, Careers::Racer, Ids::Tier2Rating, L"TIER2_RATING", 1);
    Bind(kind);
    // No star has been earned yet, so this Commit must not even create the field in the save.
    kind.Commit();
    EXPECT_FALSE(kind.GetData().HasField(qx::String(L"AwardedLevel")));
    m_Ratings = {Rating::Silver};
    kind.UpdateProgression();
    kind.Commit();
    // Silver brings two stars at once, and both are paid: 10000 + 20000.
    EXPECT_EQ(30000u, ReadCareerPoints(m_Database.GetRoot(), Careers::Racer));
    EXPECT_EQ(2, kind.GetAwardedLevel());
    EXPECT_EQ(2, kind.GetData().Get<int>(qx::String(L"AwardedLevel"), -1));
    m_Ratings = {Rating::Gold};
    kind.UpdateProgression();
    kind.Commit();
    // Gold adds the third star alone, 75000 on top of the 30000 already paid.
    EXPECT_EQ(105000u, ReadCareerPoints(m_Database.GetRoot(), Careers::Racer));
}

TEST_F(StarAchievementTest, SavedLevelReloadsWithinItsRange) {
    struct SavedCase {
        const char* name;
        int stored;
        int level;
    };
    const SavedCase cases[] = {{"Kept", 2, 2}, {"Negative", -1, 0}, {"TooHigh", 12, 3}};
    for (const SavedCase& c : cases) {
        StarAchievement kind(nullptr, Careers::Cop, Ids::Tier2Rating, L"TIER2_RATING", 1);
        Bind(kind);
        // Written straight into the save, past the achievement, so that Reset has to deal with the
        // raw number: -1 becomes 0 and 12 becomes 3.
        kind.GetData().Set(qx::String(L"AwardedLevel"), c.stored);
        kind.Reset();
        EXPECT_EQ(c.level, kind.GetLevel()) << c.name;
        EXPECT_EQ(c.level, kind.GetAwardedLevel()) << c.name;
    }
    // This one is never bound, so its three levels and their requirements do not depend on a save.
    // Level 4 is past the end and answers 0.
    StarAchievement kind(nullptr, Careers::Cop, Ids::Tier2Rating, L"TIER2_RATING", 1);
    EXPECT_EQ(3, kind.GetMaxLevel());
    EXPECT_EQ(2, kind.GetRequirements(2));
    EXPECT_EQ(0, kind.GetRequirements(4));
}

}  // namespace

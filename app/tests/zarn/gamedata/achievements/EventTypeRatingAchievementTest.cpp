/*
 * Checks an achievement whose level is the best rating carried by completion events of one class.
 * The fixture keeps a save in memory and binds the achievement to its Achievements object. The
 * tests pass ratings in through OnEvent and read the level back. Commit then turns newly reached
 * levels into career points in the save root, and Reset returns to the saved level.
 */
#include "zarn/gamedata/achievements/EventTypeRatingAchievement.h"

#include <gtest/gtest.h>

#include "qx/serialization/Database.h"
#include "zarn/gamedata/records/CareerPoints.h"

namespace {

using qx::serialization::Object;
using zarn::gamedata::ReadCareerPoints;
namespace Ids = zarn::gamedata::AchievementID;
namespace Careers = zarn::gamedata::CareerType;
namespace Rating = zarn::event::Rating;

// Two completion classes sharing one id, as the chase modes do.
template <int Tag>
class Completion : public qx::Event {
public:
    explicit Completion(int rating) : qx::Event(1085), m_Rating(rating) {}
    Rating::Rating GetRating() const { return static_cast<Rating::Rating>(m_Rating); }

private:
    // Held as a plain int so that a test can also send numbers that are no named rating, such as 7
    // and -1.
    int m_Rating;
};

using Interceptor = Completion<0>;
using Sirenrun = Completion<1>;
using InterceptorRating = zarn::gamedata::achievements::EventTypeRatingAchievement<Interceptor>;

class EventTypeRatingAchievementTest : public ::testing::Test {
protected:
    // The save object comes from m_Database, so m_Database has to stay declared before
    // m_Achievements.
    EventTypeRatingAchievementTest()
        : m_Achievements(m_Database.CreateObject()),
          m_Kind(nullptr, Careers::Cop, Ids::EventInterceptor, L"EVENT_INTERCEPTOR")
    {
        m_Database.GetRoot().Set(qx::String(L"Achievements"), m_Achievements);
        m_Kind.SetRewards({1000, 2000, 3000});
        m_Kind.Initialize(m_Achievements);
    }

    unsigned int Points() { return ReadCareerPoints(m_Database.GetRoot(), Careers::Cop); }

    qx::serialization::Database m_Database;
    Object m_Achievements;
    InterceptorRating m_Kind;
};

TEST_F(EventTypeRatingAchievementTest, BestRatingIsKeptAndGoldTopsIt) {
    struct Step {
        int rating;
        int level;
    };
    // Silver, then bronze keeps silver; an unknown rating counts as none;
    // gold raises it to the top.
    const Step steps[] = {{Rating::Silver, 2}, {Rating::Bronze, 2}, {Rating::None, 2}, {7, 2}, {-1, 2}, {Rating::Gold, 3}};
    // All steps run on the same achievement, so each expected level depends on the steps before
    // it. Silver sets 2, and the next four ratings must leave it there.
    for (const Step& s : steps) {
        EXPECT_FALSE(m_Kind.OnEvent(Interceptor(s.rating)));
        EXPECT_EQ(s.level, m_Kind.GetLevel()) << "rating " << s.rating;
    }
}

TEST_F(EventTypeRatingAchievementTest, OtherClassWithTheSameIdIsIgnored) {
    EXPECT_FALSE(m_Kind.OnEvent(Sirenrun(Rating::Gold)));
    // A bare event with id 1085 is not an Interceptor, so a matching id alone must not count.
    EXPECT_FALSE(m_Kind.OnEvent(qx::Event(1085)));
    EXPECT_EQ(0, m_Kind.GetLevel());
}

TEST_F(EventTypeRatingAchievementTest, CommitPaysEachNewLevelOnceAndSavesTheLevel) {
    m_Kind.OnEvent(Interceptor(Rating::Bronze));
    m_Kind.Commit();
    EXPECT_EQ(1000u, Points());
    m_Kind.OnEvent(Interceptor(Rating::Gold));
    m_Kind.Commit();
    m_Kind.Commit();
    // Bronze paid 1000. Gold then pays both levels above it, 2000 + 3000, which makes 6000, and
    // the second Commit in a row adds nothing.
    EXPECT_EQ(6000u, Points());
    EXPECT_EQ(3, m_Kind.GetData().Get<int>(qx::String(L"BestRating"), -1));
}

TEST_F(EventTypeRatingAchievementTest, ResetReloadsAndClampsTheSavedLevel) {
    struct SavedCase {
        const char* name;
        int stored;
        int level;
    };
    const SavedCase cases[] = {{"Silver", 2, 2}, {"AboveGold", 9, 3}, {"Negative", -4, 0}};
    for (const SavedCase& c : cases) {
        m_Kind.GetData().Set(qx::String(L"BestRating"), c.stored);
        // Gold lifts the level to 3 without a Commit, so Reset has to drop it again. The stored 9
        // comes back as 3 and the stored -4 as 0.
        m_Kind.OnEvent(Interceptor(Rating::Gold));
        m_Kind.Reset();
        EXPECT_EQ(c.level, m_Kind.GetLevel()) << c.name;
        EXPECT_EQ(c.level, m_Kind.GetAwardedLevel()) << c.name;
    }
}

}  // namespace

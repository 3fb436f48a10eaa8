/*
 * Checks how RankProgression turns career points into unlocked ranks, on a small game of two
 * careers. LoadProgression reads the ranks, InitProgression unlocks those already reached without
 * announcing them, UpdateProgression unlocks and announces newly reached ones, and
 * ResetProgression forgets the unlocks. The tests steer it by writing m_Points, which the
 * progression reads through the function given to its constructor, so changed points take effect
 * at the next Init or Update call.
 */
#include "zarn/gamedata/RankProgression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "support/Captured.h"

namespace zarn {
namespace gamedata {
namespace {

// Four cop ranks and three racer ranks over a points table the tests set.
class RankProgressionTest : public ContentFixture {
protected:
    // InitProgression is left to the tests, so that they can set points first and choose between a
    // silent Init and an announcing Update.
    void SetUp() override
    {
        ContentFixture::SetUp();
        AddCareer({"cop", 1, {{"c0", 0}, {"c1", 100}, {"c2", 200}, {"c3", 300}}, {}, {}});
        AddCareer({"racer", 0, {{"r0", 0}, {"r1", 50}, {"r2", 5000}}, {}, {}});
        AddGame("cop", "racer");
        m_Game = LoadGame();
        ASSERT_NE(m_Game, nullptr);
        // The function looks the points up at call time. operator[] gives 0 for a career no test
        // has set, which is why ranks of 0 points are reached from the start.
        m_Progression.reset(new RankProgression(ProgressionType::Ranks, m_Game,
                                                [this](CareerType::CareerType career) { return m_Points[career]; }));
        m_Progression->LoadProgression();
    }

    // The ids of the new-unlock entries, sorted (their order carries no meaning).
    std::vector<std::string> Announced() const
    {
        std::vector<std::string> ids;
        for (const auto& unlock : m_Progression->GetNewUnlocks()) {
            EXPECT_EQ(unlock->GetProgressionType(), ProgressionType::Ranks);
            ids.push_back(N(unlock->GetID()));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::vector<std::string> Unlocked() const
    {
        std::vector<std::string> ids;
        for (const char* id : {"c0", "c1", "c2", "c3", "r0", "r1", "r2"}) {
            if (m_Progression->IsRankUnlocked(W(id)))
                ids.push_back(id);
        }
        return ids;
    }

    GameDescriptionComponent* m_Game = nullptr;
    std::map<int, uint32_t> m_Points;
    // Declared after m_Points so that it is destroyed before the map its points function reads.
    std::unique_ptr<RankProgression> m_Progression;
};

TEST_F(RankProgressionTest, EachCareerNumbersItsOwnRanksInListOrder)
{
    const struct {
        const char* id;
        int index;
        bool cop;
        int required;
    } expected[] = {{"c0", 0, true, 0},    {"c1", 1, true, 100},  {"c2", 2, true, 200},    {"c3", 3, true, 300},
                    {"r0", 0, false, 0},   {"r1", 1, false, 50},  {"r2", 2, false, 5000}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(m_Progression->GetRankIndex(W(e.id)), e.index);
        const RankProgression::RankInfoPtr& info = m_Progression->GetRankInfo(W(e.id));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->m_IsCopRank, e.cop);
        EXPECT_EQ(info->m_CareerPointsRequired, e.required);
    }
    EXPECT_EQ(m_Progression->GetProgressionType(), ProgressionType::Ranks);
}

TEST_F(RankProgressionTest, AnIdThatNamesNoRankIsNeitherIndexedNorUnlocked)
{
    m_Progression->InitProgression();
    EXPECT_FALSE(m_Progression->GetRankInfo(W("retired_rank")));
    EXPECT_EQ(m_Progression->GetRankIndex(W("retired_rank")), RankProgression::kNoRank);
    EXPECT_FALSE(m_Progression->IsRankUnlocked(W("retired_rank")));
    // c0 needs 0 points and is unlocked by now, so the refusal of C0 shows that ids are compared
    // with their case.
    EXPECT_FALSE(m_Progression->IsRankUnlocked(W("C0")));
}

TEST_F(RankProgressionTest, InitUnlocksEveryRankReachedWithoutAnnouncingAny)
{
    m_Points[CareerType::Cop] = 300;
    m_Points[CareerType::Racer] = 49;
    m_Progression->InitProgression();
    EXPECT_EQ(Unlocked(), std::vector<std::string>({"c0", "c1", "c2", "c3", "r0"}));
    EXPECT_TRUE(m_Progression->GetNewUnlocks().empty());
}

TEST_F(RankProgressionTest, RanksUnlockAtExactlyTheirPointsAndEveryRankCrossedIsAnnouncedOnce)
{
    m_Progression->InitProgression();
    EXPECT_EQ(Unlocked(), std::vector<std::string>({"c0", "r0"}));

    m_Points[CareerType::Cop] = 99;
    m_Progression->UpdateProgression();
    EXPECT_TRUE(Announced().empty());

    m_Points[CareerType::Cop] = 100;
    m_Progression->UpdateProgression();
    EXPECT_EQ(Announced(), std::vector<std::string>({"c1"}));

    // One race over three requirements at once: three entries.
    m_Points[CareerType::Cop] = 350;
    m_Points[CareerType::Racer] = 50;
    m_Progression->UpdateProgression();
    // Nothing has cleared the list, so c1 from the earlier update is still in it; 350 cop points
    // add c2 and c3, and 50 racer points add r1.
    EXPECT_EQ(Announced(), std::vector<std::string>({"c1", "c2", "c3", "r1"}));

    m_Progression->UpdateProgression();
    EXPECT_EQ(m_Progression->GetNewUnlocks().size(), 4u);
}

TEST_F(RankProgressionTest, PointsAtOrAbove2To31StillReachEveryRank)
{
    // As signed 32-bit numbers the last two would be -2147483648 and -1, below even the 0 points
    // of c0, so a signed comparison would unlock nothing.
    const uint32_t points[] = {2147483647u, 2147483648u, 4294967295u};
    for (const uint32_t p : points) {
        SCOPED_TRACE(p);
        m_Progression->ResetProgression();
        // ResetProgression keeps announcements, so without this the second round would list the
        // ids twice. As no Init follows the reset, the update below announces c0 and r0 as well.
        m_Progression->GetNewUnlocks().clear();
        m_Points[CareerType::Cop] = p;
        m_Points[CareerType::Racer] = p;
        m_Progression->UpdateProgression();
        EXPECT_EQ(Announced(), std::vector<std::string>({"c0", "c1", "c2", "c3", "r0", "r1", "r2"}));
        m_Progression->InitProgression();
        EXPECT_EQ(Unlocked().size(), 7u);
    }
}

TEST_F(RankProgressionTest, TheHighestReachedIndexIsCountedPerCareer)
{
    m_Progression->InitProgression();
    EXPECT_EQ(m_Progression->GetMaxRankUnlockIndex(CareerType::Cop), 0u);
    m_Progression->ResetProgression();
    // No rank is unlocked here and the answer is still 0, so 0 can mean the first rank or none.
    EXPECT_EQ(m_Progression->GetMaxRankUnlockIndex(CareerType::Cop), 0u);

    m_Points[CareerType::Cop] = 250;
    m_Points[CareerType::Racer] = 6000;
    m_Progression->InitProgression();
    EXPECT_EQ(m_Progression->GetMaxRankUnlockIndex(CareerType::Cop), 2u);
    EXPECT_EQ(m_Progression->GetMaxRankUnlockIndex(CareerType::Racer), 2u);
    // Anything but 1 is the racer career.
    EXPECT_EQ(m_Progression->GetMaxRankUnlockIndex(CareerType::Both), 2u);
    m_Points[CareerType::Racer] = 0;
    m_Progression->ResetProgression();
    m_Progression->InitProgression();
    // The cop points are still 250, which would give 2, so this 0 comes from the racer career.
    EXPECT_EQ(m_Progression->GetMaxRankUnlockIndex(CareerType::Both), 0u);
}

TEST_F(RankProgressionTest, ResetForgetsEveryRankUntilTheNextInitKeepingAnnouncements)
{
    m_Points[CareerType::Cop] = 150;
    m_Progression->InitProgression();
    // c0 and c1 were unlocked silently at 150 points, so this update has nothing to announce and
    // c2 is the sole entry after 200.
    m_Progression->UpdateProgression();
    m_Points[CareerType::Cop] = 200;
    m_Progression->UpdateProgression();
    ASSERT_EQ(Announced(), std::vector<std::string>({"c2"}));

    m_Progression->ResetProgression();
    EXPECT_TRUE(Unlocked().empty());
    EXPECT_EQ(Announced(), std::vector<std::string>({"c2"}));

    // The save's points are gone with the progress: ranks of 0 points again.
    m_Points.clear();
    m_Progression->InitProgression();
    EXPECT_EQ(Unlocked(), std::vector<std::string>({"c0", "r0"}));
}

TEST_F(RankProgressionTest, WithoutContentOrPointsThereAreNoRanksAndNoPoints)
{
    RankProgression empty(ProgressionType::Ranks, nullptr, RankProgression::CareerPointsSource());
    // With no game the load logs a line and leaves no ranks, and the calls that follow must cope
    // with having neither ranks nor a points function.
    const std::string log = qx::testsupport::CapturedStderr([&] { empty.LoadProgression(); });
    EXPECT_NE(log.find("no game description"), std::string::npos) << log;
    empty.InitProgression();
    empty.UpdateProgression();
    EXPECT_TRUE(empty.GetNewUnlocks().empty());
    EXPECT_EQ(empty.GetMaxRankUnlockIndex(CareerType::Cop), 0u);

    RankProgression pointless(ProgressionType::Ranks, m_Game, RankProgression::CareerPointsSource());
    pointless.LoadProgression();
    pointless.InitProgression();
    // Without a points function the points count as 0: enough for c0, not for c1 at 100.
    EXPECT_TRUE(pointless.IsRankUnlocked(W("c0")));
    EXPECT_FALSE(pointless.IsRankUnlocked(W("c1")));
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn

/*
 * Drives an achievement set through its public calls against a Database the fixture owns. Events
 * handed to OnEvent only gather progress; Commit then pays the selected career's new levels into
 * the save as career points, lists and logs each id the first time, and asks for a progression
 * update. The fixture's callbacks read m_Career and m_InRace whenever the set calls them, so a
 * test switches career or leaves the race by assigning a member between two calls. Points are read
 * back from the save, while levels are asked of the set.
 */
#include "zarn/gamedata/Achievements.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "qx/serialization/Database.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/gamedata/records/CareerPoints.h"

namespace {

using qx::serialization::Object;
using zarn::gamedata::Achievements;
using zarn::gamedata::AchievementsContext;
using zarn::gamedata::ReadCareerPoints;
namespace Ids = zarn::gamedata::AchievementID;
namespace Careers = zarn::gamedata::CareerType;

// Posted as plain events by number: the first moves Ids::NearMiss in the selected career, the
// second Ids::TutorialLawbreaker in the cop's.
const int kNearMiss = 1068;
const int kTutorialDone = 1090;

// A set bound to a fresh save, with the career, the race state and what it
// reports under the test's control.
class AchievementsTest : public ::testing::Test {
protected:
    // The context goes in before Initialize, because Initialize reaches the save through
    // m_SaveDatabase to create or load the entries. The lambdas capture the fixture itself, so
    // they see its current members and not the values held at construction.
    AchievementsTest()
    {
        AchievementsContext context;
        context.m_SaveDatabase = [this]() { return &m_Database; };
        context.m_SelectedCareer = [this]() { return m_Career; };
        context.m_IsInRaceState = [this]() { return m_InRace; };
        context.m_UpdateProgression = [this]() { ++m_ProgressionUpdates; };
        context.m_LogAnalytics = [this](const qx::String& label) { m_Labels.push_back(label); };
        m_Set.SetContext(context);
        m_Set.Initialize();
    }

    // OnEvent is expected to return false whether or not the event counts, so this helper also
    // serves the tests whose events are ignored.
    void Post(int id, int times)
    {
        const qx::Event event(id);
        for (int i = 0; i < times; ++i)
            EXPECT_FALSE(m_Set.OnEvent(event));
    }

    // Reads the save and not the set, so a nonzero answer shows that points were really written.
    unsigned int Points(Careers::CareerType career) { return ReadCareerPoints(m_Database.GetRoot(), career); }
    Object SavedAchievements() { return m_Database.GetRoot().Get<Object>(qx::String(L"Achievements")); }

    qx::serialization::Database m_Database;
    Careers::CareerType m_Career = Careers::Racer;
    bool m_InRace = true;
    int m_ProgressionUpdates = 0;
    std::vector<qx::String> m_Labels;
    // Declared last so that it is destroyed first, while the database and the other members its
    // callbacks refer to still exist.
    Achievements m_Set;
};

TEST_F(AchievementsTest, HoldsEveryIdOncePerCareerAndSavesEachUnderItsKey) {
    ASSERT_EQ(48u, m_Set.GetAchievements().size());
    // Keyed by career and id together, since an id such as NearMiss exists once for the cop and
    // once for the racer; ids alone would collide.
    std::set<std::pair<int, int>> seen;
    for (const auto& achievement : m_Set.GetAchievements()) {
        EXPECT_TRUE(seen.insert({achievement->GetCareer(), achievement->GetIdentifier()}).second)
            << achievement->GetIdentifier();
        EXPECT_FALSE(achievement->GetData().IsNull()) << achievement->GetIdentifier();
        EXPECT_EQ(0, achievement->GetLevel());
    }
    EXPECT_EQ(48u, seen.size());
    const Object cop = SavedAchievements().Get<Object>(qx::String(L"Cop"));
    const Object racer = SavedAchievements().Get<Object>(qx::String(L"Racer"));
    // The tutorial entry belongs to the cop alone, so the same key must be missing from the
    // racer's object.
    EXPECT_FALSE(cop.Get<Object>(qx::String(L"TUTORIAL")).IsNull());
    EXPECT_FALSE(racer.Get<Object>(qx::String(L"LAWBREAKER")).IsNull());
    EXPECT_TRUE(racer.Get<Object>(qx::String(L"TUTORIAL")).IsNull());
}

TEST_F(AchievementsTest, NearMissesInTheRaceArePaidAndReportedOnceAtCommit) {
    Post(kNearMiss, 30);
    // Thirty events are already past two levels here, yet nothing is paid before Commit.
    EXPECT_EQ(0u, Points(Careers::Racer));
    m_Set.Commit();
    // Both levels are paid in one commit: 10 near misses earn level 1 for 1000 points and 25 earn
    // level 2 for 2500 more, so 30 give 3500. The single label names only the highest level
    // reached.
    EXPECT_EQ(3500u, Points(Careers::Racer));
    EXPECT_EQ(0u, Points(Careers::Cop));
    EXPECT_EQ(2, m_Set.GetAchievementLevel(Ids::NearMiss, Careers::Racer));
    EXPECT_EQ(0, m_Set.GetAchievementLevel(Ids::NearMiss, Careers::Cop));
    ASSERT_EQ(1u, m_Set.GetReportedAchievements().size());
    EXPECT_EQ(Ids::NearMiss, m_Set.GetReportedAchievements()[0]);
    ASSERT_EQ(1u, m_Labels.size());
    EXPECT_TRUE(m_Labels[0] == L"Lv2 NEARMISS");
    EXPECT_EQ(1, m_ProgressionUpdates);

    // The race end commits again when its rewards moved the points.
    m_Set.Commit();
    EXPECT_EQ(3500u, Points(Careers::Racer));
    EXPECT_EQ(1u, m_Labels.size());
}

TEST_F(AchievementsTest, EventsOutsideTheRaceStateAreIgnoredButTheTutorialsEnd) {
    m_Career = Careers::Cop;
    m_InRace = false;
    // Had these counted, the cop would hold 3500 points more than the 5000 the tutorial pays, so
    // the final sum checks both halves of the rule.
    Post(kNearMiss, 30);
    Post(kTutorialDone, 1);
    m_Set.Commit();
    EXPECT_EQ(0, m_Set.GetAchievementLevel(Ids::NearMiss, Careers::Cop));
    EXPECT_EQ(1, m_Set.GetAchievementLevel(Ids::TutorialLawbreaker, Careers::Cop));
    EXPECT_EQ(5000u, Points(Careers::Cop));
}

TEST_F(AchievementsTest, ResetDropsWhatWasNotCommittedInBothCareers) {
    Post(kNearMiss, 12);
    m_Set.Commit();
    // Together with the 12 already committed this makes 52, past the 25 that level 2 needs. If
    // Reset kept any career's pending count, the level below would be higher than 1.
    Post(kNearMiss, 40);
    // Reset runs with the cop selected, to show that it also drops the racer's pending events.
    m_Career = Careers::Cop;
    m_Set.Reset();
    m_Career = Careers::Racer;
    EXPECT_EQ(1, m_Set.GetAchievementLevel(Ids::NearMiss, Careers::Racer));
    m_Set.Commit();
    EXPECT_EQ(1000u, Points(Careers::Racer));
}

TEST_F(AchievementsTest, OnlyTheSelectedCareerCountsAndCommits) {
    m_Career = Careers::Cop;
    Post(kNearMiss, 10);
    m_Career = Careers::Racer;
    // The cop's ten events are pending during this commit. They are neither paid to the racer nor
    // lost: the cop's own commit below still finds them and pays 1000.
    m_Set.Commit();
    EXPECT_EQ(0u, Points(Careers::Racer));
    EXPECT_EQ(0u, Points(Careers::Cop));
    m_Career = Careers::Cop;
    m_Set.Commit();
    EXPECT_EQ(1000u, Points(Careers::Cop));
}

TEST_F(AchievementsTest, SameIdIsReportedOnceAcrossCareersAndLevels) {
    Post(kNearMiss, 10);
    m_Set.Commit();
    m_Career = Careers::Cop;
    // The cop starts from zero and passes two levels in one commit, so all 3500 points are paid
    // although the id, already reported for the racer, gives no second label.
    Post(kNearMiss, 30);
    m_Set.Commit();
    EXPECT_EQ(1u, m_Set.GetReportedAchievements().size());
    EXPECT_EQ(1u, m_Labels.size());
    EXPECT_EQ(3500u, Points(Careers::Cop));
}

// Both event types carry the id 1085 and differ only in the event name given as template argument,
// so matching by id alone would count the wrong one.
TEST_F(AchievementsTest, RatedEventsUseTheModesClassAndShortLabel) {
    using InterceptorWon =
        zarn::event::RaceCompletionEvent<1085, &zarn::event::_WinInterceptorEventName>;
    using SirenrunWon = zarn::event::RaceCompletionEvent<1085, &zarn::event::_WinSirenrunEventName>;
    m_Career = Careers::Cop;
    // The racer's chase shares the id but is not the cop's event.
    EXPECT_FALSE(m_Set.OnEvent(SirenrunWon(zarn::event::Rating::Gold)));
    m_Set.Commit();
    EXPECT_EQ(0, m_Set.GetAchievementLevel(Ids::EventInterceptor, Careers::Cop));
    // One gold win reaches level 3 at once, and the commit pays 6000 points for it.
    EXPECT_FALSE(m_Set.OnEvent(InterceptorWon(zarn::event::Rating::Gold)));
    m_Set.Commit();
    EXPECT_EQ(3, m_Set.GetAchievementLevel(Ids::EventInterceptor, Careers::Cop));
    EXPECT_EQ(6000u, Points(Careers::Cop));
    ASSERT_EQ(1u, m_Labels.size());
    EXPECT_TRUE(m_Labels[0] == L"Lv3 INTER_SRN");
}

TEST_F(AchievementsTest, LookupsAnswerLockedForWhatTheSetDoesNotHold) {
    EXPECT_EQ(5, m_Set.GetMaxAchievementLevel(Ids::NearMiss, Careers::Cop));
    EXPECT_EQ(1, m_Set.GetMaxAchievementLevel(Ids::TutorialLawbreaker, Careers::Cop));
    // Levels count from 1 here: the second level of NearMiss needs 25.
    EXPECT_FLOAT_EQ(25.0f, m_Set.GetAchievementRequirement(Ids::NearMiss, 2, Careers::Racer));
    EXPECT_FLOAT_EQ(500000.0f, m_Set.GetAchievementRequirement(Ids::Distance, 5, Careers::Cop));
    EXPECT_FLOAT_EQ(2.0f, m_Set.GetAchievementRequirement(Ids::Tier1Rating, 2, Careers::Cop));
    // An id outside the set must answer zero from each lookup, and so must a career value that is
    // neither Cop nor Racer, as in the last check.
    const auto unknown = static_cast<Ids::AchievementID>(99);
    EXPECT_EQ(0, m_Set.GetAchievementLevel(unknown, Careers::Cop));
    EXPECT_EQ(0, m_Set.GetMaxAchievementLevel(unknown, Careers::Cop));
    EXPECT_FLOAT_EQ(0.0f, m_Set.GetAchievementRequirement(unknown, 1, Careers::Cop));
    EXPECT_FLOAT_EQ(0.0f, m_Set.GetAchievementRequirement(Ids::NearMiss, 1, static_cast<Careers::CareerType>(3)));
}

TEST_F(AchievementsTest, EraseThenInitializeReloadsZeroes) {
    Post(kNearMiss, 30);
    m_Set.Commit();
    // Erase removes the whole saved object, so a new Initialize is needed before the career
    // entries exist again.
    m_Set.Erase();
    EXPECT_TRUE(SavedAchievements().IsNull());
    m_Set.Initialize();
    EXPECT_FALSE(SavedAchievements().Get<Object>(qx::String(L"Racer")).IsNull());
    EXPECT_EQ(0, m_Set.GetAchievementLevel(Ids::NearMiss, Careers::Racer));
}

TEST_F(AchievementsTest, SavedStateReloadsAndOutOfRangeValuesAreClamped) {
    // An Object refers to data inside the database, so the values set through it are what the
    // second set loads.
    const Object racer = SavedAchievements().Get<Object>(qx::String(L"Racer"));
    racer.Get<Object>(qx::String(L"NEARMISS")).Set(qx::String(L"Count"), 60);
    racer.Get<Object>(qx::String(L"TIER1_RATING")).Set(qx::String(L"AwardedLevel"), 9);
    racer.Get<Object>(qx::String(L"EVENT_APB_ROADRACE")).Set(qx::String(L"BestRating"), -4);
    racer.Get<Object>(qx::String(L"DRIFT")).Set(qx::String(L"Value"), -30.0f);
    // An entry under a name no achievement has is left alone.
    racer.Set(qx::String(L"UNKNOWN"), 7);
    Achievements again;
    // Only the save callback is given: loading and the level lookups below get by without the
    // others.
    AchievementsContext context;
    context.m_SaveDatabase = [this]() { return &m_Database; };
    again.SetContext(context);
    again.Initialize();
    // The level follows from the stored count of 60, with no event posted. The stored awarded
    // level 9 is held to the top level 3, and the negative rating and drift value read as level 0.
    EXPECT_EQ(3, again.GetAchievementLevel(Ids::NearMiss, Careers::Racer));
    EXPECT_EQ(3, again.GetAchievementLevel(Ids::Tier1Rating, Careers::Racer));
    EXPECT_EQ(0, again.GetAchievementLevel(Ids::EventApbRoadRace, Careers::Racer));
    EXPECT_EQ(0, again.GetAchievementLevel(Ids::Drift, Careers::Racer));
    EXPECT_EQ(7, racer.Get<int>(qx::String(L"UNKNOWN"), 0));
}

TEST_F(AchievementsTest, CompletionMaskFollowsEachCareer) {
    EXPECT_EQ(0, m_Set.CheckAllAchievementsComplete());
    // Ten million is beyond the largest need, such as the 500000 of Distance level 5, so one value
    // completes each achievement. With the cop's alone filled, the mask must hold the cop's bit
    // and not the racer's.
    for (const auto& achievement : m_Set.GetAchievements()) {
        if (achievement->GetCareer() == Careers::Cop)
            achievement->SetSuccessCount(1.0e7f);
    }
    EXPECT_EQ(Careers::Cop, m_Set.CheckAllAchievementsComplete());
    for (const auto& achievement : m_Set.GetAchievements())
        achievement->SetSuccessCount(1.0e7f);
    EXPECT_EQ(Careers::Cop | Careers::Racer, m_Set.CheckAllAchievementsComplete());
}

TEST_F(AchievementsTest, IncrementRaisesBothCareersOneLevel) {
    // Levels rise directly, without events or a Commit.
    m_Set.IncrementAllAchievementLevels();
    EXPECT_EQ(1, m_Set.GetAchievementLevel(Ids::NearMiss, Careers::Cop));
    EXPECT_EQ(1, m_Set.GetAchievementLevel(Ids::Drift, Careers::Racer));
    EXPECT_EQ(1, m_Set.GetAchievementLevel(Ids::Tier2Rating, Careers::Racer));
    // The bounty raises the points; its level follows at the next progression.
    EXPECT_EQ(300000u, Points(Careers::Cop));
    // The racer is the selected career, so only the racer's Bounty level follows its points; the
    // cop's stays at 0 despite 300000 points.
    m_Set.UpdateProgression();
    EXPECT_EQ(1, m_Set.GetAchievementLevel(Ids::Bounty, Careers::Racer));
    EXPECT_EQ(0, m_Set.GetAchievementLevel(Ids::Bounty, Careers::Cop));
}

// The screens' list of new levels: each id once, emptied by the career
// results, and filled again by a later level while analytics has heard of
// the id once.
TEST_F(AchievementsTest, TheRaceListHoldsEachNewLevelOnceUntilEmptied) {
    Post(kNearMiss, 10);
    m_Set.Commit();
    m_Career = Careers::Cop;
    Post(kNearMiss, 10);
    m_Set.Commit();
    ASSERT_EQ(1u, m_Set.GetRaceAchievements().size());
    EXPECT_EQ(Ids::NearMiss, m_Set.GetRaceAchievements()[0]);
    m_Set.ClearRaceAchievements();
    EXPECT_TRUE(m_Set.GetRaceAchievements().empty());
    // A commit without a new level adds nothing.
    m_Set.Commit();
    EXPECT_TRUE(m_Set.GetRaceAchievements().empty());
    // The cop now has 40 near misses and reaches level 2. The emptied race list takes the id
    // again, while the reported list and the labels, which ClearRaceAchievements does not touch,
    // stay at one entry.
    Post(kNearMiss, 30);
    m_Set.Commit();
    ASSERT_EQ(1u, m_Set.GetRaceAchievements().size());
    EXPECT_EQ(1u, m_Set.GetReportedAchievements().size());
    EXPECT_EQ(1u, m_Labels.size());
}

}  // namespace

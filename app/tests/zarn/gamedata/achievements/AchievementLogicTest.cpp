/*
 * Tests the behaviour that achievement kinds inherit from AchievementLogic: binding to a save
 * object, keeping the constructor's arguments, granting a level and offering a debug menu item.
 * Small subclasses take the place of real kinds, one adding nothing and the others recording what
 * the base calls on them. In the save tests Initialize finds or makes the career's object, then
 * the achievement's own object inside it. The menu tests need the action list before an
 * achievement is constructed, because construction alone registers the item, and a press then runs
 * the virtual grant. One real counting kind takes the whole path from press to count, commit and
 * career points.
 */
#include "zarn/gamedata/achievements/AchievementLogic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "qx/serialization/Database.h"
#include "zarn/gamedata/achievements/ActionAchievement.h"
#include "zarn/gamedata/records/CareerPoints.h"

namespace {

using qx::serialization::Object;
using zarn::gamedata::AchievementID::AchievementID;
using zarn::gamedata::AchievementLogic;
using zarn::gamedata::CareerType::CareerType;
namespace AchievementIDs = zarn::gamedata::AchievementID;
namespace Careers = zarn::gamedata::CareerType;

// Only what the base leaves pure: every other operation keeps the base's
// behaviour.
class BareKind : public AchievementLogic {
public:
    using AchievementLogic::AchievementLogic;
    void Commit() override {}
    void Reset() override {}
};

// A counting kind with three thresholds, recording what the base asks of it.
class CountingKind : public AchievementLogic {
public:
    // The thresholds must ascend, because GetLevel stops at the first one that the count has not
    // reached.
    static constexpr int kRequirements[3] = {10, 25, 50};

    // The owner is null and the identifier is NearMiss whatever the key, so the tests vary just
    // the career, the key and the starting count.
    CountingKind(CareerType career, const wchar_t* key, int count = 0)
        : AchievementLogic(nullptr, career, AchievementIDs::NearMiss, key), m_Count(count)
    {
    }
    void Commit() override {}
    void Reset() override {}
    int GetLevel() override
    {
        // A count of 12 passes 10 but not 25, which gives level 1. The bound on level is tested
        // first, so a count of 50 or more ends at 3 without reading past the array.
        int level = 0;
        while (level < 3 && m_Count >= kRequirements[level])
            ++level;
        return level;
    }
    int GetMaxLevel() override { return 3; }
    // Levels count from 1 and the array from 0: level 2 reads index 1, which is 25. Level 0 and
    // levels above 3 have no threshold and give 0.
    int GetRequirements(int level) override { return level >= 1 && level <= 3 ? kRequirements[level - 1] : 0; }
    void SetSuccessCount(float x) override
    {
        // The value is kept as it was passed, before the conversion to int, and the count is
        // replaced rather than added to. A test can therefore tell one call with 25 from a call
        // with the difference.
        m_SetCalls.push_back(x);
        m_Count = static_cast<int>(x);
    }

    int m_Count;
    std::vector<float> m_SetCalls;
};
// Before C++17 a static constexpr array that is indexed at run time also needs this definition
// outside the class, or the link fails.
constexpr int CountingKind::kRequirements[3];

// A kind with a grant of its own, to show that the menu reaches it.
class OwnGrantKind : public BareKind {
public:
    using BareKind::BareKind;
    // Leaves the count and the save alone, so a changed m_Grants can come from this override and
    // from nothing else.
    void GrantLevel() override { ++m_Grants; }
    int m_Grants = 0;
};

// A save database whose root holds an "Achievements" object with empty
// "Cop" and "Racer" objects, as the set makes on a first start.
class AchievementSaveTest : public ::testing::Test {
protected:
    AchievementSaveTest()
    {
        // Just the "Achievements" object is attached here. Career objects come from AddCareer or
        // from Initialize, so a test decides which of them exist beforehand.
        m_Achievements = m_Database.CreateObject();
        m_Database.GetRoot().Set(qx::String(L"Achievements"), m_Achievements);
    }

    // The returned handle refers to the attached object, so fields set through it later are seen
    // from m_Achievements too. The check is an EXPECT because gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    Object AddCareer(const wchar_t* name)
    {
        Object career = m_Database.CreateObject();
        EXPECT_TRUE(m_Achievements.Set(qx::String(name), career));
        return career;
    }
    Object Field(const Object& parent, const wchar_t* name) { return parent.Get<Object>(qx::String(name)); }

    // Declared before the handle below, so the database is built first and destroyed last.
    qx::serialization::Database m_Database;
    Object m_Achievements;
};

TEST_F(AchievementSaveTest, FirstStartBuildsCareerAndAchievementObjects)
{
    const struct {
        const char* name;
        CareerType career;
        const wchar_t* careerName;
        const wchar_t* otherCareer;
        const wchar_t* key;
    } cases[] = {
        {"cop tutorial", Careers::Cop, L"Cop", L"Racer", L"TUTORIAL"},
        {"racer lawbreaker", Careers::Racer, L"Racer", L"Cop", L"LAWBREAKER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a database of its own. With a shared one the "Cop" object of the first
        // case would still be there when the second expects no such field.
        qx::serialization::Database database;
        Object achievements = database.CreateObject();
        // Both cases use the same identifier, so the differing paths come from the career and the
        // key alone.
        BareKind kind(nullptr, c.career, AchievementIDs::TutorialLawbreaker, c.key);
        EXPECT_TRUE(kind.GetData().IsNull()) << "unbound before Initialize";

        kind.Initialize(achievements);

        const Object career = achievements.Get<Object>(qx::String(c.careerName));
        ASSERT_FALSE(career.IsNull());
        EXPECT_FALSE(achievements.HasField(c.otherCareer));
        EXPECT_EQ(kind.GetData(), career.Get<Object>(qx::String(c.key)));
        EXPECT_FALSE(kind.GetData().IsNull());
        EXPECT_EQ(kind.GetData().GetFieldCount(), 0) << "the kind's Reset reads its field with a default";
        // The career object holds this achievement's key and nothing else.
        EXPECT_EQ(career.GetFieldCount(), 1);
    }
}

TEST_F(AchievementSaveTest, BindsToTheObjectASaveAlreadyHolds)
{
    Object cop = AddCareer(L"Cop");
    Object racer = AddCareer(L"Racer");
    Object stored = m_Database.CreateObject();
    ASSERT_TRUE(stored.Set(qx::String(L"Count"), 7));
    ASSERT_TRUE(racer.Set(qx::String(L"NEARMISS"), stored));
    // Counted after the setup and before Initialize, so any object made while binding would show
    // as a difference.
    const int objects = m_Database.GetObjectCount();

    BareKind kind(nullptr, Careers::Racer, AchievementIDs::NearMiss, L"NEARMISS");
    kind.Initialize(m_Achievements);

    EXPECT_EQ(kind.GetData(), stored);
    EXPECT_EQ(kind.GetData().Get<int>(qx::String(L"Count"), 0), 7);
    EXPECT_EQ(m_Database.GetObjectCount(), objects) << "nothing created";
    EXPECT_EQ(cop.GetFieldCount(), 0) << "the other career's object is left alone";
}

TEST_F(AchievementSaveTest, TheSameKeyInBothCareersGetsTwoObjects)
{
    BareKind cop(nullptr, Careers::Cop, AchievementIDs::Drift, L"DRIFT");
    BareKind racer(nullptr, Careers::Racer, AchievementIDs::Drift, L"DRIFT");
    cop.Initialize(m_Achievements);
    racer.Initialize(m_Achievements);

    // Both objects are new and empty, yet they must differ: the comparison is by identity, not by
    // content.
    EXPECT_NE(cop.GetData(), racer.GetData());
    EXPECT_EQ(cop.GetData(), Field(Field(m_Achievements, L"Cop"), L"DRIFT"));
    EXPECT_EQ(racer.GetData(), Field(Field(m_Achievements, L"Racer"), L"DRIFT"));
}

// A career without a career object of its own still gets a save object to
// write to, but one that the save does not reach.
TEST_F(AchievementSaveTest, ACareerOtherThanCopOrRacerStoresNothingInTheSave)
{
    // Both has neither a "Cop" nor a "Racer" object to go to, and Initialize must not add a field
    // for it.
    BareKind both(nullptr, Careers::Both, AchievementIDs::Speed, L"SPEED");
    both.Initialize(m_Achievements);

    EXPECT_FALSE(both.GetData().IsNull());
    EXPECT_EQ(m_Achievements.GetFieldCount(), 0);
}

TEST_F(AchievementSaveTest, ANullParentLeavesTheAchievementUnbound)
{
    BareKind kind(nullptr, Careers::Cop, AchievementIDs::Speed, L"SPEED");
    // A default-constructed Object is the null parent. The achievement stays as it was before
    // Initialize, with null data.
    kind.Initialize(Object());
    EXPECT_TRUE(kind.GetData().IsNull());
}

// The save game's reset removes "Achievements" and initialises again: the
// achievement then works on a new, empty object.
TEST_F(AchievementSaveTest, InitializeAfterASaveResetRebindsToNewObjects)
{
    BareKind kind(nullptr, Careers::Cop, AchievementIDs::Nudge, L"NUDGE");
    kind.Initialize(m_Achievements);
    // This handle is kept across the reset, so that the new binding can be compared with the old
    // object.
    const Object before = kind.GetData();
    ASSERT_TRUE(before.Set(qx::String(L"Count"), 30));

    // The order matters: the old tree is detached and the new one attached before Initialize runs,
    // since the achievement keeps its old binding until it is given the new parent.
    ASSERT_TRUE(m_Database.GetRoot().Unset(L"Achievements"));
    Object fresh = m_Database.CreateObject();
    m_Database.GetRoot().Set(qx::String(L"Achievements"), fresh);
    kind.Initialize(fresh);

    EXPECT_NE(kind.GetData(), before);
    EXPECT_EQ(kind.GetData(), Field(Field(fresh, L"Cop"), L"NUDGE"));
    EXPECT_FALSE(kind.GetData().HasField(L"Count"));
}

TEST(AchievementLogicTest, KeepsWhatItWasMadeWith)
{
    const wchar_t* key = L"EVENT_APB_ROADRACE";
    BareKind kind(nullptr, Careers::Racer, AchievementIDs::EventApbRoadRace, key);
    EXPECT_EQ(kind.GetCareer(), Careers::Racer);
    EXPECT_EQ(kind.GetIdentifier(), AchievementIDs::EventApbRoadRace);
    // Two pointers are compared here, so the addresses must match and not just the text. A key
    // must therefore live as long as its achievement, as a string literal does.
    EXPECT_EQ(kind.GetKey(), key) << "the key is not copied";
    EXPECT_EQ(kind.GetOwner(), nullptr);
}

TEST(AchievementLogicTest, BaseOperationsDoNothing)
{
    BareKind kind(nullptr, Careers::Cop, AchievementIDs::NearMiss, L"NEARMISS");
    EXPECT_FALSE(kind.OnEvent(qx::Event(1068)));
    EXPECT_EQ(kind.GetLevel(), 0);
    EXPECT_EQ(kind.GetMaxLevel(), 0);
    EXPECT_EQ(kind.GetRequirements(1), 0);
    kind.UpdateEvent(qx::Timestep(33));
    kind.UpdateProgression();
    kind.SetSuccessCount(5.0f);
    kind.GrantLevel();  // level 0 of at most 0: nothing to grant
    EXPECT_EQ(kind.GetLevel(), 0);
}

TEST(AchievementLogicTest, GrantLevelSetsTheNextLevelsRequirement)
{
    const struct {
        const char* name;
        int count;
        // An empty list means that SetSuccessCount must not be called at all, not even with the
        // present count.
        std::vector<float> expectedSets;
        int expectedLevel;
    } cases[] = {
        {"fresh", 0, {10.0f}, 1},
        {"between levels 1 and 2: set, not added", 12, {25.0f}, 2},
        {"just below level 3", 49, {50.0f}, 3},
        {"at the top level", 50, {}, 3},
        {"beyond the top level", 80, {}, 3},
    };
    for (const auto& c : cases) {
        // With a count of 12 the level is 1, the next level is 2 and its requirement is 25, so 25
        // is set and the level becomes 2. Adding 25 would give 37 instead.
        CountingKind kind(Careers::Cop, L"NEARMISS", c.count);
        kind.GrantLevel();
        EXPECT_EQ(kind.m_SetCalls, c.expectedSets) << c.name;
        EXPECT_EQ(kind.GetLevel(), c.expectedLevel) << c.name;
    }
}

class AchievementMenuTest : public ::testing::Test {
protected:
    // Runs before the test body, so the list exists when a test constructs its achievement, and it
    // is shut down after the body's locals are gone.
    void SetUp() override { qx::debug::ActionList::Init(); }
    void TearDown() override { qx::debug::ActionList::Shutdown(); }

    // True tells that the item was found and run, not that anything changed: a press at the top
    // level and one for a destroyed achievement return true as well.
    static bool Press(const std::string& path) { return qx::debug::DebugMenuConsole::Press(qx::StringFromCString(path.c_str())); }
};

TEST_F(AchievementMenuTest, EachAchievementHasAGrantItemUnderItsCareer)
{
    // An achievement for both careers is listed under Cop, as the last row shows.
    const struct {
        CareerType career;
        const wchar_t* key;
        const char* path;
    } cases[] = {
        {Careers::Cop, L"TIER1_RATING", "Cheats/Achievements/Cop/TIER1_RATING"},
        {Careers::Racer, L"TIER1_RATING", "Cheats/Achievements/Racer/TIER1_RATING"},
        {Careers::Racer, L"LAWBREAKER", "Cheats/Achievements/Racer/LAWBREAKER"},
        {Careers::Both, L"SPEED", "Cheats/Achievements/Cop/SPEED"},
    };
    for (const auto& c : cases) {
        // Initialize is not called, so the item must come from the constructor. Each pass builds a
        // new kind whose count starts at 0.
        CountingKind kind(c.career, c.key);
        EXPECT_EQ(qx::StringToStdString(kind.GetDebugMenuPath()), c.path);
        ASSERT_TRUE(Press(c.path)) << c.path;
        EXPECT_EQ(kind.m_Count, 10) << c.path << ": one level granted";
        // The second press starts from level 1 and so goes on to the threshold of level 2.
        ASSERT_TRUE(Press(c.path));
        EXPECT_EQ(kind.m_Count, 25) << c.path;
    }
}

TEST_F(AchievementMenuTest, TheItemRunsTheKindsOwnGrant)
{
    // The subclasses add no constructor code, so the base's constructor registers the item. The
    // override is reached because GrantLevel is called at the press, when the object is complete.
    OwnGrantKind kind(nullptr, Careers::Cop, AchievementIDs::Bounty, L"BOUNTY");
    ASSERT_TRUE(Press("Cheats/Achievements/Cop/BOUNTY"));
    EXPECT_EQ(kind.m_Grants, 1);
}

// The cheat on a real counting kind: each press puts the count on the next
// threshold, the commit pays what was granted, and the top level stays.
TEST_F(AchievementMenuTest, GrantedNearMissLevelsArePaidAtTheCommit)
{
    qx::serialization::Database save;
    Object achievements = save.CreateObject();
    save.GetRoot().Set(qx::String(L"Achievements"), achievements);
    // The template arguments are the event id that is counted and the number of levels, so five
    // rewards and five requirements follow.
    zarn::gamedata::achievements::ActionAchievement<1068, 5> nearMiss(nullptr, Careers::Racer, AchievementIDs::NearMiss,
                                                                      L"NEARMISS");
    nearMiss.SetRewards({1000, 2500, 5000, 10000, 20000});
    nearMiss.SetRequirements({10, 25, 50, 100, 200});
    nearMiss.Initialize(achievements);

    ASSERT_TRUE(Press("Cheats/Achievements/Racer/NEARMISS"));
    EXPECT_EQ(nearMiss.GetCount(), 10);
    EXPECT_EQ(nearMiss.GetLevel(), 1);
    // The press raised just the count. The 1000 points of level 1 reach the save with this commit.
    nearMiss.Commit();
    EXPECT_EQ(zarn::gamedata::ReadCareerPoints(save.GetRoot(), Careers::Racer), 1000u);

    // Four presses go from 10 through 25, 50 and 100 to 200, and the last two find the top level
    // reached.
    for (int press = 0; press < 6; ++press)
        ASSERT_TRUE(Press("Cheats/Achievements/Racer/NEARMISS"));
    EXPECT_EQ(nearMiss.GetCount(), 200) << "the presses past the top level change nothing";
    EXPECT_EQ(nearMiss.GetLevel(), 5);
}

TEST_F(AchievementMenuTest, AnItemThatOutlivesItsAchievementDoesNothing)
{
    // Held by pointer so that it can be destroyed while the action list, and the item in it, live
    // on.
    auto kind = std::make_unique<CountingKind>(Careers::Racer, L"DISTANCE");
    kind.reset();
    EXPECT_TRUE(Press("Cheats/Achievements/Racer/DISTANCE"));
}

}  // namespace

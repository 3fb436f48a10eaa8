/*
 * Checks the time attack description: the time granted per checkpoint, the starting clock and the
 * remaining times for gold and silver. Records are loaded through LoadedComponent and compared
 * with a table row. A further test fixes which inherited keys are read and where the type stands
 * in the hierarchy.
 */
#include "zarn/event/description/TimeAttackDescriptionComponent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../LoadedComponent.h"

namespace zarn {
namespace event {
namespace description {
namespace {

namespace cs = qx::componentsold;
using support::SceneRecord;

TEST(TimeAttackDescriptionTest, TheRecordGivesTheClockAndTheRatingTimes)
{
    // In the defaults, gold and the initial time share 20, and the checkpoint time and silver
    // share 10, so the first row can't show two keys being mixed up. The second row can, with four
    // different numbers: 7.5, 30, 12.5 and 25. Text, NaN and negative infinity in the last row
    // fall back one by one.
    const struct {
        const char* name;
        SceneRecord record;
        float perCheckpoint, gold, silver, initial;
    } cases[] = {
        {"no keys", SceneRecord("TimeAttackDescriptionComponent"), 10.0f, 20.0f, 10.0f, 20.0f},
        {"all keys",
         SceneRecord("TimeAttackDescriptionComponent")
             .Float("TimePerCheckpoint", 7.5f)
             .Int("GoldTimeRemaining", 30)
             .Float("SilverTimeRemaining", 12.5f)
             .Float("InitialTime", 25.0f),
         7.5f, 30.0f, 12.5f, 25.0f},
        {"bad values",
         SceneRecord("TimeAttackDescriptionComponent")
             .String("TimePerCheckpoint", "ten")
             .Float("GoldTimeRemaining", NAN)
             .Float("InitialTime", -INFINITY),
         10.0f, 20.0f, 10.0f, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedComponent<TimeAttackDescriptionComponent> race(c.record);
        EXPECT_EQ(race->m_TimePerCheckpoint, c.perCheckpoint);
        EXPECT_EQ(race->m_GoldTimeRemaining, c.gold);
        EXPECT_EQ(race->m_SilverTimeRemaining, c.silver);
        EXPECT_EQ(race->m_InitialTime, c.initial);
    }
}

// The checkpoint race's own keys are read; the race description's are not.
TEST(TimeAttackDescriptionTest, TheCheckpointRaceKeysAreReadUnderTheCheckpointRaceType)
{
    eventtest::LoadedComponent<TimeAttackDescriptionComponent> race(
        SceneRecord("TimeAttackDescriptionComponent")
            .String("CheckpointSequenceName", "course4")
            .String("RaceName", "EVENT_NAME")
            .Int("GoldReward", 5));
    EXPECT_EQ(race->m_CheckpointSequenceName, L"course4");
    EXPECT_TRUE(race->GetRaceName().empty());
    // The record asks for 5, but the reward keeps its default of 100000, because this type's load
    // does not read the race description's keys.
    EXPECT_EQ(race->GetGoldReward(), 100000);
    EXPECT_EQ(race->GetType(), TimeAttackDescriptionComponent::Type());
    EXPECT_EQ(TimeAttackDescriptionComponent::Type()->GetName(), qx::String(L"TimeAttackDescriptionComponent"));
    EXPECT_EQ(TimeAttackDescriptionComponent::Type()->GetParent(), CheckpointRaceDescriptionComponent::Type());
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn

/*
 * Checks the speed trap description: three whole-number score limits, a timer, the player's health
 * and the cop, plus what it takes over from the checkpoint race. Records are loaded through
 * LoadedComponent and the fields compared with a table row. The last test looks at the inherited
 * side, where the checkpoint key is read and a race description key is not.
 */
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"

#include <gtest/gtest.h>

#include "../LoadedComponent.h"

namespace zarn {
namespace event {
namespace description {
namespace {

namespace cs = qx::componentsold;
using support::SceneRecord;

TEST(SpeedTrapDescriptionTest, TheRecordGivesTheScoresTheTimerAndTheTrapCop)
{
    // Scores are cut, not rounded: 180.5 gives 180 and 149.9 gives 149. Rounding the latter would
    // give 150, which is also the silver default, so 149 shows both that the key was read and how
    // it was converted. The cop's health has a lower limit too: -1 becomes 50 while the name and
    // difficulty beside it are kept.
    const struct {
        const char* name;
        SceneRecord record;
        int gold, silver, bronze;
        float timeLimit, health;
        const wchar_t* cop;
        float copDifficulty, copHealth;
    } cases[] = {
        // Without "Opponent" the cop takes the loaded defaults.
        {"no keys", SceneRecord("SpeedTrapDescriptionComponent"), 200, 150, 100, 40.0f, 100.0f, L"", 0.0f, 50.0f},
        // A stored float score is cut to a whole number.
        {"float scores",
         SceneRecord("SpeedTrapDescriptionComponent")
             .Float("GoldSpeedScore", 180.5f)
             .Float("SilverSpeedScore", 149.9f)
             .Int("BronzeSpeedScore", 90),
         180, 149, 90, 40.0f, 100.0f, L"", 0.0f, 50.0f},
        {"timer, health and cop",
         SceneRecord("SpeedTrapDescriptionComponent")
             .Int("TimeLimit", 55)
             .Float("PlayerHealth", 75.0f)
             .Object("Opponent", SceneRecord()
                                     .String("DriverName", "Trap")
                                     .String("PrefabName", "cop_a.prefabs.sb")
                                     .Float("Difficulty", 0.5f)
                                     .Float("Health", -1.0f)),
         200, 150, 100, 55.0f, 75.0f, L"Trap", 0.5f, 50.0f},
        {"zero health", SceneRecord("SpeedTrapDescriptionComponent").Float("PlayerHealth", 0.0f), 200, 150, 100,
         40.0f, 100.0f, L"", 0.0f, 50.0f},
        {"wrong kinds", SceneRecord("SpeedTrapDescriptionComponent").String("GoldSpeedScore", "fast"), 200, 150, 100,
         40.0f, 100.0f, L"", 0.0f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedComponent<SpeedTrapDescriptionComponent> trap(c.record);
        EXPECT_EQ(trap->m_GoldSpeedScore, c.gold);
        EXPECT_EQ(trap->m_SilverSpeedScore, c.silver);
        EXPECT_EQ(trap->m_BronzeSpeedScore, c.bronze);
        EXPECT_EQ(trap->m_TimeLimit, c.timeLimit);
        EXPECT_EQ(trap->m_PlayerHealth, c.health);
        EXPECT_EQ(trap->m_Opponent.DriverName, c.cop);
        EXPECT_EQ(trap->m_Opponent.Difficulty, c.copDifficulty);
        EXPECT_EQ(trap->m_Opponent.Health, c.copHealth);
    }
}

TEST(SpeedTrapDescriptionTest, TheCheckpointRaceKeysAreReadAndAFreshCopIsAFreshRecord)
{
    // Built without a record, so the cop still has the fresh difficulty of 1.0 and not the loaded
    // 0.0.
    eventtest::LoadedComponent<SpeedTrapDescriptionComponent> fresh;
    EXPECT_EQ(fresh->m_Opponent.Difficulty, 1.0f);
    eventtest::LoadedComponent<SpeedTrapDescriptionComponent> trap(SceneRecord("SpeedTrapDescriptionComponent")
                                                                         .String("CheckpointSequenceName", "course3")
                                                                         .String("TrackFilename", "oval.sb"));
    EXPECT_EQ(trap->m_CheckpointSequenceName, L"course3");
    // The getter is inherited, but "TrackFilename" in this record is not read, so the name stays
    // empty. Code that needs the track can't get it from a speed trap's own record.
    EXPECT_TRUE(trap->GetTrackFilename().empty());
    EXPECT_EQ(trap->GetType(), SpeedTrapDescriptionComponent::Type());
    EXPECT_EQ(SpeedTrapDescriptionComponent::Type()->GetName(), qx::String(L"SpeedTrapDescriptionComponent"));
    EXPECT_EQ(SpeedTrapDescriptionComponent::Type()->GetParent(), CheckpointRaceDescriptionComponent::Type());
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn

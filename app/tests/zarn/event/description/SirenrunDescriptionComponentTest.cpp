/*
 * Checks the chase description in which a cop, a clock and an optional helicopter are read from
 * one record. LoadedComponent makes the component and loads it when given a record; without one it
 * stays fresh. The two tests together pin down the difference between a fresh cop record and one
 * filled with loaded defaults.
 */
#include "zarn/event/description/SirenrunDescriptionComponent.h"

#include <gtest/gtest.h>

#include "../LoadedComponent.h"

namespace zarn {
namespace event {
namespace description {
namespace {

namespace cs = qx::componentsold;
using support::SceneRecord;

TEST(SirenrunDescriptionTest, TheRecordGivesTheCopTheClockAndTheHelicopter)
{
    // "Opponent" is a nested object with defaults of its own. If the key is absent, or holds a
    // number such as 3, the cop gets an empty name, difficulty 0 and health 50, and the rest of
    // the description still loads. The player's health of 0 is refused and becomes 100.
    const struct {
        const char* name;
        SceneRecord record;
        bool reverse, chopper;
        float gold, silver, initial, health;
        const wchar_t* cop;
        float copDifficulty, copHealth;
    } cases[] = {
        // Without "Opponent" the cop takes the loaded defaults, not a fresh
        // record's.
        {"no keys", SceneRecord("SirenrunDescriptionComponent"), false, false, 120.0f, 60.0f, 180.0f, 100.0f, L"",
         0.0f, 50.0f},
        {"all keys",
         SceneRecord("SirenrunDescriptionComponent")
             .Object("Opponent",
                     SceneRecord().String("DriverName", "Sgt").Float("Difficulty", 0.7f).Float("Health", 90.0f))
             .Int("Chopper", 1)
             .Float("GoldTimeRemaining", 100.0f)
             .Int("SilverTimeRemaining", 45)
             .Float("InitialTime", 150.0f)
             .Int("ReverseTrack", 1)
             .Float("PlayerHealth", 120.0f),
         true, true, 100.0f, 45.0f, 150.0f, 120.0f, L"Sgt", 0.7f, 90.0f},
        {"zero health, opponent of the wrong kind",
         SceneRecord("SirenrunDescriptionComponent").Int("Opponent", 3).Float("PlayerHealth", 0.0f), false, false,
         120.0f, 60.0f, 180.0f, 100.0f, L"", 0.0f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedComponent<SirenrunDescriptionComponent> chase(c.record);
        EXPECT_EQ(chase->m_ReverseTrack, c.reverse);
        EXPECT_EQ(chase->m_Chopper, c.chopper);
        EXPECT_EQ(chase->m_GoldTimeRemaining, c.gold);
        EXPECT_EQ(chase->m_SilverTimeRemaining, c.silver);
        EXPECT_EQ(chase->m_InitialTime, c.initial);
        EXPECT_EQ(chase->m_PlayerHealth, c.health);
        EXPECT_EQ(chase->m_Opponent.DriverName, c.cop);
        EXPECT_EQ(chase->m_Opponent.Difficulty, c.copDifficulty);
        EXPECT_EQ(chase->m_Opponent.Health, c.copHealth);
        // No row stores a colour, so the loaded default must appear even when other opponent keys
        // are present.
        EXPECT_EQ(chase->m_Opponent.Color, qx::Color(0, 0, 0, 255));
    }
}

TEST(SirenrunDescriptionTest, AFreshDescriptionHoldsAFreshCopRecord)
{
    eventtest::LoadedComponent<SirenrunDescriptionComponent> chase;
    // Nothing has been loaded yet, so the difficulty is 1.0; after a load without "Opponent" it
    // would be 0.0.
    EXPECT_EQ(chase->m_Opponent.Difficulty, 1.0f);
    EXPECT_EQ(chase->GetType(), SirenrunDescriptionComponent::Type());
    EXPECT_EQ(SirenrunDescriptionComponent::Type()->GetName(), qx::String(L"SirenrunDescriptionComponent"));
    EXPECT_EQ(SirenrunDescriptionComponent::Type()->GetParent(), cs::Component::Type());
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn

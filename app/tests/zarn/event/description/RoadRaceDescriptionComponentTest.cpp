/*
 * Loads the road race description from small records and checks the track direction and the
 * player's health, then the type's name and parent. LoadedComponent does the creating and loading,
 * so a test only reads fields through it. The rows centre on the fallback: a missing, wrongly
 * typed or unusable health becomes 100.
 */
#include "zarn/event/description/RoadRaceDescriptionComponent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../LoadedComponent.h"

namespace zarn {
namespace event {
namespace description {
namespace {

namespace cs = qx::componentsold;
using support::SceneRecord;

TEST(RoadRaceDescriptionTest, TheRecordGivesTheDirectionAndThePlayersHealth)
{
    // The flag follows the number rule: 1 and 2.0 both mean reverse, while the text "yes" is no
    // number and leaves it false. Health must be finite and above zero. There is no higher
    // minimum, so 0.5 is kept, but 0, -20 and NaN all become 100.
    const struct {
        const char* name;
        SceneRecord record;
        bool reverse;
        float health;
    } cases[] = {
        {"no keys", SceneRecord("RoadRaceDescriptionComponent"), false, 100.0f},
        {"all keys", SceneRecord("RoadRaceDescriptionComponent").Int("ReverseTrack", 1).Float("PlayerHealth", 150.0f),
         true, 150.0f},
        {"flag from a float, whole health", SceneRecord("RoadRaceDescriptionComponent")
                                                .Float("ReverseTrack", 2.0f)
                                                .Int("PlayerHealth", 40),
         true, 40.0f},
        {"small health stays", SceneRecord("RoadRaceDescriptionComponent").Float("PlayerHealth", 0.5f), false, 0.5f},
        // A health of zero or less would wreck the car at the start.
        {"zero health", SceneRecord("RoadRaceDescriptionComponent").Float("PlayerHealth", 0.0f), false, 100.0f},
        {"negative health", SceneRecord("RoadRaceDescriptionComponent").Int("PlayerHealth", -20), false, 100.0f},
        {"NaN health", SceneRecord("RoadRaceDescriptionComponent").Float("PlayerHealth", NAN), false, 100.0f},
        {"wrong kinds",
         SceneRecord("RoadRaceDescriptionComponent").String("ReverseTrack", "yes").String("PlayerHealth", "full"),
         false, 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedComponent<RoadRaceDescriptionComponent> race(c.record);
        EXPECT_EQ(race->m_ReverseTrack, c.reverse);
        EXPECT_EQ(race->m_PlayerHealth, c.health);
    }
}

TEST(RoadRaceDescriptionTest, TheTypeIsNamedUnderTheComponentBase)
{
    const cs::ComponentType* type = RoadRaceDescriptionComponent::Type();
    EXPECT_EQ(type->GetName(), qx::String(L"RoadRaceDescriptionComponent"));
    EXPECT_EQ(type->GetParent(), cs::Component::Type());
    // Built without a record; the instance is needed only to show that it reports the same type
    // object as the static Type().
    eventtest::LoadedComponent<RoadRaceDescriptionComponent> race;
    EXPECT_EQ(race->GetType(), type);
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn

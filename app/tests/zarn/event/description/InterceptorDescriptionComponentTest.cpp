/*
 * Loads the chase description from records built in code and compares the fields that result, then
 * checks the names and parents under which the component types are registered. A table row holds
 * both the record and the values expected from it. The path runs through the type object: Create
 * makes a component, Deserialize fills it from the LoadedRecord, and the test deletes it by hand.
 */
#include "zarn/event/description/InterceptorDescriptionComponent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../LoadedRecord.h"
#include "qx/componentsold/ComponentType.h"
#include "zarn/event/description/FreeDriveDescriptionComponent.h"

namespace zarn {
namespace event {
namespace description {
namespace {

namespace cs = qx::componentsold;

// One row: the input record, then the rating times, opponent name and difficulty expected after
// the load.
struct ChaseCase {
    const char* name;
    support::SceneRecord record;
    float gold, silver, bronze;
    const wchar_t* driver;
    float difficulty;
};

TEST(InterceptorDescriptionTest, TheRecordGivesTheOpponentAndTheRatingTimes)
{
    const ChaseCase cases[] = {
        // The opponent record is loaded from an empty object: its loaded
        // defaults, not a fresh record's.
        {"no keys", support::SceneRecord("InterceptorDescriptionComponent"), 40.0f, 60.0f, 90.0f, L"", 0.0f},
        {"all keys",
         support::SceneRecord("InterceptorDescriptionComponent")
             .Object("Opponent", support::SceneRecord().String("DriverName", "Vera").Float("Difficulty", 0.25f))
             .Float("GoldTime", 30.0f)
             .Int("SilverTime", 45)
             .Float("BronzeTime", 70.0f),
         30.0f, 45.0f, 70.0f, L"Vera", 0.25f},
        {"bad times",
         support::SceneRecord("InterceptorDescriptionComponent")
             .String("GoldTime", "quick")
             .Float("SilverTime", NAN)
             .Float("BronzeTime", INFINITY),
         40.0f, 60.0f, 90.0f, L"", 0.0f},
    };
    for (const ChaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedRecord data(c.record);
        eventtest::BareDeserializer deserializer;
        const cs::component_ptr<cs::Component> made = InterceptorDescriptionComponent::Type()->Create();
        auto* chase = static_cast<InterceptorDescriptionComponent*>(made.get());
        // These two checks must come before Deserialize. A fresh opponent has difficulty 1.0,
        // while one loaded without a Difficulty key has 0.0, so the first row can tell whether
        // loading really replaced it.
        EXPECT_FALSE(chase->m_OpponentRead);
        EXPECT_EQ(chase->m_Opponent.Difficulty, 1.0f);
        InterceptorDescriptionComponent::Type()->Deserialize(made, data.Get(), deserializer.Get());
        // Set in the rows without an "Opponent" key too: the flag says that the load has run, not
        // that the key was present.
        EXPECT_TRUE(chase->m_OpponentRead);
        EXPECT_EQ(chase->m_GoldTime, c.gold);
        EXPECT_EQ(chase->m_SilverTime, c.silver);
        EXPECT_EQ(chase->m_BronzeTime, c.bronze);
        EXPECT_EQ(chase->m_Opponent.DriverName, c.driver);
        EXPECT_EQ(chase->m_Opponent.Difficulty, c.difficulty);
        // No row stores a Health, so 50 is the loaded default throughout, even for the opponent
        // that has other keys.
        EXPECT_EQ(chase->m_Opponent.Health, 50.0f);
        delete chase;  // never attached
    }
}

TEST(InterceptorDescriptionTest, TheFreeDriveDescriptionIsAnEmptyNamedComponent)
{
    const cs::ComponentType* type = FreeDriveDescriptionComponent::Type();
    EXPECT_EQ(type->GetName(), qx::String(L"FreeDriveDescriptionComponent"));
    EXPECT_EQ(type->GetParent(), cs::Component::Type());
    EXPECT_EQ(InterceptorDescriptionComponent::Type()->GetParent(), cs::Component::Type());
    // The description has no use for "Anything"; an unknown key must not upset the load.
    eventtest::LoadedRecord data(support::SceneRecord("FreeDriveDescriptionComponent").Int("Anything", 1));
    eventtest::BareDeserializer deserializer;
    const cs::component_ptr<cs::Component> made = type->Create();
    ASSERT_TRUE(made);
    type->Deserialize(made, data.Get(), deserializer.Get());
    EXPECT_EQ(made->GetType(), type);
    delete made.get();  // never attached
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn

/*
 * Checks how one opponent record, and the component holding a list of them, are filled from
 * serialized data. Each test builds a record in memory, runs Deserialize on it and compares the
 * fields with the stored values or the fallbacks. The tests keep two sets of defaults apart: those
 * a constructed OpponentDescription starts with and those Deserialize writes for a missing key.
 * The list tests add that reading appends to the opponents already there, so the number of reads
 * matters.
 */
#include "zarn/event/description/OpponentsComponent.h"

#include <gtest/gtest.h>

#include <string>

#include "LoadedRecord.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/serialization/Database.h"
#include "support/SbObjectBuilder.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;
using Opponent = OpponentsComponent::OpponentDescription;

TEST(OpponentDescriptionTest, AFreshRecordAndALoadedEmptyOneDifferWhereTheDataWasTunedSo)
{
    // Constructed values, with no Deserialize call: both scales are 1 and the colour is fully
    // transparent. The loop below expects 0 for both scales and an opaque black once a record
    // without those keys has been read.
    const Opponent fresh;
    EXPECT_EQ(fresh.Difficulty, 1.0f);
    EXPECT_EQ(fresh.CorneringSpeedScale, 1.0f);
    EXPECT_EQ(fresh.Color, qx::Color(0, 0, 0, 0));

    // A null Object has to give the same fallbacks as a real record without keys, so both go
    // through the same expectations.
    for (const bool nullObject : {false, true}) {
        SCOPED_TRACE(nullObject ? "null object" : "empty object");
        eventtest::LoadedRecord data(support::SceneRecord("Opponent"));
        Opponent loaded;
        // Preset so that the empty name below proves a missing key overwrites the field instead of
        // leaving it alone.
        loaded.DriverName = L"old";
        loaded.Deserialize(nullObject ? qx::serialization::Object() : data.Get());
        EXPECT_TRUE(loaded.DriverName.empty());
        EXPECT_TRUE(loaded.PrefabName.empty());
        EXPECT_EQ(loaded.Color, qx::Color(0, 0, 0, 255));
        EXPECT_EQ(loaded.Difficulty, 0.0f);
        EXPECT_EQ(loaded.CorneringSpeedScale, 0.0f);
        EXPECT_EQ(loaded.SpeedScaleOffset, 0.0f);
        EXPECT_FALSE(loaded.CannotNitro);
        EXPECT_EQ(loaded.Health, 50.0f);
        EXPECT_EQ(loaded.PowerupTimerMin, 5.0f);
        EXPECT_EQ(loaded.PowerupTimerMax, 10.0f);
        EXPECT_EQ(loaded.PowerupEMPMinTime, 5.0f);
        EXPECT_EQ(loaded.PowerupEMPMaxTime, 10.0f);
    }
}

// The health rule covers stored values as well as a missing key: 80 stays 80, while 0 and -5 both
// end as 50.
TEST(OpponentDescriptionTest, EveryKeyIsReadAndAHealthOfZeroOrLessBecomesFifty)
{
    const struct {
        const char* name;
        float health;
        float expected;
    } cases[] = {{"positive", 80.0f, 80.0f}, {"zero", 0.0f, 50.0f}, {"negative", -5.0f, 50.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedRecord data(support::SceneRecord("Opponent")
                                         .String("DriverName", "Rook")
                                         .String("PrefabName", "muscle.prefabs.sb")
                                         .Float("Difficulty", 0.5f)
                                         .Float("CorneringSpeedScale", 0.75f)
                                         .Float("SpeedScaleOffset", -0.1f)
                                         .Int("CannotNitro", 1)
                                         .Object("Color", support::SceneRecord().Int("Red", 200).Int("Blue", 30))
                                         .Float("Health", c.health)
                                         .Float("PowerupTimerMin", 2.0f)
                                         .Int("PowerupTimerMax", 4)
                                         .Float("PowerupOilSlickMinTime", 1.0f)
                                         .Float("PowerupSpikeStripMaxTime", 20.0f));
        Opponent opponent;
        opponent.Deserialize(data.Get());
        EXPECT_EQ(opponent.DriverName, L"Rook");
        EXPECT_EQ(opponent.PrefabName, L"muscle.prefabs.sb");
        EXPECT_EQ(opponent.Difficulty, 0.5f);
        EXPECT_EQ(opponent.CorneringSpeedScale, 0.75f);
        EXPECT_EQ(opponent.SpeedScaleOffset, -0.1f);
        EXPECT_TRUE(opponent.CannotNitro);
        // The stored colour has only Red and Blue, so the missing green reads as 0 and the missing
        // alpha as 255.
        EXPECT_EQ(opponent.Color, qx::Color(200, 0, 30, 255));
        EXPECT_EQ(opponent.Health, c.expected);
        EXPECT_EQ(opponent.PowerupTimerMin, 2.0f);
        // Stored as the integer 4 above: a float field accepts an integer value too.
        EXPECT_EQ(opponent.PowerupTimerMax, 4.0f);
        EXPECT_EQ(opponent.PowerupOilSlickMinTime, 1.0f);
        // Only the oil slick minimum is stored. The maximum still falls back to 10, so the two
        // ends of a range default independently.
        EXPECT_EQ(opponent.PowerupOilSlickMaxTime, 10.0f);
        EXPECT_EQ(opponent.PowerupSpikeStripMaxTime, 20.0f);
    }
}

TEST(OpponentsComponentTest, TheListAppendsOneRecordPerElementInOrder)
{
    eventtest::LoadedRecord data(
        support::SceneRecord("OpponentsComponent")
            .Objects("OpponentArray", {support::SceneRecord().String("DriverName", "first"),
                                       support::SceneRecord().String("DriverName", "second").Float("Health", 70.0f)}));
    eventtest::LoadedRecord none(support::SceneRecord("OpponentsComponent").Int("OpponentArray", 4));
    eventtest::BareDeserializer deserializer;
    // Creation and reading go through the type object here, which also checks that the functions
    // registered with it work; the fixture test below calls the static ones directly.
    const cs::component_ptr<cs::Component> made = OpponentsComponent::Type()->Create();
    auto* list = static_cast<OpponentsComponent*>(made.get());
    EXPECT_TRUE(list->opponents.empty());
    OpponentsComponent::Type()->Deserialize(made, data.Get(), deserializer.Get());
    // Not an array: nothing is added, nothing cleared.
    OpponentsComponent::Type()->Deserialize(made, none.Get(), deserializer.Get());
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(list->opponents.size(), 2u);
    EXPECT_EQ(list->opponents[0].DriverName, L"first");
    EXPECT_EQ(list->opponents[0].Health, 50.0f);
    EXPECT_EQ(list->opponents[1].DriverName, L"second");
    EXPECT_EQ(list->opponents[1].Health, 70.0f);
    EXPECT_EQ(OpponentsComponent::Type()->GetName(), qx::String(L"OpponentsComponent"));
    EXPECT_EQ(OpponentsComponent::Type()->GetParent(), cs::Component::Type());
    delete list;  // never attached
}

// An "OpponentArray" of an empty object, a full one and an element that is
// no object (an array), built field by field as the format stores them.
class MixedArrayFixture : public ::testing::Test {
protected:
    MixedArrayFixture()
    {
        support::SbObjectBuilder db;
        const int list = db.Record("OpponentsComponent");
        // Left without any keys, so its record is made of fallbacks alone.
        const int empty = db.Bag();
        const int red = db.Bag();
        const int color = db.Bag();
        db.Int(color, "Red", 255);
        // Health is stored as 0 to reach the fallback of 50, and CannotNitro as 2 to show that a
        // nonzero value other than 1 also reads as true.
        db.Float(red, "Health", 0.0f).Ref(red, "Color", color).Int(red, "CannotNitro", 2);
        const int notAnObject = db.Array({});
        db.Ref(list, "OpponentArray", db.Array({empty, red, notAnObject}));
        const std::string bytes = db.BuildString();
        // EXPECT rather than ASSERT, since a fatal assertion returns from the function and can't
        // be used in a constructor. After a failure here the test body still runs.
        EXPECT_TRUE(database.LoadFromMemory(bytes.data(), bytes.size()));
        record = database.GetObject(list);
    }

    qx::serialization::Database database;
    qx::serialization::Object record;
    eventtest::BareDeserializer deserializer;
};

TEST_F(MixedArrayFixture, EveryElementGivesOneRecordAndASecondReadAppendsAgain)
{
    const cs::component_ptr<cs::Component> made = OpponentsComponent::Create();
    auto* list = static_cast<OpponentsComponent*>(made.get());
    OpponentsComponent::Deserialize(made, record, deserializer.Get());
    OpponentsComponent::Deserialize(made, record, deserializer.Get());
    // Three elements read twice give six records. The element that is an array still takes a
    // place, filled with fallbacks.
    ASSERT_EQ(list->opponents.size(), 6u);
    for (size_t i = 0; i < list->opponents.size(); ++i) {
        SCOPED_TRACE(i);
        const Opponent& opponent = list->opponents[i];
        // The full element is second of three, so it lands at indexes 1 and 4 after the two reads.
        const bool isRed = i % 3 == 1;
        EXPECT_EQ(opponent.Difficulty, 0.0f);
        EXPECT_EQ(opponent.CorneringSpeedScale, 0.0f);
        EXPECT_EQ(opponent.Health, 50.0f);
        EXPECT_EQ(opponent.Color, isRed ? qx::Color(255, 0, 0, 255) : qx::Color(0, 0, 0, 255));
        EXPECT_EQ(opponent.CannotNitro, isRed);
        EXPECT_EQ(opponent.PowerupTimerMin, 5.0f);
        EXPECT_EQ(opponent.PowerupTimerMax, 10.0f);
        EXPECT_EQ(opponent.PowerupRoadBlockMinTime, 5.0f);
        EXPECT_EQ(opponent.PowerupJammerMaxTime, 10.0f);
    }
    // The constructed default is still 1, so the zeros above were written by Deserialize.
    EXPECT_EQ(Opponent().Difficulty, 1.0f);
    delete list;  // never attached
}

// The modes append the name to "/published/cars/": a name that could leave
// that folder or end the path early names no car, as an empty one does.
TEST(OpponentDescriptionTest, APrefabNameThatIsNoPlainFileNameReadsAsEmpty)
{
    const struct {
        const char* name;
        std::string stored;
        const wchar_t* expected;
    } cases[] = {
        {"plain", "racer_a.prefabs.sb", L"racer_a.prefabs.sb"},
        {"dots inside a name", "racer.v2.prefabs.sb", L"racer.v2.prefabs.sb"},
        {"parent folder", "../../save/profile.sb", L""},
        {"bare dots", "..", L""},
        {"sub folder", "models/box_car.prefabs.sb", L""},
        {"absolute path", "/published/cars/models/box_car.prefabs.sb", L""},
        {"backslash", "models\\box_car.prefabs.sb", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedRecord data(
            support::SceneRecord("Opponent").String("PrefabName", c.stored).String("DriverName", "Rook"));
        Opponent opponent;
        // A refused name must clear the old one, not leave it in place.
        opponent.PrefabName = L"old";
        opponent.Deserialize(data.Get());
        EXPECT_EQ(opponent.PrefabName, qx::String(c.expected));
        // Refusing the prefab name doesn't drop the rest of the record.
        EXPECT_EQ(opponent.DriverName, L"Rook");
    }
}

}  // namespace
}  // namespace event
}  // namespace zarn

/*
 * Checks the two ways a starting grid gets its values: the defaults of one created in code, and
 * the fields read from a scene record. Both tests create the component through its registered
 * type, compare all six fields through one helper, and delete it by hand because no actor has
 * taken it over. The second test also shows that reading a record overwrites the defaults even for
 * keys the record lacks.
 */
#include "zarn/event/race/StartingGridComponent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "LoadedRecord.h"
#include "qx/componentsold/ComponentType.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

// The member order matters, because the tests fill this by position: player, rank, left front,
// right front, left file, right file.
struct Grid {
    int32_t player;
    float rank, leftFront, rightFront, leftFile, rightFile;
};

// Compares floats exactly, which works because the values used, such as 6.5 and -2.5, have exact
// binary forms.
void ExpectGrid(const StartingGridComponent& grid, const Grid& expected)
{
    EXPECT_EQ(grid.m_PlayerPosition, expected.player);
    EXPECT_EQ(grid.m_RankOffset, expected.rank);
    EXPECT_EQ(grid.m_LeftFrontOffset, expected.leftFront);
    EXPECT_EQ(grid.m_RightFrontOffset, expected.rightFront);
    EXPECT_EQ(grid.m_LeftFileOffset, expected.leftFile);
    EXPECT_EQ(grid.m_RightFileOffset, expected.rightFile);
}

TEST(StartingGridComponentTest, AGridMadeInCodeHasTheRoadRacesDefaults)
{
    const cs::component_ptr<cs::Component> made = StartingGridComponent::Type()->Create();
    // Stops the test here if creation fails, since the next line dereferences the pointer.
    ASSERT_TRUE(made);
    ExpectGrid(*static_cast<StartingGridComponent*>(made.get()), {-1, 5.0f, 0.0f, 0.0f, -3.0f, 2.0f});
    EXPECT_EQ(StartingGridComponent::Type()->GetName(), qx::String(L"StartingGridComponent"));
    EXPECT_EQ(StartingGridComponent::Type()->GetParent(), cs::Component::Type());
    delete made.get();  // never attached
}

// A key missing from the data reads as 0, not as the code default.
TEST(StartingGridComponentTest, TheDataGivesEveryFieldAndAMissingOneIsZero)
{
    // The cases also cover conversion: an integer -1 fills a float offset as -1.0, while strings,
    // NaN and infinity end up as 0 like a missing key.
    const struct {
        const char* name;
        support::SceneRecord record;
        Grid expected;
    } cases[] = {
        {"only the player position", support::SceneRecord("StartingGridComponent").Int("PlayerPosition", 3),
         {3, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"no keys", support::SceneRecord("StartingGridComponent"), {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"every key",
         support::SceneRecord("StartingGridComponent")
             .Int("PlayerPosition", 2)
             .Float("GridRankOffset", 6.5f)
             .Float("GridLeftFrontOffset", 1.0f)
             .Int("GridRightFrontOffset", -1)
             .Float("GridLeftFileOffset", -2.5f)
             .Float("GridRightFileOffset", 2.5f),
         {2, 6.5f, 1.0f, -1.0f, -2.5f, 2.5f}},
        {"wrong kinds and non-finite offsets",
         support::SceneRecord("StartingGridComponent")
             .String("PlayerPosition", "pole")
             .Float("GridRankOffset", NAN)
             .Float("GridLeftFileOffset", -INFINITY)
             .String("GridRightFileOffset", "wide"),
         {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedRecord data(c.record);
        eventtest::BareDeserializer deserializer;
        // A new component for each case starts from the code defaults, so an expected rank offset
        // of 0 shows that the 5.0 was overwritten.
        const cs::component_ptr<cs::Component> made = StartingGridComponent::Type()->Create();
        StartingGridComponent::Type()->Deserialize(made, data.Get(), deserializer.Get());
        ExpectGrid(*static_cast<StartingGridComponent*>(made.get()), c.expected);
        delete made.get();  // never attached
    }
}

}  // namespace
}  // namespace event
}  // namespace zarn

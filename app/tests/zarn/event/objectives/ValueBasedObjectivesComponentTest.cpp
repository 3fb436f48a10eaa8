/*
 * Checks how objective rewards are read from scene data and looked up by rating. Each case builds
 * a SceneRecord, feeds it to a component through LoadedComponent, then asks GetReward or reads the
 * stored list back. Records without usable data must give zero rewards. Loading adds to the list,
 * so a component loaded twice holds its entries twice. The last test covers the type chain, where
 * the base pays nothing and the derived class answers through a base reference.
 */
#include "zarn/event/objectives/ValueBasedObjectivesComponent.h"

#include <gtest/gtest.h>

#include <vector>

#include "../LoadedComponent.h"

namespace zarn {
namespace event {
namespace objectives {
namespace {

namespace cs = qx::componentsold;
using support::SceneRecord;

SceneRecord Objectives(const std::vector<SceneRecord>& entries)
{
    return SceneRecord("ValueBasedObjectivesComponent").Objects("ValueBasedObjectives", entries);
}

// ValueRequired is left out because the reward lookup has to work from the rating alone.
SceneRecord Entry(int rating, int reward)
{
    return SceneRecord().Int("Rating", rating).Int("Reward", reward);
}

TEST(ValueBasedObjectivesTest, TheFirstEntryOfARatingPays)
{
    // Gold is stored as 0, silver as 1, bronze as 2 and none as 3. In the row with every rating,
    // (2, 100), (1, 250), (3, 7) and (0, 400) therefore give gold 400, silver 250, bronze 100 and
    // none 7, whatever the order of the entries.
    const struct {
        const char* name;
        SceneRecord record;
        int gold, silver, bronze, none;
    } cases[] = {
        {"no array", SceneRecord("ValueBasedObjectivesComponent"), 0, 0, 0, 0},
        {"not an array", SceneRecord("ValueBasedObjectivesComponent").Int("ValueBasedObjectives", 5), 0, 0, 0, 0},
        {"two gold entries", Objectives({Entry(0, 500), Entry(0, 900)}), 500, 0, 0, 0},
        {"every rating", Objectives({Entry(2, 100), Entry(1, 250), Entry(3, 7), Entry(0, 400)}), 400, 250, 100, 7},
        // An entry without "Rating" is a gold entry.
        {"no rating", Objectives({SceneRecord().Int("Reward", 300), Entry(0, 900)}), 300, 0, 0, 0},
        {"rating past none", Objectives({Entry(9, 100), Entry(-1, 200)}), 0, 0, 0, 0},
        {"wrong kinds", Objectives({SceneRecord().String("Rating", "gold").String("Reward", "lots")}), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventtest::LoadedComponent<ValueBasedObjectivesComponent> objectives(c.record);
        EXPECT_EQ(objectives->GetReward(Rating::Gold), c.gold);
        EXPECT_EQ(objectives->GetReward(Rating::Silver), c.silver);
        EXPECT_EQ(objectives->GetReward(Rating::Bronze), c.bronze);
        EXPECT_EQ(objectives->GetReward(Rating::None), c.none);
    }
}

TEST(ValueBasedObjectivesTest, EntriesKeepTheirValuesInDataOrderAndASecondReadAppends)
{
    eventtest::LoadedComponent<ValueBasedObjectivesComponent> objectives;
    EXPECT_TRUE(objectives->GetObjectives().empty());
    // The first entry stores ValueRequired as an integer and must still read back as 12.0f. The
    // second has neither Rating nor Reward, and both must read as 0.
    const SceneRecord data = Objectives({SceneRecord().Int("Rating", 1).Int("ValueRequired", 12).Int("Reward", 40),
                                         SceneRecord().Float("ValueRequired", 2.5f)});
    objectives.Load(data);
    objectives.Load(data);
    const auto& list = objectives->GetObjectives();
    ASSERT_EQ(list.size(), 4u);
    // Two loads of two entries put the first entry at 0 and 2 and the second at 1 and 3, so steps
    // of two check both copies.
    for (size_t i = 0; i < list.size(); i += 2) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].Rating, 1);
        EXPECT_EQ(list[i].ValueRequired, 12.0f);
        EXPECT_EQ(list[i].Reward, 40);
        EXPECT_EQ(list[i + 1].Rating, 0);
        EXPECT_EQ(list[i + 1].ValueRequired, 2.5f);
        EXPECT_EQ(list[i + 1].Reward, 0);
    }
}

TEST(ValueBasedObjectivesTest, TheBasePaysNothingWhateverItsData)
{
    // The same record would pay 500 for gold in the derived component; the base must ignore it.
    eventtest::LoadedComponent<EventObjectivesComponent> base(Objectives({Entry(0, 500)}));
    for (const Rating::Rating rating : {Rating::Gold, Rating::Silver, Rating::Bronze, Rating::None})
        EXPECT_EQ(base->GetReward(rating), 0);
    EXPECT_EQ(EventObjectivesComponent::Type()->GetName(), qx::String(L"EventObjectivesComponent"));
    EXPECT_EQ(EventObjectivesComponent::Type()->GetParent(), cs::Component::Type());
    EXPECT_EQ(ValueBasedObjectivesComponent::Type()->GetName(), qx::String(L"ValueBasedObjectivesComponent"));
    EXPECT_EQ(ValueBasedObjectivesComponent::Type()->GetParent(), EventObjectivesComponent::Type());
    // The reward is asked through the base, as the race component holds it.
    eventtest::LoadedComponent<ValueBasedObjectivesComponent> objectives(Objectives({Entry(1, 60)}));
    const EventObjectivesComponent& asBase = *objectives.operator->();
    EXPECT_EQ(asBase.GetReward(Rating::Silver), 60);
    EXPECT_EQ(asBase.GetType(), ValueBasedObjectivesComponent::Type());
}

}  // namespace
}  // namespace objectives
}  // namespace event
}  // namespace zarn

/*
 * Builds a multiplayer prefab that names events, loads it, and checks the ids, race descriptions
 * and event actors the component derives from it. Index i means the same event in all three lists,
 * and both tests hold on to that: the first with an event named twice, the second with a missing
 * list and with events that cannot be used.
 */
#include "zarn/gamedata/MultiplayerEventsDescriptionComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentFixture.h"
#include "support/Captured.h"
#include "zarn/event/description/RaceDescriptionComponent.h"

namespace zarn {
namespace gamedata {
namespace {

class MultiplayerEventsTest : public ContentFixture {
protected:
    MultiplayerEventsDescriptionComponent* Load(const support::SceneRecord& record)
    {
        AddPrefab("/published/multiplayer/multiplayer.prefabs.sb", {record});
        return LoadRoot<MultiplayerEventsDescriptionComponent>(L"/published/multiplayer/multiplayer.prefabs.sb");
    }
};

TEST_F(MultiplayerEventsTest, EventsLoadInListOrderWithTheirIdsAndNewEventFlags)
{
    AddEvent("duel", "coast");
    AddEvent("sprint", "desert");
    // The events were added as duel, sprint but are listed as sprint, duel, sprint, so both the
    // order and the repeat can come only from the list.
    MultiplayerEventsDescriptionComponent* events = Load(
        support::SceneRecord("MultiplayerEventsDescriptionComponent").Filenames("EventPrefabFilenames", {"sprint", "duel", "sprint"}));
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(Names(events->m_EventIDs), std::vector<std::string>({"sprint", "duel", "sprint"}));
    ASSERT_EQ(events->m_RaceDescriptions.size(), 3u);
    ASSERT_EQ(events->m_EventActors.size(), 3u);
    // A repeated name gets a description of its own, not a shared one.
    EXPECT_NE(events->m_RaceDescriptions[0], events->m_RaceDescriptions[2]);
    for (size_t i = 0; i < 3; ++i) {
        const auto& race = *events->m_RaceDescriptions[i];
        EXPECT_EQ(race.GetEventID(), events->m_EventIDs[i]);
        EXPECT_EQ(race.GetEventPrefabFilename(), L"/published/event/" + events->m_EventIDs[i] + L".prefabs.sb");
        EXPECT_TRUE(race.IsCopEvent());
        EXPECT_FALSE(race.CanChangeEnvironmentVariant());
        // Each description must belong to the actor held at the same index.
        EXPECT_EQ(race.GetActorPointer(), events->m_EventActors[i].get());
    }
    // Not a quick race: a new variant is ignored.
    events->m_RaceDescriptions[1]->SetEnvironmentVariantFilename(W("coast_storm.prefabs.sb"));
    // Index 1 is duel, added with "coast", so its day variant stays.
    EXPECT_EQ(N(events->m_RaceDescriptions[1]->GetEnvironmentVariantFilename()), "coast_day.prefabs.sb");
}

TEST_F(MultiplayerEventsTest, AbsentListsAndUnusableEventsLeaveTheListsParallel)
{
    MultiplayerEventsDescriptionComponent* empty = Load(support::SceneRecord("MultiplayerEventsDescriptionComponent"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_EventIDs.empty());
    EXPECT_TRUE(empty->m_RaceDescriptions.empty());

    AddEvent("duel");
    // Two different failures are set up: "bare" has a prefab file but only a rank in it, while the
    // empty name makes the path "/published/event/.prefabs.sb", where no event was added.
    AddPrefab("/published/event/bare.prefabs.sb", {Rank(0)});
    MultiplayerEventsDescriptionComponent* events = nullptr;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        events = Load(support::SceneRecord("MultiplayerEventsDescriptionComponent")
                          .Filenames("EventPrefabFilenames", {"bare", "", "duel"}));
    });
    ASSERT_NE(events, nullptr);
    // A dropped event takes its id with it, so duel moves from position 2 to position 0 in every
    // list.
    EXPECT_EQ(Names(events->m_EventIDs), std::vector<std::string>({"duel"}));
    EXPECT_EQ(events->m_RaceDescriptions.size(), 1u);
    EXPECT_EQ(events->m_EventActors.size(), 1u);
    EXPECT_NE(log.find("bare.prefabs.sb carries no RaceDescriptionComponent"), std::string::npos) << log;
    EXPECT_NE(log.find("/published/event/.prefabs.sb"), std::string::npos) << log;
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn

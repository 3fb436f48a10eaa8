/*
 * Checks how a checkpoint race description loads from a scene record: where its start line name
 * comes from, and which keys it leaves unread. The fixture builds a small scene, and each test
 * feeds records to the one race component through Load, then reads the results back. The start
 * line is sought through the scene lookup, so the actors must be in the scene before the load.
 */
#include "zarn/event/description/CheckpointRaceDescriptionComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "../LoadedRecord.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneLookup.h"
#include "zarn/event/description/StartLineNameComponent.h"

namespace zarn {
namespace event {
namespace description {
namespace {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;

// A scene with the event's actor (the description, and a start line of its
// own when asked) and a separate line actor "/lines/north".
struct CheckpointFixture : public ::testing::Test {
    CheckpointFixture()
        : event(boost::make_shared<cs::Actor>(L"event")), lines(boost::make_shared<cs::Actor>(L"lines")),
          north(boost::make_shared<cs::Actor>(L"north")), lookup(&scene)
    {
        const cs::component_ptr<cs::Component> made = CheckpointRaceDescriptionComponent::Type()->Create();
        event->AddComponent(made);
        // A plain pointer that owns nothing: once made goes out of scope, the event actor has to
        // keep the component alive for the tests.
        race = static_cast<CheckpointRaceDescriptionComponent*>(made.get());
        north->AddComponent(Line("North_Line"));
        lines->AddChild(north);
        scene.AddRootActor(event);
        scene.AddRootActor(lines);
    }

    // Builds a start line component and loads it before handing it over, so the name is already
    // set when an actor receives it. The names go in with capitals and are expected back in lower
    // case: "North_Line" is read as "north_line".
    cs::component_ptr<cs::Component> Line(const char* name)
    {
        eventtest::LoadedRecord data(support::SceneRecord("StartLineNameComponent").String("StartLineName", name));
        const cs::component_ptr<cs::Component> line = StartLineNameComponent::Type()->Create();
        static_cast<StartLineNameComponent*>(line.get())->LoadData(lookup, data.Get());
        return line;
    }

    void Load(const support::SceneRecord& record)
    {
        eventtest::LoadedRecord data(record);
        race->LoadData(lookup, data.Get());
    }

    // Declared first, so it is built before lookup takes its address and destroyed after it.
    cs::Scene scene;
    ActorPtr event;
    ActorPtr lines;
    ActorPtr north;
    cs::SceneLookup lookup;
    CheckpointRaceDescriptionComponent* race = nullptr;
};

// The rows share one race component and run in order. The last row expects an empty name after
// earlier loads gave "own_line", so a load that finds nothing must clear the old name.
TEST_F(CheckpointFixture, TheStartLineComesFromThePathOrElseFromTheEventsOwnActor)
{
    const struct {
        const char* name;
        const char* path;  // null: no "StartLineName" key
        bool ownLine;
        const wchar_t* expected;
    } cases[] = {
        {"path found", "/lines/north", true, L"north_line"},
        {"path finds nothing", "/lines/south", true, L"own_line"},
        {"empty path", "", true, L"own_line"},
        {"no key", nullptr, true, L"own_line"},
        {"nothing anywhere", "/lines/south", false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Added by the first row and kept for the later ones; the check prevents a second copy.
        if (c.ownLine && !event->GetComponent(StartLineNameComponent::Type()))
            event->AddComponent(Line("Own_Line"));
        // Relies on an earlier row having added the component, so a row without its own line
        // cannot come first.
        if (!c.ownLine)
            event->RemoveComponent(event->GetComponent(StartLineNameComponent::Type()).get());
        support::SceneRecord record("CheckpointRaceDescriptionComponent");
        record.String("CheckpointSequenceName", "harbour");
        // A null path leaves the key out entirely, while "" still writes an object with an empty
        // Path; both must fall back to the event's own line.
        if (c.path)
            record.Object("StartLineName", support::SceneRecord().String("Path", c.path));
        Load(record);
        EXPECT_EQ(race->GetStartLineName(), c.expected);
        EXPECT_EQ(race->m_CheckpointSequenceName, L"harbour");
    }
}

TEST_F(CheckpointFixture, ItReadsNoneOfTheRaceDescriptionsKeysAndIsTypedUnderTheBase)
{
    Load(support::SceneRecord("CheckpointRaceDescriptionComponent")
             .Int("GoldReward", 5)
             .String("RaceName", "Dock Dash")
             .Int("TrafficPopulation", 9));
    // The record offers 5 and 9, yet the getters must still give 100000 and 2.
    EXPECT_EQ(race->GetGoldReward(), 100000);
    EXPECT_TRUE(race->GetRaceName().empty());
    EXPECT_EQ(race->GetTrafficPopulation(), 2);
    EXPECT_TRUE(race->m_CheckpointSequenceName.empty());
    EXPECT_TRUE(race->IsPowerUpEnabled(6));

    const cs::ComponentType* type = CheckpointRaceDescriptionComponent::Type();
    EXPECT_EQ(type->GetName(), qx::String(L"CheckpointRaceDescriptionComponent"));
    EXPECT_EQ(type->GetParent(), cs::Component::Type());
    EXPECT_EQ(race->GetType(), type);
}

}  // namespace
}  // namespace description
}  // namespace event
}  // namespace zarn

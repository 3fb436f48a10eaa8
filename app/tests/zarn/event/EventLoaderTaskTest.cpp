// The event loader's refusals, run on this thread as its worker would run
// it: an event it cannot build ends the load with a log line naming why and
// no layer, so that the loading screen hands over instead of waiting. The
// loads that succeed are run from launch in ApplicationRunTest.

#include "zarn/event/EventLoaderTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "qx/VFS.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "zarn/Application.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/layers/RaceLayer.h"

namespace zarn {
namespace event {
namespace {

class NoLookup : public qx::componentsold::ISceneLookup {
public:
    qx::componentsold::AssetCollection& GetAssetCollection() override
    {
        throw std::logic_error("the description asked for the asset collection");
    }
    qx::componentsold::component_ptr<qx::componentsold::Component>
    FindComponent(const qx::String&, const qx::componentsold::ComponentType*) override
    {
        return qx::componentsold::component_ptr<qx::componentsold::Component>();
    }
};

// Owned here: a race pointer only names its component.
std::unique_ptr<description::RaceDescriptionComponent> MakeRace(const wchar_t* track, const wchar_t* variant)
{
    qx::serialization::Database database;
    qx::serialization::Object record = database.GetRoot();
    record.Set(qx::String(L"TrackFilename"), qx::String(track));
    record.Set(qx::String(L"EnvironmentVariantFilename"), qx::String(variant));
    std::unique_ptr<description::RaceDescriptionComponent> race(new description::RaceDescriptionComponent());
    NoLookup lookup;
    race->LoadData(lookup, record);
    return race;
}

class EventLoaderTaskTest : public ::testing::Test {
protected:
    // Nothing is mounted: every file the events name is missing.
    void SetUp() override
    {
        zarn::RegisterComponentTypes();
        qx::VFS::GetVFS()->Clear();
    }
};

TEST_F(EventLoaderTaskTest, AnEventThatCannotBeBuiltEndsWithALogLineAndNoLayer)
{
    const struct {
        const char* name;
        bool noRace;
        const wchar_t* track;
        const wchar_t* variant;
        const char* logged;
    } cases[] = {
        {"no event", true, L"", L"", "no event to load"},
        {"no track named", false, L"", L"", "does not load"},
        {"a missing track", false, L"/published/tracks/none.scene.sb", L"", "does not load"},
        {"a missing variant as well", false, L"/published/tracks/none.scene.sb",
         L"/published/environments/none.prefabs.sb", "gave no environment variant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qx::app::Application app;
        const std::unique_ptr<description::RaceDescriptionComponent> race = MakeRace(c.track, c.variant);
        EventLoaderTask task(app, c.noRace ? EventLoaderTask::RacePointer() : EventLoaderTask::RacePointer(race.get()));
        EXPECT_FALSE(task.HadTwoPlayerSession());
        const std::string log = qx::testsupport::CapturedStderr([&] { task.Run(); });
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        EXPECT_FLOAT_EQ(1.0f, task.GetProgress()) << "the loading screen must not wait on a failed load";
        EXPECT_FALSE(task.GetGameLayer());
        EXPECT_FALSE(task.GetRaceScene());
        EXPECT_FALSE(app.GetRaceLayer());
    }
}

}  // namespace
}  // namespace event
}  // namespace zarn

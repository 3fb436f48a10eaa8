// The free-drive sample event as make-sample-content writes it, read back
// through the game's own prefab reader.

#include <gtest/gtest.h>

#include "../SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/FreeDriveDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

// Reads a single event and checks both what it holds and what it leaves at zero: no traffic and no
// race time.
TEST(SampleKitFreeDriveEvents, TheOvalFreeDriveReadsBackWithItsStartLine)
{
    // The component types have to be known before the prefab is read, or the FindComponent calls
    // below would have nothing to find.
    zarn::RegisterComponentTypes();
    // Declared before everything that reads from it, so the directory is removed last, after the
    // event and the cache are gone.
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<cs::Actor> event = cs::SceneDeserializer::DeserializePrefab(
        L"/published/event/kit/free_drive_oval.prefabs.sb", L"root", cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(event);
    const cs::component_ptr<description::RaceDescriptionComponent> race =
        event->FindComponent<description::RaceDescriptionComponent>();
    ASSERT_TRUE(race);
    EXPECT_EQ(qx::String(L"/published/tracks/kit_oval.scene.sb"), race->GetTrackFilename());
    EXPECT_EQ(qx::String(L"/published/racetypes/kit_FreeDriveComponent.prefabs.sb"), race->GetRaceTypeFilename());
    EXPECT_EQ(0, race->GetTrafficPopulation());
    // An exact comparison is enough, as zero has an exact float value; the text is printed only on
    // failure.
    EXPECT_EQ(0.0f, race->GetRaceTime()) << "no time limit";
    // Only the presence of this component is checked, none of its values.
    EXPECT_TRUE(event->FindComponent<description::FreeDriveDescriptionComponent>());
    const cs::component_ptr<description::StartLineNameComponent> line =
        event->FindComponent<description::StartLineNameComponent>();
    ASSERT_TRUE(line);
    EXPECT_EQ(qx::String(L"start_finish"), line->GetStartLineName());
    // Empties the process-wide VFS so that the content mounted here does not reach later tests.
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace event
}  // namespace zarn

// The Sirenrun chase's kit events, as make-sample-content writes them, read
// back through the game's own prefab reader.

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "../SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/SirenrunDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

// Checks four chase events in one loop over a table. After the types are registered and the
// content is mounted, each event is deserialized, and its track, race type, lines and chase
// settings are compared with its row. The object cache and the mounted content are shared by all
// rows. A failed ASSERT ends the whole test, so the rows after it go unread, while a failed EXPECT
// lets the loop go on.
TEST(SampleKitSirenrunEvents, EachEventReadsBackWithItsTrackLinesCopAndFlags)
{
    zarn::RegisterComponentTypes();
    qx::VFS::GetVFS()->Clear();
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::m3g::ObjectCache cache;
    struct Case {
        const wchar_t* path;
        const wchar_t* track;
        const wchar_t* raceType;
        const wchar_t* start;
        const wchar_t* finish;
        bool chopper;
        // Expected value of the event's own flag, separate from the track it names. The one row
        // with true uses kit_sprint_back, where SampleRaceKitTest finds the start at 900 m and the
        // finish at 100 m.
        bool reverse;
    };
    // Shared by the three kit-track rows; the tutorial row names a race type of its own.
    const wchar_t* const kit = L"/published/racetypes/kit_SirenrunComponent.prefabs.sb";
    const Case cases[] = {
        {L"/published/event/kit/sirenrun_sprint.prefabs.sb", L"/published/tracks/kit_sprint.scene.sb", kit, L"start",
         L"finish", true, false},
        {L"/published/event/kit/sirenrun_reverse.prefabs.sb", L"/published/tracks/kit_sprint_back.scene.sb", kit,
         L"start", L"finish", true, true},
        {L"/published/event/kit/sirenrun_oval.prefabs.sb", L"/published/tracks/kit_oval.scene.sb", kit,
         L"start_finish", L"start_finish", false, false},
        // The tutorial's own track, the one the loader races it on, with
        // that track's line; the helicopter flies, with no target in the
        // tutorial.
        {L"/published/event/kit/sirenrun_tutorial.prefabs.sb", L"/published/tracks/mountain_07.scene.sb",
         L"/published/kit/racetypes/kit_SirenrunComponent_tutorial.prefabs.sb", L"checkline0", L"checkline0", true,
         false},
    };
    for (const Case& c : cases) {
        // Adds the event's path to any failure in this pass of the loop. The wide path is narrowed
        // character by character, which keeps it intact because the paths are plain ASCII.
        SCOPED_TRACE(std::string(c.path, c.path + std::wcslen(c.path)));
        // The actor must outlive the component pointers taken from it below, so it is held for the
        // whole pass.
        const boost::shared_ptr<cs::Actor> event =
            cs::SceneDeserializer::DeserializePrefab(c.path, L"root", cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(event);
        const cs::component_ptr<description::RaceDescriptionComponent> race =
            event->FindComponent<description::RaceDescriptionComponent>();
        ASSERT_TRUE(race);
        EXPECT_EQ(qx::String(c.track), race->GetTrackFilename());
        EXPECT_EQ(qx::String(c.raceType), race->GetRaceTypeFilename());
        const cs::component_ptr<description::StartLineNameComponent> start =
            event->FindComponent<description::StartLineNameComponent>();
        const cs::component_ptr<description::FinishLineNameComponent> finish =
            event->FindComponent<description::FinishLineNameComponent>();
        ASSERT_TRUE(start);
        ASSERT_TRUE(finish);
        EXPECT_EQ(qx::String(c.start), start->GetStartLineName());
        EXPECT_EQ(qx::String(c.finish), finish->GetFinishLineName());
        // Chopper, direction, cop and clock are all fields of this one component, so it is
        // asserted before the checks that read it.
        const cs::component_ptr<description::SirenrunDescriptionComponent> chase =
            event->FindComponent<description::SirenrunDescriptionComponent>();
        ASSERT_TRUE(chase);
        // The same cop prefab is expected in every row, given as a bare file name and not as a
        // full path like the track.
        EXPECT_EQ(qx::String(L"cop_box.prefabs.sb"), chase->m_Opponent.PrefabName);
        EXPECT_EQ(c.chopper, chase->m_Chopper);
        EXPECT_EQ(c.reverse, chase->m_ReverseTrack);
        // These three times are the same for all four events, so they aren't in the table; an
        // event with a different clock would need columns for them.
        EXPECT_FLOAT_EQ(120.0f, chase->m_GoldTimeRemaining);
        EXPECT_FLOAT_EQ(60.0f, chase->m_SilverTimeRemaining);
        EXPECT_FLOAT_EQ(180.0f, chase->m_InitialTime);
    }
    // Empties the VFS before dir, a local, is destroyed on return.
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace event
}  // namespace zarn

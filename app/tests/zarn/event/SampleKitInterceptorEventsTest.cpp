// The one-on-one chase's kit events, as make-sample-content writes them,
// read back through the game's own prefab reader.

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "../SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

// Reads three events that share track, race type, start line, opponent health and medal times.
// Only the opponent's prefab name changes from case to case, so that is all a case carries besides
// its path.
TEST(SampleKitInterceptorEvents, EachChaseReadsBackOnTheKitOvalWithItsOpponentAndTimes)
{
    zarn::RegisterComponentTypes();
    // Drops whatever an earlier test left mounted in the process-wide VFS, so the events can only
    // come from the content mounted below.
    qx::VFS::GetVFS()->Clear();
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::m3g::ObjectCache cache;
    struct Case {
        const wchar_t* path;
        const wchar_t* opponent;
    };
    // A new kit event that keeps the shared values needs only a line here; one with its own health
    // or times needs further fields in Case.
    const Case cases[] = {
        {L"/published/event/kit/interceptor_racer.prefabs.sb", L"cop_box.prefabs.sb"},
        {L"/published/event/kit/interceptor_police.prefabs.sb", L"racer_box.prefabs.sb"},
        {L"/published/event/kit/interceptor_fallback.prefabs.sb", L""},
    };
    for (const Case& c : cases) {
        // Narrows the path one character at a time for the trace, which holds because the paths
        // are plain ASCII. The trace names the event in any failure within this pass.
        SCOPED_TRACE(std::string(c.path, c.path + std::wcslen(c.path)));
        const boost::shared_ptr<cs::Actor> event =
            cs::SceneDeserializer::DeserializePrefab(c.path, L"root", cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(event);
        const cs::component_ptr<description::RaceDescriptionComponent> race =
            event->FindComponent<description::RaceDescriptionComponent>();
        ASSERT_TRUE(race);
        EXPECT_EQ(qx::String(L"/published/tracks/kit_oval.scene.sb"), race->GetTrackFilename());
        EXPECT_EQ(qx::String(L"/published/racetypes/kit_InterceptorComponent.prefabs.sb"),
                  race->GetRaceTypeFilename());
        const cs::component_ptr<description::StartLineNameComponent> start =
            event->FindComponent<description::StartLineNameComponent>();
        ASSERT_TRUE(start);
        EXPECT_EQ(qx::String(L"start_finish"), start->GetStartLineName());
        const cs::component_ptr<description::InterceptorDescriptionComponent> chase =
            event->FindComponent<description::InterceptorDescriptionComponent>();
        ASSERT_TRUE(chase);
        // The flag is checked apart from the opponent's fields, so a failure shows whether the
        // entry was not read at all or was read with wrong values.
        EXPECT_TRUE(chase->m_OpponentRead);
        EXPECT_EQ(qx::String(c.opponent), chase->m_Opponent.PrefabName);
        EXPECT_FLOAT_EQ(60.0f, chase->m_Opponent.Health);
        // The limits rise from gold to bronze, 40, 60 and 90, so two of them swapped on writing or
        // reading would show.
        EXPECT_FLOAT_EQ(40.0f, chase->m_GoldTime);
        EXPECT_FLOAT_EQ(60.0f, chase->m_SilverTime);
        EXPECT_FLOAT_EQ(90.0f, chase->m_BronzeTime);
    }
    // Reached only when no ASSERT failed; it unmounts the content before the temporary directory
    // goes out of scope.
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace event
}  // namespace zarn

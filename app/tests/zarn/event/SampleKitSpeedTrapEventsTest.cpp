// The speed trap's kit events, as make-sample-content writes them, read
// back through the game's own prefab reader: each names the kit oval, the
// kit's speed-trap race type, its course, its score targets and its cop.

#include <gtest/gtest.h>

#include "../SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

// Reads three speed-trap events on the kit oval and compares each with its table row. Types are
// registered and content is mounted once, then each pass deserializes an event, finds its race
// description and its speed-trap description, and checks both. What differs between events is in
// the table; what they share is written into the checks. The VFS is cleared at the end, while the
// temporary directory still exists.
TEST(SampleKitSpeedTrapEvents, EachEventReadsBackWithItsCourseTargetsAndCop)
{
    const struct {
        const wchar_t* path;
        const wchar_t* course;
        const wchar_t* cop;
        // Score targets fall from gold to bronze in each row, as in 180, 150, 100.
        int gold, silver, bronze;
    } cases[] = {
        {L"/published/event/kit/speedtrap_oval_course3.prefabs.sb", L"course3", L"cop_box.prefabs.sb", 180, 150, 100},
        {L"/published/event/kit/speedtrap_oval_course4.prefabs.sb", L"course4", L"cop_box.prefabs.sb", 240, 200, 140},
        {L"/published/event/kit/speedtrap_oval_no_cop.prefabs.sb", L"course3", L"", 180, 150, 100},
    };
    zarn::RegisterComponentTypes();
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::m3g::ObjectCache cache;
    for (const auto& c : cases) {
        // Names the event in any failure below, since all rows share the same checks.
        SCOPED_TRACE(qx::String(c.path));
        const boost::shared_ptr<cs::Actor> event =
            cs::SceneDeserializer::DeserializePrefab(c.path, L"root", cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(event);
        const cs::component_ptr<description::RaceDescriptionComponent> race =
            event->FindComponent<description::RaceDescriptionComponent>();
        ASSERT_TRUE(race);
        // Track and race type are fixed here because all three events use the same ones.
        EXPECT_EQ(qx::String(L"/published/tracks/kit_oval.scene.sb"), race->GetTrackFilename());
        EXPECT_EQ(qx::String(L"/published/racetypes/kit_SpeedTrapComponent.prefabs.sb"), race->GetRaceTypeFilename());
        const cs::component_ptr<description::SpeedTrapDescriptionComponent> trap =
            event->FindComponent<description::SpeedTrapDescriptionComponent>();
        ASSERT_TRUE(trap);
        // The course is stored by name. SampleRaceKitTest shows what the names stand for on this
        // track: course3 runs cp1, cp2, start_finish, and course4 adds cp3 before start_finish.
        EXPECT_EQ(qx::String(c.course), trap->m_CheckpointSequenceName);
        // The start line comes from the speed-trap description itself, with no separate start-line
        // component looked up.
        EXPECT_EQ(qx::String(L"start_finish"), trap->GetStartLineName());
        EXPECT_EQ(c.gold, trap->m_GoldSpeedScore);
        EXPECT_EQ(c.silver, trap->m_SilverSpeedScore);
        EXPECT_EQ(c.bronze, trap->m_BronzeSpeedScore);
        EXPECT_FLOAT_EQ(90.0f, trap->m_TimeLimit);
        EXPECT_FLOAT_EQ(100.0f, trap->m_PlayerHealth);
        EXPECT_EQ(qx::String(c.cop), trap->m_Opponent.PrefabName);
        // Expected in every row, the no_cop event included, so the health value doesn't tell
        // whether an event has a cop.
        EXPECT_FLOAT_EQ(120.0f, trap->m_Opponent.Health);
    }
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace event
}  // namespace zarn

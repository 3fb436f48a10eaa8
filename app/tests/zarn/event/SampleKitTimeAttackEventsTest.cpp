// The time attack's kit events, as make-sample-content writes them, read
// back through the game's own prefab reader: each names its kit track, the
// kit's time-attack race type, its course and start line, and its clock.

#include <gtest/gtest.h>

#include "../SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/TimeAttackDescriptionComponent.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

// Reads two time-attack events, one on the oval and one on the sprint, and compares each with its
// table row. The types are registered and the content is mounted before the loop; each pass then
// deserializes one event and checks its race description and its time-attack description. Both
// rows share the object cache and the race type, while track, course, start line and times come
// from the table.
TEST(SampleKitTimeAttackEvents, EachEventReadsBackWithItsCourseAndClock)
{
    const struct {
        const wchar_t* path;
        const wchar_t* track;
        const wchar_t* course;
        const wchar_t* startLine;
        float initial;
        // The sprint row expects 0 here: its course1 holds the finish line alone, as
        // SampleRaceKitTest shows, and its initial time is 60 against the oval's 25.
        float perCheckpoint;
        float gold;
        float silver;
    } cases[] = {
        {L"/published/event/kit/timeattack_oval_course4.prefabs.sb", L"/published/tracks/kit_oval.scene.sb",
         L"course4", L"start_finish", 25.0f, 15.0f, 20.0f, 10.0f},
        {L"/published/event/kit/timeattack_sprint_one_line.prefabs.sb", L"/published/tracks/kit_sprint.scene.sb",
         L"course1", L"start", 60.0f, 0.0f, 25.0f, 12.0f},
    };
    zarn::RegisterComponentTypes();
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::m3g::ObjectCache cache;
    // A failed ASSERT in the first pass returns from the test, so the sprint event is then not
    // read.
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::String(c.path));
        // Holds the actor for the whole pass, as the components found below belong to it.
        const boost::shared_ptr<cs::Actor> event =
            cs::SceneDeserializer::DeserializePrefab(c.path, L"root", cache, cs::AssetCollection::AssetFilter());
        ASSERT_TRUE(event);
        const cs::component_ptr<description::RaceDescriptionComponent> race =
            event->FindComponent<description::RaceDescriptionComponent>();
        ASSERT_TRUE(race);
        EXPECT_EQ(qx::String(c.track), race->GetTrackFilename());
        EXPECT_EQ(qx::String(L"/published/racetypes/kit_TimeAttackComponent.prefabs.sb"),
                  race->GetRaceTypeFilename());
        const cs::component_ptr<description::TimeAttackDescriptionComponent> timeAttack =
            event->FindComponent<description::TimeAttackDescriptionComponent>();
        ASSERT_TRUE(timeAttack);
        EXPECT_EQ(qx::String(c.course), timeAttack->m_CheckpointSequenceName);
        // Read from the time-attack description, which carries its own start line name.
        EXPECT_EQ(qx::String(c.startLine), timeAttack->GetStartLineName());
        EXPECT_FLOAT_EQ(c.initial, timeAttack->m_InitialTime);
        // EXPECT_FLOAT_EQ allows a few units in the last place, so around the sprint's expected 0
        // it accepts practically nothing but zero.
        EXPECT_FLOAT_EQ(c.perCheckpoint, timeAttack->m_TimePerCheckpoint);
        EXPECT_FLOAT_EQ(c.gold, timeAttack->m_GoldTimeRemaining);
        EXPECT_FLOAT_EQ(c.silver, timeAttack->m_SilverTimeRemaining);
    }
    // Comes before dir is destroyed at the end of the scope, so the VFS doesn't outlast the
    // directory with its mount in place.
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace event
}  // namespace zarn

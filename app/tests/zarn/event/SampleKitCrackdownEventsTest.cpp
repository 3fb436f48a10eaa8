// The multi-takedown's sample events, as make-sample-content writes them,
// read back through the game's own prefab reader.

#include <gtest/gtest.h>

#include "../SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/CrackdownDescriptionComponent.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;

// Runs one set of checks over two events that differ only in the number of racers and the total
// time. Track, race type, start line and medal thresholds must be the same in both.
TEST(SampleKitCrackdownEvents, BothEventsReadBackOnTheKitOval)
{
    // Registered before any prefab is read, since the reader has to know the component types to
    // build them.
    zarn::RegisterComponentTypes();
    // The VFS is shared by the whole process. A failed ASSERT leaves a test before its closing
    // Clear, so mounts from an earlier test may still be there.
    qx::VFS::GetVFS()->Clear();
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    qx::m3g::ObjectCache cache;
    // The second event has no racers: its OpponentsComponent must still be present, but with an
    // empty list, so the loop over the opponents checks nothing there.
    const struct {
        const wchar_t* path;
        size_t racers;
        float seconds;
    } cases[] = {
        {L"/published/event/kit/crackdown_oval.prefabs.sb", 3, 40.0f},
        {L"/published/event/kit/crackdown_empty.prefabs.sb", 0, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qx::String(c.path));
        const boost::shared_ptr<cs::Actor> event =
            cs::SceneDeserializer::DeserializePrefab(c.path, L"root", cache, cs::AssetCollection::AssetFilter());
        // ASSERT rather than EXPECT, because the pointer is used right below; the same holds for
        // each component found.
        ASSERT_TRUE(event);
        const cs::component_ptr<description::RaceDescriptionComponent> race =
            event->FindComponent<description::RaceDescriptionComponent>();
        ASSERT_TRUE(race);
        EXPECT_EQ(race->GetTrackFilename(), qx::String(L"/published/tracks/kit_oval.scene.sb"));
        EXPECT_EQ(race->GetRaceTypeFilename(), qx::String(L"/published/racetypes/kit_CrackdownComponent.prefabs.sb"));
        const cs::component_ptr<description::StartLineNameComponent> start =
            event->FindComponent<description::StartLineNameComponent>();
        ASSERT_TRUE(start);
        EXPECT_EQ(start->GetStartLineName(), qx::String(L"start_finish"));
        const cs::component_ptr<description::CrackdownDescriptionComponent> crackdown =
            event->FindComponent<description::CrackdownDescriptionComponent>();
        ASSERT_TRUE(crackdown);
        // The thresholds are 1, 2 and 3 even in the event without racers, so they do not follow
        // from its opponent count.
        EXPECT_EQ(crackdown->m_BronzeOpponentsToBeat, 1);
        EXPECT_EQ(crackdown->m_SilverOpponentsToBeat, 2);
        EXPECT_EQ(crackdown->m_GoldOpponentsToBeat, 3);
        EXPECT_FLOAT_EQ(crackdown->m_TotalTime, c.seconds);
        const cs::component_ptr<OpponentsComponent> opponents = event->FindComponent<OpponentsComponent>();
        ASSERT_TRUE(opponents);
        // Stops here on a wrong count, so a list that came back empty cannot pass the loop below
        // unnoticed.
        ASSERT_EQ(opponents->opponents.size(), c.racers);
        for (const OpponentsComponent::OpponentDescription& racer : opponents->opponents) {
            EXPECT_EQ(racer.PrefabName, qx::String(L"racer_box.prefabs.sb"));
            EXPECT_GT(racer.Health, 0.0f);
        }
    }
    // Cleared before the end of the scope, while the temporary directory behind the mounted
    // content still exists.
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
}  // namespace event
}  // namespace zarn

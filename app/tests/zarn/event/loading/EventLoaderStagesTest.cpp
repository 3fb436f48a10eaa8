// The event loader's stages on the generated oval event: the progress the
// loading screen sees, the usage record of the race's start, the tutorial's
// own track, the names the track keeps, and the content it refuses.

#include "zarn/event/loading/EventLoaderTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventLoaderRig.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "support/Captured.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"

namespace zarn {
namespace event {
namespace {

using eventtest::kDuskVariant;
using eventtest::kOvalTrack;
using eventtest::MakeRace;

// The usage records the loader sends, in order.
struct UsageRecord {
    // The fields follow the parameters of m_LogUsage. The strings are held as std::wstring copies,
    // so a record stays valid after the call that delivered it.
    int32_t code;
    int32_t key1;
    std::wstring value1;
    int32_t key2;
    std::wstring value2;
};

class EventLoaderStagesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.SetUp()); }

    // Starts from the box car services, with which an event without race mode still gets a
    // player's car, and replaces the usage log. The lambda holds a pointer to the fixture's
    // m_Usage, which outlives the tasks made inside the tests.
    EventLoaderTask::Services RecordingServices()
    {
        EventLoaderTask::Services services = eventtest::BoxCarServices();
        std::vector<UsageRecord>* records = &m_Usage;
        services.m_LogUsage = [records](int32_t code, int32_t key1, const qx::String& value1, int32_t key2,
                                        const qx::String& value2) {
            records->push_back({code, key1, std::wstring(value1.c_str()), key2, std::wstring(value2.c_str())});
        };
        return services;
    }

    eventtest::EventLoaderRig m_Rig;
    std::vector<UsageRecord> m_Usage;
};

TEST_F(EventLoaderStagesTest, TheProgressMovesBySeventhsHoldsForTheUsageRecordAndEndsAtOne)
{
    const std::unique_ptr<description::RaceDescriptionComponent> race = MakeRace(kOvalTrack, kDuskVariant);
    m_Rig.AttachCareer(*race, false);
    const std::unique_ptr<EventLoaderTask> task = m_Rig.Load(*race, RecordingServices());
    ASSERT_FALSE(task->HasFailed());
    const float seventh = 1.0f / 7.0f;
    // Nine values for seven steps: the start at 0, then 1/7 (about 0.143) up to 6/7 (about 0.857),
    // which comes twice because the usage record's stage does not move the bar, and 1 at the end.
    const std::vector<float> expected = {0.0f,          seventh,        2.0f * seventh, 3.0f * seventh, 4.0f * seventh,
                                         5.0f * seventh, 6.0f * seventh, 6.0f * seventh, 1.0f};
    // Asserted so that the loop below cannot read past the end of the recorded progress.
    ASSERT_EQ(expected.size(), m_Rig.progress.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], m_Rig.progress[i], 1e-6f) << "after stage " << i;
    // Compared exactly, unlike the loop above with its tolerance of 1e-6: sevenths added up as
    // floats need not reach 1, and a value just below it would not count as finished for a caller
    // that compares with 1.
    EXPECT_EQ(1.0f, m_Rig.progress.back()) << "the last stage sets exactly 1";
    EXPECT_TRUE(task->GetGameLayer());
    // The layer the task made is the same object the application now holds, so the finished load
    // has handed it over.
    EXPECT_EQ(task->GetRaceLayer(), m_Rig.GetApplication().GetRaceLayer());
    EXPECT_TRUE(task->GetDriverActionManager());
    EXPECT_TRUE(task->GetRaceScene()->GetTrafficManager()) << "a single-player race has its traffic";
    // A finished load does nothing more.
    task->LoadNext();
    EXPECT_EQ(1.0f, task->GetProgress());
    // Still one record after the extra LoadNext: the race start is not logged a second time.
    EXPECT_EQ(1u, m_Usage.size());
}

TEST_F(EventLoaderStagesTest, TheRaceStartIsRecordedWithTheKindOfRace)
{
    // The quick race wins over the career: the last case has a cop career attached and is still
    // recorded as "SinglePlayer QuickRace". Without the quick race flag, the career decides
    // between Racer and Cop.
    const struct {
        const char* name;
        bool quickRace;
        bool career;
        bool cop;
        const wchar_t* mode;
    } cases[] = {
        {"a racer career's event", false, true, false, L"SinglePlayer Racer"},
        {"a cop career's event", false, true, true, L"SinglePlayer Cop"},
        {"a quick race", true, false, false, L"SinglePlayer QuickRace"},
        {"a quick race of a cop tier", true, true, true, L"SinglePlayer QuickRace"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's list is shared by the cases, so without this the second case would find
        // two records and fail its count.
        m_Usage.clear();
        const std::unique_ptr<description::RaceDescriptionComponent> race =
            MakeRace(kOvalTrack, kDuskVariant, L"", c.quickRace);
        // The one case without a career is a quick race; any other event would be refused for
        // belonging to none.
        if (c.career)
            m_Rig.AttachCareer(*race, c.cop);
        const std::unique_ptr<EventLoaderTask> task = m_Rig.Load(*race, RecordingServices());
        ASSERT_FALSE(task->HasFailed());
        EXPECT_EQ(c.quickRace, task->IsQuickRace());
        EXPECT_FALSE(task->IsMultiplayer());
        ASSERT_EQ(1u, m_Usage.size());
        // The code and both keys are the same for each kind of race; the kind shows in value2
        // alone.
        EXPECT_EQ(30037, m_Usage[0].code);
        EXPECT_EQ(15, m_Usage[0].key1);
        EXPECT_EQ(15, m_Usage[0].key2);
        // The box car of an event without race mode carries no label.
        EXPECT_EQ(std::wstring(), m_Usage[0].value1);
        EXPECT_EQ(std::wstring(c.mode), m_Usage[0].value2);
    }
}

TEST_F(EventLoaderStagesTest, TheTutorialRacesOnItsOwnTrackUnlessTheEventIsAQuickRace)
{
    // Loading succeeds in the first case alone. Since the event's own track is missing, success
    // proves that another track was used, and failure proves that the event's own was tried.
    const struct {
        const char* name;
        bool quickRace;
        bool tutorial;
        bool loads;
    } cases[] = {
        {"the tutorial", false, true, true},
        {"no tutorial: the event's own track", false, false, false},
        {"a quick race while the tutorial is due", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The event names a track that does not exist.
        const std::unique_ptr<description::RaceDescriptionComponent> race =
            MakeRace(L"/published/tracks/none.scene.sb", kDuskVariant, L"", c.quickRace);
        m_Rig.AttachCareer(*race, true);
        EventLoaderTask::Services services = RecordingServices();
        // Copied to a local so the lambda can capture it by value and does not depend on the
        // loop's case.
        const bool tutorial = c.tutorial;
        services.m_RunTutorial = [tutorial] { return tutorial; };
        std::unique_ptr<EventLoaderTask> task;
        const std::string log = qx::testsupport::CapturedStderr([&] { task = m_Rig.Load(*race, services); });
        // The tutorial being due is not enough: in the third case the service answers true, but
        // the quick race keeps the task from being a tutorial.
        EXPECT_EQ(c.tutorial && !c.quickRace, task->IsTutorial());
        EXPECT_EQ(!c.loads, task->HasFailed()) << log;
        EXPECT_EQ(c.loads, static_cast<bool>(task->GetGameLayer()));
        if (!c.loads) {
            // The log must name the event's track, so that a load failing for some other reason
            // does not pass as the expected refusal.
            EXPECT_NE(std::string::npos, log.find("none.scene.sb")) << log;
        }
    }
}

TEST_F(EventLoaderStagesTest, TrackPieceActorsAreNamelessWhileTheRaceKeepsItsNames)
{
    const std::unique_ptr<description::RaceDescriptionComponent> race = MakeRace(kOvalTrack, kDuskVariant);
    m_Rig.AttachCareer(*race, false);
    const std::unique_ptr<EventLoaderTask> task = m_Rig.Load(*race, RecordingServices());
    ASSERT_FALSE(task->HasFailed());
    const qx::componentsold::component_ptr<track::TrackComponent>& track = task->GetRaceScene()->GetTrackComponent();
    ASSERT_TRUE(track);
    ASSERT_FALSE(track->pieces.empty());
    // Counts the actors visited. The name check sits in a callback, so with no actors it would
    // never run and the test would pass without having checked anything.
    int actors = 0;
    for (const auto& piece : track->pieces) {
        ASSERT_TRUE(piece && piece->GetActorPointer());
        piece->GetActorPointer()->ForEachActor([&actors](const boost::shared_ptr<qx::componentsold::Actor>& actor) {
            ++actors;
            EXPECT_TRUE(actor->GetName().empty()) << "a track actor kept its name";
        });
    }
    EXPECT_GT(actors, 0);
    // The camera is looked up by name after loading.
    bool camera = false;
    // Null roots are skipped, and one match is enough: once camera is true, later roots cannot
    // reset it.
    for (const auto& root : task->GetRaceScene()->GetScene()->GetRootActors())
        camera = camera || (root && root->GetName() == L"racecamera");
    EXPECT_TRUE(camera) << "the race camera lost its name";
}

TEST_F(EventLoaderStagesTest, EachRequiredItemMissingEndsTheLoadWithALogLineAndNothingHandedOver)
{
    // Each row spoils one thing and leaves the rest valid. The first four do not require a race
    // type, so their empty or unsuitable one cannot cause a different refusal; the last is the one
    // row without a career.
    const struct {
        const char* name;
        const wchar_t* track;
        const wchar_t* variant;
        const wchar_t* raceType;
        bool career;
        bool requireRaceType;
        const char* logged;
    } cases[] = {
        {"no environment variant", kOvalTrack, L"/published/environments/none.prefabs.sb", L"", true, false,
         "gave no environment variant"},
        {"no track", L"/published/tracks/none.scene.sb", kDuskVariant, L"", true, false, "does not load"},
        // The variant's prefab loads, but its root is no race.
        {"a race type without race component", kOvalTrack, kDuskVariant, kDuskVariant, true, false,
         "carries no race component"},
        // No mode would ever end the race.
        {"a missing race type", kOvalTrack, kDuskVariant, L"/published/racetypes/none.prefabs.sb", true, true,
         "the event's race type /published/racetypes/none.prefabs.sb is not in the content"},
        {"no race type named", kOvalTrack, kDuskVariant, L"", true, true, "is not in the content"},
        {"a career event without career", kOvalTrack, kDuskVariant, L"", false, false, "belongs to no career"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<description::RaceDescriptionComponent> race = MakeRace(c.track, c.variant, c.raceType);
        if (c.career)
            m_Rig.AttachCareer(*race, false);
        EventLoaderTask::Services services = RecordingServices();
        services.m_RequireRaceType = c.requireRaceType;
        // Cleared before the load, so the check at the end of the case speaks for this load alone.
        m_Usage.clear();
        std::unique_ptr<EventLoaderTask> task;
        const std::string log = qx::testsupport::CapturedStderr([&] { task = m_Rig.Load(*race, services); });
        // As the loading screen asks it.
        EXPECT_TRUE(static_cast<const layers::LayerLoaderTask&>(*task).HasFailed());
        // The text ties the failure to the row's own missing item; HasFailed alone would also be
        // true for an unrelated error.
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        // A refused load ends at exactly 1 like a finished one, so progress says that loading is
        // over and HasFailed says how it went.
        EXPECT_EQ(1.0f, m_Rig.progress.back()) << "the loading screen must not wait on a refused event";
        EXPECT_FALSE(task->GetGameLayer());
        EXPECT_FALSE(task->GetRaceScene());
        // The application must not receive a layer either, or it would hold a race that the task
        // itself does not have.
        EXPECT_FALSE(m_Rig.GetApplication().GetRaceLayer());
        EXPECT_TRUE(m_Usage.empty()) << "a refused race was recorded as started";
    }
}

TEST_F(EventLoaderStagesTest, AMissingRaceTypeIsRacedWithTheBoxCarWhileRaceTypesAreNotRequired)
{
    // The game requires them, as do services made afresh.
    EXPECT_TRUE(EventLoaderTask::GetApplicationServices().m_RequireRaceType);
    EXPECT_TRUE(EventLoaderTask::Services().m_RequireRaceType);

    // The same path is refused in the test above when a race type is required. Here the recording
    // services are used as they come, and the load goes on without the mode.
    const std::unique_ptr<description::RaceDescriptionComponent> race =
        MakeRace(kOvalTrack, kDuskVariant, L"/published/racetypes/none.prefabs.sb");
    m_Rig.AttachCareer(*race, false);
    const std::unique_ptr<EventLoaderTask> task = m_Rig.Load(*race, RecordingServices());
    EXPECT_FALSE(task->HasFailed());
    EXPECT_FALSE(task->GetRaceModeComponent());
    ASSERT_TRUE(task->GetRaceScene());
    // With no mode to load cars, the player's car comes from the box car services, so the scene
    // still has a player.
    EXPECT_TRUE(task->GetRaceScene()->GetPlayer());
}

}  // namespace
}  // namespace event
}  // namespace zarn

/*
 * Checks a checkpoint race run against a countdown clock, driven through a test rig instead of a
 * real track. The fixture's Build makes a fresh rig, takes it through the intro and leaves the
 * race running; tests then feed it crossing events with Cross and clock time with Run or Step, and
 * read the outcome back from the race, its timer, the HUD queue, the flashes and the events the
 * driver heard. Most tests walk a table of cases and call Build again for each, so nothing carries
 * over. The HUD message time is a process-wide tweak, so it is set before each test and put back
 * afterwards.
 */
#include "zarn/event/timeattack/TimeAttackComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckpointRaceRig.h"
#include "general/components/EventsComponent.h"
#include "qx/layout/text/TextManager.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/TimeAttackDescriptionComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/TrackCarDirection.h"

namespace zarn {
namespace event {
namespace {

using checkpointtest::Course;
using track::TrackCarDirection::Backwards;
using track::TrackCarDirection::Forwards;

// Four lines ahead of the start on an open track, like the kit's
// "course4": a race forwards.
const Course kFourLines{false, 100.0f, {200.0f, 300.0f, 400.0f, 500.0f}};

// Holds one rig at a time, owned by the fixture. The helpers dereference it unchecked, so Build,
// or a hand-made rig, has to come before Cross, Run, Clock or Race.
class TimeAttackTest : public ::testing::Test {
protected:
    typedef checkpointtest::CheckpointRaceRig<TimeAttackComponent, description::TimeAttackDescriptionComponent> Rig;

    void SetUp() override
    {
        // The warnings are timed by the HUD's message time; the events are
        // tuned on 2 s.
        m_SavedMessageTime = debug::Tweaks::GetInstance()->m_HUDMessageDisplayTime;
        // Written to the shared Tweaks instance, so the value has to be saved first; otherwise
        // TearDown would hand 2 s on to whichever test runs next.
        debug::Tweaks::GetInstance()->m_HUDMessageDisplayTime = 2.0f;
    }
    void TearDown() override { debug::Tweaks::GetInstance()->m_HUDMessageDisplayTime = m_SavedMessageTime; }

    // A time attack of 20 s, 10 s per checkpoint, gold from 20 s left and
    // silver from 10 s, over the course, its intro over.
    void Build(const Course& course = kFourLines)
    {
        // Empties the pointer first so that the old rig is destroyed before the new one is
        // constructed; a single reset(new Rig()) would have both alive for a moment.
        rig.reset();
        rig.reset(new Rig());
        // The description is filled in before rig->Build and StartAndRun, so the race already
        // finds these times when it is set up and its clock starts.
        rig->description->m_InitialTime = 20.0f;
        rig->description->m_TimePerCheckpoint = 10.0f;
        rig->description->m_GoldTimeRemaining = 20.0f;
        rig->description->m_SilverTimeRemaining = 10.0f;
        rig->Build(course);
        rig->StartAndRun();
        // Just past the start and short of the first line: 101 for the four-line course, whose
        // first line is at 200.
        rig->Place(course.start + 1.0f);
        // Drops what the driver heard during the set-up, so Heard counts from the start of the
        // race proper.
        rig->driverHeard.ids.clear();
    }
    TimeAttackComponent& Race() const { return *rig->race; }
    TimerComponent& Clock() const { return *Race().GetRecords().at(0)->m_Timer; }
    // Lines are numbered from 1 as in the course, hence the minus one. The event goes straight to
    // the race without moving the car, so a test can cross lines in any order and without clock
    // time passing.
    void Cross(int line, int32_t direction = Forwards)
    {
        Race().Event(track::CrossedCheckLineEvent(rig->courseLines.at(static_cast<size_t>(line - 1)), rig->Local(),
                                                  direction));
    }
    // Rule checks of 0.1 s until the clock has run the seconds.
    void Run(float seconds)
    {
        // The half rounds to the nearest whole step: 2.4 s gives 24.5, cut to 24. A plain cast
        // could lose a step whenever the product lands just below a whole number.
        for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i)
            rig->Step(0.1f);
    }
    int Heard(int id) const
    {
        // Counts repeats instead of stopping at the first match, so a warning sent twice fails the
        // tests that expect one.
        int count = 0;
        for (int heard : rig->driverHeard.ids)
            count += heard == id ? 1 : 0;
        return count;
    }
    // The mesh actors shown, by line number.
    std::vector<int> ShownMeshes() const
    {
        std::vector<int> shown;
        for (size_t i = 0; i < rig->courseLines.size(); ++i) {
            // A line with no entry, an empty mesh pointer or a disabled mesh is left out alike, so
            // the result tells what is visible and not why the rest is hidden.
            const auto found = Race().GetCheckpointMeshes().find(rig->courseLines[i].get());
            if (found != Race().GetCheckpointMeshes().end() && found->second && found->second->IsEnabled())
                shown.push_back(static_cast<int>(i + 1));
        }
        return shown;
    }
    boost::shared_ptr<RatedEventResult> LocalResult() const
    {
        // Empty both when there is no result yet and when the result is of another kind, so
        // callers assert on it before reading the rating.
        return boost::dynamic_pointer_cast<RatedEventResult>(Race().GetEventResult(rig->Local()));
    }

    std::unique_ptr<Rig> rig;

private:
    float m_SavedMessageTime = 0.0f;
};

TEST_F(TimeAttackTest, TheClockStartsWhenTheIntroEndsAndOnlyTheFirstMeshShows)
{
    Build();
    EXPECT_FLOAT_EQ(20.0f, Race().GetTimeRemaining());
    EXPECT_TRUE(Clock().m_Running);
    EXPECT_TRUE(Clock().m_CountingDown);
    EXPECT_EQ(Race().GetRaceTimer(), Race().GetRecords().at(0)->m_Timer);
    EXPECT_EQ(std::vector<int>{1}, ShownMeshes());
    EXPECT_EQ(0, Race().GetNumCheckLinesCrossed());
    EXPECT_FLOAT_EQ(10.0f, Race().GetTimeAddedPerCheckpoint());
    // Ten checks of 0.1 s; the sum of such steps is not exact in floating point, hence the
    // tolerance in the comparison.
    Run(1.0f);
    EXPECT_NEAR(19.0f, Race().GetTimeRemaining(), 1e-4f);
    // Only the rule check moves it, not the scene's own update.
    rig->scene->Update(qx::Timestep(1000));
    EXPECT_NEAR(19.0f, Race().GetTimeRemaining(), 1e-4f);
}

TEST_F(TimeAttackTest, CheckpointsCountInCourseOrderAndWarnWhenThreeAndOneAreLeft)
{
    Build();
    Cross(2);
    EXPECT_EQ(0, Race().GetNumCheckLinesCrossed());
    EXPECT_FLOAT_EQ(20.0f, Race().GetTimeRemaining());
    EXPECT_TRUE(rig->hud.GetEventMessageQueue().GetMessages().empty());

    Run(5.0f);
    EXPECT_NEAR(15.0f, Race().GetTimeRemaining(), 1e-4f);
    Cross(1);
    EXPECT_EQ(1, Race().GetNumCheckLinesCrossed());
    // 20 s less the 5 s run is 15, and the checkpoint adds 10.
    EXPECT_NEAR(25.0f, Race().GetTimeRemaining(), 1e-4f);
    EXPECT_EQ(std::vector<int>{2}, ShownMeshes());
    ASSERT_EQ(1u, rig->hud.GetEventMessageQueue().GetMessages().size());
    const layers::HUDMessageOptions& message = rig->hud.GetEventMessageQueue().GetMessages()[0];
    EXPECT_EQ(0, message.m_MessageType);
    EXPECT_TRUE(message.m_HideBackground);
    EXPECT_FLOAT_EQ(2.0f, message.m_Duration);
    EXPECT_EQ(2, message.m_Priority);
    EXPECT_TRUE(message.m_RawText);
    EXPECT_EQ(std::vector<float>{TimeAttackComponent::kCheckpointFlashSeconds}, rig->flashes);
    // 1137 comes once, 2.5 s of clock after the crossing.
    Run(2.4f);
    EXPECT_EQ(0, Heard(1137));
    Run(0.2f);
    EXPECT_EQ(1, Heard(1137));
    Run(1.0f);
    EXPECT_EQ(1, Heard(1137));

    Cross(1);
    Cross(3);
    EXPECT_EQ(1, Race().GetNumCheckLinesCrossed());
    // Both crossings come with no clock time between them, leaving one line of four, so 1138 is
    // the next warning due while 1137 stays at its single earlier count.
    Cross(2);
    Cross(3);
    EXPECT_EQ(3, Race().GetNumCheckLinesCrossed());
    EXPECT_EQ(std::vector<int>{4}, ShownMeshes());
    Run(2.4f);
    EXPECT_EQ(0, Heard(1138));
    Run(0.2f);
    EXPECT_EQ(1, Heard(1138));
    EXPECT_EQ(1, Heard(1137));
    EXPECT_FALSE(Race().RaceCompleteFlagSet());
}

TEST_F(TimeAttackTest, TheWarningsDependOnTheLinesLeft)
{
    const struct {
        const char* name;
        Course course;
        int crossings;
        int threeLeft;
        int oneLeft;
    } cases[] = {
        {"four lines, one crossed", kFourLines, 1, 1, 0},
        // Each checkpoint adds time: the clock is far from the first due time.
        {"four lines, three crossed at once", kFourLines, 3, 0, 1},
        {"two lines, one crossed", {false, 100.0f, {200.0f, 300.0f}}, 1, 0, 1},
        {"five lines, one crossed", {false, 100.0f, {200.0f, 300.0f, 400.0f, 500.0f, 600.0f}}, 1, 0, 0},
        {"five lines, two crossed", {false, 100.0f, {200.0f, 300.0f, 400.0f, 500.0f, 600.0f}}, 2, 1, 0},
    };
    // What matters is the lines left, not the lines crossed: one crossed leaves three of four,
    // which gives 1137, but four of five, which gives nothing. With three crossed at once the race
    // moves past three left before that warning falls due, so only 1138 is heard.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.course);
        for (int line = 1; line <= c.crossings; ++line)
            Cross(line);
        // Longer than the 2.5 s delay of a warning, so one that is due has been sent by the time
        // of the check.
        Run(3.0f);
        EXPECT_EQ(c.threeLeft, Heard(1137));
        EXPECT_EQ(c.oneLeft, Heard(1138));
    }
}

TEST_F(TimeAttackTest, TheFinishRatesTheSecondsLeft)
{
    const struct {
        const char* name;
        float left;
        Rating::Rating rating;
    } cases[] = {
        {"exactly the gold time", 20.0f, Rating::Gold},
        {"above it", 31.0f, Rating::Gold},
        {"just below gold", 19.9f, Rating::Silver},
        {"exactly the silver time", 10.0f, Rating::Silver},
        {"below silver", 9.9f, Rating::Bronze},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A course of one line: the first crossing is the finish.
        Build({false, 100.0f, {400.0f}});
        // Set after Build, since starting the race fills the clock with the initial 20 s.
        Clock().SetSeconds(c.left);
        Cross(1);
        const boost::shared_ptr<RatedEventResult> result = LocalResult();
        ASSERT_TRUE(result);
        EXPECT_EQ(EventResultType::Completed, result->GetResultType());
        EXPECT_EQ(c.rating, result->GetRating());
        EXPECT_TRUE(Race().RaceCompleteFlagSet());
        EXPECT_FALSE(Clock().m_Running);
        // The finish must not add the 10 s of a checkpoint; otherwise 10 s left, a silver, would
        // be rated as 20 and turn gold.
        EXPECT_FLOAT_EQ(c.left, Race().GetTimeRemaining());
        EXPECT_EQ(RaceComponent::StatePtr(Race().GetPlayerWinOutro()), Race().GetCurrentState());
        // No time, message or crossing for the listeners at the finish;
        // the finish mesh stays.
        EXPECT_TRUE(rig->hud.GetEventMessageQueue().GetMessages().empty());
        EXPECT_EQ(std::vector<int>{1}, ShownMeshes());
        EXPECT_EQ(std::vector<float>{TimeAttackComponent::kCheckpointFlashSeconds}, rig->flashes);
    }
}

TEST_F(TimeAttackTest, TheClockRunningOutLoses)
{
    const struct {
        const char* name;
        int crossings;
        float initial;
    } cases[] = {
        {"the clock reaches exactly 0", 0, 1.0f},
        {"a time-out after two lines", 2, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        for (int line = 1; line <= c.crossings; ++line)
            Cross(line);
        // Comes after the crossings because each of them adds 10 s, which would put the time-out
        // out of reach of the steps below.
        Clock().SetSeconds(c.initial);
        rig->Step(0.5f);
        // From 1.0 s the first step leaves 0.5 s and the race goes on; the second lands on exactly
        // 0, which already loses. Halves are exact in binary, so no rounding blurs that edge. From
        // 0.5 s the first step is enough.
        if (c.initial > 0.5f) {
            EXPECT_FALSE(Race().RaceCompleteFlagSet());
            rig->Step(0.5f);
        }
        const boost::shared_ptr<RatedEventResult> result = LocalResult();
        ASSERT_TRUE(result);
        EXPECT_EQ(EventResultType::NotCompleted, result->GetResultType());
        EXPECT_EQ(Rating::None, result->GetRating());
        EXPECT_FLOAT_EQ(0.0f, Race().GetTimeRemaining());
        EXPECT_TRUE(Race().RaceCompleteFlagSet());
        EXPECT_EQ(RaceComponent::StatePtr(Race().GetPlayerLoseOutro()), Race().GetCurrentState());
        EXPECT_EQ(c.crossings, Race().GetNumCheckLinesCrossed());
    }
}

TEST_F(TimeAttackTest, TheCheckpointMessageShowsTheTimeAdded)
{
    const struct {
        const char* name;
        std::string text;
        bool formatted;
    } cases[] = {
        {"the time added in place of {0}", "+{0} s", true},
        {"a text without {0} as it stands", "Checkpoint!", false},
    };
    qx::testsupport::MountedMemoryFileSystem folder(L"/timeattacktexts");
    qx::TextManager* texts = qx::TextManager::GetInstance();
    ASSERT_NE(nullptr, texts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Files().AddFile(L"/strings.bin",
                               support::StringTableBuilder().Pair("TIMEATTACK_CHECKPOINT", c.text).Build());
        // Loaded before Build and the crossing, so the text is in the manager by the time the race
        // makes its message.
        texts->LoadStringTable(L"/timeattacktexts/strings.bin");
        Build();
        Cross(1);
        ASSERT_EQ(1u, rig->hud.GetEventMessageQueue().GetMessages().size());
        const std::string shown = qx::StringToStdString(rig->hud.GetEventMessageQueue().GetMessages()[0].m_Text);
        // Checks the leading plus sign, the 10 and the absence of the placeholder, but not the
        // whole text, so the number of decimals is left open.
        if (c.formatted) {
            EXPECT_EQ(0u, shown.find('+')) << shown;
            EXPECT_NE(std::string::npos, shown.find("10")) << shown;
            EXPECT_EQ(std::string::npos, shown.find("{0}")) << shown;
        } else {
            EXPECT_EQ(c.text, shown);
        }
    }
    // The table goes with the folder; an empty one stays behind.
    folder.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
    texts->LoadStringTable(L"/timeattacktexts/strings.bin");
}

TEST_F(TimeAttackTest, CrossingsThatDoNotCountChangeNothing)
{
    enum Kind { kBackwards, kOtherDriver, kAfterTheRace, kBeforeTheRace, kUnknownLine };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"a backward crossing on a forward race", kBackwards},
        {"another driver's crossing", kOtherDriver},
        {"after the race is complete", kAfterTheRace},
        {"outside the in-race state", kBeforeTheRace},
        {"a line of no course", kUnknownLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        // A driver the race has no record for as the local one; it is made for every case but used
        // by the second alone.
        const boost::shared_ptr<car::RaycastDriver> other = boost::make_shared<car::RaycastDriver>(L"other", false);
        switch (c.kind) {
        case kBackwards:
            Cross(1, Backwards);
            break;
        case kOtherDriver:
            Race().Event(track::CrossedCheckLineEvent(rig->courseLines[0], other, Forwards));
            break;
        case kAfterTheRace:
            Race().CompleteRace();
            Cross(1);
            break;
        case kBeforeTheRace:
            // Reset takes the race back to its intro state, so the crossing arrives before the
            // race is on.
            Race().Reset();
            Cross(1);
            break;
        case kUnknownLine:
            // The start line exists on the track but is not among the lines of the course.
            Race().Event(track::CrossedCheckLineEvent(rig->start, rig->Local(), Forwards));
            break;
        }
        EXPECT_EQ(0, Race().GetNumCheckLinesCrossed());
        EXPECT_TRUE(rig->hud.GetEventMessageQueue().GetMessages().empty());
        EXPECT_TRUE(rig->flashes.empty());
    }
}

TEST_F(TimeAttackTest, ABackwardRaceCountsCrossingsAgainstThePath)
{
    // The lines lie at falling distances from the start, 500 to 400 to 300, which makes the race
    // run against the path. The direction that counts is then Backwards, and a forward crossing is
    // ignored.
    Build({false, 500.0f, {400.0f, 300.0f}});
    ASSERT_TRUE(Race().IsPathBackwards());
    Cross(1, Forwards);
    EXPECT_EQ(0, Race().GetNumCheckLinesCrossed());
    Cross(1, Backwards);
    EXPECT_EQ(1, Race().GetNumCheckLinesCrossed());
}

TEST_F(TimeAttackTest, ACheckpointIsPassedOnToTheCarsListeners)
{
    Build({false, 100.0f, {200.0f, 300.0f}});
    raceendtest::EventIds carHeard;
    const qx::componentsold::component_ptr<general::components::EventsComponent> events =
        rig->Local()->GetActor()->FindComponent<general::components::EventsComponent>();
    ASSERT_TRUE(events);
    events->RegisterEvent(&carHeard);
    Cross(1);
    // Compares the whole list, so at a checkpoint the car must hear the crossing once and nothing
    // besides.
    EXPECT_EQ(std::vector<int>{track::CrossedCheckLineEvent::kEventId}, carHeard.ids);
    // Not the finish (whose race end the car hears of otherwise).
    Cross(2);
    ASSERT_TRUE(Race().RaceCompleteFlagSet());
    // Filtered by id because the finish may bring the car other events; one crossing in total
    // means that the second line's was not passed on.
    int crossings = 0;
    for (int id : carHeard.ids)
        crossings += id == track::CrossedCheckLineEvent::kEventId ? 1 : 0;
    EXPECT_EQ(1, crossings);
    // The component was given the address of a local listener, which has to be taken back before
    // the listener goes out of scope, as the rig outlives it.
    events->UnregisterEvent(&carHeard);
}

TEST_F(TimeAttackTest, ARestartCountsEveryLineAgain)
{
    Build();
    Cross(1);
    Cross(2);
    Run(2.0f);
    Race().Reset();
    EXPECT_FALSE(Clock().m_Running);
    // Reset leaves the clock stopped at 0; the 20 s come back when the race starts again.
    EXPECT_FLOAT_EQ(0.0f, Race().GetTimeRemaining());
    EXPECT_EQ(0, Race().GetNumCheckLinesCrossed());
    EXPECT_EQ(std::vector<int>{1}, ShownMeshes());
    EXPECT_EQ(Race().GetIntroState(), Race().GetCurrentState());
    // One frame update is enough to end the intro here, and that start refills the clock.
    rig->race->FrameUpdate(qx::Timestep(33));
    EXPECT_TRUE(Race().IsInRaceState());
    EXPECT_FLOAT_EQ(20.0f, Race().GetTimeRemaining());
    Cross(1);
    EXPECT_EQ(1, Race().GetNumCheckLinesCrossed());
}

TEST_F(TimeAttackTest, QueriesWithoutARecordAnswerZero)
{
    // Never initialized, so it has neither records nor a description; the queries must cope with
    // that instead of dereferencing them.
    TimeAttackComponent race;
    EXPECT_FLOAT_EQ(0.0f, race.GetTimeRemaining());
    EXPECT_EQ(0, race.GetNumCheckLinesCrossed());
    EXPECT_FLOAT_EQ(0.0f, race.GetTimeAddedPerCheckpoint());
}

TEST_F(TimeAttackTest, AMissingCourseLeavesNothingToCross)
{
    rig.reset();
    rig.reset(new Rig());
    // Has to be set before rig->Build, where the race looks its sequence up by this name and logs
    // the failure.
    rig->description->m_CheckpointSequenceName = L"nosuchcourse";
    const std::string log = qx::testsupport::CapturedStderr([&] { rig->Build(kFourLines); });
    EXPECT_NE(std::string::npos, log.find("no checkpoint sequence \"nosuchcourse\"")) << log;
    EXPECT_TRUE(Race().IsInitializeRefused()) << "the loader refuses the event";
    rig->StartAndRun();
    Cross(1);
    EXPECT_EQ(0, Race().GetNumCheckLinesCrossed());
    EXPECT_EQ(0, Race().GetNumCheckpoints());
    // With 0 checkpoints there is no total to divide by, and the answer must still be a plain 0.
    EXPECT_FLOAT_EQ(0.0f, Race().GetLocalDriverPercentComplete());
}

TEST_F(TimeAttackTest, TheTypeIsAKindOfCheckpointRace)
{
    EXPECT_EQ(qx::String(L"TimeAttackComponent"), TimeAttackComponent::Type()->GetName());
    EXPECT_TRUE(TimeAttackComponent::Type()->IsOfType(CheckpointRaceComponent::Type()));
    EXPECT_TRUE(CheckpointRaceComponent::Type()->IsOfType(RaceComponent::Type()));
    const qx::componentsold::component_ptr<qx::componentsold::Component> made = TimeAttackComponent::Create();
    // Create hands back the base type, so the cast shows that the object behind it really is a
    // time attack.
    EXPECT_TRUE(dynamic_cast<TimeAttackComponent*>(made.get()));
    // An actor owns what it carries.
    const boost::shared_ptr<qx::componentsold::Actor> owner = boost::make_shared<qx::componentsold::Actor>();
    owner->AddComponent(made);
}

}  // namespace
}  // namespace event
}  // namespace zarn

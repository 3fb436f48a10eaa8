/*
 * Runs a small race mode on a looped track, frame by frame, with scripted cars, and checks that
 * the rig moves the cars, steps the states and records the outputs as expected. KitTestMode takes
 * line crossings through OnEvent and checks the car's health and road position in its fixed
 * update; both paths lead to End, which sets the result and completes the race. KitRig builds that
 * mode with a local player and a rival and begins the race in its constructor, so a test scripts
 * the player first and then runs frames. The tests then compare transitions, result, crossings,
 * voice lines and HUD texts.
 */
#include "ModeRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "../car/ControllerDoubles.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/track/CrossedCheckLineEvent.h"

namespace modetest {
namespace {

namespace Rating = zarn::event::Rating;

// Posted to the local driver once, when the race ends, whether won or lost; the transition cases
// count it to prove a single end.
constexpr int kLapEventId = 1141;
constexpr int32_t kUsageCode = 77;

// A small mode on the kit oval: crossing "course4" in order wins; a line
// crossed backwards, the car off the road or a wreck loses. Each crossing
// posts a HUD message, the end a voice line, a game event and a usage event.
class KitTestMode : public racetest::TestRaceComponent {
public:
    void BuildKit()
    {
        // The states have to be built first, because the next line hangs the rule check on inRace.
        BuildStates();
        inRace->SetOnFixedUpdateCallback(boost::bind(&KitTestMode::InRaceCallback, this, boost::placeholders::_1));
    }

    // Returns true for a crossing it has handled and false for one it ignores: another driver's,
    // one outside the in-race state, or one after the end. Other events go to the base class.
    bool OnEvent(const qx::Event& event) override
    {
        if (event.GetEventId() != zarn::track::CrossedCheckLineEvent::kEventId)
            return RaceComponent::OnEvent(event);
        // The static_cast relies on the id check above: an event with this id is taken to be a
        // CrossedCheckLineEvent.
        const zarn::track::CrossedCheckLineEvent& crossed = static_cast<const zarn::track::CrossedCheckLineEvent&>(event);
        if (crossed.driver != GetLocalDriver() || !IsInRaceState() || ended)
            return false;
        const qx::String& name = crossed.checkLine->GetActor()->GetName();
        // Recorded before the direction is judged, so the line that loses the race is in the list
        // too, as the turning-back case expects.
        crossings.push_back(std::wstring(name.begin(), name.end()));
        // Without a HUD just the message is skipped; the crossing still counts towards the course.
        if (zarn::event::IRaceHUD* hud = GetHUD())
            hud->PostEventMessage(zarn::layers::HUDMessageOptions(name, 1, false, 2.0f, 0, true));
        if (crossed.direction == 2) {
            End(false);
            return true;
        }
        static const wchar_t* const kCourse[] = {L"cp1", L"cp2", L"cp3", L"start_finish"};
        // A line out of order is recorded but leaves next as it is. The test next < 4 comes first
        // to keep the index inside kCourse. With next at 3, crossing start_finish raises it to 4
        // and wins.
        if (next < 4 && name == kCourse[next] && ++next == 4)
            End(true);
        return true;
    }

    void InRaceCallback(const qx::Timestep&)
    {
        // Counted before the early return, so it gives the number of calls and not of rules
        // applied.
        ++ruleChecks;
        const boost::shared_ptr<zarn::car::RaycastDriver> local =
            boost::dynamic_pointer_cast<zarn::car::RaycastDriver>(GetLocalDriver());
        if (!local || ended)
            return;
        // A null health component skips the wreck rule, and the car can then lose only by its
        // offset or a backward crossing.
        const zarn::car::HealthComponent* health =
            static_cast<const zarn::car::HealthComponent*>(local->GetHealthComponent().get());
        // The offset is signed, hence the fabs below: leaving the road on either side loses.
        const float offset = local->GetTrackPositionComponent()->pathCoordinate.offset;
        if ((health && health->GetHealth() <= 0.0f) || std::fabs(offset) > kRoadHalfWidth)
            End(false);
    }

    void End(bool won)
    {
        // Set before anything else, so that a later crossing or rule check finds the race decided
        // and cannot end it twice.
        ended = true;
        SetEventResult(GetLocalDriver(), boost::make_shared<zarn::event::RatedEventResult>(
                                             won ? zarn::event::EventResultType::Completed
                                                 : zarn::event::EventResultType::NotCompleted,
                                             won ? Rating::Gold : Rating::None));
        const boost::shared_ptr<zarn::car::RaycastDriver> local =
            boost::dynamic_pointer_cast<zarn::car::RaycastDriver>(GetLocalDriver());
        // A car without a sound component, such as one adopted by the rig, ends the race without a
        // voice line.
        if (zarn::car::CarSoundComponent* sound = local->GetActor()->FindComponent<zarn::car::CarSoundComponent>().get())
            sound->PlayVOCareer(won ? L"win" : L"lose", zarn::car::CarSoundComponent::kVOPriorityUrgent);
        local->PostEvent(qx::Event(kLapEventId));
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(kUsageCode, won ? 1 : 0, L"kit");
        // The outro has to be queued before the race completes, since OnRaceEnded advances to
        // whatever state is queued.
        SetNextState(outro);
        CompleteRace();
    }

    // As every mode does: the base's race end, then the queued outro.
    void OnRaceEnded() override
    {
        RaceComponent::OnRaceEnded();
        AdvanceState(false);
    }

    std::vector<std::wstring> crossings;
    // Index in the course of the line expected next, from 0 to 4; 4 means the course is done.
    int next = 0;
    int ruleChecks = 0;
    bool ended = false;
};

struct KitRig : ModeRig<KitTestMode> {
    KitRig()
    {
        // The pointer is kept while the rival is added, so the rig must leave a car at its address
        // when another joins. The order also makes the rival Car(1).
        player = &AddCar(L"player", Local());
        AddCar(L"rival", Rival());
        race->BuildKit();
        // These labels are what Transitions() is compared with. They are given before the race
        // starts because the intro is entered before the first frame.
        NameState(race->intro, "intro");
        NameState(race->inRace, "in-race");
        NameState(race->outro, "outro");
        NameState(race->result, "result");
        Load();
        race->StartRace();
        race->Begin();
    }
    // Past the start line, so that a lap crosses the course in order.
    static CarOptions Local()
    {
        CarOptions options;
        options.local = true;
        options.distance = 150.0f;
        return options;
    }
    // Starts 10 m ahead of the player and 3 m to the side, and stands there unless a test drives
    // it.
    static CarOptions Rival()
    {
        CarOptions options;
        options.distance = 160.0f;
        options.offset = 3.0f;
        return options;
    }
    // False both for a lost race and for one without a result yet, so a case that never ends also
    // expects false.
    bool Won() const
    {
        const boost::shared_ptr<zarn::event::EventResult> result = race->GetEventResult(race->GetLocalDriver());
        return result && result->GetResultType() == zarn::event::EventResultType::Completed;
    }

    ScriptedCar* player = nullptr;
};

// The distance between two points of the oval, metres.
float Apart(const zarn::track::TrackSplinePointInfo& a, const zarn::track::TrackSplinePointInfo& b)
{
    return Vectormath::Aos::length(a.position - b.position);
}

TEST(ModeRigTest, TheKitOvalIsOneLoopWithTheKitsLinesAndCourses)
{
    KitOval oval;
    EXPECT_TRUE(oval.Path()->IsLooped());
    EXPECT_FLOAT_EQ(kKitOvalLength, oval.Path()->GetTotalTrackDistance());
    EXPECT_LT(Apart(oval.At(0.0f), oval.At(kKitOvalLength)), 0.01f) << "the loop closes";
    EXPECT_LT(Apart(oval.At(-10.0f), oval.At(kKitOvalLength - 10.0f)), 0.01f) << "distances wrap";
    // A circle of the oval's length: half a lap away is its diameter.
    EXPECT_NEAR(kKitOvalLength / 3.14159265f, Apart(oval.At(0.0f), oval.At(kKitOvalLength / 2.0f)), 1.0f);
    EXPECT_NEAR(3.0f, Apart(oval.At(300.0f, 0.0f), oval.At(300.0f, 3.0f)), 1e-3f) << "offsets are sideways";

    const boost::shared_ptr<zarn::layers::ZARNScene> scene = boost::make_shared<zarn::layers::ZARNScene>();
    // The layer scene gets its underlying scene before the oval puts its lines into it.
    scene->SetScene(boost::make_shared<cs::Scene>());
    oval.AddTo(*scene);
    for (const KitLine& line : kKitOvalLines) {
        SCOPED_TRACE(std::string(line.name, line.name + std::wcslen(line.name)));
        const zarn::event::RaceComponent::TrackPositionPtr position =
            zarn::event::RaceComponent::GetPositionOfLine(line.name, scene);
        ASSERT_TRUE(position);
        EXPECT_FLOAT_EQ(line.distance, position->distance);
        ASSERT_TRUE(scene->GetCheckLine(line.name));
        // Compares addresses: the position looked up by name must be the check line's own object,
        // not an equal copy.
        EXPECT_EQ(position.get(), scene->GetCheckLine(line.name)->position.get());
    }
    struct Course {
        const wchar_t* name;
        std::vector<std::wstring> lines;
    };
    for (const Course& course : {Course{L"course3", {L"cp1", L"cp2", L"start_finish"}},
                                 Course{L"course4", {L"cp1", L"cp2", L"cp3", L"start_finish"}}}) {
        const zarn::layers::ZARNScene::CheckLineListPtr list = scene->GetCheckLineList(course.name);
        ASSERT_TRUE(list);
        std::vector<std::wstring> names;
        for (const auto& line : list->checkLines)
            names.push_back(std::wstring(line->GetActor()->GetName().begin(), line->GetActor()->GetName().end()));
        EXPECT_EQ(course.lines, names);
    }
    // A name without a course gives null, not an empty list.
    EXPECT_FALSE(scene->GetCheckLineList(L"course5"));
}

TEST(ModeRigTest, AScriptedCarMovesAtItsSpeedWithTheBodysVelocityAndTurnsOnCue)
{
    ModeRig<> rig;
    CarOptions options;
    options.local = true;
    ScriptedCar& car = rig.AddCar(L"player", options);
    EXPECT_FLOAT_EQ(50.0f, car.Distance());
    EXPECT_FLOAT_EQ(0.0f, car.Speed()) << "placed at rest";

    car.Drive(20.0f);
    car.At(1.0f).Reverse();
    car.At(2.0f).LeaveRoad(2.0f);
    // A frame is 33 ms, so 30 frames stop just short of the cue at 1 s: 20 m/s x 0.99 s = 19.8 m,
    // from 50 to 69.8 m.
    rig.RunFrames(30);  // 0.99 s
    EXPECT_NEAR(50.0f + 20.0f * 0.99f, car.Distance(), 0.01f);
    EXPECT_NEAR(20.0f, Vectormath::Aos::length(car.driver->GetRigidBody()->GetLinearVelocity()), 0.1f);
    EXPECT_NEAR(20.0f, car.Speed(), 0.1f) << "the car model reads the move's speed";

    // Frame 31 spans 0.99 to 1.023 s and is already driven backwards, so these 30 frames undo the
    // first 30 and end at 50 m. One frame more forwards would end 1.32 m off, well beyond the
    // tolerance.
    rig.RunFrames(30);  // reversed from 1.0 s on
    EXPECT_TRUE(car.controller->IsReversed());
    EXPECT_NEAR(50.0f + 20.0f * 0.99f - 20.0f * 0.99f, car.Distance(), 0.05f);
    EXPECT_NEAR(20.0f, car.Speed(), 0.1f) << "facing the way it goes";

    // Now 91 frames or 3.003 s in, a second past the cue at 2 s. The offset must show both in the
    // controller and in the track position that the mode's road rule reads.
    rig.RunFrames(31);
    EXPECT_FLOAT_EQ(kTrackHalfWidth + 2.0f, car.controller->GetOffset());
    EXPECT_FLOAT_EQ(kTrackHalfWidth + 2.0f,
                    car.driver->GetTrackPositionComponent()->pathCoordinate.offset);

    // Backwards over the start of the loop the distance wraps.
    car.controller->Place(5.0f);
    // Still reversed at 20 m/s, ten frames take it back 6.6 m: from 5 m to -1.6 m, which reads as
    // the oval's length less 1.6 m.
    rig.RunFrames(10);
    EXPECT_NEAR(kKitOvalLength + 5.0f - 20.0f * 0.33f, car.Distance(), 0.05f);
}

// One row of the table: script is applied to a rig whose race has begun, and the other fields are
// what must be seen after the run.
struct TransitionCase {
    const char* name;
    std::function<void(KitRig&)> script;
    std::vector<std::string> transitions;
    bool won;
    std::vector<std::wstring> crossings;
};

// Lets gtest print a case by its name when it reports a parameter.
std::ostream& operator<<(std::ostream& out, const TransitionCase& c)
{
    return out << c.name;
}

class ModeRigTransitionTest : public ::testing::TestWithParam<TransitionCase> {};

// The intro's placeholder ends after 3 s; the player is held until then.
const TransitionCase kTransitionCases[] = {
    {"a clean lap wins",
     [](KitRig& rig) { rig.player->At(3.0f).Speed(60.0f); },
     {"intro", "in-race", "outro", "result"},
     true,
     {L"cp1", L"cp2", L"cp3", L"start_finish"}},
    {"turning back over a line loses",
     [](KitRig& rig) {
         rig.player->At(3.0f).Speed(60.0f);
         // Three seconds at 60 m/s bring the car from 150 to about 330 m, still short of cp1.
         // Going back, the first line it meets is start_finish, crossed the wrong way.
         rig.player->At(6.0f).Reverse();
     },
     {"intro", "in-race", "outro", "result"},
     false,
     {L"start_finish"}},
    {"leaving the road loses",
     [](KitRig& rig) {
         // Slow enough that the car leaves the road at about 210 m, before it reaches a line,
         // hence the empty crossings.
         rig.player->At(3.0f).Speed(30.0f);
         rig.player->At(5.0f).LeaveRoad();
     },
     {"intro", "in-race", "outro", "result"},
     false,
     {}},
    {"a wreck loses",
     [](KitRig& rig) {
         rig.player->At(3.0f).Speed(30.0f);
         // Frame 200 is about 6.6 s in, well after the intro, with the car near 258 m and no line
         // crossed yet.
         rig.AtFrame(200, [&rig]() { rig.player->SetHealth(0.0f); });
     },
     {"intro", "in-race", "outro", "result"},
     false,
     {}},
    {"a car that never moves never ends",
     [](KitRig&) {},
     {"intro", "in-race"},
     false,
     {}},
};

TEST_P(ModeRigTransitionTest, TheStatesFollowTheRules)
{
    const TransitionCase& c = GetParam();
    KitRig rig;
    c.script(rig);
    // Long enough for the clean lap and its outro to finish, and for the standing car to show that
    // no time limit ends the race.
    rig.RunSeconds(40.0f);
    EXPECT_EQ(c.transitions, rig.Transitions());
    EXPECT_EQ(c.won, rig.Won());
    EXPECT_EQ(c.crossings, rig.race->crossings);
    // Taken from the expected states: more than intro and in-race means that the race ended. The
    // once-only effects below are then expected once, otherwise not at all.
    const bool ended = c.transitions.size() > 2;
    EXPECT_EQ(ended ? 1 : 0, rig.progress.saves) << "the race end saves once";
    EXPECT_EQ(ended ? 1 : 0, rig.player->driverHeard.Count(kLapEventId));
    // The count constructor gives one line for an ended race and an empty list for an open one.
    EXPECT_EQ(std::vector<std::string>(ended ? 1 : 0, c.won ? "win@0" : "lose@0"), rig.player->sound->lines);
    EXPECT_TRUE(rig.Car(1).sound->lines.empty()) << "the rival says nothing";
    // OnEvent posts one message for each crossing it records, the losing one included.
    EXPECT_EQ(rig.race->crossings.size(), rig.HUDTexts().size());
    if (rig.UsageSetUp()) {
        ASSERT_EQ(ended ? 1u : 0u, rig.Usage().size());
    }
}

// The generator turns "a clean lap wins" into "a_clean_lap_wins", as gtest takes only letters,
// digits and underscores in a test name. Names must stay distinct after this, so two cases may not
// differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Cases, ModeRigTransitionTest, ::testing::ValuesIn(kTransitionCases),
                         [](const ::testing::TestParamInfo<TransitionCase>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(ModeRigTest, TheFramesAreWholeAndTheStateChangesCarryTheirFrame)
{
    KitRig rig;
    rig.player->At(3.0f).Speed(60.0f);
    const int frames = rig.RunUntil([&rig]() { return rig.race->IsInRaceState(); });
    // The intro's frame clock passes 3 s in its 91st frame (91 x 33 ms).
    EXPECT_EQ(91, frames);
    ASSERT_EQ(2u, rig.transitions.size());
    EXPECT_EQ(0, rig.transitions[0].frame) << "the intro is entered before the first frame";
    // A transition carries the zero-based index of its frame, while RunUntil returns how many
    // frames ran: the 91st frame is number 90.
    EXPECT_EQ(90, rig.transitions[1].frame);
    EXPECT_EQ(frames, rig.frame);
    const int checks = rig.race->ruleChecks;
    rig.RunFrames(10);
    EXPECT_EQ(checks + 10, rig.race->ruleChecks) << "the rules run once a frame's fixed step";
}

TEST(ModeRigTest, WithoutAHUDTheModeRunsAndNothingIsShown)
{
    KitRig rig;
    // Switched off after the race has begun but before the first frame, so every crossing finds no
    // HUD.
    rig.hudOn = false;
    rig.player->At(3.0f).Speed(60.0f);
    rig.RunSeconds(30.0f);
    EXPECT_TRUE(rig.Won());
    EXPECT_TRUE(rig.HUDTexts().empty());
}

TEST(ModeRigTest, TheGameEventsOfEachCarAreHeardApart)
{
    KitRig rig;
    // Two channels are tried, each on a different car: events posted to the driver land in
    // driverHeard, those sent through the car's events in carHeard. Neither may reach the other
    // car.
    rig.Car(1).driver->PostEvent(qx::Event(1135));
    EXPECT_EQ(1, rig.Car(1).driverHeard.Count(1135));
    EXPECT_EQ(0, rig.player->driverHeard.Count(1135));
    rig.player->events->OnEvent(qx::Event(1136));
    EXPECT_EQ(1, rig.player->carHeard.Count(1136));
    EXPECT_EQ(0, rig.Car(1).carHeard.Count(1136));
}

// An AI controller's stop switch, as the rig throws it.
class StoppableController : public cartest::RecordingController, public zarn::car::IStoppableController {
public:
    void SetStop(bool stop) override { stops.push_back(stop); }
    std::vector<bool> stops;
};

TEST(ModeRigTest, TheAIStopSwitchReachesEveryStoppableControllerOfTheRace)
{
    KitRig rig;
    const boost::shared_ptr<StoppableController> ai = boost::make_shared<StoppableController>();
    rig.Car(1).driver->SetAIController(ai);
    rig.StopAI();
    rig.StopAI(false);
    // StopAI without an argument passes true, and each call reaches the controller once, in order.
    EXPECT_EQ((std::vector<bool>{true, false}), ai->stops);
    // The scripted controllers have no switch and drive on.
    rig.Car(1).Drive(10.0f);
    const float before = rig.Car(1).Distance();
    rig.RunFrames(10);
    EXPECT_NEAR(before + 3.3f, rig.Car(1).Distance(), 0.01f);
}

TEST(ModeRigTest, ADriverTheModeMadeIsScriptedWhereItStands)
{
    ModeRig<> rig;
    // As a mode's loading makes a car: an actor of its own in the scene,
    // without a track position or a health.
    const ActorPtr actor = cartest::MakeBoxCar(cartest::BoxCarOptions());
    rig.scene->AddRootActor(actor);
    const CarPtr driver = boost::make_shared<zarn::car::RaycastDriver>(qx::String(L"loaded"), false);
    // The actor is set before Adopt because the car takes its name from it.
    driver->SetVehicleActor(actor);
    CarOptions options;
    options.local = true;
    options.distance = 300.0f;
    // Adopting supplies what the driver came without, a health of 100 and a track position, and
    // the local option makes it the race's local driver.
    ScriptedCar& car = rig.Adopt(driver, options);
    EXPECT_EQ(std::wstring(L"box_car"), car.name) << "named by its actor";
    ASSERT_TRUE(driver->GetHealthComponent());
    EXPECT_FLOAT_EQ(100.0f, car.Health().GetMaxHealth());
    EXPECT_EQ(nullptr, car.sound) << "no recording sound on a car the mode made";
    EXPECT_EQ(driver, rig.race->GetLocalDriver());
    car.Drive(30.0f);
    rig.RunFrames(30);
    EXPECT_NEAR(300.0f + 30.0f * 0.99f, car.Distance(), 0.01f);
    EXPECT_NEAR(30.0f, car.Speed(), 0.1f);
    driver->PostEvent(qx::Event(1139));
    EXPECT_EQ(1, car.driverHeard.Count(1139));
}

}  // namespace
}  // namespace modetest

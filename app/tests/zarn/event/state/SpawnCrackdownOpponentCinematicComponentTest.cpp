/*
 * Tests the short slow-motion shot that introduces the opponent to a police player. Time comes in
 * through frames of chosen lengths, and the cinematic answers by setting the simulation speed,
 * moving its camera from the cop to the racer and back, flashing once, and handing over to the
 * in-game view before it ends. The rig records these effects, and the tests compare them with the
 * timeline: slowed down by 0.15 s, held to 0.3 s, over at 0.43 s.
 */
#include "zarn/event/state/SpawnCrackdownOpponentCinematicComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SpawnCinematicRig.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace event {
namespace state {
namespace {

using cinematictest::CarPtr;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
typedef SpawnCrackdownOpponentCinematicComponent Crackdown;

// The spawn rig with a police player; both cars drive along the path.
class CrackdownRig : public cinematictest::SpawnCinematicRig {
public:
    // Both cars are turned to +Z because the camera places itself behind a car's direction of
    // travel, and the identity rotation would point them against the path.
    CrackdownRig() : cinematic(chase.rig.Add(new Crackdown()))
    {
        chase.race.SetLocalDriver(chase.cop);
        Face(chase.racer, true);
        Face(chase.cop, true);
    }

    // Along the path (+Z) or against it.
    static void Face(const CarPtr& car, bool along)
    {
        // A car's front is its -Z axis, so half a turn about Y points it along +Z.
        car->GetActor()->GetTransformComponent()->SetLocalRotation(along ? Quat::rotationY(3.14159265f)
                                                                         : Quat::identity());
    }
    const std::vector<float>& Speeds() const { return chase.rig.cinematic.speeds; }

    Crackdown* cinematic;
};

TEST(SpawnCrackdownOpponentCinematicComponentTest, OneMadeInCodeRunsFortyThreeHundredthsOfRaceTime)
{
    Crackdown cinematic;
    EXPECT_FALSE(cinematic.GetCamera());
    EXPECT_FALSE(cinematic.IsFlashPlayed());
    EXPECT_FALSE(cinematic.IsCrossFadeStarted());
    EXPECT_FLOAT_EQ(0.43f, cinematic.GetDurationSecs());
    EXPECT_EQ(std::wstring(L"SpawnCrackdownOpponentCinematicComponent"), std::wstring(Crackdown::Type()->GetName()));
    EXPECT_TRUE(Crackdown::Type()->IsOfType(TimedCallbackComponent::Type()));
    EXPECT_EQ(Crackdown::Type(), cinematic.GetType());
}

TEST(SpawnCrackdownOpponentCinematicComponentTest, ReadFromDataWithoutATriggerItEndsOnItsFirstFrameAtFullSpeed)
{
    qx::serialization::Database db;
    cinematictest::NoLookup lookup;
    qx::serialization::Object timed = db.CreateObject();
    timed.Set<float>(L"TriggerTime", 0.2f);
    Crackdown fromData;
    fromData.LoadData(lookup, timed);
    EXPECT_FLOAT_EQ(0.2f, fromData.GetDurationSecs());

    CrackdownRig rig;
    // An object without TriggerTime sets the duration to zero, replacing the 0.43 s of one made in
    // code, so the first 33 ms frame is already past the end. The only speed written is the final
    // 1.0.
    rig.cinematic->LoadData(lookup, db.CreateObject());
    rig.chase.rig.state->Activate();
    EXPECT_EQ(1, rig.Run(5, 33));
    EXPECT_EQ(std::vector<float>{1.0f}, rig.Speeds());
}

TEST(SpawnCrackdownOpponentCinematicComponentTest, ATriggerInsideTheHoldDoesNotLeaveTheRaceSlowed)
{
    CrackdownRig rig;
    // At 0.2 s the speed curve is still in its 0.075 hold, so full speed here has to come from the
    // ending, not from the curve.
    rig.cinematic->SetTriggerTime(0.2f);
    rig.chase.rig.state->Activate();
    rig.Run(20, 100);
    ASSERT_TRUE(rig.cinematic->IsFinished());
    ASSERT_FALSE(rig.Speeds().empty());
    EXPECT_EQ(1.0f, rig.Speeds().back());
}

TEST(SpawnCrackdownOpponentCinematicComponentTest, ActivationHandsThePlayerToItsAIAndTurnsTheTyresAndGadgetsDown)
{
    CrackdownRig rig;
    rig.chase.rig.state->Activate();
    ASSERT_EQ(1u, rig.chase.recorder.driverStates.size());
    EXPECT_EQ(0x1989, rig.chase.recorder.driverStates[0].local);
    EXPECT_EQ(0, rig.chase.recorder.driverStates[0].others);
    EXPECT_EQ(0, rig.chase.recorder.driverStates[0].traffic);

    ASSERT_TRUE(rig.cinematic->GetCamera());
    EXPECT_FLOAT_EQ(62.0f, rig.cinematic->GetCamera()->fovy);
    EXPECT_EQ(rig.cinematic->GetCamera(), rig.Active());
    EXPECT_NEAR(150, rig.ActiveFadeMilliseconds(), 1) << "a 0.15 s cross-fade in";

    ASSERT_EQ(2u, rig.chase.recorder.fades.size());
    EXPECT_EQ(L"sounds/in_game/tyres", rig.chase.recorder.fades[0].category);
    EXPECT_EQ(L"sounds/in_game/powerups", rig.chase.recorder.fades[1].category);
    for (const racetest::RaceRecorder::Fade& fade : rig.chase.recorder.fades) {
        EXPECT_EQ(0.15f, fade.volume);
        EXPECT_EQ(2.0f, fade.speed);
    }
}

TEST(SpawnCrackdownOpponentCinematicComponentTest, SimulationSpeedEasesDownHoldsAndEasesBackUp)
{
    struct Case {
        float seconds;
        float speed;
    };
    // The ease down is half done at 0.075 s and the ease up at 0.365 s, both passing (1 + 0.075) /
    // 2 = 0.5375. The value -1 means that no speed is to be set.
    const Case cases[] = {
        {0.0f, 1.0f},      {0.075f, 0.5375f}, {0.15f, 0.075f}, {0.2f, 0.075f}, {0.3f, 0.075f},
        {0.365f, 0.5375f}, {0.4299f, 1.0f},
        // From the end on the cinematic leaves the speed alone.
        {0.43f, -1.0f},    {1.0f, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.speed, Crackdown::SimulationSpeedAt(c.seconds), 1e-4f) << c.seconds << " s";
    // Steps of 0.1 ms from 0 to 0.4299 s stay short of the end, where the -1 would break the lower
    // bound.
    for (int tenth = 0; tenth < 4300; ++tenth) {
        const float speed = Crackdown::SimulationSpeedAt(static_cast<float>(tenth) * 1e-4f);
        EXPECT_GE(speed, 0.075f) << tenth;
        EXPECT_LE(speed, 1.0f) << tenth;
    }
}

TEST(SpawnCrackdownOpponentCinematicComponentTest, OneFlashAndOneHandOverOverWhatIsLeftOfThirtyEightHundredths)
{
    struct Case {
        const char* name;
        std::vector<int> frames;
        size_t flashFrame;
        size_t handOverFrame;
        int fadeMilliseconds;
    };
    // The flash is due past 0.15 s and the hand-over past 0.3 s. With frames of 151 and 150 ms the
    // second ends at 0.301 s, leaving 0.38 - 0.301 = 0.079 s of fade; in the last case both fall
    // in the frame ending at 0.39 s.
    const Case cases[] = {
        {"just past the marks", {151, 150, 20}, 1, 2, 79},
        {"frames stepping over them", {100, 100, 110, 10}, 2, 3, 70},
        // Past 0.38 s the fade time would be negative: the hand-over is a snap.
        {"a long frame past the fade's end", {100, 290, 10}, 2, 2, 0},
    };
    for (const Case& c : cases) {
        CrackdownRig rig;
        rig.chase.rig.state->Activate();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            rig.chase.rig.Run(1, c.frames[i]);
            // Frames are counted from 1, so both flags must be false before their frame and stay
            // true after it.
            EXPECT_EQ(i + 1 >= c.flashFrame, rig.cinematic->IsFlashPlayed()) << c.name << " frame " << i + 1;
            EXPECT_EQ(i + 1 >= c.handOverFrame, rig.cinematic->IsCrossFadeStarted()) << c.name << " frame " << i + 1;
            if (i + 1 == c.handOverFrame) {
                EXPECT_EQ(rig.inGame, rig.Active()) << c.name;
                EXPECT_NEAR(c.fadeMilliseconds, rig.ActiveFadeMilliseconds(), 1)
                    << c.name;
            }
        }
        EXPECT_EQ(std::vector<float>{0.55f}, rig.chase.flashes) << c.name;
        EXPECT_EQ(rig.inGame, rig.Active()) << c.name;
    }
}

TEST(SpawnCrackdownOpponentCinematicComponentTest, AtTheEndTheSoundsComeBackAtFixedLevelsAndTheRaceAtFullSpeed)
{
    CrackdownRig rig;
    rig.chase.rig.state->Activate();
    // 33 ms frames straight into the state: strictly past 0.43 s on the 14th.
    EXPECT_EQ(14, rig.Run(100, 33));
    EXPECT_EQ(1, rig.chase.rig.completes);
    // The first two fades are those of activation, so the restoring ones start at index 2.
    ASSERT_EQ(4u, rig.chase.recorder.fades.size());
    EXPECT_EQ(L"sounds/in_game/tyres", rig.chase.recorder.fades[2].category);
    EXPECT_EQ(0.6f, rig.chase.recorder.fades[2].volume);
    EXPECT_EQ(L"sounds/in_game/powerups", rig.chase.recorder.fades[3].category);
    EXPECT_EQ(1.0f, rig.chase.recorder.fades[3].volume);
    EXPECT_EQ(2.0f, rig.chase.recorder.fades[3].speed);
    // Thirteen frames, up to 0.429 s, write a speed from the curve; the fourteenth, at 0.462 s,
    // writes the closing 1.0.
    ASSERT_EQ(14u, rig.Speeds().size()) << "one a frame until the end, then full speed";
    EXPECT_EQ(1.0f, rig.Speeds().back());
    // The player stays on its AI controller for the mode's next state.
    EXPECT_EQ(1u, rig.chase.recorder.driverStates.size());
    EXPECT_TRUE(rig.chase.rig.cinematic.carStates.empty());
}

struct ViewCase {
    const char* name;
    bool racerAlong;
    int milliseconds;
    Vector3 eye;
    Vector3 target;
};

class CrackdownView : public ::testing::TestWithParam<ViewCase> {};

// The cop stands at 120 m and the racer at 100 m, both with the track
// tangent +Z; the racer drives along or against it.
TEST_P(CrackdownView, TheCameraLooksFromBehindEachCarsDirectionOfTravel)
{
    const ViewCase& c = GetParam();
    CrackdownRig rig;
    CrackdownRig::Face(rig.chase.racer, c.racerAlong);
    rig.chase.rig.state->Activate();
    // At 0 ms the shot set up by activation is checked as it stands. Otherwise one frame moves the
    // clock and a fixed step of zero length follows, which adds no time of its own to the shot.
    if (c.milliseconds > 0) {
        rig.chase.rig.state->FrameUpdate(qx::Timestep(c.milliseconds));
        rig.chase.rig.state->FixedUpdate(qx::Timestep(0));
    }
    const cameras::DumbCameraController& camera = *rig.cinematic->GetCamera();
    EXPECT_NEAR(c.eye.getX(), camera.position.getX(), 1e-3f);
    EXPECT_NEAR(c.eye.getY(), camera.position.getY(), 1e-3f);
    EXPECT_NEAR(c.eye.getZ(), camera.position.getZ(), 1e-3f);
    const Vector3 look = Vectormath::Aos::rotate(camera.rotation, Vector3(0.0f, 0.0f, -1.0f));
    // The rotation is compared by direction: a dot product near 1 between unit vectors means that
    // the camera looks at the target, whatever its roll.
    EXPECT_NEAR(1.0f, Vectormath::Aos::dot(look, Vectormath::Aos::normalize(c.target - c.eye)), 1e-5f);
}

// The eye stays 4 m behind the watched point and 2 m up, looking at 0.4 m above the path. At 75 ms
// the move is half done, so the point is (120 + 100) / 2 = 110 m and the eye is at 106 m. For the
// reversed racer, behind is the far side: 100 + 4 = 104 m.
const ViewCase kViewCases[] = {
    {"BehindTheCopAtTheStart", true, 0, Vector3(0.0f, 2.0f, 116.0f), Vector3(0.0f, 0.4f, 120.0f)},
    {"HalfWayToTheRacer", true, 75, Vector3(0.0f, 2.0f, 106.0f), Vector3(0.0f, 0.4f, 110.0f)},
    {"BehindTheRacerInTheHold", true, 200, Vector3(0.0f, 2.0f, 96.0f), Vector3(0.0f, 0.4f, 100.0f)},
    {"BehindARacerDrivingAgainstTheSpline", false, 200, Vector3(0.0f, 2.0f, 104.0f), Vector3(0.0f, 0.4f, 100.0f)},
    {"BackTowardsTheCop", true, 365, Vector3(0.0f, 2.0f, 106.0f), Vector3(0.0f, 0.4f, 110.0f)},
};

INSTANTIATE_TEST_SUITE_P(Shots, CrackdownView, ::testing::ValuesIn(kViewCases),
                         [](const ::testing::TestParamInfo<ViewCase>& param) { return std::string(param.param.name); });

TEST(SpawnCrackdownOpponentCinematicComponentTest, WithoutItsRacerOrCopItWatchesWhatItHasAndStillFinishesOnTime)
{
    struct Case {
        const char* name;
        bool racer;
        bool cop;
    };
    const Case cases[] = {
        {"no racer", false, true},
        {"no cop", true, false},
        {"neither", false, false},
    };
    for (const Case& c : cases) {
        CrackdownRig rig;
        if (!c.racer)
            rig.chase.rig.state->SetRacer(CinematicStateComponent::DriverPtr());
        if (!c.cop)
            rig.chase.rig.state->SetCop(CinematicStateComponent::DriverPtr());
        rig.chase.rig.state->Activate();
        EXPECT_EQ(14, rig.Run(100, 33)) << c.name;
        EXPECT_EQ(1, rig.chase.rig.completes) << c.name;
        EXPECT_EQ(std::vector<float>{0.55f}, rig.chase.flashes) << c.name;
        EXPECT_EQ(1.0f, rig.Speeds().back()) << c.name;
        const cameras::DumbCameraController& camera = *rig.cinematic->GetCamera();
        // With only the racer there the camera ends at 100 - 4 = 96 m, although the shot normally
        // returns to the cop. With neither car there is no expected position to check.
        if (c.racer || c.cop) {
            // Behind whichever car is there.
            EXPECT_NEAR(c.racer ? 96.0f : 116.0f, camera.position.getZ(), 1e-3f) << c.name;
        }
    }
}

TEST(SpawnCrackdownOpponentCinematicComponentTest, AResetRaceShowsItAgain)
{
    CrackdownRig rig;
    rig.chase.rig.state->Activate();
    rig.Run(100, 33);
    rig.chase.rig.state->Reset();
    EXPECT_FALSE(rig.cinematic->IsFinished());
    EXPECT_FALSE(rig.cinematic->IsFlashPlayed());
    EXPECT_FALSE(rig.cinematic->IsCrossFadeStarted());
    // The counters belong to the rig and are not cleared by the state's Reset; with the old
    // completion count, Run would stop after one frame.
    rig.chase.rig.completes = 0;
    rig.chase.flashes.clear();
    rig.chase.rig.state->Activate();
    EXPECT_EQ(14, rig.Run(100, 33));
    EXPECT_EQ(std::vector<float>{0.55f}, rig.chase.flashes);
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn

/*
 * Tests the longer shot in which the opponent is placed 60 m from the player and both cars drive
 * along the path at a fixed speed. Activation places the cars and takes the camera; frames then
 * advance the cinematic's clock, from which the physics time scale, the flash and the camera
 * hand-over follow, while fixed steps move the cars. The ending launches the cars at the cinematic
 * speed and restores the time scale. The tests feed frames of chosen lengths and compare the
 * recorded effects with a timeline that ends at 5.75 s.
 */
#include "zarn/event/state/SpawnOpponentCinematicComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SpawnCinematicRig.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace event {
namespace state {
namespace {

using cinematictest::CarPtr;
using Vectormath::Aos::Vector3;
typedef SpawnOpponentCinematicComponent Spawn;

// In metres; a placement that falls before the start or past the end of the path wraps round by
// this much.
constexpr float kPathLength = 1000.0f;

// The spawn rig with the physics world's time scale recorded beside the
// cinematic's time.
class SpawnRig : public cinematictest::SpawnCinematicRig {
public:
    // The base rig has to exist first, since the cinematic is added to its state. The services are
    // then replaced before any activation, using the recording set with one hook changed.
    SpawnRig() : spawn(chase.rig.Add(new Spawn()))
    {
        zarn::event::state::CinematicStateComponent::CinematicServices services = chase.rig.cinematic.Services();
        // Stores the cinematic's clock at the moment of the call, so each scale can later be
        // checked against the curve at that time. The hook captures the rig's address, so the rig
        // must not be copied or moved while the state uses it.
        services.m_SetPhysicsTimeScale = [this](float scale) { physics.emplace_back(spawn->GetCurrentTime(), scale); };
        chase.rig.state->SetCinematicServices(services);
    }

    // The player drives the racer or the cop; the other one is the opponent.
    void Activate(bool copPlayer)
    {
        chase.race.SetLocalDriver(copPlayer ? chase.cop : chase.racer);
        chase.rig.state->Activate();
    }

    Spawn* spawn;
    // Cinematic time in seconds, then the scale set at it, in call order.
    std::vector<std::pair<float, float>> physics;
};

Vector3 Velocity(const CarPtr& car)
{
    return car->GetRigidBody()->GetLinearVelocity();
}

// The car's -Z axis, where the cinematic points it.
Vector3 Forward(const CarPtr& car)
{
    return -car->GetActor()->GetTransformComponent()->GetWorldTransform().getCol(2).getXYZ();
}

TEST(SpawnOpponentCinematicComponentTest, OneMadeInCodeWaitsForItsActivationAndRunsFiveAndThreeQuarterSeconds)
{
    Spawn spawn;
    EXPECT_EQ(kCinematicTargetOwn, spawn.GetPlayerTarget());
    EXPECT_EQ(kCinematicTargetOwn, spawn.GetOpponentTarget());
    EXPECT_EQ(0.0f, spawn.GetCoordinate().distance);
    EXPECT_EQ(0.0f, spawn.GetCoordinate().offset);
    EXPECT_FALSE(spawn.GetCamera());
    EXPECT_FALSE(spawn.IsFlashPlayed());
    EXPECT_FALSE(spawn.IsCrossFadeStarted());
    EXPECT_FLOAT_EQ(5.75f, spawn.GetDurationSecs());
    EXPECT_EQ(std::wstring(L"SpawnOpponentCinematicComponent"), std::wstring(Spawn::Type()->GetName()));
    EXPECT_TRUE(Spawn::Type()->IsOfType(TimedCallbackComponent::Type()));
    EXPECT_EQ(Spawn::Type(), spawn.GetType());
}

TEST(SpawnOpponentCinematicComponentTest, ReadFromDataWithoutATriggerItEndsOnItsFirstFrame)
{
    qx::serialization::Database db;
    cinematictest::NoLookup lookup;
    qx::serialization::Object timed = db.CreateObject();
    timed.Set<float>(L"TriggerTime", 2.5f);
    Spawn fromData;
    fromData.LoadData(lookup, timed);
    EXPECT_FLOAT_EQ(2.5f, fromData.GetDurationSecs());

    SpawnRig rig;
    rig.spawn->LoadData(lookup, db.CreateObject());
    EXPECT_EQ(0.0f, rig.spawn->GetDurationSecs());
    rig.Activate(false);
    EXPECT_EQ(1, rig.Run(5, 33));
    EXPECT_TRUE(rig.spawn->IsFinished());
    ASSERT_FALSE(rig.physics.empty());
    EXPECT_EQ(1.0f, rig.physics.back().second) << "normal speed after it";
}

TEST(SpawnOpponentCinematicComponentTest, ATriggerInsideTheSlowMotionDoesNotLeaveThePhysicsSlowed)
{
    SpawnRig rig;
    // At 4 s the curve is in its 0.05 hold, so the closing 1.0 must come from the ending itself.
    rig.spawn->SetTriggerTime(4.0f);
    rig.Activate(false);
    rig.Run(100, 100);
    ASSERT_TRUE(rig.spawn->IsFinished());
    ASSERT_FALSE(rig.physics.empty());
    EXPECT_EQ(1.0f, rig.physics.back().second);
}

TEST(SpawnOpponentCinematicComponentTest, ActivationPutsEveryCarOnItsCutsceneControllerAndSnapsToItsOwnCamera)
{
    SpawnRig rig;
    rig.Activate(false);
    ASSERT_EQ(1u, rig.chase.recorder.driverStates.size());
    EXPECT_EQ(0x1a52, rig.chase.recorder.driverStates[0].local);
    EXPECT_EQ(0x1a52, rig.chase.recorder.driverStates[0].others);
    EXPECT_EQ(4, rig.chase.recorder.driverStates[0].traffic);
    ASSERT_TRUE(rig.spawn->GetCamera());
    EXPECT_EQ(rig.spawn->GetCamera(), rig.Active());
    EXPECT_EQ(1.0f, rig.chase.recorder.cameras->GetActiveState()->GetWeight()) << "a snap, not a fade";
    EXPECT_FLOAT_EQ(62.0f, rig.spawn->GetCamera()->fovy);
}

struct PlacementCase {
    const char* name;
    bool copPlayer;
    float playerDistance;
    float opponentDistance;
    // Where each car stands after activation.
    float expectedPlayer;
    float expectedOpponent;
};

class SpawnPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(SpawnPlacement, TheOpponentJumpsSixtyMetresAheadOrBehindThePlayer)
{
    const PlacementCase& c = GetParam();
    SpawnRig rig;
    CarPtr player = c.copPlayer ? rig.chase.cop : rig.chase.racer;
    CarPtr opponent = c.copPlayer ? rig.chase.racer : rig.chase.cop;
    // New cars at the case's distances take the place of the rig's own, with the last argument
    // following the side. The state gets them before activation, which is when the placement
    // happens.
    player = rig.chase.path.Car(c.copPlayer ? L"cop" : L"racer", c.playerDistance, true, c.copPlayer);
    opponent = rig.chase.path.Car(c.copPlayer ? L"racer" : L"cop", c.opponentDistance, true, !c.copPlayer);
    rig.chase.rig.state->SetRacer(c.copPlayer ? opponent : player);
    rig.chase.rig.state->SetCop(c.copPlayer ? player : opponent);
    // Still driving when the cinematic takes them.
    player->SetCarVelocity(Vector3(0.0f, 0.0f, 30.0f));
    // The sideways 3 m/s makes sure that the whole velocity is cleared, not just the part along
    // the path.
    opponent->SetCarVelocity(Vector3(3.0f, 0.0f, 30.0f));

    rig.Activate(c.copPlayer);
    EXPECT_EQ(c.copPlayer ? kCinematicTargetCop : kCinematicTargetRacer, rig.spawn->GetPlayerTarget());
    EXPECT_EQ(c.copPlayer ? kCinematicTargetRacer : kCinematicTargetCop, rig.spawn->GetOpponentTarget());
    EXPECT_FLOAT_EQ(c.playerDistance, rig.spawn->GetCoordinate().distance);
    EXPECT_EQ(0.0f, rig.spawn->GetCoordinate().offset);
    for (const CarPtr& car : {player, opponent}) {
        const float expected = car == player ? c.expectedPlayer : c.expectedOpponent;
        const Vector3 at = car->GetCarPosition();
        EXPECT_NEAR(expected, at.getZ(), 1e-3f) << car->GetName();
        EXPECT_NEAR(0.0f, at.getX(), 1e-4f) << car->GetName();
        EXPECT_NEAR(0.0f, at.getY(), 1e-4f) << car->GetName();
        // The path runs along +Z and Forward is the car's negated Z axis, so 1 means that it faces
        // down the path.
        EXPECT_NEAR(1.0f, Forward(car).getZ(), 1e-5f) << car->GetName() << " faces along the path";
        EXPECT_NEAR(0.0f, Vectormath::Aos::length(Velocity(car)), 1e-5f) << car->GetName() << " jumps, at rest";
    }
}

// The racer is put 60 m ahead of a cop player, the cop 60 m behind a racer player; the opponent's
// old distance plays no part. On the 1000 m path 10 - 60 = -50 becomes 950, and 980 + 60 = 1040
// becomes 40.
const PlacementCase kPlacementCases[] = {
    {"CopPlayerSeesTheRacerAhead", true, 120.0f, 100.0f, 120.0f, 180.0f},
    {"RacerPlayerSeesTheCopBehind", false, 100.0f, 120.0f, 100.0f, 40.0f},
    {"TheCopWrapsBelowTheStart", false, 10.0f, 120.0f, 10.0f, kPathLength - 50.0f},
    {"TheRacerWrapsPastTheEnd", true, 980.0f, 100.0f, 980.0f, 40.0f},
};

INSTANTIATE_TEST_SUITE_P(Sides, SpawnPlacement, ::testing::ValuesIn(kPlacementCases),
                         [](const ::testing::TestParamInfo<PlacementCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(SpawnOpponentCinematicComponentTest, FromTheFirstFixedStepBothCarsRunAlongThePathAtTheCinematicSpeed)
{
    SpawnRig rig;
    rig.Activate(false);
    for (int step = 0; step < 3; ++step) {
        // Only fixed steps are run here, no frames, so the movement is shown to come from
        // FixedUpdate alone.
        rig.chase.rig.state->FixedUpdate(qx::Timestep(33));
        // One step covers 24.000193 * 0.033, about 0.792 m. The sum is counted from the places
        // given at activation: 100 m for the racer and 40 m for the cop after its jump.
        const float travelled = Spawn::kCarVelocity * 0.033f * static_cast<float>(step + 1);
        EXPECT_NEAR(100.0f + travelled, rig.chase.racer->GetCarPosition().getZ(), 1e-3f) << "step " << step;
        EXPECT_NEAR(40.0f + travelled, rig.chase.cop->GetCarPosition().getZ(), 1e-3f) << "step " << step;
        for (const CarPtr& car : {rig.chase.racer, rig.chase.cop}) {
            EXPECT_NEAR(24.000193f, Velocity(car).getZ(), 2e-3f) << car->GetName() << " step " << step;
            EXPECT_NEAR(0.0f, Velocity(car).getX(), 1e-4f) << car->GetName();
        }
    }
}

TEST(SpawnOpponentCinematicComponentTest, PhysicsTimeScaleByPhase)
{
    struct Case {
        float seconds;
        float scale;
    };
    // The scale goes from 1 at 2 s to 0.2 at 3 s, passing the half-way 0.6 at 2.5 s, and is held
    // at 0.05 from 3.25 s. At 4.75 s it restarts from 0 and gains 1 a second: 5.25 - 4.75 = 0.5.
    // The -1 means that nothing is to be set.
    const Case cases[] = {
        {0.0f, 1.0f},   {1.99f, 1.0f}, {2.0f, 1.0f},  {2.5f, 0.6f},   {3.0f, 0.2f},  {3.25f, 0.05f},
        {4.0f, 0.05f},  {4.74f, 0.05f}, {4.75f, 0.0f}, {5.25f, 0.5f}, {5.74f, 0.99f},
        // From the end on the cinematic leaves the world alone.
        {5.75f, -1.0f}, {9.0f, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.scale, Spawn::PhysicsTimeScaleAt(c.seconds), 1e-5f) << c.seconds << " s";
}

TEST(SpawnOpponentCinematicComponentTest, OnlyThePhysicsIsSlowedFromThreeAndAQuarterToFourAndThreeQuarterSeconds)
{
    SpawnRig rig;
    rig.Activate(false);
    const int frames = rig.Run(400, 33);
    // 33 ms frames of unscaled time: strictly past 5.75 s on the 175th.
    EXPECT_EQ(175, frames);
    EXPECT_TRUE(rig.chase.rig.cinematic.speeds.empty()) << "the race's own step keeps its pace";
    ASSERT_FALSE(rig.physics.empty());
    int slow = 0;
    // The last entry is left out because it is the ending's own 1.0, written at a time for which
    // the curve gives -1.
    for (size_t i = 0; i + 1 < rig.physics.size(); ++i) {
        const float t = rig.physics[i].first;
        EXPECT_NEAR(Spawn::PhysicsTimeScaleAt(t), rig.physics[i].second, 1e-6f) << t;
        if (t >= 3.25f && t < 4.75f) {
            EXPECT_EQ(0.05f, rig.physics[i].second) << t;
            ++slow;
        }
    }
    // Multiples of 33 ms from 3.25 s up to but not including 4.75 s run from the 99th, 3.267 s, to
    // the 143rd, 4.719 s: 143 - 99 + 1 = 45 frames.
    EXPECT_EQ(45, slow);
    EXPECT_EQ(1.0f, rig.physics.back().second) << "normal speed at the end";
}

TEST(SpawnOpponentCinematicComponentTest, OneFlashOnTheFirstFrameAtOrAfterThreeAndAQuarterSeconds)
{
    struct Case {
        const char* name;
        std::vector<int> frames;
        // The frame (from 1) after which the flash has played.
        size_t flashFrame;
    };
    // The second frame ends at 3.25, 3.3 and 4.5 s, so the mark counts when it is reached exactly,
    // when it is stepped over, and when the frame ends well inside the hold.
    const Case cases[] = {
        {"on the mark", {3000, 250, 100, 100}, 2},
        {"a frame stepping over it", {3200, 100, 100, 100}, 2},
        {"a long frame far past it", {1000, 3500, 100}, 2},
    };
    for (const Case& c : cases) {
        SpawnRig rig;
        rig.Activate(false);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            rig.chase.rig.Run(1, c.frames[i]);
            EXPECT_EQ(i + 1 >= c.flashFrame, rig.spawn->IsFlashPlayed()) << c.name << " frame " << i + 1;
        }
        EXPECT_EQ(std::vector<float>{0.55f}, rig.chase.flashes) << c.name;
    }
}

TEST(SpawnOpponentCinematicComponentTest, OneCrossFadeToTheInGameCameraOverWhatIsLeftOfFiveSevenSeconds)
{
    struct Case {
        const char* name;
        std::vector<int> frames;
        int fadeMilliseconds;
    };
    // The hand-over is due at 5.25 s and its fade must end at 5.7 s, so a frame ending at 5.3 s
    // leaves 0.4 s. In the last case the clock is at 5.72 s, still short of the end at 5.75 s, so
    // the snap belongs to the hand-over and not to the ending.
    const Case cases[] = {
        {"on the mark", {5000, 250, 100}, 450},
        {"a frame stepping over it", {5000, 300, 100}, 400},
        // Past 5.7 s the fade time would be negative: the hand-over is a snap.
        {"a long frame past the fade's end", {5000, 720}, 0},
    };
    for (const Case& c : cases) {
        SpawnRig rig;
        rig.Activate(false);
        for (size_t i = 0; i < c.frames.size(); ++i)
            rig.chase.rig.Run(1, c.frames[i]);
        EXPECT_TRUE(rig.spawn->IsCrossFadeStarted()) << c.name;
        EXPECT_EQ(rig.inGame, rig.Active()) << c.name;
        const boost::shared_ptr<cameras::CameraControllerState> state = rig.chase.recorder.cameras->GetActiveState();
        ASSERT_TRUE(state) << c.name;
        EXPECT_NEAR(c.fadeMilliseconds, state->weight.duration, 1) << c.name;
        if (c.fadeMilliseconds == 0) {
            EXPECT_EQ(1.0f, state->GetWeight()) << c.name;
        }
        // Later frames start no other fade.
        const int duration = state->weight.duration;
        // Ten more milliseconds bring the last case to 5.73 s, so the cinematic is still running
        // and could start another fade.
        rig.chase.rig.Run(1, 10);
        EXPECT_EQ(duration, rig.ActiveFadeMilliseconds()) << c.name;
    }
}

TEST(SpawnOpponentCinematicComponentTest, AtTheEndBothCarsDriveForwardAtTheCinematicSpeedWithoutSpin)
{
    SpawnRig rig;
    rig.Activate(true);
    // The spin is given after activation, so the zero expected at the end cannot come from the
    // placement.
    rig.chase.racer->SetCarAngularVelocity(Vector3(0.0f, 2.0f, 0.0f));
    // 174 frames reach 5.742 s, just short of 5.75 s; the 175th passes it at 5.775 s.
    EXPECT_EQ(175, rig.Run(400, 33));
    EXPECT_EQ(1, rig.chase.rig.completes);
    for (const CarPtr& car : {rig.chase.racer, rig.chase.cop}) {
        const Vector3 expected = Forward(car) * 24.000193f;
        EXPECT_NEAR(expected.getX(), Velocity(car).getX(), 1e-4f) << car->GetName();
        EXPECT_NEAR(expected.getZ(), Velocity(car).getZ(), 1e-4f) << car->GetName();
        EXPECT_NEAR(24.000193f, Velocity(car).getZ(), 1e-4f) << car->GetName();
        EXPECT_EQ(0.0f, Vectormath::Aos::length(car->GetRigidBody()->GetAngularVelocity())) << car->GetName();
    }
    EXPECT_EQ(1.0f, rig.physics.back().second);
    // Once finished the cinematic is not stepped any more.
    const size_t scales = rig.physics.size();
    rig.chase.rig.Run(3, 33);
    EXPECT_EQ(scales, rig.physics.size());
}

TEST(SpawnOpponentCinematicComponentTest, ACarWithoutABodyIsNotLaunched)
{
    const CarPtr bare = boost::make_shared<car::RaycastDriver>(qx::String(L"bare"), false);
    // Both calls must return without doing anything: this car has no rigid body, and the next
    // pointer is null.
    Spawn::ApplyCarSpeed(bare, Spawn::kCarVelocity);
    Spawn::ApplyCarSpeed(CarPtr(), Spawn::kCarVelocity);
    EXPECT_FALSE(bare->GetRigidBody());
}

// Camera shots of a racer player at 100 m (the racer's own track point):
// the tangent is +Z and the side vector -X.
TEST(SpawnOpponentCinematicComponentTest, TheCameraSwingsFromBesideThePlayerToBehindItAndAcrossToTheOpponent)
{
    // At 2.625 s, the middle of the move from 2 s to 3.25 s, the eye is at (96.75 + 117) / 2 =
    // 106.875 m. At 5.74 s the return begun at 4.75 s is 0.99 done, so 1% of the 1.25 m side
    // offset remains, 0.0125 m.
    struct Case {
        const char* name;
        int milliseconds;
        Vector3 eye;
        Vector3 target;
    };
    // The cop's track point stays at 120 m: the cars' track positions are
    // refreshed by the race, not by the cinematic.
    const Case cases[] = {
        {"beside the player at the start", 0, Vector3(-1.25f, 1.6f, 97.0f), Vector3(0.0f, 0.0f, 100.0f)},
        {"behind the player at 2 s", 2000, Vector3(0.0f, 1.6f, 96.75f), Vector3(0.0f, 0.4f, 100.0f)},
        {"half way across at 2.625 s", 2625, Vector3(-0.625f, 1.6f, 106.875f), Vector3(0.0f, 0.2f, 110.0f)},
        {"beside the opponent in the hold", 4000, Vector3(-1.25f, 1.6f, 117.0f), Vector3(0.0f, 0.0f, 120.0f)},
        {"back behind the player at 5.75 s less a frame", 5740, Vector3(-0.0125f, 1.6f, 96.9525f),
         Vector3(0.0f, 0.396f, 100.2f)},
    };
    for (const Case& c : cases) {
        SpawnRig rig;
        rig.Activate(false);
        // The clock is moved in a single frame, and the zero-length fixed step after it adds no
        // travel of its own.
        if (c.milliseconds > 0) {
            rig.chase.rig.state->FrameUpdate(qx::Timestep(c.milliseconds));
            rig.chase.rig.state->FixedUpdate(qx::Timestep(0));
        }
        const cameras::DumbCameraController& camera = *rig.spawn->GetCamera();
        EXPECT_NEAR(c.eye.getX(), camera.position.getX(), 1e-3f) << c.name;
        EXPECT_NEAR(c.eye.getY(), camera.position.getY(), 1e-3f) << c.name;
        EXPECT_NEAR(c.eye.getZ(), camera.position.getZ(), 1e-3f) << c.name;
        // The camera looks down its own -Z axis; turning that into the world gives the view
        // direction, which is compared with the line from eye to target.
        const Vector3 look = Vectormath::Aos::rotate(camera.rotation, Vector3(0.0f, 0.0f, -1.0f));
        const Vector3 wanted = Vectormath::Aos::normalize(c.target - c.eye);
        EXPECT_NEAR(1.0f, Vectormath::Aos::dot(look, wanted), 1e-5f) << c.name << " looks at the target";
    }
}

TEST(SpawnOpponentCinematicComponentTest, WithoutItsRacerOrCopItShowsWhatItHasAndStillFinishesOnTime)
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
        // Both sides are tried for each gap, so a single missing car is once the player and once
        // the opponent.
        for (bool copPlayer : {false, true}) {
            SpawnRig rig;
            if (!c.racer)
                rig.chase.rig.state->SetRacer(CinematicStateComponent::DriverPtr());
            if (!c.cop)
                rig.chase.rig.state->SetCop(CinematicStateComponent::DriverPtr());
            rig.Activate(copPlayer);
            EXPECT_EQ(175, rig.Run(400, 33)) << c.name;
            EXPECT_EQ(1, rig.chase.rig.completes) << c.name;
            EXPECT_EQ(std::vector<float>{0.55f}, rig.chase.flashes) << c.name;
            EXPECT_EQ(rig.inGame, rig.Active()) << c.name;
            EXPECT_EQ(1.0f, rig.physics.back().second) << c.name;
            const cameras::DumbCameraController& camera = *rig.spawn->GetCamera();
            // With cars missing no exact shot is expected here, but the position must still be
            // made of finite numbers.
            EXPECT_TRUE(qx::IsFinite(camera.position.getX(), camera.position.getY(), camera.position.getZ()))
                << c.name;
            // The car that is there keeps running from where it was.
            const bool playerThere = copPlayer ? c.cop : c.racer;
            const bool opponentThere = copPlayer ? c.racer : c.cop;
            // With no player to be placed from, the opponent does not jump: the cop starts from
            // 120 m, not from 40 m.
            if (opponentThere && !playerThere) {
                const CarPtr& opponent = copPlayer ? rig.chase.racer : rig.chase.cop;
                const float from = copPlayer ? 100.0f : 120.0f;
                EXPECT_GT(opponent->GetCarPosition().getZ(), from) << c.name;
                // The bound is the full run, 175 frames of 33 ms or 5.775 s, about 138.6 m, plus a
                // centimetre for rounding.
                EXPECT_LT(opponent->GetCarPosition().getZ(), from + 24.000193f * 5.775f + 0.01f) << c.name;
            }
        }
    }
}

TEST(SpawnOpponentCinematicComponentTest, AResetRaceRunsItAgainWithItsFlashAndHandOver)
{
    SpawnRig rig;
    rig.Activate(false);
    rig.Run(400, 33);
    ASSERT_TRUE(rig.spawn->IsFinished());
    rig.chase.rig.state->Reset();
    EXPECT_FALSE(rig.spawn->IsFinished());
    EXPECT_FALSE(rig.spawn->IsFlashPlayed());
    EXPECT_FALSE(rig.spawn->IsCrossFadeStarted());
    // Reset leaves the rig's own counters alone, and a completion count still at 1 would make Run
    // return after its first frame.
    rig.chase.rig.completes = 0;
    rig.chase.flashes.clear();
    rig.Activate(false);
    EXPECT_EQ(175, rig.Run(400, 33));
    EXPECT_EQ(std::vector<float>{0.55f}, rig.chase.flashes);
    EXPECT_TRUE(rig.spawn->IsCrossFadeStarted());
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn

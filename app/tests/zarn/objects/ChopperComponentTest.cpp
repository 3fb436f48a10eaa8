/*
 * Drives a police helicopter through its states: patrol over the cop, descend ahead of him, hover,
 * approach the target and lead it. The rig supplies the track, the cop, the target and the chase;
 * a test places the drivers, resets the helicopter and steps Update until the state it needs.
 * Speeds and yaw pass through filters, so many tests read a filter's target after one update
 * instead of waiting for the helicopter to get there. Cases in tables cover the no-chopper zones,
 * the ground height, the speeds, the lead position and the heading.
 */
#include "zarn/objects/ChopperComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../track/HeightMapFileBuilder.h"
#include "ChopperRig.h"
#include "general/components/UpdateComponent.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/HeightMapLoader.h"

namespace zarn {
namespace objects {
namespace {

using choppertest::ChopperRig;
using choppertest::kFrameMilliseconds;
using choppertest::kPi;
using choppertest::Quat;
using choppertest::Vector3;
namespace cs = qx::componentsold;

TEST(ChopperComponentTypeTest, IsAnUpdateComponentTickedInTheChopperLayer)
{
    const cs::ComponentType* type = ChopperComponent::Type();
    EXPECT_TRUE(type->IsOfType(general::components::UpdateComponent::Type()));
    const cs::component_ptr<cs::Component> made = type->Create();
    ASSERT_TRUE(made);
    EXPECT_EQ(type, made->GetType());
    EXPECT_EQ(type->GetName(), qx::String(L"ChopperComponent"));
    delete made.get();  // never attached
    // A fresh component already holds the patrol values, 40 m and full wander, before any update
    // or reset.
    const ChopperComponent chopper;
    EXPECT_EQ(qx::String(L"ChopperComponent"), chopper.GetLayerName());
    EXPECT_EQ(ChopperComponent::kPatrol, chopper.GetState());
    EXPECT_FLOAT_EQ(40.0f, chopper.GetFlightHeight());
    EXPECT_FLOAT_EQ(1.0f, chopper.GetWanderAmplitude());
}

// The target is moved by whole turns until it lies within half a turn of the filtered yaw, so the
// filter turns the short way round. 3 pi + 0.5 loses two turns and becomes -pi + 0.5. Near a
// filtered yaw of 100, the target 0.5 gains 16 turns and becomes about 101.03.
TEST(ChopperComponentTypeTest, WrapsYawTargetsInOneStepAndRefusesBadOnes)
{
    struct Case {
        const char* name;
        double target;
        double filtered;
        bool accepted;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"inside", 1.0, 0.0, true, 1.0},
        {"a turn and a half", 3.0 * kPi + 0.5, 0.0, true, -kPi + 0.5},
        {"many turns below", -40.0 * kPi + 0.25, 0.0, true, 0.25},
        {"near a far filtered yaw", 0.5, 100.0, true, 0.5 + 16.0 * 2.0 * kPi},
        {"nan", nan, 0.0, false, 0.0},
        {"infinity", inf, 0.0, false, 0.0},
        {"huge", 1e30, 0.0, false, 0.0},
        {"huge filtered", 0.0, 1e30, false, 0.0},
        {"nan filtered", 0.0, nan, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 7 is a marker: a refused target must leave the output as it was, so the caller keeps
        // its earlier value.
        float out = 7.0f;
        EXPECT_EQ(c.accepted, ChopperComponent::WrapYawTarget(c.target, c.filtered, out));
        if (!c.accepted) {
            EXPECT_EQ(7.0f, out);
            continue;
        }
        EXPECT_NEAR(c.expected, out, 2e-4);
        EXPECT_LE(std::fabs(out - c.filtered), kPi + 1e-4);
    }
}

TEST_F(ChopperRig, ResetPlacesItOverTheCopAtTheWanderOffsetAndPatrolHeight)
{
    ChopperComponent& c = StartChase(250.0f, 100.0f);
    EXPECT_FALSE(c.IsResetPending());
    EXPECT_EQ(ChopperComponent::kPatrol, c.GetState());
    EXPECT_GE(c.GetWanderOffset(), -4.0f);
    EXPECT_LE(c.GetWanderOffset(), 4.0f);
    EXPECT_GE(c.GetWanderHeight(), -1.0f);
    EXPECT_LE(c.GetWanderHeight(), 1.0f);
    // An offset of exactly 0 would also pass the range checks, yet could mean that no wander was
    // drawn.
    EXPECT_NE(0.0f, c.GetWanderOffset());
    EXPECT_FLOAT_EQ(250.0f, c.GetTrackPosition()->pathCoordinate.distance);
    EXPECT_FLOAT_EQ(c.GetWanderOffset(), c.GetTrackPosition()->pathCoordinate.offset);
    // No ground under this track: 40 m plus the wander height above 0.
    EXPECT_FLOAT_EQ(40.0f + c.GetWanderHeight(), ChopperHeight());
    // The track runs straight along X here, so the path distance reads as world x and the offset
    // as world z.
    EXPECT_NEAR(250.0f, ChopperPosition().getX(), 1e-3f);
    EXPECT_NEAR(c.GetWanderOffset(), ChopperPosition().getZ(), 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, c.GetForwardSpeedFilter().GetFilteredValue());
    EXPECT_FLOAT_EQ(0.0f, c.GetVerticalSpeedFilter().GetFilteredValue());
    // A helicopter that was just reset counts as inside a zone although this test flags no piece;
    // the first update then looks at the pieces.
    EXPECT_TRUE(c.IsInNoChopperZone());
    EXPECT_EQ(track.get(), c.GetTrackPosition()->track);
    EXPECT_EQ(m_Path, c.GetTrackPosition()->currentPath);
}

TEST_F(ChopperRig, ResetsDrawTheSameWanderFromTheSameRaceSeed)
{
    const float first = StartChase().GetWanderOffset();
    // The first helicopter leaves the scene before the second starts. Equal offsets then show that
    // the draw starts again from the race seed instead of running on from the first draw.
    scene->RemoveRootActor(chopperActor);
    const float second = StartChase().GetWanderOffset();
    EXPECT_FLOAT_EQ(first, second);
}

TEST_F(ChopperRig, PatrolFollowsTheCopOnTheCentreLine)
{
    rig->chase->leavePatrol = false;
    ChopperComponent& c = StartChase(100.0f);
    // The cop stands 5 m off the centre line, but patrol takes over only his distance; the desired
    // offset below is the wander alone.
    Place(cop, 160.0f, 5.0f);
    for (int frame = 0; frame < 300; ++frame)
        c.Update(kFrameMilliseconds);
    EXPECT_EQ(ChopperComponent::kPatrol, c.GetState());
    EXPECT_FLOAT_EQ(160.0f, c.GetDesiredCoordinate().distance);
    EXPECT_FLOAT_EQ(c.GetWanderOffset(), c.GetDesiredCoordinate().offset);
    EXPECT_NEAR(160.0f, c.GetTrackPosition()->pathCoordinate.distance, 1.0f);
}

// Each case takes away one of the three things needed to leave patrol: a race with a chase, the
// chase's leave to go, or a target driver.
struct StayOnPatrolCase {
    const char* name;
    bool chase;
    bool leavePatrol;
    bool target;
};

class ChopperPatrol : public ChopperRig, public ::testing::WithParamInterface<StayOnPatrolCase> {};

TEST_P(ChopperPatrol, NeverLeavesPatrolUnlessTheChaseLetsItGoAfterATarget)
{
    const StayOnPatrolCase& p = GetParam();
    // This race has no chase, so a helicopter in it finds no interceptor. It is built for every
    // case but put to use only when the case asks for no chase.
    racetest::RaceRig plain(1);
    if (!p.chase)
        race = plain.race;
    rig->chase->leavePatrol = p.leavePatrol;
    Place(cop, 100.0f, 0.0f);
    ChopperComponent& c = AddChopper();
    c.SetCopDriver(cop);
    if (p.target)
        c.SetTargetDriver(target);
    c.ResetChopper();
    for (int frame = 0; frame < 200; ++frame)
        c.Update(kFrameMilliseconds);
    EXPECT_EQ(ChopperComponent::kPatrol, c.GetState());
    EXPECT_EQ(p.chase ? static_cast<event::InterceptorBaseComponent*>(rig->chase) : nullptr, c.GetInterceptor());
    // The plain race rig is a local and ends with this body, before the fixture does, so the
    // helicopter is taken out of the scene while that rig still stands.
    scene->RemoveRootActor(chopperActor);
    chopperActor.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, ChopperPatrol,
                         ::testing::Values(StayOnPatrolCase{"NoChase", false, true, true},
                                           StayOnPatrolCase{"ChaseKeepsItOnPatrol", true, false, true},
                                           StayOnPatrolCase{"NoTarget", true, true, false}),
                         [](const ::testing::TestParamInfo<StayOnPatrolCase>& param) { return param.param.name; });

TEST_F(ChopperRig, DescendsAheadOfTheCopThenHoversWithinAQuarterMetre)
{
    ChopperComponent& c = StartChase(100.0f, 100.0f);
    c.Update(kFrameMilliseconds);
    ASSERT_EQ(ChopperComponent::kDescend, c.GetState());
    EXPECT_FLOAT_EQ(5.0f, c.GetFlightHeight());
    EXPECT_FLOAT_EQ(0.0f, c.GetWanderAmplitude());
    // Descending aims 20 m ahead of the cop at his own offset, without wander: 100 + 20 = 120.
    EXPECT_FLOAT_EQ(120.0f, c.GetDesiredCoordinate().distance);
    EXPECT_FLOAT_EQ(0.0f, c.GetDesiredCoordinate().offset);

    // The state is judged on the height before each update's move.
    float before = ChopperHeight();
    // The frame limit ends the loop if the hover is never reached, and the state check after it
    // then fails instead of the test hanging.
    for (int frame = 0; frame < 3000 && c.GetState() == ChopperComponent::kDescend; ++frame) {
        before = ChopperHeight();
        c.Update(kFrameMilliseconds);
        if (c.GetState() == ChopperComponent::kDescend) {
            // A helicopter still descending after the update must have been out of tolerance
            // before it: from 5.3 m it goes on descending, while from 5.2 m it would have begun to
            // hover.
            ASSERT_GT(std::fabs(5.0f - before), 0.25f) << "frame " << frame;
        }
    }
    ASSERT_EQ(ChopperComponent::kHover, c.GetState());
    EXPECT_LE(std::fabs(5.0f - before), 0.25f);
    EXPECT_FLOAT_EQ(1.0f, c.GetWanderAmplitude());
}

TEST_F(ChopperRig, DescendingBackwardsCopFliesAheadAgainstThePath)
{
    Place(cop, 300.0f, 3.0f, false);
    Place(target, 100.0f, 0.0f);
    ChopperComponent& c = AddChopper();
    c.SetCopDriver(cop);
    c.SetTargetDriver(target);
    c.ResetChopper();
    c.Update(kFrameMilliseconds);
    c.Update(kFrameMilliseconds);
    ASSERT_EQ(ChopperComponent::kDescend, c.GetState());
    // Ahead is measured in the cop's driving direction, so against the path the 20 m are taken
    // off: 300 - 20 = 280.
    EXPECT_FLOAT_EQ(280.0f, c.GetDesiredCoordinate().distance);
    EXPECT_FLOAT_EQ(3.0f, c.GetDesiredCoordinate().offset);
}

TEST_F(ChopperRig, HoverLastsUntilTheStateTimeReachesTwoSeconds)
{
    ChopperComponent& c = StartChase();
    ASSERT_TRUE(RunUntil(ChopperComponent::kHover));
    // The time starts again with each state, so the seconds spent on patrol and descent do not
    // shorten the hover.
    ASSERT_FLOAT_EQ(0.0f, c.GetStateTime());
    // Seven steps of 250 ms make 1.75 s and leave it hovering. The eighth makes 2 s, so reaching
    // the limit is already enough to end the hover.
    for (int step = 0; step < 7; ++step) {
        c.Update(250);
        ASSERT_EQ(ChopperComponent::kHover, c.GetState()) << "after " << (step + 1) * 250 << " ms";
    }
    c.Update(250);
    EXPECT_EQ(ChopperComponent::kApproach, c.GetState());
    EXPECT_FLOAT_EQ(8.0f, c.GetFlightHeight());
    EXPECT_FLOAT_EQ(0.0f, c.GetWanderAmplitude());
}

TEST_F(ChopperRig, ApproachLeadsOnceWithinTwoMetresAndOneMetreOfHeight)
{
    ChopperComponent& c = StartChase(100.0f, 160.0f);
    ASSERT_TRUE(RunUntil(ChopperComponent::kApproach));
    float distance = 0.0f, offset = 0.0f, height = 0.0f;
    for (int frame = 0; frame < 20000 && c.GetState() == ChopperComponent::kApproach; ++frame) {
        // The position is stored before each update because the change to lead is judged on where
        // the helicopter stood then, not on where that update moved it.
        distance = c.GetTrackPosition()->pathCoordinate.distance;
        offset = c.GetTrackPosition()->pathCoordinate.offset;
        height = ChopperHeight();
        c.Update(kFrameMilliseconds);
    }
    ASSERT_EQ(ChopperComponent::kLead, c.GetState());
    const float s = distance - 160.0f;
    const float l = offset - 2.0f;
    // The squared gap is compared with 4, which is a radius of 2 m. Gaps of 1.5 m along and 1 m
    // across give 3.25 and pass, while 1.5 m both ways gives 4.5 and does not.
    EXPECT_LT(s * s + l * l, 4.0f);
    EXPECT_LE(std::fabs(8.0f - height), 1.0f);
}

TEST_F(ChopperRig, LeadReturnsToPatrolWhenTheChaseLeavesItsInRaceState)
{
    ChopperComponent& c = StartChase(100.0f, 120.0f);
    ASSERT_TRUE(RunUntil(ChopperComponent::kLead));
    // These frames show that the lead goes on while the chase stays in its race state, so the
    // change below comes from the switch to idle.
    for (int frame = 0; frame < 30; ++frame)
        c.Update(kFrameMilliseconds);
    EXPECT_EQ(ChopperComponent::kLead, c.GetState());
    rig->chase->SwitchTo(rig->chase->idle);
    c.Update(kFrameMilliseconds);
    EXPECT_EQ(ChopperComponent::kPatrol, c.GetState());
    EXPECT_FLOAT_EQ(40.0f, c.GetFlightHeight());
}

TEST_F(ChopperRig, ADisabledTargetSendsItToPatrolAndIsForgotten)
{
    ChopperComponent& c = StartChase();
    ASSERT_TRUE(RunUntil(ChopperComponent::kDescend));
    target->GetActor()->SetEnabled(false);
    c.Update(kFrameMilliseconds);
    EXPECT_EQ(ChopperComponent::kPatrol, c.GetState());
    EXPECT_FALSE(c.GetTargetDriver());
    // The chase still allows leaving patrol, so only the dropped target keeps the helicopter there
    // during these frames.
    for (int frame = 0; frame < 60; ++frame)
        c.Update(kFrameMilliseconds);
    EXPECT_EQ(ChopperComponent::kPatrol, c.GetState());
}

struct ZoneCase {
    const char* name;
    // Index of the piece flagged "NoChopper", or -1.
    int flagged;
    // Where the cop and the target both start, in metres along the path, and so where the
    // helicopter begins.
    float at;
    bool zone;
};

class ChopperZone : public ChopperRig, public ::testing::WithParamInterface<ZoneCase> {};

// Pieces are 100 m long, so piece 4 covers 400 to 500 m. From 450 m both neighbours are 50 m away
// and count. From 430 m piece 5 begins 70 m on, and from 470 m piece 3 ended 70 m back, so neither
// counts.
TEST_P(ChopperZone, NoChopperPiecesWithinSixtyMetresKeepItHigh)
{
    const ZoneCase& p = GetParam();
    // An index of -1 must not reach the cast, which would turn it into a huge position in the
    // list.
    if (p.flagged >= 0)
        pieces[static_cast<size_t>(p.flagged)]->noChopper = true;
    rig->chase->leavePatrol = false;
    ChopperComponent& c = StartChase(p.at, p.at);
    c.Update(kFrameMilliseconds);
    EXPECT_EQ(p.zone, c.IsInNoChopperZone());
}

// The helicopter's own piece is found from its spline point, so it stands
// at the given distance on the centre line give or take the wander.
INSTANTIATE_TEST_SUITE_P(Cases, ChopperZone,
                         ::testing::Values(ZoneCase{"NoFlag", -1, 450.0f, false},
                                           ZoneCase{"OverTheFlaggedPiece", 4, 450.0f, true},
                                           ZoneCase{"FlaggedPieceFiftyAhead", 5, 450.0f, true},
                                           ZoneCase{"FlaggedPieceFiftyBehind", 3, 450.0f, true},
                                           ZoneCase{"FlaggedPieceSeventyAhead", 5, 430.0f, false},
                                           ZoneCase{"FlaggedPieceSeventyBehind", 3, 470.0f, false}),
                         [](const ::testing::TestParamInfo<ZoneCase>& param) { return param.param.name; });

struct GroundCase {
    const char* name;
    float x;
    // Facing along the path (direction 1) or against it (2).
    bool forwards;
    bool onTrack;
    // The higher of the ground below and 15 m on in the facing direction, 0 where there is none.
    // Facing forwards at x 130 the heights are 10 at 130 and 20 at 145, so 20 counts; facing
    // backwards the second point is 115 and 10 remains.
    float ground;
};

class ChopperGround : public ChopperRig, public ::testing::WithParamInterface<GroundCase> {};

// Piece 1 (x 100 .. 200) gets ground at 10 m over x 100 .. 136 and at 20 m
// over x 136 .. 160, in 3 m cells; beyond x 160 it has none.
TEST_P(ChopperGround, WantedHeightStandsOnTheHigherOfTheGroundBelowAndFifteenMetresOn)
{
    const GroundCase& p = GetParam();
    std::vector<track::testing::HeightMapFileBuilder::Square> squares;
    for (int32_t cell = 0; cell < 20; ++cell) {
        const int32_t h = cell < 12 ? 10 : 20;
        for (int32_t row = 0; row < 4; ++row)
            squares.push_back({cell, row, {h, h, h, h}});
    }
    m_Files->AddFile(L"/heights.sb",
                     track::testing::HeightMapFileBuilder().Add({"ground", 20, 4, 0.0f, 0.0f, squares}).BuildString());
    // The map joins its piece while the track is out of the scene. The track goes back in once the
    // asset and section are set, and the map is loaded last.
    scene->RemoveRootActor(trackActor);
    cs::Actor* pieceActor = pieces[1]->GetActorPointer();
    pieceActor->AddComponent(track::HeightMapComponent::Create());
    const cs::component_ptr<track::HeightMapComponent> map = cs::component_ptr_cast<track::HeightMapComponent>(
        pieceActor->GetComponent(track::HeightMapComponent::Type()));
    // The asset and the section have to repeat the file path and the section name given to the
    // builder above, or the map has no ground to load.
    map->asset = L"/heights.sb";
    map->sectionPath = L"ground";
    scene->AddRootActor(trackActor);
    track::HeightMapLoader loader;
    map->Load(loader);

    ChopperComponent& c = AddChopper();
    c.SetCopDriver(cop);
    cs::transforms::TransformComponent& transform = *chopperActor->GetTransformComponent();
    transform.SetLocalPosition(Vector3(p.x, 30.0f, 1.5f));
    transform.SetLocalRotation(Quat::rotationY(p.forwards ? -kPi / 2.0f : kPi / 2.0f));
    track::TrackPositionComponent& position = *c.GetTrackPosition();
    // No update runs in this test to fill in the track position, so the tangent and the current
    // piece are written by hand. Without a current piece only the ground straight below counts.
    position.pointInfo.tangent = Vector3(1.0f, 0.0f, 0.0f);
    position.currentPiece = p.onTrack ? pieces[1].get() : nullptr;
    // Neither a reset nor an update has drawn a wander height yet, so the wanted height is the
    // ground plus a bare 40 m.
    EXPECT_FLOAT_EQ(p.ground + 40.0f, c.GetDesiredPositionY());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChopperGround,
                         ::testing::Values(GroundCase{"LowGroundBothWays", 120.0f, true, true, 10.0f},
                                           GroundCase{"HigherGroundAhead", 130.0f, true, true, 20.0f},
                                           GroundCase{"LowerGroundBehind", 145.0f, false, true, 20.0f},
                                           GroundCase{"BackwardsLooksTheOtherWay", 130.0f, false, true, 10.0f},
                                           GroundCase{"OffTheTrackOnlyBelow", 130.0f, true, false, 10.0f},
                                           GroundCase{"NoGround", 170.0f, true, true, 0.0f}),
                         [](const ::testing::TestParamInfo<GroundCase>& param) { return param.param.name; });

TEST_F(ChopperRig, OffTheTrackCountsAsANoChopperZone)
{
    ChopperComponent& c = AddChopper();
    // No cop is set and no reset asked for, so the helicopter has no track piece under it; that
    // counts as a zone and keeps it high.
    c.Update(kFrameMilliseconds);
    EXPECT_TRUE(c.IsInNoChopperZone());
    EXPECT_FLOAT_EQ(40.0f + c.GetWanderHeight(), c.GetDesiredPositionY());
}

TEST_F(ChopperRig, InTheZoneDescendAndHoverFallBackToPatrolAndLeadToApproach)
{
    ChopperComponent& c = StartChase(100.0f, 120.0f);
    ASSERT_TRUE(RunUntil(ChopperComponent::kDescend));
    // Piece 1 covers 100 to 200 m, which takes in both the cop and the target.
    pieces[1]->noChopper = true;
    c.Update(kFrameMilliseconds);
    EXPECT_EQ(ChopperComponent::kPatrol, c.GetState());
    EXPECT_FLOAT_EQ(40.0f + c.GetWanderHeight(), c.GetDesiredPositionY());

    // With the flag cleared the helicopter may leave patrol again, so it passes through the
    // descent a second time on its way to the hover.
    pieces[1]->noChopper = false;
    ASSERT_TRUE(RunUntil(ChopperComponent::kHover));
    pieces[1]->noChopper = true;
    c.Update(kFrameMilliseconds);
    EXPECT_EQ(ChopperComponent::kPatrol, c.GetState());

    pieces[1]->noChopper = false;
    ASSERT_TRUE(RunUntil(ChopperComponent::kLead));
    // With every piece flagged, it is in a zone wherever the lead has taken it.
    for (size_t i = 0; i < pieces.size(); ++i)
        pieces[i]->noChopper = true;
    c.Update(kFrameMilliseconds);
    // Approach has no wander, so the wanted height is a plain 40 m, while patrol above adds the
    // wander height to it.
    EXPECT_EQ(ChopperComponent::kApproach, c.GetState());
    // Every state flies 40 m above the ground here.
    EXPECT_FLOAT_EQ(40.0f, c.GetDesiredPositionY());
}

struct SpeedCase {
    const char* name;
    // Where the helicopter stands above its wanted height, m.
    float above;
    float aheadOfIt;
    float forward;
    float vertical;
};

class ChopperSpeed : public ChopperRig, public ::testing::WithParamInterface<SpeedCase> {};

// The vertical target equals the height gap, held between 10 up and 15 down. The forward target
// equals the distance ahead, up to 100, and a climb cuts it in proportion: 5 m too low asks for 5
// up, half of the full climb, which leaves 50 of 100. At 30 m too low the climb is full and
// nothing is left forwards. A descent costs no forward speed.
TEST_P(ChopperSpeed, ClimbingTakesTheHorizontalSpeedAway)
{
    const SpeedCase& p = GetParam();
    rig->chase->leavePatrol = false;
    ChopperComponent& c = StartChase(100.0f);
    // The cop moves only after the reset has placed the helicopter at 100 m, which opens the gap
    // that the forward speed answers to.
    Place(cop, 100.0f + p.aheadOfIt, 0.0f);
    Vector3 at = ChopperPosition();
    at.setY(c.GetDesiredPositionY() + p.above);
    chopperActor->GetTransformComponent()->SetLocalPosition(at);
    // The wander is not drawn again within the next frame.
    const float wanted = c.GetDesiredPositionY();
    c.Update(kFrameMilliseconds);
    ASSERT_FLOAT_EQ(wanted, c.GetDesiredPositionY());
    EXPECT_NEAR(p.forward, c.GetForwardSpeedFilter().GetTargetValue(), 0.05f);
    EXPECT_FLOAT_EQ(p.vertical, c.GetVerticalSpeedFilter().GetTargetValue());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChopperSpeed,
                         ::testing::Values(SpeedCase{"FullClimb", -30.0f, 300.0f, 0.0f, 10.0f},
                                           SpeedCase{"HalfClimb", -5.0f, 300.0f, 50.0f, 5.0f},
                                           SpeedCase{"FullDescent", 30.0f, 300.0f, 100.0f, -15.0f},
                                           SpeedCase{"SlowDescent", 2.0f, 300.0f, 100.0f, -2.0f},
                                           SpeedCase{"DescentNearby", 2.0f, 30.0f, 30.0f, -2.0f}),
                         [](const ::testing::TestParamInfo<SpeedCase>& param) { return param.param.name; });

// The bank is the angle between the helicopter's up axis and the world's:
// the yaw about the vertical leaves that axis alone.
float BankAngle(const boost::shared_ptr<cs::Actor>& actor)
{
    const Vector3 up = Vectormath::Aos::rotate(actor->GetTransformComponent()->GetLocalRotation(),
                                               Vector3(0.0f, 1.0f, 0.0f));
    // Rounding can push the cosine slightly past 1, where acos would return NaN, so it is held
    // within -1 and 1.
    return std::acos(std::min(1.0f, std::max(-1.0f, up.getY())));
}

TEST_F(ChopperRig, BanksFortyFiveDegreesAtAHundredMetresASecond)
{
    rig->chase->leavePatrol = false;
    ChopperComponent& c = StartChase(100.0f);
    const Quat still = chopperActor->GetTransformComponent()->GetLocalRotation();
    // At rest the rotation stays, even with a yaw target waiting.
    c.Update(kFrameMilliseconds);
    EXPECT_FLOAT_EQ(still.getW(), chopperActor->GetTransformComponent()->GetLocalRotation().getW());

    // Far ahead and a little below, so nothing but the distance limits it.
    Place(cop, 1900.0f, 0.0f);
    for (int frame = 0; frame < 120; ++frame) {
        Vector3 at = ChopperPosition();
        // The height is set again before every update, half a metre above the wanted one. The
        // helicopter then only ever has to sink, and no climb takes forward speed away.
        at.setY(c.GetDesiredPositionY() + 0.5f);
        chopperActor->GetTransformComponent()->SetLocalPosition(at);
        c.Update(kFrameMilliseconds);
        const float F = c.GetForwardSpeedFilter().GetFilteredValue();
        const float L = c.GetLateralSpeedFilter().GetFilteredValue();
        // The bank grows evenly with the horizontal speed over both axes: 50 m/s gives pi / 8 and
        // 100 m/s gives pi / 4. Slower than 0.5 m/s it is not checked, as a helicopter at rest
        // keeps its old rotation.
        const float o = std::sqrt(F * F + L * L);
        if (o >= 0.5f) {
            ASSERT_NEAR(o * kPi / 400.0f, BankAngle(chopperActor), 2e-3f) << "frame " << frame;
        }
    }
    EXPECT_NEAR(100.0f, c.GetForwardSpeedFilter().GetFilteredValue(), 1.0f);
    EXPECT_NEAR(kPi / 4.0f, BankAngle(chopperActor), 0.02f);
    // Banked forwards: the nose (its +Z, along +X once yawed) dips.
    const Vector3 nose = Vectormath::Aos::rotate(chopperActor->GetTransformComponent()->GetLocalRotation(),
                                                 Vector3(0.0f, 0.0f, 1.0f));
    // At 45 degrees both parts are about 0.71 in size, well clear of 0.5. Their signs tell a nose
    // held down from one held up, which the bank angle alone cannot.
    EXPECT_GT(nose.getX(), 0.5f);
    EXPECT_LT(nose.getY(), -0.5f);
}

TEST_F(ChopperRig, HeadsAlongThePathAndTurnsAroundForABackwardsDriver)
{
    rig->chase->leavePatrol = false;
    ChopperComponent& c = StartChase(100.0f);
    c.Update(kFrameMilliseconds);
    // Tangent +X: atan2(0, 1) - pi/2.
    EXPECT_NEAR(-kPi / 2.0f, c.GetYawFilter().GetTargetValue(), 1e-5f);
    // Only the cop's facing changes, not his place, so the new heading comes from his direction
    // alone.
    Place(cop, 100.0f, 0.0f, false);
    c.Update(kFrameMilliseconds);
    // atan2(0, -1) - pi/2 = pi/2, within half a turn of the filtered yaw.
    EXPECT_NEAR(kPi / 2.0f, c.GetYawFilter().GetTargetValue(), 1e-5f);
}

TEST_F(ChopperRig, AHugeOrBrokenYawKeepsThePreviousTargetAndTheUpdateReturns)
{
    ChopperComponent& c = StartChase();
    // At 1e30 neighbouring floats lie far more than a turn apart, so no yaw within half a turn can
    // be worked out. WrapYawTarget refuses such a value, and the target set here stays in place.
    c.GetYawFilter().SetSteadyState(1e30f);
    c.Update(kFrameMilliseconds);
    EXPECT_FLOAT_EQ(1e30f, c.GetYawFilter().GetTargetValue());
    c.Update(kFrameMilliseconds);
    EXPECT_FLOAT_EQ(1e30f, c.GetYawFilter().GetTargetValue());
    // A reset cannot bring it back either: the filter stays as it was.
    c.ResetChopper();
    c.Update(kFrameMilliseconds);
    EXPECT_FLOAT_EQ(1e30f, c.GetYawFilter().GetTargetValue());
}

struct LeadCase {
    const char* name;
    float targetOffset;
    bool player;
    bool forwards;
    // The mirrored offset and the distance ahead, before the wander.
    float offset;
    // The lead is 20 m, or 30 m for the player, and negative when the target drives against the
    // path.
    float ahead;
};

class ChopperLead : public ChopperRig, public ::testing::WithParamInterface<LeadCase> {};

// The target's road runs from -6 to 5 m and its track from -8 to 10 m.
TEST_P(ChopperLead, FliesAheadOfTheTargetMirroredAcrossTheCentreLine)
{
    const LeadCase& p = GetParam();
    const boost::shared_ptr<choppertest::PlayerRace> players = boost::make_shared<choppertest::PlayerRace>();
    if (p.player) {
        // The race names the target as its player, which is what lengthens the lead from 20 to 30
        // m.
        players->player = target.get();
        target->SetRace(players);
    }
    ChopperComponent& c = StartChase(100.0f, 120.0f);
    ASSERT_TRUE(RunUntil(ChopperComponent::kLead));
    const float distance = p.forwards ? 500.0f : 1500.0f;
    Place(target, distance, p.targetOffset, p.forwards);
    // The target's share of its side of the track is applied to the road on that same side, and
    // the sign is turned. An offset of -4 out of -8 is a half, and half of 6 gives 3; an offset of
    // 4 out of 10 is 0.4, and 0.4 of 5 gives -2.
    track::TrackSplinePointInfo& widths = target->GetTrackPositionComponent()->pointInfo;
    widths.minimumRoadWidth = -6.0f;
    widths.maximumRoadWidth = 5.0f;
    widths.minimumTrackWidth = -8.0f;
    widths.maximumTrackWidth = 10.0f;
    c.Update(kFrameMilliseconds);
    ASSERT_EQ(ChopperComponent::kLead, c.GetState());
    EXPECT_NEAR(distance + p.ahead, c.GetDesiredCoordinate().distance, 1e-3f);
    EXPECT_NEAR(p.offset + c.GetWanderOffset(), c.GetDesiredCoordinate().offset, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChopperLead,
                         ::testing::Values(LeadCase{"LeftOfTheCentre", -4.0f, false, true, 3.0f, 20.0f},
                                           LeadCase{"RightOfTheCentre", 4.0f, false, true, -2.0f, 20.0f},
                                           LeadCase{"OnTheCentre", 0.0f, false, true, 0.0f, 20.0f},
                                           LeadCase{"AheadOfThePlayer", 4.0f, true, true, -2.0f, 30.0f},
                                           LeadCase{"PlayerDrivingBackwards", -8.0f, true, false, 6.0f, -30.0f}),
                         [](const ::testing::TestParamInfo<LeadCase>& param) { return param.param.name; });

struct AngleCase {
    const char* name;
    float ownOffset;
    bool targetForwards;
    // The yaw target: along the path (or against it) less k x pi / 4.
    float yaw;
};

class ChopperLeadHeading : public ChopperRig, public ::testing::WithParamInterface<AngleCase> {};

// The share k stops at 1: -12 over 8 would be 1.5, but the turn stays at pi / 4. For a target
// facing backwards the same offset turns the other way, so 5 m adds pi / 8 where it otherwise
// takes it off.
TEST_P(ChopperLeadHeading, TurnsUpToFortyFiveDegreesBackTowardsTheRoad)
{
    const AngleCase& p = GetParam();
    ChopperComponent& c = StartChase(100.0f, 120.0f);
    ASSERT_TRUE(RunUntil(ChopperComponent::kLead));
    Place(target, 120.0f, 0.0f, p.targetForwards);
    // The filter starts on the plain heading, so the expected yaw is at most pi / 4 away and no
    // whole turn is added to it.
    c.GetYawFilter().SetSteadyState(p.targetForwards ? -kPi / 2.0f : kPi / 2.0f);
    c.GetTrackPosition()->pathCoordinate.offset = p.ownOffset;
    c.Update(kFrameMilliseconds);
    ASSERT_EQ(ChopperComponent::kLead, c.GetState());
    EXPECT_NEAR(p.yaw, c.GetYawFilter().GetTargetValue(), 1e-5f);
}

// k: the offset over the track's right width (10) or left one (8).
INSTANTIATE_TEST_SUITE_P(Cases, ChopperLeadHeading,
                         ::testing::Values(AngleCase{"OnTheCentre", 0.0f, true, -kPi / 2.0f},
                                           AngleCase{"HalfWayRight", 5.0f, true, -kPi / 2.0f - 0.5f * kPi / 4.0f},
                                           AngleCase{"QuarterLeft", -2.0f, true, -kPi / 2.0f + 0.25f * kPi / 4.0f},
                                           AngleCase{"BeyondTheEdge", -12.0f, true, -kPi / 2.0f + kPi / 4.0f},
                                           AngleCase{"TargetBackwards", 5.0f, false, kPi / 2.0f + 0.5f * kPi / 4.0f}),
                         [](const ::testing::TestParamInfo<AngleCase>& param) { return param.param.name; });

TEST_F(ChopperRig, WithoutItsTrackPositionItStaysInert)
{
    ChopperComponent& c = AddChopper(false);
    c.SetCopDriver(cop);
    c.ResetChopper();
    for (int frame = 0; frame < 10; ++frame)
        c.Update(kFrameMilliseconds);
    // A reset needs the track position to be carried out, so without one it stays pending through
    // every update, and neither the rotor time nor the height moves.
    EXPECT_TRUE(c.IsResetPending());
    EXPECT_FLOAT_EQ(0.0f, c.GetRotorTime());
    EXPECT_FLOAT_EQ(0.0f, ChopperPosition().getY());
}

TEST_F(ChopperRig, DriversGivenBeforeTheActorJoinsLendTheirTrackThen)
{
    // The helicopter is put together by hand because the cop and the reset have to be given before
    // its actor joins the scene.
    chopperActor = choppertest::ActorWithTransform(L"helicopter");
    chopperActor->AddComponent(track::TrackPositionComponent::Create());
    chopper = new ChopperComponent();
    chopperActor->AddComponent(cs::component_ptr<cs::Component>(chopper));
    chopper->SetServices(ChopperComponent::Services());
    Place(cop, 300.0f, 0.0f);
    chopper->SetCopDriver(cop);
    chopper->ResetChopper();
    // Joining the scene is the step that passes on the cop's track and path, as both are checked
    // before the first update.
    scene->AddRootActor(chopperActor);
    ASSERT_TRUE(chopper->GetTrackPosition());
    EXPECT_EQ(track.get(), chopper->GetTrackPosition()->track);
    EXPECT_EQ(m_Path, chopper->GetTrackPosition()->currentPath);
    // The reset asked for before joining has waited until now and places the helicopter at the
    // cop's 300 m.
    chopper->Update(kFrameMilliseconds);
    EXPECT_FLOAT_EQ(300.0f, chopper->GetTrackPosition()->pathCoordinate.distance);
    // Outside any race it never leaves its patrol.
    EXPECT_FALSE(chopper->GetInterceptor());
}

TEST_F(ChopperRig, ANegativeStepIsRefused)
{
    ChopperComponent& c = StartChase();
    const float time = c.GetStateTime();
    // A negative step would run the state time backwards and stretch a timed state such as the
    // hover.
    c.Update(-33);
    EXPECT_FLOAT_EQ(time, c.GetStateTime());
}

TEST_F(ChopperRig, KeepsPaceWithTheTargetsSpeedAlongTheTrack)
{
    ChopperComponent& c = StartChase(100.0f, 100.0f);
    ASSERT_TRUE(RunUntil(ChopperComponent::kApproach));
    // The track runs along X, so only 12 of this velocity counts as speed along it; the 3 points
    // across.
    target->GetRigidBody()->SetLinearVelocity(Vector3(12.0f, 0.0f, 3.0f));
    // The target is put at the helicopter's own coordinate, so no distance is left to ask for
    // speed and the forward target is the target's 12 alone.
    Place(target, c.GetTrackPosition()->pathCoordinate.distance, c.GetTrackPosition()->pathCoordinate.offset);
    Vector3 at = ChopperPosition();
    // At the wanted height there is no climb to cut into the forward speed.
    at.setY(c.GetDesiredPositionY() - 0.0f);
    chopperActor->GetTransformComponent()->SetLocalPosition(at);
    c.Update(kFrameMilliseconds);
    EXPECT_NEAR(12.0f, c.GetForwardSpeedFilter().GetTargetValue(), 0.2f);
}

}  // namespace
}  // namespace objects
}  // namespace zarn

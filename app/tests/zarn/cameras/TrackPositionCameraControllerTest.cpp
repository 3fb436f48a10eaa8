/*
 * Checks a camera that rides along a track spline with a drift, looks at a target and dodges cars.
 * The fixture wires a path, a track, a camera and a target into one controller whose coordinate
 * starts at distance 100 and offset 5. A typical test then moves the target, adds drivers or sets
 * fields, steps the controller by milliseconds and reads back its public state. Both straights run
 * along +X, so world x equals the path distance and world z the offset, which is what the expected
 * numbers rest on.
 */
#include "zarn/cameras/TrackPositionCameraController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "../track/HeightMapFileBuilder.h"
#include "../track/TrackSceneTest.h"
#include "CameraTestCar.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/HeightMapLoader.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace cameras {
namespace {

namespace cs = qx::componentsold;
using support::SceneActor;
using support::SceneRecord;
using support::TrackSceneBuilder;
using testing::TestDriver;
using testing::TestRace;
using Vectormath::Aos::Vector3;

// A path-node actor of "/m" whose straight spline runs along +X from
// (x0, 0, 0) over path distances start .. start + length.
SceneActor Straight(const std::string& name, float start, float length, const std::string& next,
                    const std::string& previous)
{
    return TrackSceneBuilder::StraightPathNode(name, "m", start, length, next, previous);
}

cs::component_ptr<cs::transforms::TransformComponent> TransformOf(const boost::shared_ptr<cs::Actor>& actor)
{
    return cs::component_ptr_cast<cs::transforms::TransformComponent>(
        actor->GetComponent(cs::transforms::TransformComponent::Type()));
}

boost::shared_ptr<cs::Actor> ActorWithTransform(const wchar_t* name, const Vector3& at)
{
    boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->GetTransformComponent()->SetLocalPosition(at);
    return actor;
}

// An open path "m" of two 200 m straights along +X at z = 0 (path
// distances 0 .. 400), a track without pieces (so without ground heights),
// a camera actor, and a target standing beside the road.
class TrackPositionCamera : public track::TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        SceneRecord path("PathComponent");
        path.References("PathNodesArray", {"/m0", "/m1"}).Float("StartDistance", 0.0f).Float("EndDistance", 400.0f);
        // The first straight names /m1 as its next and the second names /m0 as its previous, while
        // the outer links stay empty. The path is therefore open at both ends, and its EndDistance
        // must equal 200 + 200.
        ASSERT_TRUE(Load({{"m", {path}, {}}, Straight("m0", 0.0f, 200.0f, "/m1", ""),
                          Straight("m1", 200.0f, 200.0f, "", "/m0")}));
        m_Path = cs::component_ptr_cast<track::PathComponent>(
            m_Deserializer->FindComponent(L"/m", track::PathComponent::Type()));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // m_Path without checking it.
        ASSERT_TRUE(m_Path);

        m_TrackActor = boost::make_shared<cs::Actor>(L"track");
        m_TrackActor->AddComponent(track::TrackComponent::Create());
        m_Track = cs::component_ptr_cast<track::TrackComponent>(
            m_TrackActor->GetComponent(track::TrackComponent::Type()));

        m_CameraActor = boost::make_shared<cs::Actor>(L"camera");
        m_CameraActor->AddComponent(cs::component_ptr<cs::Component>(new cs::cameras::CameraComponent()));
        m_Camera = m_CameraActor->FindComponent<cs::cameras::CameraComponent>();

        // From the starting eye at (100, 0, 5) the target is 10 m ahead and 15 m to the side,
        // about 18 m away.
        m_TargetActor = ActorWithTransform(L"target", Vector3(110.0f, 0.0f, 20.0f));
        m_Race = boost::make_shared<TestRace>();

        camera.SetCameraComponent(m_Camera);
        camera.SetTrackComponent(m_Track);
        camera.SetTarget(TransformOf(m_TargetActor));
        camera.SetTrackPosition(track::TrackSplineCoordinate(100.0f, 5.0f), m_Path);
        camera.SetRace(m_Race);
    }

    // The controller holds the target's transform, so the move is seen at the next Update without
    // another SetTarget, which would also clear the look offset.
    void MoveTarget(const Vector3& at) { m_TargetActor->GetTransformComponent()->SetLocalPosition(at); }

    // A driver whose car stands at `at` and whose local path distance is k.
    boost::shared_ptr<TestDriver> AddDriver(const Vector3& at, float k)
    {
        boost::shared_ptr<TestDriver> driver = boost::make_shared<TestDriver>();
        driver->carActor = ActorWithTransform(L"car", at);
        driver->carActor->AddComponent(track::TrackPositionComponent::Create());
        driver->trackPosition = driver->carActor->FindComponent<track::TrackPositionComponent>();
        // The path distance is written directly and not worked out from the transform, so a test
        // can let the two disagree: the backward hop puts its car at x = 96.6 but at path distance
        // 95.
        driver->trackPosition->pathCoordinate = track::TrackSplineCoordinate(k, 0.0f);
        m_Race->drivers.push_back(driver);
        return driver;
    }

    cs::component_ptr<track::PathComponent> m_Path;
    boost::shared_ptr<cs::Actor> m_TrackActor;
    cs::component_ptr<track::TrackComponent> m_Track;
    boost::shared_ptr<cs::Actor> m_CameraActor;
    cs::component_ptr<cs::cameras::CameraComponent> m_Camera;
    boost::shared_ptr<cs::Actor> m_TargetActor;
    boost::shared_ptr<TestRace> m_Race;
    // Declared last, so it is destroyed first, while the path, track, camera and race it was given
    // still exist.
    TrackPositionCameraController camera;
};

TEST_F(TrackPositionCamera, GivesTheCameraActorATrackPositionOnThePath)
{
    ASSERT_TRUE(camera.trackPosition);
    EXPECT_EQ(camera.trackPosition, m_CameraActor->FindComponent<track::TrackPositionComponent>());
    EXPECT_EQ(m_Track.get(), camera.trackPosition->track);
    EXPECT_EQ(m_Path, camera.trackPosition->currentPath);

    // A second camera on the same actor shares the track position.
    TrackPositionCameraController other;
    other.SetCameraComponent(m_Camera);
    EXPECT_EQ(camera.trackPosition, other.trackPosition);
}

TEST_F(TrackPositionCamera, SnapOfTheManagerAttachesTheTrackPositionToItsCamera)
{
    CameraControllerManager manager;
    manager.SetCameraComponent(m_Camera);
    const boost::shared_ptr<TrackPositionCameraController> cinematic =
        boost::make_shared<TrackPositionCameraController>();
    cinematic->SetTrackComponent(m_Track);
    cinematic->SetTrackPosition(track::TrackSplineCoordinate(20.0f, 0.0f), m_Path);
    // The test never gives this controller a camera; it gets the manager's one here. Its track and
    // path were set earlier, so they have to be passed on to the track position now.
    manager.SnapTo(cinematic);
    ASSERT_TRUE(cinematic->trackPosition);
    EXPECT_EQ(m_Track.get(), cinematic->trackPosition->track);
    EXPECT_EQ(m_Path, cinematic->trackPosition->currentPath);
}

TEST_F(TrackPositionCamera, PathGivenBeforeTheCameraReachesTheTrackPositionLater)
{
    TrackPositionCameraController early;
    early.SetTrackPosition(track::TrackSplineCoordinate(50.0f, 0.0f), m_Path);
    // Attaching the camera is what gives the controller its track position, so the path set before
    // can only be passed on now.
    early.SetCameraComponent(m_Camera);
    EXPECT_EQ(m_Path, early.trackPosition->currentPath);
    EXPECT_FLOAT_EQ(50.0f, early.coordinate.distance);
}

TEST_F(TrackPositionCamera, RidesTheSplineWithItsDriftAndLooksAtTheTarget)
{
    // Ten frames of 100 ms make one second: 10 m/s along takes distance 100 to 110, and -1 m/s
    // across takes offset 5 to 4.
    camera.SetTrackSpaceVelocity(10.0f, -1.0f);
    for (int i = 0; i < 10; ++i)
        camera.Update(100);
    EXPECT_NEAR(110.0f, camera.coordinate.distance, 1e-3f);
    EXPECT_NEAR(4.0f, camera.coordinate.offset, 1e-4f);
    // No ground height under the point: the eye at the spline's own height,
    // moved sideways by the offset along the normal (+z for a tangent +x).
    EXPECT_NEAR(110.0f, camera.position.getX(), 1e-3f);
    EXPECT_NEAR(0.0f, camera.position.getY(), 1e-5f);
    EXPECT_NEAR(4.0f, camera.position.getZ(), 1e-3f);
    // The camera looks down its local -Z. Eye and target share x = 110 and height 0, and the
    // target's z of 20 lies beyond the eye's 4, so the view must point along +Z.
    const Vector3 view = Vectormath::Aos::rotate(camera.rotation, Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(1.0f, Vectormath::Aos::dot(view, Vector3(0.0f, 0.0f, 1.0f)), 1e-5f);
    EXPECT_FLOAT_EQ(110.0f, camera.lookAtPoint.getX());
}

// The track gets one piece around the camera's start (x 99 .. 102, z 4 .. 7)
// whose height map stands the ground at 9 m.
TEST_F(TrackPositionCamera, EyeSitsItsHeightAboveTheGround)
{
    // Equal heights make the cell flat, so the ground is 9 m wherever the eye stands in it.
    m_Files->AddFile(L"/heights.sb", track::testing::HeightMapFileBuilder()
                                         .Add({"flat", 1, 1, 0.0f, 0.0f, {{0, 0, {9, 9, 9, 9}}}})
                                         .BuildString());
    const boost::shared_ptr<cs::Actor> pieceActor = ActorWithTransform(L"piece", Vector3(99.0f, 0.0f, 4.0f));
    pieceActor->AddComponent(track::TrackPieceComponent::Create());
    const cs::component_ptr<track::TrackPieceComponent> piece = pieceActor->FindComponent<track::TrackPieceComponent>();
    piece->bounds =
        track::TrackPieceBounds::FromCorners(Vector3(99.0f, -1.0f, 4.0f), Vector3(102.0f, 1.0f, 7.0f));
    pieceActor->AddComponent(track::HeightMapComponent::Create());
    const cs::component_ptr<track::HeightMapComponent> map = pieceActor->FindComponent<track::HeightMapComponent>();
    map->asset = L"/heights.sb";
    map->sectionPath = L"flat";
    m_TrackActor->AddChild(pieceActor);
    m_Track->pieces.push_back(piece);
    const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
    scene->AddRootActor(m_TrackActor);
    track::HeightMapLoader loader;
    map->Load(loader);
    float ground = 0.0f;
    ASSERT_TRUE(m_Track->GetHeight(Vector3(100.0f, 0.0f, 5.0f), ground));
    EXPECT_FLOAT_EQ(9.0f, ground);

    camera.heightAboveTrack = 3.0f;
    // No time passes, so the eye stays over x = 100, z = 5 and its height must be 9 + 3 = 12.
    camera.Update(0);
    EXPECT_NEAR(ground + 3.0f, camera.position.getY(), 1e-5f);
    EXPECT_NEAR(100.0f, camera.position.getX(), 1e-4f);
    // The track actor belongs to the fixture and outlives this local scene, so it is taken out
    // before the scene goes.
    scene->RemoveRootActor(m_TrackActor);
}

TEST_F(TrackPositionCamera, HeightAboveTheTrackNeedsAGroundHeight)
{
    camera.heightAboveTrack = 3.0f;
    camera.Update(33);
    EXPECT_NEAR(0.0f, camera.position.getY(), 1e-5f);
}

struct ZoomCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must differ from the other cases.
    const char* name;
    float distance;
    float fovy;
};

class TrackPositionCameraZoom : public TrackPositionCamera, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(TrackPositionCameraZoom, NarrowsWithTheTargetDistance)
{
    camera.zoomByDistance = true;
    // The eye rests at z = 5, so adding 5 makes the gap exactly the case's distance: Midway puts
    // the target at z = 30.5.
    MoveTarget(Vector3(100.0f, 0.0f, 5.0f + GetParam().distance));
    camera.Update(0);
    EXPECT_NEAR(GetParam().fovy, camera.fovy, 1e-4f);
}

// The angle falls linearly from 40 at 1 m to 5 at 50 m and is clamped outside that range. Midway
// gives (25.5 - 1) / 49 = 0.5, so 40 - 0.5 x 35 = 22.5. The 0.5 m and 55 m cases cover the clamps.
INSTANTIATE_TEST_SUITE_P(Distances, TrackPositionCameraZoom,
                         ::testing::Values(ZoomCase{"Touching", 0.5f, 40.0f}, ZoomCase{"Near", 1.0f, 40.0f},
                                           ZoomCase{"Midway", 25.5f, 22.5f}, ZoomCase{"Far", 50.0f, 5.0f},
                                           ZoomCase{"BeyondFar", 55.0f, 5.0f}),
                         [](const ::testing::TestParamInfo<ZoomCase>& param) { return std::string(param.param.name); });

TEST_F(TrackPositionCamera, ZoomRangeOfNoLengthStaysFinite)
{
    camera.zoomByDistance = true;
    // Equal ends leave a span of zero to divide by, so the zoom has to act as a step. The target
    // at z = 10 is 5 m away and gives the wide 40; at z = 25 it is 20 m away and gives the narrow
    // 5.
    camera.nearDistance = 10.0f;
    camera.farDistance = 10.0f;
    MoveTarget(Vector3(100.0f, 0.0f, 10.0f));
    camera.Update(0);
    EXPECT_FLOAT_EQ(40.0f, camera.fovy);
    MoveTarget(Vector3(100.0f, 0.0f, 25.0f));
    camera.Update(0);
    EXPECT_FLOAT_EQ(5.0f, camera.fovy);
}

TEST_F(TrackPositionCamera, FarTargetFadesTheDriftWithoutReversingIt)
{
    MoveTarget(Vector3(300.0f, 0.0f, 0.0f));
    camera.SetTrackSpaceVelocity(10.0f, -2.0f);
    camera.Update(100);
    // The frame scales both speeds by 1 - 4 x 0.1 = 0.6, so 10 becomes 6 and -2 becomes -1.2.
    EXPECT_NEAR(6.0f, camera.alongSpeed, 1e-4f);
    EXPECT_NEAR(-1.2f, camera.lateralSpeed, 1e-4f);
    // A half-second frame would scale by -1: the drift stops instead.
    camera.Update(500);
    EXPECT_EQ(0.0f, camera.alongSpeed);
    EXPECT_EQ(0.0f, camera.lateralSpeed);
}

TEST_F(TrackPositionCamera, StopsFollowingATargetBeyondItsLimit)
{
    // Measured from the last frame's eye: place the camera first.
    camera.Update(33);
    camera.SetMaxDistanceForFollowingTarget(30.0f);
    EXPECT_TRUE(camera.limitFollowDistance);
    camera.Update(33);
    const Vector3 followed = camera.lookAtPoint;
    EXPECT_FLOAT_EQ(110.0f, followed.getX());
    // From the eye at (100, 0, 5) this is about 42.7 m, over the limit of 30, so the look-at point
    // stays at the last followed x of 110.
    MoveTarget(Vector3(140.0f, 0.0f, 20.0f));
    camera.Update(33);
    EXPECT_FLOAT_EQ(110.0f, camera.lookAtPoint.getX());
    // About 20.6 m away and within the limit again, so following resumes by itself.
    MoveTarget(Vector3(120.0f, 0.0f, 10.0f));
    camera.Update(33);
    EXPECT_FLOAT_EQ(120.0f, camera.lookAtPoint.getX());
}

TEST_F(TrackPositionCamera, LookOffsetIsAddedToTheTargetUntilANewTarget)
{
    camera.lookOffset = Vector3(0.0f, 1.0f, 0.0f);
    camera.Update(33);
    EXPECT_FLOAT_EQ(1.0f, camera.lookAtPoint.getY());
    // Setting the same target again is enough to clear the offset.
    camera.SetTarget(TransformOf(m_TargetActor));
    EXPECT_EQ(0.0f, camera.lookOffset.getY());
}

TEST_F(TrackPositionCamera, CarWithinReachMakesTheCameraHopPastIt)
{
    camera.avoidCars = true;
    camera.SetTrackSpaceVelocity(-4.0f, 0.0f);
    // The car stands 3.4 m from the eye, a little further along the path;
    // one metre up the eye is clear of it.
    AddDriver(Vector3(103.4f, 0.0f, 5.0f), 103.4f);
    // Reach is 3.5 m: at 3.4 m the car is too near, and one metre up the gap is sqrt(3.4 x 3.4 +
    // 1) = 3.54, which is clear. The lift shows in the eye's y although there is no ground height,
    // unlike a heightAboveTrack set beforehand.
    camera.Update(0);
    EXPECT_FLOAT_EQ(1.0f, camera.heightAboveTrack);
    EXPECT_NEAR(1.0f, camera.position.getY(), 1e-5f);
    EXPECT_FLOAT_EQ(150.0f, camera.coordinate.distance);  // 100 + max(3.4 x 5, 50)
    EXPECT_FLOAT_EQ(4.0f, camera.alongSpeed);              // turned to follow the hop
}

TEST_F(TrackPositionCamera, HopBackwardsGoesAtLeastFiftyMetresBack)
{
    camera.avoidCars = true;
    // The direction and length of the hop come from the path distances, 95 - 100 = -5, and not
    // from the 3.4 m between car and eye in space.
    AddDriver(Vector3(96.6f, 0.0f, 5.0f), 95.0f);
    camera.SetTrackSpaceVelocity(3.0f, 0.0f);
    camera.Update(0);
    EXPECT_FLOAT_EQ(50.0f, camera.coordinate.distance);  // 100 + min(-5 x 5, -50)
    EXPECT_FLOAT_EQ(-3.0f, camera.alongSpeed);
}

TEST_F(TrackPositionCamera, KeepsRisingWhileACarStillReachesTheEye)
{
    camera.avoidCars = true;
    // A car at the eye rises the camera until it is more than 3.5 m above.
    AddDriver(Vector3(100.0f, 0.0f, 5.0f), 100.0f);
    // The camera climbs in steps of 1 m: at 0, 1, 2 and 3 m the car is still within 3.5 m, at 4 m
    // it is not.
    camera.Update(0);
    EXPECT_FLOAT_EQ(4.0f, camera.heightAboveTrack);
    EXPECT_NEAR(4.0f, camera.position.getY(), 1e-5f);
}

TEST_F(TrackPositionCamera, DisabledOrFarCarsAreNoObstacle)
{
    camera.avoidCars = true;
    AddDriver(Vector3(100.0f, 0.0f, 5.0f), 100.0f)->enabled = false;
    AddDriver(Vector3(100.0f, 0.0f, 9.0f), 100.0f);  // 4 m away
    camera.Update(0);
    EXPECT_EQ(0.0f, camera.heightAboveTrack);
    EXPECT_FLOAT_EQ(100.0f, camera.coordinate.distance);
}

TEST_F(TrackPositionCamera, HopOffTheEndOfThePathKeepsTheCoordinate)
{
    camera.avoidCars = true;
    camera.SetTrackPosition(track::TrackSplineCoordinate(380.0f, 5.0f), m_Path);
    // The hop would land at 380 + 50 = 430, past the path's end at 400, so it is dropped. The rise
    // of 1 m is kept, as it does not depend on the hop.
    AddDriver(Vector3(383.4f, 0.0f, 5.0f), 383.4f);
    camera.Update(0);
    EXPECT_FLOAT_EQ(380.0f, camera.coordinate.distance);
    EXPECT_FLOAT_EQ(1.0f, camera.heightAboveTrack);
}

TEST_F(TrackPositionCamera, BeyondThePathKeepsThePoseAndCoordinate)
{
    camera.Update(33);
    const Vector3 pose = camera.position;
    camera.SetTrackSpaceVelocity(1000.0f, 0.0f);
    // One second at 1000 m/s aims for distance 1100, beyond the end at 400. The step is dropped
    // whole and not cut short at the end of the path.
    camera.Update(1000);
    EXPECT_FLOAT_EQ(100.0f, camera.coordinate.distance);
    EXPECT_FLOAT_EQ(pose.getX(), camera.position.getX());
}

TEST_F(TrackPositionCamera, WithoutTrackOrTargetTheCameraDoesNotMove)
{
    TrackPositionCameraController bare;
    bare.SetCameraComponent(m_Camera);
    bare.SetTrackPosition(track::TrackSplineCoordinate(100.0f, 0.0f), m_Path);
    bare.SetTarget(TransformOf(m_TargetActor));
    // The position starts at zero while the coordinate is at 100, so an x of 0 shows that Update
    // did not place the eye.
    bare.Update(33);  // no track
    EXPECT_EQ(0.0f, bare.position.getX());
    bare.SetTrackComponent(m_Track);
    bare.SetTarget(cs::component_ptr<cs::transforms::TransformComponent>());
    bare.Update(33);  // no target
    EXPECT_EQ(0.0f, bare.position.getX());
}

TEST_F(TrackPositionCamera, NonFiniteDriftIsRefused)
{
    camera.SetTrackSpaceVelocity(2.0f, 1.0f);
    // Each bad call pairs a non-finite value with a finite 0, and neither speed may change: a pair
    // is taken whole or not at all.
    camera.SetTrackSpaceVelocity(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    camera.SetTrackSpaceVelocity(0.0f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(2.0f, camera.alongSpeed);
    EXPECT_EQ(1.0f, camera.lateralSpeed);
}

}  // namespace
}  // namespace cameras
}  // namespace zarn

// The AI controller's traffic query on the sample oval: a box car under the
// controller behind a traffic car of the manager.

#include <limits>

#include <gtest/gtest.h>

#include "../traffic/TrafficRig.h"
#include "AIRig.h"
#include "zarn/car/ai/AICarController.h"

namespace {

using zarn::car::AICarController;
using namespace traffictest;

// Each test gets its own scene, one manager and one box car, shared through the members below.
// Tests call PlaceCar to move that same car, and a controller made earlier sees the new place
// because it holds the actor itself.
class AITrafficFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Load());
        m_Manager = m_Rig.MakeManager(1, 0.0f, 0.0f);
        // The traffic test takes the front of this list, so an empty one has to stop the test
        // here.
        ASSERT_FALSE(m_Manager->GetCars().empty());
        cartest::BoxCarOptions options;
        options.meshes = false;
        m_Car = cartest::MakeBoxCar(options);
        cartest::Add<zarn::track::TrackPositionComponent>(m_Car);
        m_Rig.Scene()->GetScene()->AddRootActor(m_Car);
        m_Rig.World().OnActorAddedToScene(*m_Car);
        m_Position = cartest::On<zarn::track::TrackPositionComponent>(m_Car);
        // The track is set by hand before PlaceCar first asks the component to work out its
        // position from the transform.
        m_Position->track = m_Rig.Scene()->GetTrackComponent().get();
    }

    // This car on the main path at the distance, in the lane, moving along
    // the road at the speed.
    void PlaceCar(float distance, float offset, float speed)
    {
        const zarn::track::TrackSplinePointInfo info = m_Rig.MainPath()->GetSplinePointInfo({distance, offset});
        // The tangent's height is dropped before normalizing, so on a slope the car still gets the
        // full speed, all of it horizontal.
        const Vector3 t = normalize(Vector3(info.tangent.getX(), 0.0f, info.tangent.getZ()));
        zarn::physics::RigidBodyComponent& body = *cartest::On<zarn::physics::RigidBodyComponent>(m_Car);
        body.SetTransform(cartest::RoadPose(info));
        body.SetLinearVelocity(t * speed);
        cartest::On<zarn::car::RaycastCarComponent>(m_Car)->Update(qx::Timestep(kStepMs));
        // The update may change the body's velocity, so it is set again and the car ends with
        // exactly t * speed.
        body.SetLinearVelocity(t * speed);
        // This comes last because it reads the transform set above; earlier it would give the
        // place the car had before.
        m_Position->UpdateFromTransformComponent();
    }

    boost::shared_ptr<AICarController> MakeController()
    {
        boost::shared_ptr<AICarController> controller = boost::make_shared<AICarController>(
            m_Manager, zarn::car::SteeringAssistController::kAlongSpline, false);
        controller->SetVehicle(m_Car);
        controller->SetTrackComponent(m_Rig.Scene()->GetTrackComponent());
        controller->SetActive(true);
        return controller;
    }

    static AICarController::CollisionInfo Fresh()
    {
        // With time at the largest float, a met car's time is smaller, and an untouched result can
        // be told from a found one.
        return AICarController::CollisionInfo{std::numeric_limits<float>::max(), 0.0f, 0.0f, 0.0f};
    }

    traffictest::TrafficRig m_Rig;
    boost::shared_ptr<TrafficManager> m_Manager;
    cartest::ActorPtr m_Car;
    cs::component_ptr<zarn::track::TrackPositionComponent> m_Position;
};

// The traffic query's time is in seconds (the gap over the closing speed),
// unlike the racer query's share of the motion.
TEST_F(AITrafficFixture, ATrafficCarAheadIsMetInSecondsAtTheClosingSpeed)
{
    const CarPtr& traffic = m_Manager->GetCars().front();
    m_Manager->SetTrafficEnabled(true);
    traffic->SetCurrentPath(m_Rig.MainPath());
    traffic->SetPlayerDirection(traffictest::kForwards);
    traffic->SetSpeed(0.0f, 25.0f);
    traffic->SpawnCar(zarn::track::TrackSplineCoordinate(60.0f, 1.7f), traffictest::kForwards);
    ASSERT_TRUE(TrafficManager::IsActive(*traffic));
    PlaceCar(30.0f, 1.7f, 10.0f);
    boost::shared_ptr<AICarController> controller = MakeController();

    AICarController::CollisionInfo info = Fresh();
    ASSERT_TRUE(controller->GetNearestTrafficCollisionForOffset(1.7f, info));
    // The car's speed is read back rather than taken as the 10 passed to PlaceCar, and the check
    // below keeps the division from a zero or negative closing speed.
    const float closing = cartest::On<zarn::car::RaycastCarComponent>(m_Car)->GetForwardSpeed() - traffic->GetSpeed();
    ASSERT_GT(closing, 0.0f);
    EXPECT_GT(info.time, 1.0f);
    // The gap is 60 - 30 = 30 along the path. At a closing speed of 10 that is 3 seconds, so 2.5
    // to 3.5 would pass.
    EXPECT_NEAR(30.0f / closing, info.time, 0.5f);
    EXPECT_FLOAT_EQ(traffic->GetRadius(), info.width);
    EXPECT_NEAR(traffic->GetOffset(), info.offset, 1e-4f);

    // Another lane, beyond the car's radius and the margin: nothing.
    AICarController::CollisionInfo aside = Fresh();
    EXPECT_FALSE(controller->GetNearestTrafficCollisionForOffset(1.7f - traffic->GetRadius() - 2.0f, aside));
    // Behind this car: nothing.
    PlaceCar(70.0f, 1.7f, 10.0f);
    // The car is now 10 past the traffic car at 60, in the same lane, so only the order along the
    // road differs from the hit above.
    AICarController::CollisionInfo behind = Fresh();
    EXPECT_FALSE(controller->GetNearestTrafficCollisionForOffset(1.7f, behind));
}

TEST_F(AITrafficFixture, WithoutATrafficManagerNothingIsFound)
{
    PlaceCar(30.0f, 1.7f, 10.0f);
    boost::shared_ptr<AICarController> controller = boost::make_shared<AICarController>(
        boost::shared_ptr<zarn::traffic::TrafficManager>(), zarn::car::SteeringAssistController::kAlongSpline, false);
    // This controller gets no track component and is not set active; the query must still return
    // false and leave the time as it was.
    controller->SetVehicle(m_Car);
    AICarController::CollisionInfo info = Fresh();
    EXPECT_FALSE(controller->GetNearestTrafficCollisionForOffset(1.7f, info));
    EXPECT_EQ(std::numeric_limits<float>::max(), info.time);
}

}  // namespace

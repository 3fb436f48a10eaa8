#pragma once
// The sample box car on the sample oval under an AI controller, for the AI
// controller's tests. The controller is stepped on its own (the physics
// world does not run unless a test steps it), so a test sets the car's
// speed and pose and then reads what the controller wrote:
//
//   AIRig rig;                               // SetUp: ASSERT_TRUE(rig.Load(dir))
//   rig.HoldForwardSpeed(0.3f);
//   rig.Update(61);
//
// Its race is the test race of the race framework's tests, reached through
// the controller's services; its gadget manager records every call.

#include <cmath>
#include <cstdint>

#include <boost/make_shared.hpp>

#include "../event/TestRaceComponent.h"
#include "ControllerDoubles.h"
#include "DriveHarness.h"
#include "general/components/EventsComponent.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/ai/RacerBroadphase.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace cartest {

// The controller's protected hooks within reach.
class ProbeAIController : public zarn::car::AICarController {
public:
    using AICarController::AICarController;
    using AICarController::InternalForkSide;
    using AICarController::OnUpdateCarAvoidance;
    using AICarController::OnUpdateRubberBanding;

    // Replaces the race's local driver as the rubber-banding target when
    // set.
    bool overrideTarget = false;
    boost::shared_ptr<zarn::car::Driver> target;

    boost::shared_ptr<zarn::car::Driver> GetRubberBandingTarget() const override
    {
        return overrideTarget ? target : AICarController::GetRubberBandingTarget();
    }
};

// The pose of a car standing on the road at the spline point, facing along
// the road (or against it), its body 0.6 m up.
inline Vectormath::Aos::Matrix4 RoadPose(const zarn::track::TrackSplinePointInfo& info, bool against = false)
{
    const Vectormath::Aos::Vector3 t = normalize(Vectormath::Aos::Vector3(info.tangent.getX(), 0.0f, info.tangent.getZ())) *
                                       (against ? -1.0f : 1.0f);
    return Vectormath::Aos::Matrix4(Vectormath::Aos::Quat::rotationY(std::atan2(-t.getX(), -t.getZ())),
                                    info.position + Vectormath::Aos::Vector3(0.0f, 0.6f, 0.0f));
}

// An AI racer on the car, which has a track position: its driver joins the
// race, and its active controller minds the other racers (through the
// broadphase when one is given) and the traffic (when a manager is given).
inline boost::shared_ptr<zarn::car::AICarController> MakeRacer(
    const ActorPtr& car, const cs::component_ptr<zarn::track::TrackComponent>& track, racetest::RaceRig& race,
    const boost::shared_ptr<zarn::traffic::TrafficManager>& traffic,
    const boost::shared_ptr<zarn::car::RacerBroadphase>& broadphase)
{
    const cs::component_ptr<zarn::track::TrackPositionComponent> position =
        On<zarn::track::TrackPositionComponent>(car);
    position->track = track.get();
    position->UpdateFromTransformComponent();
    race.race->AddDriver(boost::make_shared<zarn::car::RaycastDriver>(car));
    zarn::car::AICarController::Services services;
    racetest::TestRaceComponent* raw = race.race;
    services.getRace = [raw]() -> zarn::event::RaceComponent* { return raw; };
    boost::shared_ptr<zarn::car::AICarController> controller = boost::make_shared<zarn::car::AICarController>(
        traffic, zarn::car::SteeringAssistController::kAlongSpline, false, services);
    controller->SetIgnoreRacers(false);
    controller->SetIgnoreTraffic(!traffic);
    controller->SetVehicle(car);
    controller->SetTrackComponent(track);
    controller->SetActive(true);
    if (broadphase)
        controller->SetRacerBroadphase(broadphase);
    return controller;
}

class AIRig {
    // First, so that the world and its cars go last.
    DriveHarness m_Drive;

public:
    typedef zarn::car::VehicleInputStateComponent::InputType InputType;
    static constexpr int32_t kStepMilliseconds = 33;

    // The context, when given, is the scene's (a simulation host, say).
    ::testing::AssertionResult Load(const qx::testsupport::TempDir& dir,
                                    const boost::shared_ptr<qx::componentsold::ISceneContext>& context = {})
    {
        ::testing::AssertionResult loaded = m_Drive.Load(dir, context);
        if (!loaded)
            return loaded;
        m_Position = On<zarn::track::TrackPositionComponent>(m_Drive.CarActor());
        if (!m_Position)
            return ::testing::AssertionFailure() << "the box car has no track position";
        m_Position->track = m_Drive.Track().get();
        m_Position->UpdateFromTransformComponent();
        if (!m_Position->currentPath)
            return ::testing::AssertionFailure() << "the box car is off the oval";
        return ::testing::AssertionSuccess();
    }

    // A controller on the car, active, with the recording gadget manager
    // and the test race.
    boost::shared_ptr<ProbeAIController> MakeController(
        zarn::car::SteeringAssistController::TrackDirection direction = zarn::car::SteeringAssistController::kAlongSpline,
        bool uTurnAllowed = false)
    {
        zarn::car::AICarController::Services services;
        services.getRace = [this]() -> zarn::event::RaceComponent* { return m_Race ? m_Race->race : nullptr; };
        services.getRoadblockDistances = [this](orvostl::vector<float>& out) {
            out.insert(out.end(), roadblocks.begin(), roadblocks.end());
        };
        boost::shared_ptr<ProbeAIController> controller = boost::make_shared<ProbeAIController>(
            boost::shared_ptr<zarn::traffic::TrafficManager>(), direction, uTurnAllowed, services);
        controller->SetPowerUpManager(gadgets);
        controller->SetVehicle(m_Drive.CarActor());
        controller->SetTrackComponent(m_Drive.Track());
        controller->SetActive(true);
        return controller;
    }

    // A race of the test mode whose first driver (the local player) drives
    // a second box car at the pose, and whose second driver drives this
    // rig's car.
    void AddRace(const Vectormath::Aos::Matrix4& playerPose)
    {
        m_Race.reset(new racetest::RaceRig(0));
        playerCar = m_Drive.AddCar(playerPose);
        player = boost::make_shared<zarn::car::RaycastDriver>(playerCar);
        const cs::component_ptr<zarn::track::TrackPositionComponent> position =
            On<zarn::track::TrackPositionComponent>(playerCar);
        if (position) {
            position->track = m_Drive.Track().get();
            position->UpdateFromTransformComponent();
        }
        self = boost::make_shared<zarn::car::RaycastDriver>(m_Drive.CarActor());
        m_Race->race->AddDriver(player);
        m_Race->race->AddDriver(self);
        m_Race->race->SetLocalDriver(player);
    }

    // The car moving along its heading at the speed, as its own step would
    // read it: the body's velocity is set and the car model stepped once.
    void HoldForwardSpeed(float metresPerSecond)
    {
        const Vectormath::Aos::Matrix4 pose = m_Drive.Body().GetWorldTransform();
        m_Drive.Body().SetLinearVelocity(-pose.getCol(2).getXYZ() * metresPerSecond);
        m_Drive.Car().Update(qx::Timestep(kStepMilliseconds));
        m_Drive.Body().SetLinearVelocity(-pose.getCol(2).getXYZ() * metresPerSecond);
    }

    // The car placed on the oval at a path distance and offset, facing
    // along the road (or against it), standing.
    void PlaceAt(float distance, float offset, bool against = false)
    {
        m_Drive.Body().SetTransform(
            RoadPose(m_Position->currentPath->GetSplinePointInfo({distance, offset}), against));
        m_Drive.Body().SetLinearVelocity(Vectormath::Aos::Vector3(0.0f));
        m_Drive.Car().Update(qx::Timestep(kStepMilliseconds));
        m_Position->UpdateFromTransformComponent();
    }

    void Update(zarn::car::AICarController& controller, int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            controller.Update(qx::Timestep(kStepMilliseconds));
    }

    float Input(int input) { return m_Drive.InputState().GetInput(static_cast<InputType>(input)); }
    void SetInput(int input, float value) { m_Drive.InputState().SetInput(static_cast<InputType>(input), value); }

    DriveHarness& Drive() { return m_Drive; }
    const cs::component_ptr<zarn::track::TrackPositionComponent>& Position() const { return m_Position; }

    boost::shared_ptr<RecordingPowerUpManager> gadgets = boost::make_shared<RecordingPowerUpManager>();
    std::vector<float> roadblocks;
    ActorPtr playerCar;
    boost::shared_ptr<zarn::car::RaycastDriver> player;
    boost::shared_ptr<zarn::car::RaycastDriver> self;

private:

    cs::component_ptr<zarn::track::TrackPositionComponent> m_Position;
    std::unique_ptr<racetest::RaceRig> m_Race;
};

}  // namespace cartest

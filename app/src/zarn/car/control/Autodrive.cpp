/*
 * Drives the player's car along the track by sending input events to the player's own controller.
 * Each step checks that the player can be driven, attaches to it when needed, gets an angle from a
 * steering assist and passes it on as a steering event. While no prop has been hit, the assist is
 * aimed at the nearest suitable roadside prop ahead, and after that at the centre line. Hits
 * arrive through an event listener that stays registered on the player until release.
 */
#include "zarn/car/control/Autodrive.h"

#include <algorithm>

#include <boost/pointer_cast.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/LogBuffer.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackCollidableComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"

#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/control/SteeringAssistController.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/simulation/TrackCollidableHitEvent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

namespace {

// How far from the centre line a hunt takes the car's centre: its flank
// then reaches a prop a metre inside a road of 6 m either side, and the
// assist's swing past the line stays on the road.
constexpr float kMaxHuntOffsetMetres = 4.6f;

// "Car/Autodrive/info", on: what the driven car met.
qx::log::LogBuffer g_AutodriveInfo("Car/Autodrive/info", &qx::log::info, true, false);

}  // namespace

Autodrive::Autodrive() = default;

// The player was handed a plain pointer to this object as listener, so it must be taken off before
// the object goes.
Autodrive::~Autodrive()
{
    Release();
}

bool Autodrive::Drive(const boost::shared_ptr<RaycastDriver>& player, const cs::Scene* scene,
                      int32_t stepMilliseconds)
{
    // The cast gives null when some other kind of controller has the car; that ends the drive just
    // as a missing player does.
    const boost::shared_ptr<PlayerCarController> controller =
        player ? boost::dynamic_pointer_cast<PlayerCarController>(player->GetController())
               : boost::shared_ptr<PlayerCarController>();
    if (!controller || !player->GetCar() || !player->GetTrackPositionComponent()) {
        Release();
        return false;
    }
    const float tyreAngle = player->GetCar()->GetMaxTyreForceSteeringAngle();
    // The negated test also refuses NaN. The angle is a divisor further down.
    if (!(tyreAngle > 0.0f)) {
        Release();
        return false;
    }
    // m_Player is held weakly, so a player that has gone no longer matches. Releasing first takes
    // the listener off a previous player, whose hits would otherwise still be counted here.
    if (!m_Steering || m_Player.lock() != player) {
        Release();
        m_Player = player;
        player->AddEventListener(this);
        m_Steering.reset(new SteeringAssistController(player->GetCar(), player->GetTrackPositionComponent(),
                                                      SteeringAssistController::kAlongSpline));
        // Sent once on attaching; later steps send steering alone.
        controller->OnEvent(StartAcceleratingEvent());
    }
    // Release leaves the hit count as it is, so attaching again after a hit keeps to the centre
    // line.
    m_Steering->SetTargetLateralOffset(m_PropsHit == 0 ? InternalHuntOffset(*player, scene) : 0.0f);
    const float seconds = static_cast<float>(stepMilliseconds > 0 ? stepMilliseconds : 0) * 0.001f;
    // The angle becomes a share of the car's largest tyre angle: 15 out of 30 gives 0.5, sent as
    // half of kMaxSteeringDegrees.
    const float share = m_Steering->SteerTowardsCenterLine(seconds) / tyreAngle;
    controller->OnEvent(SteeringEvent(share * PlayerCarController::kMaxSteeringDegrees));
    return true;
}

float Autodrive::InternalHuntOffset(const RaycastDriver& player, const cs::Scene* scene) const
{
    // Used below without a null check: Drive has already made sure the component exists.
    const cs::component_ptr<track::TrackPositionComponent>& position = player.GetTrackPositionComponent();
    if (!scene || !position->currentPath)
        return 0.0f;
    const track::PathComponent& path = *position->currentPath;
    const track::TrackSplineCoordinate& here = position->pathCoordinate;
    const track::TrackSplinePointInfo at = path.GetSplinePointInfo(track::TrackSplineCoordinate(here.distance, 0.0f));
    const Vector3 car = player.GetCarPosition();
    // Starts as the range limit and shrinks to each accepted prop, so one comparison serves both
    // purposes.
    float nearest = kHuntFarthestMetres;
    float offset = 0.0f;
    // Root actors only; a prop attached below another actor is not considered.
    for (const boost::shared_ptr<cs::Actor>& actor : scene->GetRootActors()) {
        const cs::component_ptr<physics::TrackCollidableComponent> prop =
            actor ? cs::component_ptr_cast<physics::TrackCollidableComponent>(
                        actor->GetComponent(physics::TrackCollidableComponent::Type()))
                  : cs::component_ptr<physics::TrackCollidableComponent>();
        const cs::transforms::TransformComponent* transform = prop ? actor->GetTransformComponent() : nullptr;
        if (!transform || prop->knockedOver)
            continue;
        const Vector3 p = transform->GetWorldPosition();
        // Measured straight along the tangent at the car, not along the curve, so on a bend it
        // only approximates the distance along the path.
        const float ahead = Vectormath::Aos::dot(p - car, at.tangent);
        if (!(ahead >= kHuntNearestMetres && ahead < nearest))
            continue;
        // Sideways from the centre line where the prop stands, in the path's
        // own offset direction.
        const track::TrackSplinePointInfo there =
            path.GetSplinePointInfo(track::TrackSplineCoordinate(here.distance + ahead, 1.0f));
        const Vector3 side = there.position - there.splinePosition;
        const float unit = Vectormath::Aos::lengthSqr(side);
        if (!(unit > 1e-6f))
            continue;
        // Dividing by the squared length gives path offset units whatever the length of side: with
        // side 2 m long, a prop 10 m out gives 20 / 4 = 5.
        const float sideways = Vectormath::Aos::dot(p - there.splinePosition, side) / unit;
        // Tested before nearest is updated, so a prop off the track cannot hide a usable one
        // farther on.
        if (!(sideways >= there.minimumTrackWidth && sideways <= there.maximumTrackWidth))
            continue;
        // The car's flank meets a prop near the edge while its wheels stay
        // on the road.
        nearest = ahead;
        offset = std::clamp(sideways, -kMaxHuntOffsetMetres, kMaxHuntOffsetMetres);
    }
    return offset;
}

// Can be called repeatedly, attached or not. With m_Steering empty, the next successful Drive
// attaches afresh.
void Autodrive::Release()
{
    if (const boost::shared_ptr<RaycastDriver> player = m_Player.lock())
        player->RemoveEventListener(this);
    m_Steering.reset();
    m_Player.reset();
}

bool Autodrive::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == TrackCollidableHitEvent().GetEventId()) {
        // The first hit also ends the hunt: from the next Drive on, the target offset is 0.
        ++m_PropsHit;
        QX_LOG(g_AutodriveInfo) << "Autodrive: the car knocked over a roadside prop (event "
                                << event.GetEventId() << ", " << m_PropsHit << " so far)\n";
    }
    return false;
}

}  // namespace car
}  // namespace zarn

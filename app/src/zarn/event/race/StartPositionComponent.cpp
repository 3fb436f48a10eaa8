#include "zarn/event/race/StartPositionComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

namespace {

// The spline point under a fixed position, measured once: the path's node
// at that distance gives the spline, the distance is made local to it.
track::TrackSplinePointInfo MeasureSplinePoint(const track::TrackFixedPositionComponent& spot)
{
    QX_FAIL_COND_V(!spot.path, g_EventWarn, track::TrackSplinePointInfo::Zero(), "the start line lies on no path");
    // On a circuit whose line sits near the path's start, the back of the
    // grid lies before distance 0: it stands at the end of the loop.
    const float distance = spot.path->IsLooped() ? spot.path->GetNormalisedDistance(spot.distance) : spot.distance;
    const cs::component_ptr<track::PathNodeComponent> node = spot.path->GetNearestPathNode(distance);
    QX_FAIL_COND_V(!node || !node->parentSpline, g_EventWarn, track::TrackSplinePointInfo::Zero(),
                   "no spline of the start line's path covers distance " << distance);
    const track::TrackSplineComponent& spline = *node->parentSpline;
    return spline.CalculateSplineInfo(track::TrackSplineCoordinate(distance - spline.startDistance, spot.offset));
}

}  // namespace

StartPositionComponent::StartPositionComponent(const boost::shared_ptr<car::RaycastDriver>& car,
                                               const cs::component_ptr<track::TrackComponent>& track,
                                               const cs::component_ptr<track::TrackFixedPositionComponent>& startLine,
                                               int32_t gridSlot, float distanceBehind, float sidewaysOffset)
    : m_Car(car), m_Track(track), m_GridSlot(gridSlot), m_SplinePoint(track::TrackSplinePointInfo::Zero())
{
    if (!startLine) {
        QX_LOG(g_EventWarn) << "StartPositionComponent: no start line for grid slot " << gridSlot << "\n";
        m_StartSpot.reset(new track::TrackFixedPositionComponent());
        return;
    }
    m_StartSpot.reset(new track::TrackFixedPositionComponent(startLine->path, startLine->distance - distanceBehind,
                                                             sidewaysOffset));
    m_SplinePoint = MeasureSplinePoint(*m_StartSpot);
}

StartPositionComponent::~StartPositionComponent() {}

void StartPositionComponent::SetDriverToStartPosition(bool reversed)
{
    const boost::shared_ptr<car::RaycastDriver> car = m_Car.lock();
    if (!car)
        return;
    const Vector3 along = m_SplinePoint.tangent;
    car->SetCarToFaceDown(reversed ? -along : along);
    car->SetCarVelocity(Vector3(0.0f));

    // Data of the grids was laid out with the sideways offset also moving
    // the car that far along the track.
    Vector3 position = m_SplinePoint.position + along * m_StartSpot->offset;
    float ground = 0.0f;
    if (!m_Track || !m_Track->GetHeight(position, ground))
        ground = 0.0f;
    float wheelRadius = 0.0f;
    float wheelHeight = 0.0f;
    const cs::component_ptr<car::RaycastCarComponent>& body = car->GetCar();
    if (body && !body->GetWheels().empty() && body->GetWheels().front()) {
        const car::RaycastWheelComponent& wheel = *body->GetWheels().front();
        wheelRadius = wheel.GetRadius();
        const boost::shared_ptr<cs::Actor> wheelActor = wheel.GetActor();
        if (wheelActor && wheelActor->GetTransformComponent())
            wheelHeight = wheelActor->GetTransformComponent()->GetLocalTransform().getTranslation().getY();
    }
    position.setY(ground + 1.5f * wheelRadius - wheelHeight);
    car->SetCarPosition(position);
    // Put there, not driven there: a car placed while kinematic (a cop
    // waiting for its cue) would otherwise leave at the speed of the jump.
    if (car->GetRigidBody())
        car->GetRigidBody()->ForgetMotion();
    if (const cs::component_ptr<track::TrackPositionComponent>& trackPosition = car->GetTrackPositionComponent())
        trackPosition->UpdateFromTransformComponent();
}

}  // namespace event
}  // namespace zarn

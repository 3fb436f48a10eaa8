/*
 * Turns a driver's car into a wreck and keeps the wreck's motion within bounds. Initialize stops
 * an AI driver, gets the body moving along the road, takes a copy of the last collision and, for a
 * roll crash, kicks the car over with one random impulse. CalculateRollImpulse shapes that kick
 * from the copied collision and the car's place across the road, so both must be in place before
 * it is called. Update then counts the time since the crash and, for a roll only, limits the
 * body's speeds on each call.
 */
#include "zarn/car/damage/CarCrashManager.h"

#include <algorithm>
#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "vectormath/Matrix4.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/control/IStoppableController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastCarLog.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Offsets in the car's own axes, one unit out from its origin whatever the size of the car: four
// corners, then the middles of the two sides. The order decides ties in CalculateRollImpulse.
const float CarCrashManager::kBodyCorners[kBodyCornerCount][3] = {
    {1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, -1.0f},
    {1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f},
};

namespace {

// Where the car stands when no collision tells where it was hit.
const Vector3 kDefaultCrashOffset(1.0f, 0.0f, 1.0f);
// Also the smallest divisor CalculateRollImpulse accepts for the share of the road's width.
constexpr float kMinRoadWidth = 0.0001f;

Vector3 Clamped(const Vector3& v, float horizontal, float vertical)
{
    // Each axis is limited by itself, not the length: with a horizontal limit of 10, a vector of
    // (20, 0, 20) becomes (10, 0, 10), still about 14.1 long.
    return Vector3(std::min(horizontal, std::max(-horizontal, v.getX())),
                   std::min(vertical, std::max(-vertical, v.getY())),
                   std::min(horizontal, std::max(-horizontal, v.getZ())));
}

// The spline of the piece that the car's own path runs along, else the one
// of the main path, else the piece's first.
const track::TrackSplineComponent* SplineForPath(const track::TrackPieceComponent& piece,
                                                 const track::PathComponent* carPath,
                                                 const track::PathComponent* mainPath)
{
    // The nodes are searched in full for the car's path before the main path gets a turn, so node
    // order cannot favour the main path.
    for (const track::PathComponent* wanted : {carPath, mainPath}) {
        if (!wanted)
            continue;
        for (const auto& node : piece.pathNodes)
            if (node && node->parentPath.get() == wanted && node->parentSpline)
                return node->parentSpline.get();
    }
    for (const auto& node : piece.pathNodes)
        if (node && node->parentSpline)
            return node->parentSpline.get();
    // Null when the piece has no spline at all; the caller then leaves the corner unmirrored.
    return piece.splines.empty() ? nullptr : piece.splines.front().get();
}

}  // namespace

CarCrashManager::CarCrashManager() = default;

// Parts the driver lacks are passed over: without a body there is no launch and no roll, without
// an actor no collision is read, yet the sounds still play and the crash still runs.
void CarCrashManager::Initialize(const boost::shared_ptr<RaycastDriver>& driver, CarCrashType type)
{
    QX_FAIL_COND(!driver, g_RaycastCarWarn, "no driver to wreck");
    m_Driver = driver;
    m_CrashType = type;
    m_Elapsed = 0.0f;
    driver->SpawnDeathSparks();

    // Only an AI controller that is the one now driving is stopped; a player's controller is left
    // as it is.
    const Driver::ControllerPtr& controller = driver->GetController();
    if (controller && controller == driver->GetAIController())
        if (IStoppableController* stoppable = dynamic_cast<IStoppableController*>(controller.get()))
            stoppable->SetStop(true);

    const Driver::RigidBodyPtr& body = driver->GetRigidBody();
    if (body) {
        // The launch replaces the linear velocity instead of adding to it, so it comes before the
        // roll impulse.
        InternalLaunch();
        body->SetDamping(kLinearDamping, 0.0f);
    }
    if (driver->GetCar())
        driver->GetCar()->SetAngularDamping(0.0f);

    const Driver::ActorPtr& actor = driver->GetActor();
    if (actor) {
        const cs::component_ptr<HealthComponent> health = actor->FindComponent<HealthComponent>();
        // A health that only took gadget or flip damage holds no collision.
        m_HasCrashCollision = health && health->GetLastCollision().numContactPoints > 0;
        if (m_HasCrashCollision)
            m_CrashCollision = health->GetLastCollision();
        m_InputState = actor->FindComponent<VehicleInputStateComponent>();
    }

    if (m_CrashType == CrashTypeRoll && body) {
        // Separate statements fix the order of the draws; as constructor arguments their order
        // would be unspecified. Scaling by mass gives light and heavy cars the same change of
        // speed: u1 = 0.5 and u3 = 0.5 give 3.5 * 1.5 + 0.25 = 5.5 upwards per unit of mass.
        Orvo::StdC::RandomLinearCongruential& random = driver->GetRandom();
        const float u1 = random.NextFloat();
        const float u2 = random.NextFloat();
        const float u3 = random.NextFloat();
        const float u4 = random.NextFloat();
        const float mass = body->GetMass();
        Vector4 impulse(mass * 0.5f * u2, mass * (3.5f * (1.0f + u1) + 0.5f * u3), mass * 0.5f * u4, 0.0f);
        Vector4 point(0.0f, 0.0f, 0.0f, 1.0f);
        CalculateRollImpulse(impulse, point);
        body->ApplyImpulse(impulse.getXYZ(), point.getXYZ());
    }

    InternalPlay(L"effects/eventeffects/busted_camera");
    InternalPlay(L"effects/eventeffects/busted_sfx");
    m_Running = true;
}

void CarCrashManager::InternalLaunch()
{
    const Driver::RigidBodyPtr& body = m_Driver->GetRigidBody();
    const Vector3 velocity = body->GetLinearVelocity();
    if (lengthSqr(velocity) >= kLaunchSpeed * kLaunchSpeed)
        return;
    // Along the road where the car is; a car off the track goes the way it
    // faces.
    Vector3 direction = -body->GetWorldTransform().getCol(2).getXYZ();
    const Driver::TrackPositionPtr& position = m_Driver->GetTrackPositionComponent();
    // A zero tangent gives no direction, so the car's facing stands.
    if (position && position->track && lengthSqr(position->pointInfo.tangent) > 0.0f)
        direction = position->pointInfo.tangent;
    if (!(lengthSqr(direction) > 0.0f))
        return;
    direction = normalize(direction);
    // Keeps the sense the car was already moving in; a standing car has a dot product of 0 and
    // keeps the direction as found.
    if (dot(direction, velocity) < 0.0f)
        direction = -direction;
    body->SetLinearVelocity(direction * kLaunchSpeed);
}

// Adjusts both arguments in place, and each early return keeps what is done so far: without a body
// nothing changes, without a usable road position the point is the chosen corner and the impulse
// has no lean.
void CarCrashManager::CalculateRollImpulse(Vector4& impulse, Vector4& point) const
{
    if (!m_Driver || !m_Driver->GetRigidBody())
        return;
    const Matrix4 world = m_Driver->GetRigidBody()->GetWorldTransform();
    // The default offset is added along the world's axes and does not turn with the car.
    const Vector3 reference =
        m_HasCrashCollision ? m_CrashCollision.averagePosition : world.getTranslation() + kDefaultCrashOffset;

    // The corner nearest the crash; the first of equals.
    Vector3 nearest(0.0f);
    float nearestDistance = 0.0f;
    for (int i = 0; i < kBodyCornerCount; ++i) {
        const Vector3 corner =
            (world * Vector4(kBodyCorners[i][0], kBodyCorners[i][1], kBodyCorners[i][2], 1.0f)).getXYZ();
        const float distance = lengthSqr(corner - reference);
        if (i == 0 || distance < nearestDistance) {
            nearest = corner;
            nearestDistance = distance;
        }
    }
    point = Vector4(nearest, 1.0f);

    const Driver::TrackPositionPtr& position = m_Driver->GetTrackPositionComponent();
    if (!position || !position->track || !position->currentPath)
        return;
    const float o = position->pathCoordinate.offset;
    const float s = o >= 0.0f ? 1.0f : -1.0f;
    // Width of the road on the car's own side, made positive. With a road from -6 to 4 and an
    // offset of -4.5, s is -1, w is 6 and k is 0.75.
    const float w = s > 0.0f ? position->pointInfo.maximumRoadWidth : -position->pointInfo.minimumRoadWidth;
    // Written as a negation so that a NaN width also returns here, before the division.
    if (!(w >= kMinRoadWidth))
        return;
    const float k = std::fabs(o) / w;
    // The middle half of the road gets no lean.
    if (!(k >= 0.5f))
        return;
    // Starts from 0 at the edge of the middle half, so the lean sets in without a jump; k = 0.75
    // gives 0.25, if kMaxTilt allows it.
    const float h = std::min(k - 0.5f, kMaxTilt);
    const Vector3 side = position->pointInfo.normal;

    // A corner that lies nearer the middle than the car is mirrored about
    // the car's line, so that the kick lifts the outer side.
    const Driver::TrackPtr& track = m_Driver->GetTrackComponent();
    track::TrackPieceComponent* piece = nullptr;
    if (track && track->GetTrackPieceComponent(nearest, piece) && piece) {
        const track::PathComponent* mainPath = track->paths.empty() ? nullptr : track->paths.front().get();
        if (const track::TrackSplineComponent* spline =
                SplineForPath(*piece, position->currentPath.get(), mainPath)) {
            // s * p is the corner's offset counted outwards on the car's side. For a car at -4.5
            // and a corner at -3.5 the gap is 1, so the corner moves 2 outwards to -5.5, as far
            // outside the car's line as it was inside.
            const float p = spline->calculateSplineCoordinate(nearest).offset;
            if (std::fabs(o) > s * p)
                point = Vector4(nearest + side * (2.0f * s * (std::fabs(o) - s * p)), 1.0f);
        }
    }

    // Points against the car's side, towards the middle of the road, and grows with the upward
    // kick: an impulse of 1000 upwards and h = 0.25 give a lean of 125.
    const Vector3 lean = side * (-s * 0.5f * impulse.getY() * h);
    impulse = Vector4(impulse.getXYZ() + lean, impulse.getW());
}

void CarCrashManager::Update(const qx::Timestep& step)
{
    if (!m_Running)
        return;
    m_Elapsed += step.GetSeconds();
    // The time above counts for every crash type; the speed limits below apply to rolls alone.
    if (m_CrashType != CrashTypeRoll || !m_Driver || !m_Driver->GetRigidBody())
        return;
    physics::RigidBodyComponent& body = *m_Driver->GetRigidBody();
    body.SetLinearVelocity(Clamped(body.GetLinearVelocity(), kMaxHorizontalVelocity, kMaxVerticalVelocity));
    body.SetAngularVelocity(Clamped(body.GetAngularVelocity(), kMaxHorizontalVelocity, kMaxVerticalVelocity));
}

void CarCrashManager::InternalPlay(const qx::String& event) const
{
    // A player that has been set takes the event in place of the sound system, which is then not
    // touched.
    if (m_SoundPlayer) {
        m_SoundPlayer(event);
        return;
    }
    // Without a sound system nothing would ever free the sound.
    if (!sound::SoundManager::GetSoundManager())
        return;
    // Frees itself when its event ends.
    new sound::Sound(event, m_Driver->GetCarPosition(), true);
}

}  // namespace car
}  // namespace zarn

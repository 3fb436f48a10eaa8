/*
 * Keeps an actor's place on the track as a path coordinate together with the piece, path node and
 * spline point that belong to it. UpdateFromTransformComponent starts from the world position and
 * derives the coordinate; UpdateFromSplineCoordinate goes the other way. The first needs both the
 * track pointer and the transform cached by AddRequiredComponents. The second needs a current
 * path, which in this code only the first one sets, so a transform update normally has to come
 * before it. The getters do no searching and read what the last update stored.
 */
#include "zarn/track/TrackPositionComponent.h"

#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "vectormath/Matrix4.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackPositionSearch.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("TrackPositionComponent/warn", &qx::log::warn, true, false);

// The unit horizontal part of v; zero when it has none.
void Horizontal(const Vector3& v, float& x, float& z)
{
    // Height is dropped before normalising: (3, 7, 4) has horizontal length 5 and gives 0.6 and
    // 0.8. A vertical or zero vector would divide 0 by 0, hence the length tests below.
    const float length = std::sqrt(v.getX() * v.getX() + v.getZ() * v.getZ());
    x = length > 0.0f ? v.getX() / length : 0.0f;
    z = length > 0.0f ? v.getZ() / length : 0.0f;
}

}  // namespace

TrackPositionComponent::TrackPositionComponent()
    : track(nullptr), worldPosition(0.0f, 0.0f, 0.0f), currentPiece(nullptr), pathCoordinate(0.0f, 0.0f),
      pathIndex(0), pointInfo(TrackSplinePointInfo::Zero())
{
}

TrackPositionComponent::~TrackPositionComponent() {}

const cs::ComponentType* TrackPositionComponent::Type()
{
    return cs::DefineComponentType<TrackPositionComponent>(L"TrackPositionComponent", Component::Type(), &Create,
                                                           &Deserialize);
}

const cs::ComponentType* TrackPositionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrackPositionComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrackPositionComponent());
}

void TrackPositionComponent::Deserialize(const cs::component_ptr<cs::Component>&, const sb::Object&,
                                         cs::SceneDeserializer&)
{
}

void TrackPositionComponent::AddRequiredComponents(cs::Actor* actor)
{
    Component::AddRequiredComponents(actor);
    // A null actor clears the cached transform, after which transform updates do nothing and
    // GetDirection answers Backwards.
    transform = actor ? cs::component_ptr_cast<cs::transforms::TransformComponent>(
                            actor->GetComponent(cs::transforms::TransformComponent::Type()))
                      : cs::component_ptr<cs::transforms::TransformComponent>();
}

void TrackPositionComponent::UpdateFromTransformComponent()
{
    if (!track || !transform)
        return;
    const Vector3 position = transform->GetWorldTransform().getTranslation();
    if (!qx::IsFinite(position.getX(), position.getY(), position.getZ())) {
        QX_LOG(g_Warn) << "UpdateFromTransformComponent: " << GetDebugID() << " is at (" << position.getX() << ", "
                       << position.getY() << ", " << position.getZ() << "); keeping its last place\n";
        return;
    }
    // Cleared before the search, so a failed projection leaves no piece. The new world position is
    // still stored in that case, while the path, node and coordinate keep their old values.
    currentPiece = nullptr;
    worldPosition = position;
    TrackPlacement placement;
    if (!track->Project(worldPosition, placement))
        return;
    currentPiece = placement.piece;
    pointInfo = placement.pointInfo;
    pathIndex = placement.pathIndex;
    currentPathNode = placement.pathNode;
    currentPath = currentPathNode ? currentPathNode->parentPath : cs::component_ptr<PathComponent>();
    const TrackSplineComponent* spline = currentPathNode ? currentPathNode->parentSpline.get() : nullptr;
    // The projection is local to one spline, so the spline's start is added: a start of 120 and a
    // local distance of 15.5 give a path distance of 135.5. pointInfo keeps the 15.5, which is
    // what GetSplineDistance returns. Without a node or spline the start counts as 0.
    pathCoordinate = TrackSplineCoordinate((spline ? spline->startDistance : 0.0f) + pointInfo.coordinate.distance,
                                           pointInfo.coordinate.offset);
}

void TrackPositionComponent::UpdateFromSplineCoordinate(const TrackSplineCoordinate& coordinate)
{
    if (!qx::IsFinite(coordinate.distance, coordinate.offset)) {
        QX_LOG(g_Warn) << "UpdateFromSplineCoordinate: " << GetDebugID() << " was given (" << coordinate.distance
                       << ", " << coordinate.offset << "); keeping its last place\n";
        return;
    }
    // Stored before the path test, so the distance getters for the path already return the new
    // value even when nothing else can be evaluated.
    pathCoordinate = coordinate;
    if (!currentPath)
        return;
    pointInfo = currentPath->GetSplinePointInfo(coordinate);
    // The piece is looked up from the point just evaluated, so this must follow the line above.
    // worldPosition, pathIndex and the transform are not touched here.
    if (track)
        currentPiece = track->GetTrackPieceComponent(pointInfo.position);
    currentPathNode = currentPath->GetNearestPathNode(coordinate.distance);
}

float TrackPositionComponent::GetMainPathDistance() const
{
    // Without a current path there is nothing to map through, and the stored distance is returned
    // unchanged.
    return currentPath ? currentPath->MapCurrentPathToMainPath(pathCoordinate.distance) : pathCoordinate.distance;
}

float TrackPositionComponent::GetLocalPathDistance() const
{
    return pathCoordinate.distance;
}

float TrackPositionComponent::GetSplineDistance() const
{
    return pointInfo.coordinate.distance;
}

float TrackPositionComponent::GetSplineOffset() const
{
    return pointInfo.coordinate.offset;
}

TrackCarDirection::CarDirection TrackPositionComponent::GetDirection() const
{
    if (!transform)
        return TrackCarDirection::Backwards;
    float zx = 0.0f, zz = 0.0f, tx = 0.0f, tz = 0.0f;
    Horizontal(transform->GetWorldTransform().getCol(2).getXYZ(), zx, zz);
    Horizontal(pointInfo.tangent, tx, tz);
    // Column 2 is the actor's Z axis and the actor faces along -Z, hence the minus sign. A Z axis
    // of (0, 0, 1) with tangent (0, 0, -1) gives a dot product of -1, negated to 1, so Forwards. A
    // zero tangent gives 0 and so Backwards.
    return -(zx * tx + zz * tz) > 0.0f ? TrackCarDirection::Forwards : TrackCarDirection::Backwards;
}

}  // namespace track
}  // namespace zarn

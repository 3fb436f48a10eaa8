#pragma once
// Where an actor is on the track: the nearest piece, the path and path node
// it is on, its path coordinate and the evaluated spline point. Its owner
// refreshes it after moving the actor (from the transform, or from a path
// coordinate when it moves the actor along the spline itself); between
// updates the getters return the last values. Game thread only.

#include "qx/componentsold/Component.h"
#include "vectormath/Vector3.h"
#include "zarn/track/TrackCarDirection.h"
#include "zarn/track/TrackSplineCoordinate.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace track {

class PathComponent;
class PathNodeComponent;
class TrackPieceComponent;
class TrackPositionSearch;

class TrackPositionComponent : public qx::componentsold::Component {
public:
    TrackPositionComponent();
    ~TrackPositionComponent() override;

    // "TrackPositionComponent"; the scene data carry nothing for it.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Caches the actor's transform; adds nothing.
    void AddRequiredComponents(qx::componentsold::Actor* actor) override;

    // Nothing happens without a track. A non-finite world position gets a
    // log line and changes nothing: it would spread into every reader.
    void UpdateFromTransformComponent();
    // Only stores the coordinate while there is no current path; a
    // non-finite coordinate gets a log line and changes nothing.
    void UpdateFromSplineCoordinate(const TrackSplineCoordinate& coordinate);

    float GetMainPathDistance() const;
    float GetLocalPathDistance() const;
    float GetSplineDistance() const;
    float GetSplineOffset() const;
    // Forwards when the actor's -Z axis points along the tangent in the
    // horizontal plane; Backwards otherwise, also when perpendicular.
    TrackCarDirection::CarDirection GetDirection() const;

    // Set by the actor's owner; not owned.
    const TrackPositionSearch* track;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> transform;
    Vectormath::Aos::Vector3 worldPosition;
    TrackPieceComponent* currentPiece;
    TrackSplineCoordinate pathCoordinate;
    int pathIndex;
    qx::componentsold::component_ptr<PathComponent> currentPath;
    qx::componentsold::component_ptr<PathNodeComponent> currentPathNode;
    TrackSplinePointInfo pointInfo;
};

}  // namespace track
}  // namespace zarn

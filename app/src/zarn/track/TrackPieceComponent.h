#pragma once
// One stretch of a track: its road mesh, scenery group, centre-line splines,
// path nodes, height map, ground collision mesh and bounds. Filled while the
// track's scene loads (loader thread, with the visibility tag applied there
// too); read on the game thread afterwards, where only the culler writes
// `culled` and `visited`. No lock: the scene is one thread's at a time.
// The piece also keeps its knock-over props, which it stands on the road
// when a race loads and puts back when the race is reset.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vector3.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
namespace m3g {
class MeshComponent;
class NodeComponent;
}  // namespace m3g
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace physics {
class MeshShapeComponent;
class TrackCollidableComponent;
}

namespace track {

class HeightMapComponent;
class IRaceScene;
class PathNodeComponent;
class TrackSplineComponent;

// Centre and half extents, with the corners they give.
struct TrackPieceBounds {
    Vectormath::Aos::Vector3 center;
    Vectormath::Aos::Vector3 halfExtents;
    Vectormath::Aos::Vector3 minimum;
    Vectormath::Aos::Vector3 maximum;

    // The box from two corners, as given (not sorted).
    static TrackPieceBounds FromCorners(const Vectormath::Aos::Vector3& minimum,
                                        const Vectormath::Aos::Vector3& maximum);
};

class TrackPieceComponent : public qx::componentsold::Component {
public:
    using MeshList = orvostl::vector<qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent>>;

    TrackPieceComponent();
    ~TrackPieceComponent() override;

    // "TrackPieceComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Takes the height map of the piece's own actor.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // "PrefabName", "PathNodesArray", "Splines", "Mesh", "SceneryGroup",
    // "NoChopper", "MinBounds", "MaxBounds", "TrackCollidables".
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The height map's answer; false without one.
    bool GetHeight(const Vectormath::Aos::Vector3& position, float& height) const;
    // Projection onto the spline nearest sideways (the earlier of equals);
    // a default point info and path index 0 for a piece without splines.
    TrackSplinePointInfo CalculateSplinePointInfo(const Vectormath::Aos::Vector3& position, int& pathIndex) const;
    TrackSplinePointInfo CalculateSplinePointInfo(const Vectormath::Aos::Vector3& position) const;
    // Index of the first path node on that spline; 0 when none is.
    int FindPathIndexFromSpline(const qx::componentsold::component_ptr<TrackSplineComponent>& spline) const;

    // Gathered on the first call and kept.
    const MeshList& GetSceneryMeshes();

    // Keeps the "track_" road and "scen_" scenery alternatives whose names
    // end with the tag and strips the others; then recomputes renderBounds.
    void ApplyVisibilityTag(const qx::String& tag);
    // The road mesh takes the donor's mesh and the donor leaves its actor.
    // A piece without a road mesh takes nothing, and the donor stays.
    void ReplaceMesh(qx::componentsold::m3g::MeshComponent* donor);
    // Strips the current group and makes the node the scenery group; the
    // current group handed in again is kept whole.
    void ReplaceSceneryGroup(qx::componentsold::m3g::NodeComponent* node);
    // Removes every mesh component of the node's actor and its descendants.
    static void DeleteSceneryGroup(qx::componentsold::m3g::NodeComponent* node);

    // Both drive every listed prop in order, skipping empty entries; the
    // culler calls the first after hiding or showing the piece.
    void UpdateTrackCollidableVisibilties();
    void ResetTrackCollidables();
    // Stands every listed prop on the road of the race scene; loader thread,
    // before the scene is handed over.
    void SnapTrackCollidablesToTrack(const boost::shared_ptr<track::IRaceScene>& scene);

    qx::String prefabName;
    orvostl::vector<qx::componentsold::component_ptr<PathNodeComponent>> pathNodes;
    orvostl::vector<qx::componentsold::component_ptr<TrackSplineComponent>> splines;
    qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent> mesh;
    qx::componentsold::component_ptr<qx::componentsold::m3g::NodeComponent> sceneryGroup;
    qx::componentsold::component_ptr<HeightMapComponent> heightMap;
    qx::componentsold::component_ptr<physics::MeshShapeComponent> groundMeshShape;
    MeshList sceneryMeshes;
    bool sceneryMeshesGathered;
    bool noChopper;
    TrackPieceBounds bounds;
    orvostl::vector<qx::componentsold::component_ptr<physics::TrackCollidableComponent>> trackCollidables;
    bool culled;
    bool visited;
    TrackPieceBounds renderBounds;
};

// Marks the track's start piece; carries no data.
class StartTrackPieceComponent : public qx::componentsold::Component {
public:
    StartTrackPieceComponent();
    ~StartTrackPieceComponent() override;

    // "StartTrackPieceComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);
};

}  // namespace track
}  // namespace zarn

#pragma once
// The root of a loaded track: its pieces, its paths and its ground
// collider, and the answers the game asks of the track as a whole (which
// piece lies under a position, the road height there, the spline
// coordinate). LoadData and OnActorAddedToScene run on the race loader's
// worker thread, as do the environment operations; the queries run on the
// game thread once the scene has been handed over. Nothing is locked: the
// scene belongs to one thread at a time, and the lists and the piece index
// do not change after the actor has entered the scene.

#include <boost/shared_ptr.hpp>

#include "general/partitioning/SparseGrid.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vector3.h"
#include "zarn/track/TrackPositionSearch.h"
#include "zarn/track/TrackSplineCoordinate.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace physics {
class GroundColliderComponent;
}
namespace track {
class IRaceScene;
}

namespace track {

class FogComponent;
class PathComponent;
class SkydomeComponent;
class TrackPieceComponent;
class TrackWallShapeComponent;

class TrackComponent : public qx::componentsold::Component, public TrackPositionSearch {
public:
    using PieceIndex = general::partitioning::SparseGrid<qx::componentsold::component_ptr<TrackPieceComponent>>;

    TrackComponent();
    ~TrackComponent() override;

    // "TrackComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Builds the piece index from the pieces' bounds (known by now: every
    // component of the scene has loaded its data) and finds the ground
    // collider of the "ground_collider" child; takes the wall shape and the
    // fog of the track's own actor.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // "TrackPieces", "MainPath", "Paths", "Skydome", "Looped".
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The nearest piece in the X-Z plane (the earlier of equals); false,
    // with piece untouched, only for a track without pieces.
    bool GetTrackPieceComponent(const Vectormath::Aos::Vector3& position,
                                qx::componentsold::component_ptr<TrackPieceComponent>& piece) const;
    bool GetTrackPieceComponent(const Vectormath::Aos::Vector3& position, TrackPieceComponent*& piece) const;
    // From the first piece whose rectangle holds the position; no nearest
    // piece is tried.
    bool GetHeight(const Vectormath::Aos::Vector3& position, float& height) const;
    // (0, 0) and an all-zero point info for a track without pieces.
    TrackSplineCoordinate GetSplineCoordinate(const Vectormath::Aos::Vector3& position) const;
    TrackSplinePointInfo GetSplinePointInfo(const Vectormath::Aos::Vector3& position) const;

    void ApplyVisibilityTag(const qx::String& tag);
    void ApplyEnvironmentVariantToLightNodes(const qx::String& variant);
    // Game thread, each frame after the cameras: moves the skydome, when
    // there is one, with the camera's world position.
    void UpdateSkydomePosition(const Vectormath::Aos::Vector3& cameraPosition) const;
    // A race reset: every piece puts its knocked props back.
    void ResetTrackCollidables();
    // The race load: every piece stands its props on the scene's road.
    void SnapTrackCollidablesToTrack(const boost::shared_ptr<track::IRaceScene>& scene);
    // The race scene calls it after every transform update; nothing to do.
    void Update(const qx::Timestep& timestep);

    // TrackPositionSearch.
    bool Project(const Vectormath::Aos::Vector3& position, TrackPlacement& placement) const override;
    TrackPieceComponent* GetTrackPieceComponent(const Vectormath::Aos::Vector3& position) const override;

    orvostl::vector<qx::componentsold::component_ptr<TrackPieceComponent>> pieces;
    boost::shared_ptr<PieceIndex> pieceIndex;
    // The main path first (null when the data has none), then "Paths".
    orvostl::vector<qx::componentsold::component_ptr<PathComponent>> paths;
    // On the track's own actor; empty without one.
    qx::componentsold::component_ptr<TrackWallShapeComponent> wallShape;
    qx::componentsold::component_ptr<SkydomeComponent> skydome;
    // The fog of the track's own actor; the race loader fills it from the
    // scene when the actor has none.
    qx::componentsold::component_ptr<FogComponent> fog;
    bool looped;
    qx::componentsold::component_ptr<physics::GroundColliderComponent> groundCollider;
    // The race scene the track belongs to, set by the scene; not owned.
    IRaceScene* raceScene = nullptr;

private:
    const PieceIndex::Entry* InternalFindNearest(const Vectormath::Aos::Vector3& position) const;
};

}  // namespace track
}  // namespace zarn

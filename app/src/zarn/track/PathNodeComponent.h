#pragma once
// One node of the track's path graph: it ties its path to a track piece and
// to the spline the route follows through that piece, and links to the
// nodes before and after it, on its own path and on others (forks and
// merges). Filled once by LoadData while the track's scene loads; other
// code reads the fields afterwards (game thread; nothing changes, so no
// lock). The references do not own what they name.

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace track {

class PathComponent;
class TrackPieceComponent;
class TrackSplineComponent;

class PathNodeComponent : public qx::componentsold::Component {
public:
    using NodeList = orvostl::vector<qx::componentsold::component_ptr<PathNodeComponent>>;

    PathNodeComponent();
    ~PathNodeComponent() override;

    // "PathNodeComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "ParentPath", "ParentSpline", "ParentTrackPiece",
    // "NextPathNodeInPath", "PreviousPathNodeInPath", "OtherNextPathNodes",
    // "OtherPreviousPathNodes". Only stores references: the order in which
    // the scene's components load does not matter.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    qx::componentsold::component_ptr<PathComponent> parentPath;
    qx::componentsold::component_ptr<TrackPieceComponent> parentTrackPiece;
    qx::componentsold::component_ptr<TrackSplineComponent> parentSpline;
    // Null on the last node of an open path.
    qx::componentsold::component_ptr<PathNodeComponent> nextPathNodeInPath;
    qx::componentsold::component_ptr<PathNodeComponent> previousPathNodeInPath;
    // Nodes on other paths, in file order; an unresolved entry stays as a
    // null reference.
    NodeList otherNextPathNodes;
    NodeList otherPreviousPathNodes;
    // nextPathNodeInPath when set, then every entry of otherNextPathNodes.
    NodeList nextPathNodes;
    // previousPathNodeInPath when set, then every entry of otherPreviousPathNodes.
    NodeList previousPathNodes;
};

}  // namespace track
}  // namespace zarn

#pragma once
// A route through the track: its path nodes in order, each tying the route
// to the spline it follows through one piece. Every track has one main path
// (no start parent); branches leave a parent path at a fork and may join
// one again at a merge, and record both as main-path distances.
//
// Distances come in three measures: spline-local, path distance (on this
// path's own scale, startDistance .. endDistance) and main-path distance.
// A branch's distances continue its start parent's below its start, so a
// distance before the fork is read on the parent unchanged.
//
// Filled once by LoadData while the track's scene loads (loader thread)
// and only read afterwards by the game thread; the queries change nothing
// and take no lock. Links between paths are followed at most
// kMaxBranchDepth deep: data whose links go round in a circle gets a log
// line and an answer from where the walk stopped, not a hang.

#include <vector>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Component.h"
#include "zarn/track/AmbientLightingPointInfo.h"
#include "zarn/track/TrackSplineCoordinate.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace lighting {
class AmbientLightingNodeComponent;
}

namespace track {

class PathNodeComponent;
class TrackSplineComponent;

class PathComponent : public qx::componentsold::Component {
public:
    using NodeList = orvostl::vector<qx::componentsold::component_ptr<PathNodeComponent>>;
    using LightNodePtr = qx::componentsold::component_ptr<lighting::AmbientLightingNodeComponent>;
    using LightNodeList = orvostl::vector<LightNodePtr>;

    // Far deeper than branches of branches nest on any track.
    static constexpr int kMaxBranchDepth = 32;

    PathComponent();
    ~PathComponent() override;

    // "PathComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "PathNodesArray", "StartDistance", "EndDistance",
    // "StartMainPathDistance", "EndMainPathDistance", "StartParent",
    // "EndParent", "LightNodes", "StartParentLightNode",
    // "EndParentLightNode". Only stores references.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // True when the last path node leads on (the route closes on itself).
    bool IsLooped() const;

    // The distance wrapped into startDistance .. endDistance by whole path
    // lengths. A path of no length cannot wrap: startDistance for a
    // distance outside it, with a log line.
    float GetNormalisedDistance(float distance) const;
    // The node whose spline covers the distance, the earlier one at a
    // shared boundary; null when none does. A branch answers only strictly
    // inside its range. Never wraps.
    qx::componentsold::component_ptr<PathNodeComponent> GetNearestPathNode(float distance) const;
    // From a to b; on a looped path (other than a branch tied at both
    // ends) the shorter way round, the direct difference at exactly half a
    // loop.
    float GetSignedDistance(float from, float to) const;
    float GetAbsoluteDistance(float a, float b) const;
    // The main path this path's start parents lead to; itself for a main
    // path. The reference carries no share of the owner's count.
    qx::componentsold::component_ptr<PathComponent> GetMainPath() const;
    float MapCurrentPathToMainPath(float distance) const;
    float MapMainPathToCurrentPath(float mainPathDistance) const;
    // The spline point at a path distance and offset, handed to the start
    // parent before the fork and to the end parent past the merge; its
    // coordinate is spline-local. The zero point where no spline of the
    // route covers the distance.
    TrackSplinePointInfo GetSplinePointInfo(TrackSplineCoordinate coordinate) const;
    // Along the route back to the main path's start, and on to its end.
    float GetTrackDistanceToStart(float distance) const;
    float GetTrackDistanceToEnd(float distance) const;
    // The length of the whole route through this path.
    float GetTotalTrackDistance() const;

    // The light at a main-path distance, blended between the light nodes
    // that bracket it (across the seam of a looped track too); handed to
    // the start parent before the fork and the end parent past the merge.
    // White with full tint where a bracketing node is missing. The flag
    // changes nothing.
    lighting::AmbientLightingPointInfo CalculateLightingPointInfo(float mainPathDistance, bool diagnostics) const;
    // Switches every node of lightNodes (not the two parent nodes).
    void ApplyEnvironmentVariantToLightNodes(const qx::String& variant);

    // In route order; an unresolved entry stays as a null reference.
    NodeList pathNodes;
    float startDistance;
    float endDistance;
    float startMainPathDistance;
    float endMainPathDistance;
    // Null on a main path.
    qx::componentsold::component_ptr<PathComponent> startParent;
    // Null when the branch joins no path.
    qx::componentsold::component_ptr<PathComponent> endParent;
    // In ascending main-path distance; unresolved entries are dropped.
    LightNodeList lightNodes;
    // The nodes before the first and after the last of lightNodes.
    LightNodePtr startParentLightNode;
    LightNodePtr endParentLightNode;

private:
    bool InternalWraps() const;
    float InternalWrap(float distance) const;
    float InternalMapToMain(float distance, int depth) const;
    float InternalMapToCurrent(float mainPathDistance, int depth) const;
    TrackSplinePointInfo InternalSplinePointInfo(const TrackSplineCoordinate& coordinate, int depth) const;
    float InternalDistanceToStart(float distance, int depth) const;
    float InternalDistanceToEnd(float distance, int depth) const;
    lighting::AmbientLightingPointInfo InternalLighting(float mainPathDistance, int depth) const;
    // The spline of a path node that covers the distance, or null.
    const TrackSplineComponent* InternalCoveringSpline(float distance, size_t* index) const;
    const TrackSplineComponent* InternalCoveringSplineByPass(float distance, size_t* index) const;
    void InternalBuildCoverIndex() const;
    // Whether the index's entry still tells what its node and spline say.
    bool InternalCoverEntryHolds(size_t entry) const;

    // The nodes with a spline, in route order, with their splines' spans:
    // where both the starts and the ends never fall along the list, the
    // first spline that covers a distance is found by halving. Made at the
    // first lookup, made again when the list of nodes has changed or an
    // entry a lookup reads no longer matches its spline.
    struct CoverEntry {
        const PathNodeComponent* node;
        const TrackSplineComponent* spline;
        float start;
        float length;
        float end;
        size_t index;
    };
    mutable std::vector<CoverEntry> m_CoverIndex;
    mutable size_t m_CoverNodeCount = 0;
    mutable const void* m_CoverNodeData = nullptr;
    mutable bool m_CoverBuilt = false;
    mutable bool m_CoverSorted = false;
};

}  // namespace track
}  // namespace zarn

#pragma once
// A centre line of a track piece: a chain of nodes joined by cubic Hermite
// segments, with the road's and track's edges per node and the traffic
// lanes that run along it. It answers where the point at a distance and
// sideways offset lies, and which distance and offset belong to a world
// position (the projection). Distances are local to the spline (0 at its
// start); startDistance and length place it on its path, which clamps
// what it asks into 0 .. length.
//
// Filled once by LoadData while the track's scene loads (loader thread);
// afterwards only read, from the game thread, so the queries take no lock.
// The queries allocate nothing.
//
// Needs at least two nodes to describe a curve: with fewer, every query
// answers the zero point (LoadData says so once in the log). A coordinate
// or position with a NaN or an infinity answers the zero point too, with a
// log line.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vector3.h"
#include "zarn/track/TrackSplineCoordinate.h"
#include "zarn/track/TrackSplineNode.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace track {

class TrafficLaneComponent;

// A node as the spline keeps it, with the reciprocal of the distance to
// the next node's start for interpolating the widths.
struct LoadedSplineNode {
    boost::shared_ptr<TrackSplineNode> node;
    // 1 / (next startDistance - this startDistance); 0 for the last node
    // and for a next node at the same distance.
    float inverseSpan;
};

class TrackSplineComponent : public qx::componentsold::Component {
public:
    using LaneList = orvostl::vector<qx::componentsold::component_ptr<TrafficLaneComponent>>;

    TrackSplineComponent();
    ~TrackSplineComponent() override;

    // "TrackSplineComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "NodesStructs", "TrackWidths", "Length", "StartDistance",
    // "ForwardTrafficLanes", "ReverseTrafficLanes".
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The point at a local distance and offset. Below the first node the
    // first segment's start, past a segment's end that segment's end; a
    // distance exactly on a node belongs to the segment that ends there.
    TrackSplinePointInfo CalculateSplineInfo(const TrackSplineCoordinate& coordinate) const;
    // The projection of a world position: its coordinate, the position
    // itself, and the centre line's tangent, point, bend and widths there.
    TrackSplinePointInfo CalculateSplineInfo(const Vectormath::Aos::Vector3& position) const;
    TrackSplineCoordinate calculateSplineCoordinate(const Vectormath::Aos::Vector3& position) const;

    // The widths at a local distance into whichever of the pairs
    // (minimumRoad, maximumRoad) and (minimumTrack, maximumTrack) have a
    // first pointer. True when they were interpolated inside the spline;
    // false with the first (below 0) or last (above length, or with a
    // single node) node's widths, and false with the outputs untouched
    // without nodes or past the last node's start but not past length.
    bool GetWidth(float distance, float* minimumRoadWidth, float* maximumRoadWidth, float* minimumTrackWidth,
                  float* maximumTrackWidth) const;

    // The evaluation of the segment from a to b that every query uses.
    void CalculateSplineInfo(const TrackSplineCoordinate& coordinate, const LoadedSplineNode& a,
                             const LoadedSplineNode& b, TrackSplinePointInfo& info) const;
    // The segment nearest to a world position, lower index first; false,
    // outputs untouched, with fewer than two nodes.
    bool findAdjacentNodes(const Vectormath::Aos::Vector3& position, const LoadedSplineNode*& a,
                           const LoadedSplineNode*& b) const;
    // The local distance of the segment's point nearest to the position in
    // the horizontal plane, by halving the segment's distance range.
    float binaryDistanceSearch(const Vectormath::Aos::Vector3& position, const LoadedSplineNode& a,
                               const LoadedSplineNode& b) const;
    // The unit horizontal normal (-t.z, 0, t.x) / |(t.x, t.z)|; the zero
    // vector for a vertical or zero direction.
    static Vectormath::Aos::Vector3 getNormalFromTangent(const Vectormath::Aos::Vector3& tangent);

    // In ascending startDistance.
    orvostl::vector<LoadedSplineNode> nodes;
    LaneList forwardTrafficLanes;
    LaneList reverseTrafficLanes;
    float length;
    float startDistance;

private:
    // The centre point and unit tangent of segment (a, b) at a distance.
    static void InternalEvaluate(const TrackSplineNode& a, const TrackSplineNode& b, float distance,
                                 Vectormath::Aos::Vector3& centre, Vectormath::Aos::Vector3& tangent);
    // The first node whose start is at or above the distance (nodes.size()
    // when there is none).
    size_t InternalLowerBound(float distance) const;
    // The projection's distance and signed offset, and the segment it lies on.
    bool InternalProject(const Vectormath::Aos::Vector3& position, TrackSplineCoordinate& coordinate,
                         const LoadedSplineNode*& a, const LoadedSplineNode*& b) const;
};

}  // namespace track
}  // namespace zarn

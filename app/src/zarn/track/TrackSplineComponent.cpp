/*
 * Evaluates a chain of cubic curve segments both ways: from a distance and offset to a world
 * point, and from a world point back to its distance and offset. LoadData fills the node list
 * first; a query then picks two neighbouring nodes, by binary search over start distances or by
 * nearest node, and hands them to InternalEvaluate for the centre point and direction. GetWidth
 * does its own lookup by distance. The curve measures a segment by its first node's length, while
 * the lookups, widths and projection range use the nodes' start distances, so the data has to keep
 * the two in step.
 */
#include "zarn/track/TrackSplineComponent.h"

#include <algorithm>
#include <cmath>

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/track/TrackRecord.h"
#include "zarn/track/TrafficLaneComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Trace("TrackSplineComponent/trace", &qx::log::trace, true, false);
qx::log::LogBuffer g_Warn("TrackSplineComponent/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_Error("TrackSplineComponent/error", &qx::log::error, true, false);
qx::log::LogBuffer g_FatalError("TrackSplineComponent/fatalerror", &qx::log::fatal, true, false);

// The projection halves its range until it is this narrow, metres.
constexpr float kSearchToleranceMetres = 0.01f;
// Far more halvings than any range of a real track needs to reach the
// tolerance (2^40 centimetres); it bounds the search for ranges so large
// that float spacing exceeds the tolerance.
constexpr int kMaxSearchSteps = 40;

// Leaves height out, so a position above or below the centre line projects as if it were level
// with it. The square is enough for comparing distances; InternalProject takes the root for the
// offset.
float HorizontalDistanceSqr(const Vector3& a, const Vector3& b)
{
    const float dx = a.getX() - b.getX();
    const float dz = a.getZ() - b.getZ();
    return dx * dx + dz * dz;
}

}  // namespace

TrackSplineComponent::TrackSplineComponent() : length(0.0f), startDistance(0.0f) {}

TrackSplineComponent::~TrackSplineComponent() {}

const cs::ComponentType* TrackSplineComponent::Type()
{
    return cs::DefineComponentType<TrackSplineComponent>(L"TrackSplineComponent", Component::Type(), &Create,
                                                         &Deserialize);
}

const cs::ComponentType* TrackSplineComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrackSplineComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrackSplineComponent());
}

void TrackSplineComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                       cs::SceneDeserializer& deserializer)
{
    // A cast that yields null skips the load. The deserializer also serves as the scene lookup
    // that LoadData resolves the lanes with.
    if (const cs::component_ptr<TrackSplineComponent> spline = cs::component_ptr_cast<TrackSplineComponent>(component))
        spline->LoadData(deserializer, record);
}

// Nodes are read before the widths, which are matched to them by index, and before the closing
// checks, which look at the finished list. Nodes are appended, so a second call would add to those
// already there.
void TrackSplineComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    const sb::Array nodeRecords = record.Get<sb::Array>(L"NodesStructs");
    const int count = nodeRecords.Size();
    bool ascending = true;
    for (int i = 0; i < count; ++i) {
        LoadedSplineNode loaded{boost::shared_ptr<TrackSplineNode>(new TrackSplineNode(nodeRecords.Get<sb::Object>(i))),
                                0.0f};
        // The span to the next node is known only once that node has been read, so each pass
        // completes the node before it: starts at 40 and 60 give the earlier node 1 / 20 = 0.05.
        if (!nodes.empty()) {
            LoadedSplineNode& previous = nodes.back();
            const float span = loaded.node->startDistance - previous.node->startDistance;
            // Equal starts still count as ascending, because the binary search copes with ties.
            // One step backwards clears the flag for the rest of the load.
            ascending = ascending && span >= 0.0f;
            // Two nodes at one distance span nothing; the widths take the
            // earlier node's values there instead of an infinity.
            previous.inverseSpan = span != 0.0f ? 1.0f / span : 0.0f;
        }
        nodes.push_back(loaded);
    }
    if (!nodes.empty())
        nodes.back().inverseSpan = 0.0f;

    // The widths lie in a list parallel to the nodes. The smaller count guards both lists: with 5
    // nodes and 3 width records the last two nodes keep widths of 0, and surplus records are
    // ignored.
    const sb::Array widthRecords = record.Get<sb::Array>(L"TrackWidths");
    const int widthCount = std::min(widthRecords.Size(), static_cast<int>(nodes.size()));
    for (int i = 0; i < widthCount; ++i)
        nodes[static_cast<size_t>(i)].node->ReadWidths(widthRecords.Get<sb::Object>(i));

    // Taken from the record, not summed from the nodes; GetWidth uses it as its upper limit.
    length = ReadTrackFloat(record, L"Length", g_Warn, "TrackSplineComponent");
    startDistance = ReadTrackFloat(record, L"StartDistance", g_Warn, "TrackSplineComponent");

    TrafficLaneComponent::DeserializeTrafficLanes(lookup, forwardTrafficLanes,
                                                  record.Get<sb::Array>(L"ForwardTrafficLanes"));
    TrafficLaneComponent::DeserializeTrafficLanes(lookup, reverseTrafficLanes,
                                                  record.Get<sb::Array>(L"ReverseTrafficLanes"));

    if (nodes.size() < 2)
        QX_LOG(g_Warn) << "LoadData: " << GetDebugID() << " has " << nodes.size()
                       << " nodes; its queries answer the zero point\n";
    // The nodes stay in file order and are not sorted, so this is the only sign that the binary
    // search's precondition does not hold.
    if (!ascending)
        QX_LOG(g_Warn) << "LoadData: " << GetDebugID() << " has nodes out of distance order\n";
}

// A binary search, so it relies on ascending starts. With starts 0, 50 and 100, distance 50 gives
// 1, 60 gives 2 and 130 gives 3, the list's size.
size_t TrackSplineComponent::InternalLowerBound(float distance) const
{
    const auto found = std::lower_bound(
        nodes.begin(), nodes.end(), distance,
        [](const LoadedSplineNode& node, float value) { return node.node->startDistance < value; });
    return static_cast<size_t>(found - nodes.begin());
}

// Blends the two positions and the two stored tangents with the cubic Hermite weights at t, the
// fraction of a's length covered. Distances outside the segment are held at its ends, so the curve
// is not extrapolated.
void TrackSplineComponent::InternalEvaluate(const TrackSplineNode& a, const TrackSplineNode& b, float distance,
                                            Vector3& centre, Vector3& tangent)
{
    const float L = a.length;
    const float s0 = a.startDistance;
    const float s1 = s0 + L;
    float t = 1.0f;
    float scale = 0.0f;
    // Compares the sums instead of testing L, so a length too small to change s0 also counts as
    // none. Then t stays 1, which puts the point on b and avoids the division.
    if (s0 != s1) {
        // With s0 = 100 and L = 20, distance 105 gives t = 0.25, 90 gives 0 and 130 gives 1.
        t = distance > s1 ? 1.0f : (std::max(distance, s0) - s0) / L;
        scale = L;
    }
    const float t2 = t * t;
    const float t3 = t2 * t;
    // At t = 0.25 the positions weigh 0.84375 and 0.15625, which add up to 1, and the tangents
    // 0.140625 and -0.046875 before scaling by the length.
    const float h00 = 1.0f - 3.0f * t2 + 2.0f * t3;
    const float h10 = t - 2.0f * t2 + t3;
    const float h01 = 3.0f * t2 - 2.0f * t3;
    const float h11 = t3 - t2;
    centre = h00 * a.position + (h10 * scale) * a.tangent + h01 * b.position + (h11 * scale) * b.tangent;

    // The derivative is taken by t, not by distance. The missing division by L does not matter, as
    // only the direction is kept.
    const Vector3 derivative = (6.0f * t2 - 6.0f * t) * a.position + ((3.0f * t2 - 4.0f * t + 1.0f) * L) * a.tangent +
                               (6.0f * t - 6.0f * t2) * b.position + ((3.0f * t2 - 2.0f * t) * L) * b.tangent;
    if (Vectormath::Aos::lengthSqr(derivative) > 0.0f) {
        tangent = Vectormath::Aos::normalize(derivative);
        return;
    }
    // A segment of no length has no direction of its own: the direction
    // stored at the node the point stands on (the end, where t is 1).
    tangent = Vectormath::Aos::normalize(Vectormath::Aos::lengthSqr(b.tangent) > 0.0f ? b.tangent : a.tangent);
}

// Height is dropped before dividing, so the result has unit length on a slope too: (0, 0.6, 0.8)
// gives (-1, 0, 0). An offset therefore stays a horizontal distance in metres.
Vector3 TrackSplineComponent::getNormalFromTangent(const Vector3& tangent)
{
    const float horizontal = std::sqrt(tangent.getX() * tangent.getX() + tangent.getZ() * tangent.getZ());
    // Written as a negation so that a NaN also ends in the zero vector.
    if (!(horizontal > 0.0f))
        return Vector3(0.0f, 0.0f, 0.0f);
    return Vector3(-tangent.getZ(), 0.0f, tangent.getX()) / horizontal;
}

void TrackSplineComponent::CalculateSplineInfo(const TrackSplineCoordinate& coordinate, const LoadedSplineNode& a,
                                               const LoadedSplineNode& b, TrackSplinePointInfo& info) const
{
    Vector3 centre;
    Vector3 tangent;
    InternalEvaluate(*a.node, *b.node, coordinate.distance, centre, tangent);
    // Either sign of zero leaves the point on the centre line.
    const Vector3 position =
        coordinate.offset != 0.0f ? centre + coordinate.offset * getNormalFromTangent(tangent) : centre;
    // Zeroed first because GetWidth can return without writing, for a distance past the last
    // node's start but within length. Its result is not needed here: the end widths it copies are
    // wanted as well.
    float widths[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GetWidth(coordinate.distance, &widths[0], &widths[1], &widths[2], &widths[3]);
    info = TrackSplinePointInfo(coordinate, position, tangent, centre, a.node->cornerRadius, widths[0], widths[1],
                                widths[2], widths[3]);
}

// Clamping the search result to 1 .. n - 1 gives each distance a segment. With starts 0, 50 and
// 100, distance -5 finds 0 and is raised to 1, the first segment, while 130 finds 3 and is lowered
// to 2, the last.
TrackSplinePointInfo TrackSplineComponent::CalculateSplineInfo(const TrackSplineCoordinate& coordinate) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, TrackSplinePointInfo::Zero(), coordinate.distance, coordinate.offset);
    const size_t n = nodes.size();
    if (n < 2)
        return TrackSplinePointInfo::Zero();
    // Past the last node's start there is no segment that ends there: the
    // last segment, which holds its end.
    const size_t k = std::min(std::max<size_t>(InternalLowerBound(coordinate.distance), 1), n - 1);
    TrackSplinePointInfo info = TrackSplinePointInfo::Zero();
    CalculateSplineInfo(coordinate, nodes[k - 1], nodes[k], info);
    return info;
}

// Only the first pointer of each pair is tested. A caller that passes it must pass the second too,
// since both are written.
bool TrackSplineComponent::GetWidth(float distance, float* minimumRoadWidth, float* maximumRoadWidth,
                                    float* minimumTrackWidth, float* maximumTrackWidth) const
{
    if (nodes.empty())
        return false;
    const auto copy = [&](const TrackSplineNode& node) {
        if (minimumRoadWidth) {
            *minimumRoadWidth = node.minimumRoadWidth;
            *maximumRoadWidth = node.maximumRoadWidth;
        }
        if (minimumTrackWidth) {
            *minimumTrackWidth = node.minimumTrackWidth;
            *maximumTrackWidth = node.maximumTrackWidth;
        }
    };
    if (distance < 0.0f) {
        copy(*nodes.front().node);
        return false;
    }
    if (distance > length || nodes.size() < 2) {
        copy(*nodes.back().node);
        return false;
    }
    size_t k = InternalLowerBound(distance);
    if (k == nodes.size())
        return false;
    // A distance of 0 on a first node that starts at 0 finds index 0, which has no node before it.
    // Using the first segment gives f = 0 and so that node's own widths.
    if (k == 0)
        k = 1;
    const LoadedSplineNode& entry = nodes[k - 1];
    const TrackSplineNode& a = *entry.node;
    const TrackSplineNode& b = *nodes[k].node;
    // Between starts 40 and 60, distance 45 gives f = 5 * 0.05 = 0.25, so widths of 4 and 6 yield
    // 4.5.
    const float f = (distance - a.startDistance) * entry.inverseSpan;
    if (minimumRoadWidth) {
        *minimumRoadWidth = a.minimumRoadWidth + f * (b.minimumRoadWidth - a.minimumRoadWidth);
        *maximumRoadWidth = a.maximumRoadWidth + f * (b.maximumRoadWidth - a.maximumRoadWidth);
    }
    if (minimumTrackWidth) {
        *minimumTrackWidth = a.minimumTrackWidth + f * (b.minimumTrackWidth - a.minimumTrackWidth);
        *maximumTrackWidth = a.maximumTrackWidth + f * (b.maximumTrackWidth - a.maximumTrackWidth);
    }
    return true;
}

// Scans the whole list for the node nearest in the horizontal plane, then uses its tangent to
// choose between the segment that starts there and the one that ends there.
bool TrackSplineComponent::findAdjacentNodes(const Vector3& position, const LoadedSplineNode*& a,
                                             const LoadedSplineNode*& b) const
{
    const size_t n = nodes.size();
    if (n < 2)
        return false;
    size_t nearest = 0;
    float best = HorizontalDistanceSqr(position, nodes[0].node->position);
    for (size_t i = 1; i < n; ++i) {
        const float d = HorizontalDistanceSqr(position, nodes[i].node->position);
        // The strict comparison keeps the lower index when two nodes are equally near.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const TrackSplineNode& node = *nodes[nearest].node;
    // Unlike the scan, this product includes height. A position level with the node counts as
    // ahead.
    const bool ahead = Vectormath::Aos::dot(position - node.position, node.tangent) >= 0.0f;
    // At the chain's ends only one segment exists: of 4 nodes, ahead of node 3 still gives segment
    // 2 to 3, and behind node 0 gives 0 to 1. This keeps first + 1 a valid index.
    size_t first;
    if (ahead)
        first = nearest + 1 < n ? nearest : nearest - 1;
    else
        first = nearest > 0 ? nearest - 1 : 0;
    a = &nodes[first];
    b = &nodes[first + 1];
    return true;
}

// Compares the distances at the two ends of the range and keeps the half beside the nearer one; a
// tie keeps the upper half. On a straight, evenly paced segment over 0 .. 20 with the closest
// point at 5, the range becomes 0 .. 10, then 5 .. 10, and is under the tolerance after 11
// halvings.
float TrackSplineComponent::binaryDistanceSearch(const Vector3& position, const LoadedSplineNode& a,
                                                 const LoadedSplineNode& b) const
{
    float lo = a.node->startDistance;
    float hi = b.node->startDistance;
    float mid = (lo + hi) * 0.5f;
    Vector3 centre;
    Vector3 tangent;
    auto distanceAt = [&](float along) {
        InternalEvaluate(*a.node, *b.node, along, centre, tangent);
        return HorizontalDistanceSqr(position, centre);
    };
    // Each step moves one end; the other keeps the distance already found.
    float atLo = distanceAt(lo);
    float atHi = distanceAt(hi);
    for (int step = 0; step < kMaxSearchSteps; ++step) {
        // On the first pass this already equals the new midpoint, which is why the stall test
        // below waits for the second.
        const float previous = mid;
        mid = (lo + hi) * 0.5f;
        const bool nearerLo = atLo < atHi;
        if (nearerLo)
            hi = mid;
        else
            lo = mid;
        // A range so far out that halving no longer moves the midpoint
        // cannot get any narrower.
        if (hi - lo <= kSearchToleranceMetres || (step > 0 && mid == previous))
            break;
        if (nearerLo)
            atHi = distanceAt(hi);
        else
            atLo = distanceAt(lo);
    }
    return mid;
}

// Chains the segment choice, the search and one last evaluation at the distance found. On failure
// the coordinate is left untouched, which calculateSplineCoordinate relies on.
bool TrackSplineComponent::InternalProject(const Vector3& position, TrackSplineCoordinate& coordinate,
                                           const LoadedSplineNode*& a, const LoadedSplineNode*& b) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, false, position.getX(), position.getY(), position.getZ());
    if (!findAdjacentNodes(position, a, b))
        return false;
    const float distance = binaryDistanceSearch(position, *a, *b);
    Vector3 centre;
    Vector3 tangent;
    InternalEvaluate(*a->node, *b->node, distance, centre, tangent);
    float offset = std::sqrt(HorizontalDistanceSqr(centre, position));
    // The dot product of the centre-to-position vector with the normal (-t.z, 0, t.x), so its sign
    // matches the offset's. For a tangent of (0, 0, 1), a position 2 along +X from the centre
    // gives -2 and a negative offset.
    const float side = (centre.getX() - position.getX()) * tangent.getZ() -
                       (centre.getZ() - position.getZ()) * tangent.getX();
    if (side < 0.0f)
        offset = -offset;
    coordinate = TrackSplineCoordinate(distance, offset);
    return true;
}

// The projection's result is not tested: if it fails, the coordinate keeps the zeros set here.
TrackSplineCoordinate TrackSplineComponent::calculateSplineCoordinate(const Vector3& position) const
{
    TrackSplineCoordinate coordinate(0.0f, 0.0f);
    const LoadedSplineNode* a = nullptr;
    const LoadedSplineNode* b = nullptr;
    InternalProject(position, coordinate, a, b);
    return coordinate;
}

TrackSplinePointInfo TrackSplineComponent::CalculateSplineInfo(const Vector3& position) const
{
    TrackSplineCoordinate coordinate(0.0f, 0.0f);
    const LoadedSplineNode* a = nullptr;
    const LoadedSplineNode* b = nullptr;
    if (!InternalProject(position, coordinate, a, b))
        return TrackSplinePointInfo::Zero();
    TrackSplinePointInfo info = TrackSplinePointInfo::Zero();
    // Offset 0 keeps the evaluation on the centre line. The real coordinate and the caller's
    // position, height included, are put in afterwards instead of being rebuilt from the offset.
    CalculateSplineInfo(TrackSplineCoordinate(coordinate.distance, 0.0f), *a, *b, info);
    info.coordinate = coordinate;
    info.position = position;
    return info;
}

}  // namespace track
}  // namespace zarn

/*
 * Answers where a route lies, how far apart two points on it are and how it is lit, for a path
 * built from spline-covered nodes. A query that may leave the path hands over to an Internal
 * function, which passes the question to the start or end parent along with a depth count, so
 * LoadData must have filled the parents as well. MapCurrentPathToMainPath and
 * MapMainPathToCurrentPath share their Internal functions with the position and length queries,
 * which use them to carry a merge point onto the end parent's scale. GetNearestPathNode and
 * GetSplinePointInfo share one cached index of spline spans, built at the first lookup and checked
 * against the live splines at later ones.
 */
#include "zarn/track/PathComponent.h"

#include <algorithm>
#include <cmath>

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/track/AmbientLightingNodeComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackRecord.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

qx::log::LogBuffer g_Trace("trace/PathComponent", &qx::log::trace, true, false);
qx::log::LogBuffer g_Warn("PathComponent/warn", &qx::log::warn, true, false);

// True, with a log line, when a walk along the links between paths has
// gone deeper than any real track nests branches: the links form a circle.
bool TooDeep(int depth, const char* walk)
{
    // Depth counts from 0 and the limit itself still passes: 32 goes on, 33 is refused.
    if (depth <= PathComponent::kMaxBranchDepth)
        return false;
    QX_LOG(g_Warn) << walk << ": refused, the paths' parent links go round in a circle (more than "
                   << PathComponent::kMaxBranchDepth << " deep)\n";
    return true;
}

}  // namespace

PathComponent::PathComponent()
    : startDistance(0.0f), endDistance(0.0f), startMainPathDistance(0.0f), endMainPathDistance(0.0f)
{
}

PathComponent::~PathComponent() {}

const cs::ComponentType* PathComponent::Type()
{
    return cs::DefineComponentType<PathComponent>(L"PathComponent", Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* PathComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> PathComponent::Create()
{
    return cs::component_ptr<cs::Component>(new PathComponent());
}

void PathComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                cs::SceneDeserializer& deserializer)
{
    // A component that the cast turns down is left as it was, and its record is not read.
    if (const cs::component_ptr<PathComponent> path = cs::component_ptr_cast<PathComponent>(component))
        path->LoadData(deserializer, record);
}

void PathComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"PathNodesArray"), pathNodes);
    startDistance = ReadTrackFloat(record, L"StartDistance", g_Warn, "PathComponent");
    endDistance = ReadTrackFloat(record, L"EndDistance", g_Warn, "PathComponent");
    startMainPathDistance = ReadTrackFloat(record, L"StartMainPathDistance", g_Warn, "PathComponent");
    endMainPathDistance = ReadTrackFloat(record, L"EndMainPathDistance", g_Warn, "PathComponent");
    startParent = lookup.FindComponent<PathComponent>(record.Get<sb::Object>(L"StartParent"));
    endParent = lookup.FindComponent<PathComponent>(record.Get<sb::Object>(L"EndParent"));
    // Read into a separate list first so that null entries can be dropped: InternalLighting and
    // ApplyEnvironmentVariantToLightNodes use each entry of lightNodes without a null check. The
    // good ones are appended and nothing is cleared, so LoadData has to run once per component.
    LightNodeList found;
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"LightNodes"), found);
    for (const LightNodePtr& node : found) {
        if (node)
            lightNodes.push_back(node);
    }
    startParentLightNode =
        lookup.FindComponent<lighting::AmbientLightingNodeComponent>(record.Get<sb::Object>(L"StartParentLightNode"));
    endParentLightNode =
        lookup.FindComponent<lighting::AmbientLightingNodeComponent>(record.Get<sb::Object>(L"EndParentLightNode"));
}

bool PathComponent::IsLooped() const
{
    // An empty list or an unresolved last node counts as an open route.
    return !pathNodes.empty() && pathNodes.back() && pathNodes.back()->nextPathNodeInPath;
}

bool PathComponent::InternalWraps() const
{
    // A branch tied at both ends continues on its parents beyond its range, so its distances are
    // not taken round a loop even if its last node leads on.
    return IsLooped() && !(startParent && endParent);
}

float PathComponent::InternalWrap(float distance) const
{
    const float S = startDistance;
    const float E = endDistance;
    const float L = E - S;
    // Written as a negated test so that a length that is not a number lands here too, along with
    // zero and negative ones; fmod below needs a positive length.
    if (!(L > 0.0f)) {
        if (distance < S || distance > E) {
            QX_LOG(g_Warn) << "GetNormalisedDistance: " << GetDebugID() << " runs from " << S << " to " << E
                           << " and cannot wrap " << distance << "; answering its start\n";
            return S;
        }
        return distance;
    }
    // Whole lengths at once: adding them one by one never ends for a
    // distance so large that adding the length no longer changes it.
    if (distance < S) {
        // fmod keeps the sign of its first argument, so the remainder is negative or zero. On a
        // path from 0 to 100, -250 leaves -50 and becomes 50; -200 leaves nothing and becomes the
        // start.
        const float below = std::fmod(distance - S, L);
        distance = below < 0.0f ? S + L + below : S;
    }
    if (distance > E) {
        // On the same path 250 is 150 past the end, leaves 50 and becomes 50. An exact multiple
        // such as 200 becomes the end, not the start, so whole laps from above and from below
        // settle on different ends of the range.
        const float above = std::fmod(distance - E, L);
        distance = above > 0.0f ? S + above : E;
    }
    return distance;
}

float PathComponent::GetNormalisedDistance(float distance) const
{
    // Must come before the wrap: fmod of an infinite distance is not a number.
    QX_FAIL_NOT_FINITE_V(g_Warn, 0.0f, distance);
    return InternalWrap(distance);
}

const TrackSplineComponent* PathComponent::InternalCoveringSpline(float distance, size_t* index) const
{
    // A changed count or moved storage shows that the node list is a different one. A node swapped
    // in place, or a spline whose span changed, passes this test and is caught by
    // InternalCoverEntryHolds below.
    if (!m_CoverBuilt || m_CoverNodeCount != pathNodes.size() ||
        m_CoverNodeData != static_cast<const void*>(pathNodes.data()))
        InternalBuildCoverIndex();
    // The first attempt uses the index as it is, the second uses it freshly built. If the rebuild
    // finds the spans out of order, the loop ends and the plain pass answers.
    for (int attempt = 0; attempt < 2 && m_CoverSorted; ++attempt) {
        // The first entry that ends at or past the distance: every entry
        // before it ends short of it, every one after starts no earlier.
        const auto found =
            std::lower_bound(m_CoverIndex.begin(), m_CoverIndex.end(), distance,
                             [](const CoverEntry& entry, float d) { return entry.end < d; });
        const size_t entry = static_cast<size_t>(found - m_CoverIndex.begin());
        // Checks the entry found and the one before it, the two between which the search placed
        // the distance. Comparing just these with their live splines keeps the cost of a lookup
        // from growing with the number of nodes.
        const bool holds = (entry >= m_CoverIndex.size() || InternalCoverEntryHolds(entry)) &&
                           (entry == 0 || InternalCoverEntryHolds(entry - 1));
        if (!holds) {
            InternalBuildCoverIndex();
            continue;
        }
        // The search looks at ends alone, so the start needs its own test. With spans 0 to 40 and
        // 50 to 100, distance 45 finds the second entry, which starts too late: the distance lies
        // in a gap and nothing covers it.
        if (found == m_CoverIndex.end() || !(found->start <= distance && distance <= found->end))
            return nullptr;
        // The position in pathNodes, not in the index; the two differ once a node without a spline
        // has been skipped.
        if (index)
            *index = found->index;
        return found->spline;
    }
    return InternalCoveringSplineByPass(distance, index);
}

bool PathComponent::InternalCoverEntryHolds(size_t entry) const
{
    const CoverEntry& e = m_CoverIndex[entry];
    const PathNodeComponent* node = e.index < pathNodes.size() ? pathNodes[e.index].get() : nullptr;
    // The order of the tests matters. An indexed node is never null, so a null node fails the
    // first one, and e.spline is dereferenced only once it is known to be the node's present
    // spline.
    return node == e.node && node->parentSpline.get() == e.spline && e.spline->startDistance == e.start &&
           e.spline->length == e.length;
}

void PathComponent::InternalBuildCoverIndex() const
{
    // Noted even when no node has a spline: the index is then empty but sorted, and lookups answer
    // null without building it again.
    m_CoverBuilt = true;
    m_CoverNodeCount = pathNodes.size();
    m_CoverNodeData = pathNodes.data();
    m_CoverIndex.clear();
    m_CoverSorted = true;
    for (size_t i = 0; i < pathNodes.size(); ++i) {
        const PathNodeComponent* node = pathNodes[i].get();
        const TrackSplineComponent* spline = node ? node->parentSpline.get() : nullptr;
        if (!spline)
            continue;
        // The end is stored as the same sum that the plain pass computes, so both ways of looking
        // up agree at a boundary.
        const CoverEntry entry{node, spline, spline->startDistance, spline->length,
                               spline->startDistance + spline->length, i};
        // Not a number anywhere, or a span that starts or ends before the
        // one ahead of it, and the lookups pass over every node.
        if (!(entry.start <= entry.end) ||
            (!m_CoverIndex.empty() && !(m_CoverIndex.back().start <= entry.start && m_CoverIndex.back().end <= entry.end)))
            m_CoverSorted = false;
        // Overlap alone does no harm: 0 to 40 followed by 30 to 60 stays sorted, and 35 finds the
        // first. With 0 to 40 followed by 30 to 35 the ends fall, halving could miss the first
        // cover, and the index is left unused.
        m_CoverIndex.push_back(entry);
    }
}

const TrackSplineComponent* PathComponent::InternalCoveringSplineByPass(float distance, size_t* index) const
{
    // Reads the live splines and takes the first cover in route order, the same choice the sorted
    // index makes.
    for (size_t i = 0; i < pathNodes.size(); ++i) {
        const PathNodeComponent* node = pathNodes[i].get();
        const TrackSplineComponent* spline = node ? node->parentSpline.get() : nullptr;
        if (spline && spline->startDistance <= distance && distance <= spline->startDistance + spline->length) {
            if (index)
                *index = i;
            return spline;
        }
    }
    return nullptr;
}

cs::component_ptr<PathNodeComponent> PathComponent::GetNearestPathNode(float distance) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, cs::component_ptr<PathNodeComponent>(), distance);
    if (startParent && !(startDistance < distance && distance < endDistance))
        return cs::component_ptr<PathNodeComponent>();
    size_t index = 0;
    if (!InternalCoveringSpline(distance, &index))
        return cs::component_ptr<PathNodeComponent>();
    return pathNodes[index];
}

float PathComponent::GetSignedDistance(float from, float to) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, 0.0f, from, to);
    // Compares the direct way with one lap more and one lap less. On a loop from 0 to 100, going
    // from 90 to 10 is -80 directly and 20 with a lap added, so 20 is the answer; from 10 to 90 it
    // is -20. Just one lap is tried, so both distances should lie within the path's range.
    const float d = to - from;
    if (!InternalWraps())
        return d;
    const float L = endDistance - startDistance;
    const float c = d + L;
    if (std::fabs(c) < std::fabs(d))
        return c;
    if (std::fabs(d) > std::fabs(d - L))
        return d - L;
    return d;
}

float PathComponent::GetAbsoluteDistance(float a, float b) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, 0.0f, a, b);
    // Makes the same choice as GetSignedDistance on magnitudes: 90 and 10 on a loop of 100 are 20
    // apart, in either order.
    const float d = b - a;
    const float r = std::fabs(d);
    if (!InternalWraps())
        return r;
    const float L = endDistance - startDistance;
    if (r > std::fabs(d + L))
        return std::fabs(d + L);
    if (r > std::fabs(d - L))
        return std::fabs(d - L);
    return r;
}

cs::component_ptr<PathComponent> PathComponent::GetMainPath() const
{
    const PathComponent* path = this;
    for (int depth = 0; path->startParent; ++depth) {
        // On circular links the answer is the path reached when the limit struck, not a true main
        // path.
        if (TooDeep(depth, "GetMainPath"))
            break;
        path = path->startParent.get();
    }
    return cs::component_ptr<PathComponent>(const_cast<PathComponent*>(path));
}

float PathComponent::MapCurrentPathToMainPath(float distance) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, 0.0f, distance);
    return InternalMapToMain(distance, 0);
}

float PathComponent::InternalMapToMain(float distance, int depth) const
{
    // Climbs from path to path until one can place the distance. For a branch running 100 to 160
    // between main-path distances 100 and 140, 130 is halfway and gives 120.
    const PathComponent* x = this;
    for (;; ++depth) {
        if (!x->startParent || TooDeep(depth, "MapCurrentPathToMainPath"))
            return distance;
        const float S = x->startDistance;
        const float E = x->endDistance;
        if (distance < S) {
            // Before the fork the distance is already on the parent's scale.
            x = x->startParent.get();
            continue;
        }
        // A branch that joins nothing keeps its fork-to-merge scale beyond
        // its end as well.
        if (distance <= E || !x->endParent) {
            // A branch of no length has no scale to divide by, so its fork stands for it.
            if (E == S)
                return x->startMainPathDistance;
            return x->startMainPathDistance +
                   (distance - S) / (E - S) * (x->endMainPathDistance - x->startMainPathDistance);
        }
        // Past the merge, the overshoot is added to the merge point on the end parent's scale.
        // With that branch and a main path as end parent, 170 is 10 past the end and becomes 140 +
        // 10 = 150.
        const float merge = x->endParent->InternalMapToCurrent(x->endMainPathDistance, depth + 1);
        distance = (distance - E) + merge;
        x = x->endParent.get();
    }
}

float PathComponent::MapMainPathToCurrentPath(float mainPathDistance) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, 0.0f, mainPathDistance);
    return InternalMapToCurrent(mainPathDistance, 0);
}

float PathComponent::InternalMapToCurrent(float m, int depth) const
{
    // A path without both parents answers the distance unchanged, which is also what ends the
    // recursion at a main path.
    if (!startParent || !endParent || TooDeep(depth, "MapMainPathToCurrentPath"))
        return m;
    if (m < startMainPathDistance)
        return startParent->InternalMapToMain(m, depth + 1);
    if (m > endMainPathDistance)
        return endParent->InternalMapToMain(m, depth + 1);
    // Fork and merge at one main-path distance would divide by zero; the branch's start is the
    // answer.
    if (endMainPathDistance == startMainPathDistance)
        return startDistance;
    // The inverse of the scaling in InternalMapToMain: 120 on the branch from 100 to 160, between
    // 100 and 140, gives 130 again.
    return startDistance +
           (m - startMainPathDistance) / (endMainPathDistance - startMainPathDistance) * (endDistance - startDistance);
}

TrackSplinePointInfo PathComponent::GetSplinePointInfo(TrackSplineCoordinate coordinate) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, TrackSplinePointInfo::Zero(), coordinate.distance, coordinate.offset);
    return InternalSplinePointInfo(coordinate, 0);
}

TrackSplinePointInfo PathComponent::InternalSplinePointInfo(const TrackSplineCoordinate& coordinate, int depth) const
{
    if (TooDeep(depth, "GetSplinePointInfo"))
        return TrackSplinePointInfo::Zero();
    float d = coordinate.distance;
    // An open main path is not wrapped, so a distance off either end falls through to the zero
    // point below.
    if (!startParent && IsLooped())
        d = InternalWrap(d);
    if (d < startDistance) {
        if (!startParent)
            return TrackSplinePointInfo::Zero();
        return startParent->InternalSplinePointInfo(coordinate, depth + 1);
    }
    if (d > endDistance) {
        if (!endParent)
            return TrackSplinePointInfo::Zero();
        const float merge = endParent->InternalMapToCurrent(endMainPathDistance, depth + 1);
        return endParent->InternalSplinePointInfo(TrackSplineCoordinate(d - endDistance + merge, coordinate.offset),
                                                  depth + 1);
    }
    const TrackSplineComponent* spline = InternalCoveringSpline(d, nullptr);
    if (!spline)
        return TrackSplinePointInfo::Zero();
    // The cover test compared with start plus length, while this subtracts the start. The two
    // round differently, so the result can end up a hair past the length and is clamped before the
    // spline sees it.
    float local = d - spline->startDistance;
    if (local < 0.0f)
        local = 0.0f;
    else if (local > spline->length)
        local = spline->length;
    return spline->CalculateSplineInfo(TrackSplineCoordinate(local, coordinate.offset));
}

float PathComponent::GetTrackDistanceToStart(float distance) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, 0.0f, distance);
    return InternalDistanceToStart(distance, 0);
}

float PathComponent::InternalDistanceToStart(float distance, int depth) const
{
    // A distance before the path's own start counts as the start, so the path's share is never
    // negative.
    const float own = distance > startDistance ? distance - startDistance : 0.0f;
    if (!startParent || TooDeep(depth, "GetTrackDistanceToStart"))
        return own;
    // What is handed on is the path's own start, mapped by the parent.
    const float fork = startParent->InternalMapToCurrent(startDistance, depth + 1);
    // For a branch that starts at 100 on a main path starting at 0, distance 130 gives 30 of its
    // own plus 100 from the parent.
    return own + startParent->InternalDistanceToStart(fork, depth + 1);
}

float PathComponent::GetTrackDistanceToEnd(float distance) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, 0.0f, distance);
    return InternalDistanceToEnd(distance, 0);
}

float PathComponent::InternalDistanceToEnd(float distance, int depth) const
{
    const float own = distance < endDistance ? endDistance - distance : 0.0f;
    if (!endParent || TooDeep(depth, "GetTrackDistanceToEnd"))
        return own;
    // The merge is stored as a main-path distance, while the end parent measures on its own scale,
    // so it is mapped first.
    const float merge = endParent->InternalMapToCurrent(endMainPathDistance, depth + 1);
    return own + endParent->InternalDistanceToEnd(merge, depth + 1);
}

float PathComponent::GetTotalTrackDistance() const
{
    const float own = endDistance - startDistance;
    if (!startParent)
        return own;
    // The parents' walks begin at depth 1, since this path is level 0. A branch 60 long that
    // leaves a main path from 0 to 400 at 100 and joins it at 140 totals 60 + 100 + 260 = 420.
    float total = own + startParent->InternalDistanceToStart(startMainPathDistance, 1);
    if (endParent)
        total += endParent->InternalDistanceToEnd(endMainPathDistance, 1);
    return total;
}

lighting::AmbientLightingPointInfo PathComponent::CalculateLightingPointInfo(float mainPathDistance, bool) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, lighting::AmbientLightingPointInfo(qx::Color::WHITE, 1.0f), mainPathDistance);
    return InternalLighting(mainPathDistance, 0);
}

lighting::AmbientLightingPointInfo PathComponent::InternalLighting(float m, int depth) const
{
    const lighting::AmbientLightingPointInfo unlit(qx::Color::WHITE, 1.0f);
    if (TooDeep(depth, "CalculateLightingPointInfo"))
        return unlit;
    // Light is asked for and stored in main-path distances, so the value goes to a parent without
    // any mapping.
    if (startParent && m < startMainPathDistance)
        return startParent->InternalLighting(m, depth + 1);
    if (endParent && m > endMainPathDistance)
        return endParent->InternalLighting(m, depth + 1);

    // The pair starts as the two outer nodes, and the path's own nodes replace one or both. With
    // no light nodes of its own, the path blends between the outer two.
    LightNodePtr a = startParentLightNode;
    LightNodePtr b = endParentLightNode;
    const size_t n = lightNodes.size();
    if (n > 0) {
        bool enclosed = false;
        for (size_t i = 0; i + 1 < n && !enclosed; ++i) {
            // Closed at the lower node and open at the upper, so a distance exactly on a node
            // belongs to the pair that begins there and two nodes at one distance never enclose
            // anything.
            if (lightNodes[i]->GetMainPathDistance() <= m && m < lightNodes[i + 1]->GetMainPathDistance()) {
                a = lightNodes[i];
                b = lightNodes[i + 1];
                enclosed = true;
            }
        }
        if (!enclosed) {
            // With nodes at 20 and 80, distance 10 blends from startParentLightNode to the first,
            // and 90 from the last to endParentLightNode. A single node takes this way too, as the
            // loop above has no pair to try.
            if (m < lightNodes[0]->GetMainPathDistance())
                b = lightNodes[0];
            else
                a = lightNodes[n - 1];
        }
    }
    if (!a || !b)
        return unlit;
    // The same node on both sides has nothing to blend with.
    if (a == b)
        return lighting::AmbientLightingPointInfo(a.get());

    const float from = a->GetMainPathDistance();
    const float to = b->GetMainPathDistance();
    float span = to - from;
    if (from > to) {
        // The pair spans the seam of a looped track.
        const PathComponent* main = startParent ? GetMainPath().get() : this;
        // On a loop of length 100 with nodes at 90 and 10, the span is 100 + 10 - 90 = 20.
        // Distance 95 gives a factor of 0.25; distance 5 lies past the seam, is raised to 105 and
        // gives 0.75.
        const float mainLength = main->endDistance - main->startDistance;
        if (m < from)
            m += mainLength;
        span = mainLength + to - from;
    }
    // Two nodes at one distance: the first node's light, not a NaN factor.
    const float t = span != 0.0f ? (m - from) / span : 0.0f;
    return lighting::AmbientLightingPointInfo::Lerp(a, b, t);
}

void PathComponent::ApplyEnvironmentVariantToLightNodes(const qx::String& variant)
{
    for (const LightNodePtr& node : lightNodes)
        node->ApplyEnvironmentVariant(variant);
}

}  // namespace track
}  // namespace zarn

/*
 * Loads traffic lanes from scene records and answers how far a lane lies to the side at a given
 * spline distance. Type registers Create and Deserialize together; Deserialize fills such an
 * object with its nodes first and then with the lanes after and before it, resolved through the
 * scene lookup. GetLateralOffset reads nothing but the nodes and relies on their ascending
 * splineDistance, since nothing here sorts them.
 */
#include "zarn/track/TrafficLaneComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/track/TrackRecord.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("TrafficLaneComponent/warn", &qx::log::warn, true, false);

}  // namespace

TrafficLaneComponent::TrafficLaneComponent() {}

TrafficLaneComponent::~TrafficLaneComponent() {}

const cs::ComponentType* TrafficLaneComponent::Type()
{
    return cs::DefineComponentType<TrafficLaneComponent>(L"TrafficLaneComponent", Component::Type(), &Create,
                                                         &Deserialize);
}

const cs::ComponentType* TrafficLaneComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrafficLaneComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrafficLaneComponent());
}

void TrafficLaneComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                       cs::SceneDeserializer& deserializer)
{
    // A component of another type casts to null and is left untouched.
    const cs::component_ptr<TrafficLaneComponent> lane = cs::component_ptr_cast<TrafficLaneComponent>(component);
    if (!lane)
        return;
    const sb::Array nodeRecords = record.Get<sb::Array>(L"Nodes");
    const int count = nodeRecords.Size();
    // Appends in record order, which becomes the order GetLateralOffset searches.
    for (int i = 0; i < count; ++i)
        lane->nodes.push_back(boost::shared_ptr<TrafficLaneNode>(new TrafficLaneNode(nodeRecords.Get<sb::Object>(i))));
    DeserializeTrafficLanes(deserializer, lane->nextTrafficLanes, record.Get<sb::Array>(L"NextTrafficLanes"));
    DeserializeTrafficLanes(deserializer, lane->prevTrafficLanes, record.Get<sb::Array>(L"PrevTrafficLanes"));
}

void TrafficLaneComponent::DeserializeTrafficLanes(cs::ISceneLookup& lookup, LaneList& lanes,
                                                   const sb::Array& references)
{
    ReadTrackReferences(lookup, references, lanes);
}

float TrafficLaneComponent::GetLateralOffset(float distance) const
{
    QX_FAIL_NOT_FINITE_V(g_Warn, 0.0f, distance);
    const size_t n = nodes.size();
    if (n == 0)
        return 0.0f;
    // With both outer sides answered first, the loop is left with distances from the first node to
    // the last, ends included.
    if (distance < nodes[0]->splineDistance)
        return nodes[0]->lateralOffset;
    if (distance > nodes[n - 1]->splineDistance)
        return nodes[n - 1]->lateralOffset;
    for (size_t i = 0; i + 1 < n; ++i) {
        const TrafficLaneNode& a = *nodes[i];
        const TrafficLaneNode& b = *nodes[i + 1];
        // Both ends count as inside, so a distance exactly on an inner node matches the pair that
        // ends there.
        if (a.splineDistance <= distance && distance <= b.splineDistance) {
            const float span = b.splineDistance - a.splineDistance;
            // Two nodes at one distance: the earlier node's offset, rather
            // than the NaN of 0 / 0.
            if (span <= 0.0f)
                return a.lateralOffset;
            // Linear blend: nodes at 10 and 30 with offsets 2 and 4 give 2 + 5 / 20 * 2 = 2.5 at
            // distance 15.
            return a.lateralOffset + (distance - a.splineDistance) / span * (b.lateralOffset - a.lateralOffset);
        }
    }
    return 0.0f;
}

}  // namespace track
}  // namespace zarn

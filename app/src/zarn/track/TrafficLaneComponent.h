#pragma once
// A lane for ambient traffic beside a spline's centre line: its nodes give
// the lane's sideways offset at distances along the spline, and it names
// the lanes that continue it and lead into it. Filled once while the
// track's scene loads and only read afterwards (loader thread, then game
// thread; no lock, since nothing changes after loading).
//
// The lane owns its nodes; its lane references do not own the lanes they
// name, and an unresolved reference stays in its list as a null entry,
// which users of the lists skip.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"
#include "zarn/track/TrafficLaneNode.h"

namespace qx {
namespace serialization {
class Array;
}
namespace componentsold {
class ISceneLookup;
class SceneDeserializer;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace track {

class TrafficLaneComponent : public qx::componentsold::Component {
public:
    using LaneList = orvostl::vector<qx::componentsold::component_ptr<TrafficLaneComponent>>;

    TrafficLaneComponent();
    ~TrafficLaneComponent() override;

    // "TrafficLaneComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Reads "Nodes", "NextTrafficLanes" and "PrevTrafficLanes" itself; the
    // lane has no LoadData of its own.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Appends the lane that each element's "path" names, a null entry where
    // it names none. Splines use it for their own lane lists.
    static void DeserializeTrafficLanes(qx::componentsold::ISceneLookup& lookup, LaneList& lanes,
                                        const qx::serialization::Array& references);

    // The lane's offset at a distance along its spline, interpolated
    // between the enclosing nodes and held at the end nodes' offsets
    // outside them; 0 without nodes, and 0 where no pair of nodes encloses
    // the distance (a single node asked at its own distance, nodes out of
    // order). A NaN distance answers 0 with a log line.
    float GetLateralOffset(float distance) const;

    // In ascending splineDistance.
    orvostl::vector<boost::shared_ptr<TrafficLaneNode>> nodes;
    LaneList nextTrafficLanes;
    LaneList prevTrafficLanes;
};

}  // namespace track
}  // namespace zarn

#pragma once
// A light node: a point along the track's main path with a colour that the
// objects passing it are tinted by, blended with the next node's. A node
// may carry alternative colours for other environment variants as further
// nodes on its own actor and its children; ApplyEnvironmentVariant takes
// over the matching one's values when an event loads.
//
// Loaded and switched to the event's variant on the loader thread, then
// only read on the game thread.
//
// Kept among the track's files, as is AmbientLightingPointInfo: the path finds
// its nodes and blends them, and each node finds its distance on the path.

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace track {
class TrackFixedPositionComponent;
}

namespace lighting {

class AmbientLightingNodeComponent : public qx::componentsold::Component {
public:
    AmbientLightingNodeComponent();
    ~AmbientLightingNodeComponent() override;

    // "AmbientLightNodeComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Takes the fixed track position of its own actor, then reads
    // "Colour" ("Red", "Green", "Blue"; opaque black when absent),
    // "NoEnvironmentTint", "EnvironmentVariantFilename". Forgets the
    // main-path distance.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The node's distance along the main path, fixed once known: its fixed
    // track position's distance mapped onto the main path, worked out on
    // first use (game thread). 0 while the node has no fixed position on a
    // path (a node made in code without LoadData asks its actor).
    float GetMainPathDistance() const;
    // Fixes the main-path distance, as placing the node on the track does.
    void SetMainPathDistance(float distance);

    // Takes the colour and tint flag of the last node on this actor or its
    // descendants (this node included) whose variant name equals the
    // variant's exactly; with none, keeps its own.
    void ApplyEnvironmentVariant(const qx::String& variant);

    qx::componentsold::component_ptr<track::TrackFixedPositionComponent> fixedPosition;
    qx::String environmentVariantFilename;
    qx::Color colour;
    bool noEnvironmentTint;
    // A cache filled by the const getter.
    mutable bool mainPathDistanceKnown;
    mutable float mainPathDistance;
};

}  // namespace lighting
}  // namespace zarn

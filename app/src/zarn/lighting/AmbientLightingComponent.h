#pragma once
// Tints the meshes of an actor that moves along the track (a car, say) by
// the light of the track where the actor is: the two light nodes around
// its main-path distance blended, then the environment variant's ambient
// colour applied by the point's tint weight. Each mesh's own colour at the
// first update after LoadData is kept as its base, and every update
// starts again from it, so the lighting never compounds.
//
// LoadData runs on the loader thread; Update and the Calculate calls on
// the game thread. The race scene hands its environment variant to each
// lit actor it places (environmentVariant); without one the environment
// tint is white.

#include "general/components/UpdateComponent.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "zarn/track/AmbientLightingPointInfo.h"

namespace m3g {
class Mesh;
}

namespace zarn {
namespace track {
class EnvironmentVariantComponent;
class TrackPositionComponent;
}  // namespace track

namespace lighting {

class AmbientLightingComponent : public general::components::UpdateComponent {
public:
    AmbientLightingComponent();
    ~AmbientLightingComponent() override;

    // "AmbientLightingComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "Meshes" (references to mesh components, appended; unresolved ones
    // skipped), "UseTrackPosition" (true). Forgets the base colours.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Colours every mesh with its base colour modulated by CalculateColour.
    void Update(const qx::Timestep& step) override;

    // The environment tint applied to the track's light at the actor, or
    // the environment tint alone when the track position is not used.
    qx::Color CalculateColour() const;
    // The track's light at the actor's main-path distance; white with full
    // tint off the track. An actor without a track position stops using
    // the track for good.
    AmbientLightingPointInfo CalculateLightingPointInfo() const;
    // The variant's ambient colour, or opaque white without a variant.
    qx::Color CalculateEnvironmentTint() const;

    // Can only go from true to false (an actor found to have no track
    // position).
    mutable bool useTrackPosition;
    orvostl::vector<midp::ReferenceCountedPointer<m3g::Mesh>> meshes;
    orvostl::vector<qx::Color> baseColours;
    bool captureBaseColours;
    // False for cars made for the menus and the showroom.
    bool lightingEnabled;
    // Looked up on first use.
    mutable qx::componentsold::component_ptr<track::TrackPositionComponent> trackPosition;
    // The race's environment variant; not owned.
    qx::componentsold::component_ptr<track::EnvironmentVariantComponent> environmentVariant;
};

}  // namespace lighting
}  // namespace zarn

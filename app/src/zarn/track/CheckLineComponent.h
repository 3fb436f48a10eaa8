#pragma once
// A line laid across the track by which races measure progress: a speed
// requirement, and the actor's fixed track position saying where the line
// lies. Every check line has a position: one is added to an actor that
// lacks it.

#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace track {

class TrackFixedPositionComponent;

class CheckLineComponent : public qx::componentsold::Component {
public:
    CheckLineComponent();
    ~CheckLineComponent() override;

    // "CheckLineComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Finds the actor's fixed position, adding a default one when it has
    // none, and caches it.
    void AddRequiredComponents(qx::componentsold::Actor* actor) override;
    // "SpeedRequirement", 100 when absent (a non-finite value too, with a
    // log line).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    qx::componentsold::component_ptr<TrackFixedPositionComponent> position;
    float speedRequirement;
};

}  // namespace track
}  // namespace zarn

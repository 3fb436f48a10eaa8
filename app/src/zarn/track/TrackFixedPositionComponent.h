#pragma once
// A marker fixed at a distance and offset on a path: start and finish
// lines, checkpoints, cinematic locators. Filled by LoadData while the
// scene loads, or made by race code at run time; read on the game thread.

#include "qx/componentsold/Component.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace track {

class PathComponent;

class TrackFixedPositionComponent : public qx::componentsold::Component {
public:
    TrackFixedPositionComponent();
    TrackFixedPositionComponent(const qx::componentsold::component_ptr<PathComponent>& onPath, float atDistance,
                                float atOffset);
    ~TrackFixedPositionComponent() override;

    // "TrackFixedPositionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // "Offset", "Distance" (non-finite read as 0 with a log line),
    // "PathComponent" (null when it does not resolve).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    float GetDistance() const;
    // The path's point at (distance, offset), wrapped or clamped by the
    // path; the zero point while there is no path.
    TrackSplinePointInfo GetSplinePointInfo() const;

    qx::componentsold::component_ptr<PathComponent> path;
    float distance;
    float offset;
};

}  // namespace track
}  // namespace zarn

#pragma once
// The sky around a track: the meshes of the dome's actor and its
// descendants, drawn first, behind everything and without fog, and moved
// with the camera over the ground plane every frame so that the horizon
// never comes closer. The dome keeps its own height: the camera's height
// plays no part.
//
// OnActorAddedToScene runs on the race loader's worker thread while the
// track's scene is built; SetCameraPosition on the game thread once per
// frame. Nothing changes the lists after the dome has entered the scene.

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
namespace m3g {
class MeshComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace track {

class SkydomeComponent : public qx::componentsold::Component {
public:
    // Drawn before the scene's ordinary objects, which stay in layer 0.
    static constexpr int kSkyLayer = -100;

    SkydomeComponent();
    ~SkydomeComponent() override;

    // "SkydomeComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Gathers the dome's meshes, prepares each submesh's appearance (sky
    // layer, no depth writes, a fog of its own that is off) and records
    // each mesh actor's world placement.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // Reads nothing.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Puts every dome mesh at its initial placement moved by (c.x + P.x,
    // P.y, c.z + P.z), P its initial world position, in world space. A
    // position that is not finite is refused with a log line.
    void SetCameraPosition(Vectormath::Aos::Vector3 camera) const;

    orvostl::vector<qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent>> meshes;
    orvostl::vector<Vectormath::Aos::Vector3> initialPositions;
    orvostl::vector<Vectormath::Aos::Matrix4> initialTransforms;
};

}  // namespace track
}  // namespace zarn

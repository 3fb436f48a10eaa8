#pragma once
// The car's light meshes named in its prefab ("LightMeshArray"), switched
// on or off for a whole race by the environment's flag, together with the
// tail-light state of every brake light of the car. The light meshes start
// switched off.
//
// Comes from car prefab data; game thread only once the car is in a scene.

#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace car {

class BrakelightComponent;

class LightsComponent : public qx::componentsold::Component {
public:
    typedef orvostl::vector<boost::weak_ptr<qx::componentsold::Actor>> ActorList;
    typedef orvostl::vector<qx::componentsold::component_ptr<BrakelightComponent>> BrakelightList;

    LightsComponent();
    ~LightsComponent() override;

    // "LightsComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Forwards to LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "LightMeshArray": objects of "path", each the actor path of a mesh
    // component. Each actor found is recorded and disabled; an entry naming
    // no mesh component is skipped with a log line.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;
    // Collects the brake lights under the root actor: the root's own first,
    // then its descendants', depth first.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;

    // Enables or disables every light actor, then passes the switch to
    // every brake light as its tail-light state.
    void EnableLights(bool on);

    const ActorList& GetLightActors() const { return m_LightActors; }
    const BrakelightList& GetBrakelights() const { return m_Brakelights; }

private:
    ActorList m_LightActors;
    BrakelightList m_Brakelights;
};

}  // namespace car
}  // namespace zarn

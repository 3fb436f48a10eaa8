#pragma once
// The drivable ground of a track: a mesh collider that builds its mesh
// itself and keeps the ground class and material of every part, read from
// the mesh shapes' material names, so that a wheel's ray learns what it
// stands on. Winding is never swapped, even under a mirroring transform.
//
// Every build starts the ground table afresh, so the table always matches
// the parts of the current mesh. A part the mesh refuses takes no entry;
// an index buffer without a material name is road without material.
//
// Game thread only.

#include "zarn/physics/GroundMaterialsComponent.h"
#include "zarn/physics/MeshColliderComponent.h"
#include "zarn/physics/RaycastResult.h"

namespace zarn {
namespace physics {

class GroundColliderComponent : public MeshColliderComponent {
public:
    GroundColliderComponent();
    ~GroundColliderComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();

    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;

    // The mesh's ray test with the ground of the part hit. False, result
    // untouched, on a miss or without a mesh.
    bool RayTest(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& direction, float length,
                 RaycastResult& result) const;

    const GroundMaterialsComponent& GetGroundMaterials() const { return *m_GroundMaterials; }

private:
    GroundMaterialsComponent* m_GroundMaterials;
};

}  // namespace physics
}  // namespace zarn

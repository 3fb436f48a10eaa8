#pragma once
// A box collider: half extents along the collider actor's own axes, read
// from scene data. The library keeps its collision margin inside the box,
// so the shape with its margin reaches exactly the given half extents.
//
// Half extents that are not finite or not above zero would give the
// library a box it cannot collide (a negative inner box); they are refused
// with a log line and the collider has no shape, so no body takes it.

#include "vectormath/Vectormath.h"
#include "zarn/physics/ColliderComponent.h"

class btBoxShape;

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace physics {

class BoxColliderComponent : public ColliderComponent {
public:
    BoxColliderComponent();
    ~BoxColliderComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "HalfExtents" {"X", "Y", "Z"}, each 0 when missing.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Replaces the box; false (with a log line, the old box kept) for half
    // extents that are not finite or not above zero.
    bool SetHalfExtents(const Vectormath::Aos::Vector3& halfExtents);

    btCollisionShape* GetCollisionShape() override;
    btBoxShape* GetBoxShape() const { return m_BoxShape; }

    // The images under m of the corners -h and +h, h the half extents with
    // the margin; opposite corners, not sorted per axis. False, and nothing
    // written, without a box.
    bool CalculateMinAndMaxPoints(const Vectormath::Aos::Matrix4& m, Vectormath::Aos::Vector3& first,
                                  Vectormath::Aos::Vector3& second) const;

private:
    btBoxShape* m_BoxShape;
};

}  // namespace physics
}  // namespace zarn

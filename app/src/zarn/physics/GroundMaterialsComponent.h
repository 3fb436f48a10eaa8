#pragma once
// The ground of every part of a ground mesh, by position: entry p is part
// p. Made by its ground collider, never by scene data.

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Component.h"
#include "zarn/physics/GroundMaterial.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace physics {

class GroundMaterialsComponent : public qx::componentsold::Component {
public:
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Appends; parts must come in order 0, 1, 2 ... (the index is not read).
    void AddMaterial(int partIndex, GroundMaterialType type, GroundMaterial material);
    // Road without material for a part outside the table.
    GroundMaterialDefinition GetMaterialForPart(int partIndex) const;
    void Clear() { m_Definitions.clear(); }
    size_t GetMaterialCount() const { return m_Definitions.size(); }

    // "prefix_class_material": class "offroad" is off-road and any other
    // word road; materials asphalt, cement, gravel, dirt or cobblestone,
    // sand, grass, or none for any other word or form.
    static GroundMaterialDefinition ParseMaterialName(const qx::String& name);

private:
    orvostl::vector<GroundMaterialDefinition> m_Definitions;
};

}  // namespace physics
}  // namespace zarn

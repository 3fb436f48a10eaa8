#pragma once
// The check lines of a race in order, resolved while the scene loads.

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace track {

class CheckLineComponent;

class CheckLineListComponent : public qx::componentsold::Component {
public:
    using CheckLineList = orvostl::vector<qx::componentsold::component_ptr<CheckLineComponent>>;

    CheckLineListComponent();
    ~CheckLineListComponent() override;

    // "CheckLineListComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "CheckLines": entries that resolve to no check line are dropped, the
    // others keep their order.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    CheckLineList checkLines;
};

}  // namespace track
}  // namespace zarn

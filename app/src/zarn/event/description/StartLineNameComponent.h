#pragma once
// Names the check line on which an event's race starts. Sits on the event
// prefab's root actor beside the race description. The name is kept lower
// case, as actor names are, so it matches the line's actor.

#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {
namespace description {

class StartLineNameComponent : public qx::componentsold::Component {
public:
    StartLineNameComponent();
    ~StartLineNameComponent() override;

    // "StartLineNameComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "StartLineName", empty when absent.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    const qx::String& GetStartLineName() const { return m_StartLineName; }

private:
    qx::String m_StartLineName;
};

}  // namespace description
}  // namespace event
}  // namespace zarn

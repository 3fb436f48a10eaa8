#pragma once
// Marks an event as a free drive; it carries no data of its own.

#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {
namespace description {

class FreeDriveDescriptionComponent : public qx::componentsold::Component {
public:
    FreeDriveDescriptionComponent();
    ~FreeDriveDescriptionComponent() override;

    // "FreeDriveDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Reads nothing.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);
};

}  // namespace description
}  // namespace event
}  // namespace zarn

#pragma once
// The one-on-one chase's event data: the opponent to catch and the time
// limits of the three ratings. Read by the chase mode and by the event
// screen that shows the medal times.

#include "qx/componentsold/Component.h"
#include "zarn/event/description/OpponentsComponent.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {
namespace description {

class InterceptorDescriptionComponent : public qx::componentsold::Component {
public:
    InterceptorDescriptionComponent();
    ~InterceptorDescriptionComponent() override;

    // "InterceptorDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "Opponent" (a sub-object; absent reads as empty), then "GoldTime",
    // "SilverTime" and "BronzeTime"; a time that is absent, unconvertible or
    // not finite keeps its default.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    OpponentsComponent::OpponentDescription m_Opponent;
    // Set once the data has been read.
    bool m_OpponentRead = false;
    // Seconds within which the chase earns each rating.
    float m_GoldTime = 40.0f;
    float m_SilverTime = 60.0f;
    float m_BronzeTime = 90.0f;
};

}  // namespace description
}  // namespace event
}  // namespace zarn

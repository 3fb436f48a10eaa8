#pragma once
// Plays a sound event at its actor's position, once each time the component
// becomes active or, with "Looping", again whenever the event has stopped.
// Deactivation stops the event at once, even one with a fade-out. Placed by
// scene data under the type name "PositionalSoundComponent".
//
// Game thread, like the update manager that ticks it.

#include <boost/shared_ptr.hpp>

#include "general/components/UpdateComponent.h"
#include "qx/QXString.h"

namespace qx {
namespace componentsold {
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace sound {

class Sound;

class PositionalSoundComponent : public general::components::UpdateComponent {
public:
    PositionalSoundComponent();
    ~PositionalSoundComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "EventID" (empty) and "Looping" (false), besides the base's keys.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    void Update(const qx::Timestep& step) override;
    void OnActivated() override;
    void OnDeactivated() override;

    const qx::String& GetEventID() const { return m_EventID; }
    void SetEventID(const qx::String& id) { m_EventID = id; }
    bool IsLooping() const { return m_Looping; }
    void SetLooping(bool looping) { m_Looping = looping; }
    const boost::shared_ptr<Sound>& GetSound() const { return m_Sound; }

private:
    qx::String m_EventID;
    bool m_Looping = false;
    qx::componentsold::transforms::TransformComponent* m_Transform = nullptr;
    boost::shared_ptr<Sound> m_Sound;
};

}  // namespace sound
}  // namespace zarn

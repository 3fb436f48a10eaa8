#pragma once
// Replays a sound event at its actor's position, at random intervals within
// [period - deviation, period + deviation) seconds; the first play comes on
// the first update after activation, and a later reactivation keeps the
// running countdown. Deactivation stops the event at once. Placed by scene
// data under the type name "RepeatingSoundComponent".
//
// Game thread, like the update manager that ticks it.

#include <random>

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

class RepeatingSoundComponent : public general::components::UpdateComponent {
public:
    // Only a component made in code and never read from data keeps it.
    static constexpr float kDefaultPeriodSeconds = 10.0f;

    RepeatingSoundComponent();
    ~RepeatingSoundComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "EventID" (empty), "PeriodSeconds" (0) and "DeviationSeconds" (0),
    // besides the base's keys. A value that is not finite, or below 0, is
    // refused with a log line and reads as 0.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    void Update(const qx::Timestep& step) override;
    void OnActivated() override;
    void OnDeactivated() override;

    const qx::String& GetEventID() const { return m_EventID; }
    void SetEventID(const qx::String& id) { m_EventID = id; }
    float GetPeriodSeconds() const { return m_PeriodSeconds; }
    float GetDeviationSeconds() const { return m_DeviationSeconds; }
    // False, nothing changed, for a value that is not finite or below 0.
    bool SetPeriod(float periodSeconds, float deviationSeconds);
    float GetTimeToNext() const { return m_TimeToNext; }
    const boost::shared_ptr<Sound>& GetSound() const { return m_Sound; }

private:
    qx::String m_EventID;
    float m_PeriodSeconds = kDefaultPeriodSeconds;
    float m_DeviationSeconds = 0.0f;
    float m_TimeToNext = 0.0f;
    std::minstd_rand m_Random;
    qx::componentsold::transforms::TransformComponent* m_Transform = nullptr;
    boost::shared_ptr<Sound> m_Sound;
};

}  // namespace sound
}  // namespace zarn

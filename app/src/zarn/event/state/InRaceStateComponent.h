#pragma once
// The state of the actual racing: on activation every car goes under its
// own controller with a dynamic body, the traffic runs and the camera snaps
// to the in-game view with the horizon tilt on. The race component steps it
// beside an outro when the mode keeps it running, and reads its fixed clock
// as the race's playing time.
//
// Options changed in the pause menu reach the save file when the state ends
// or the race is torn down.
//
// Game thread only. No keys in scene data.

#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceStateComponent.h"

namespace zarn {
namespace event {
namespace state {

class InRaceStateComponent : public RaceStateComponent {
public:
    InRaceStateComponent();
    ~InRaceStateComponent() override;

    // "InRaceStateComponent", parent "RaceState".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Reads nothing.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void OnActivate() override;
    void OnDeactivate() override;
    bool EnableHorizonTilt() override { return true; }
    bool IsRacingState() const override { return true; }

    RaceComponent::DriverStateMod GetOpponentState() const { return m_OpponentState; }
    // What activation does to every car but the local one; a mode that
    // parks or wrecks cars of its own leaves them alone with 0.
    void SetOpponentState(RaceComponent::DriverStateMod state) { m_OpponentState = state; }
    RaceComponent::TrafficState GetTrafficState() const { return m_TrafficState; }

private:
    RaceComponent::DriverStateMod m_OpponentState;
    RaceComponent::TrafficState m_TrafficState;
};

}  // namespace state
}  // namespace event
}  // namespace zarn

#pragma once
// What the race's usage records read of the race: the race layer's race
// component, race description, scene and race time, the application's
// two-player session and the connection manager's link type. The race
// layer answers it from its own members, so the records stay apart from the
// layer's frame and draw code.
//
// Asked on the event loader's worker task for the start record and on the
// game thread for every other record, never on both at once (the loader has
// finished before the layer runs).

#include <cstdint>

namespace qx {
namespace componentsold {
class ComponentType;
}
}  // namespace qx

namespace zarn {
namespace event {
namespace description {
class RaceDescriptionComponent;
}
}  // namespace event

namespace layers {

class IRaceUsageSource {
public:
    // The side of the scene's player car.
    enum class PlayerSide {
        kNone,  // no scene, a scene without its track, or no player car yet
        kRacer,
        kCop,
    };

    virtual ~IRaceUsageSource() = default;

    // RaceComponent::IsMultiplayer.
    virtual bool IsMultiplayer() const = 0;
    // The race component's quick-race flag (RaceComponent::InitialiseQuickRace).
    virtual bool IsQuickRace() const = 0;
    // The race component's type object; null without a race component.
    virtual const qx::componentsold::ComponentType* GetRaceComponentType() const = 0;
    // The event's race description; null until the event loader gives it.
    virtual const event::description::RaceDescriptionComponent* GetRaceDescription() const = 0;
    // The cop flag of the scene's player driver.
    virtual PlayerSide GetPlayerSide() const = 0;
    // Milliseconds of fixed steps given to the race component since the
    // layer's construction or last reset.
    virtual int32_t GetRaceTime() const = 0;
    // The connection manager's connection type: 1 Wi-Fi, 2 Bluetooth, any
    // other value none.
    virtual int GetConnectionType() const = 0;
    // Whether the application still holds its two-player session.
    virtual bool HasMultiplayerSession() const = 0;
};

}  // namespace layers
}  // namespace zarn

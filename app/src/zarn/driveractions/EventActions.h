#pragma once
// The actions that pay once for each game event marking a success of the
// player: a takedown, a cop wrecked, a check line crossed, a race won and a
// gadget that hit. None has frame logic. Each knows its event by id and by
// class, so another event posted under the same id (the plain 1082 the cop
// takedown posts itself) pays nothing.
//
// Game thread only.

#include <cstdint>

#include "zarn/driveractions/DriverAction.h"
#include "zarn/driveractions/PlayerListening.h"

namespace zarn {
namespace driveractions {

// What the event actions heard on the player's car share: the hold on its
// events component, and no frame logic.
class PlayerCarEventAction : public DriverAction {
public:
    void OnUpdate(const qx::Timestep&) override {}

protected:
    PlayerCarEventAction(const boost::shared_ptr<track::IRaceScene>& scene,
                         const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                         const qx::String& messageTextID, DriverActionType type);

private:
    PlayerActorListening m_Listening;
};

// 1081 (one-on-one) and 1083 (multi-takedown) on the player's car: 200.
class TakedownAction : public PlayerCarEventAction {
public:
    static constexpr int32_t kPoints = 200;

    TakedownAction(const boost::shared_ptr<track::IRaceScene>& scene,
                   const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                   DriverActionType type);
    bool OnEvent(const qx::Event& event) override;
    int GetPointsToAward() override { return kPoints; }
};

// 1082 of the Sirenrun class on the player's car; after paying, posts the
// plain 1082 through the player driver for the achievements.
class CopTakedownAction : public PlayerCarEventAction {
public:
    CopTakedownAction(const boost::shared_ptr<track::IRaceScene>& scene,
                      const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                      DriverActionType type);
    bool OnEvent(const qx::Event& event) override;
    int GetPointsToAward() override;
};

// 1113 on the player's car.
class CheckpointAction : public PlayerCarEventAction {
public:
    CheckpointAction(const boost::shared_ptr<track::IRaceScene>& scene,
                     const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                     DriverActionType type);
    bool OnEvent(const qx::Event& event) override;
    int GetPointsToAward() override;
};

// 1084 on the player's car. Worth 0 by default: it then adds no bounty but
// still counts in the combo and shows its message.
class WinEventAction : public PlayerCarEventAction {
public:
    WinEventAction(const boost::shared_ptr<track::IRaceScene>& scene,
                   const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                   DriverActionType type);
    bool OnEvent(const qx::Event& event) override;
    int GetPointsToAward() override;
};

// 1129 (a gadget of the player's succeeded) from the player driver: 250,
// with the message of that gadget; nitro pays nothing. Not gated by the
// enable switch.
class PowerupAction : public DriverAction {
public:
    static constexpr int32_t kPoints = 250;

    PowerupAction(const boost::shared_ptr<track::IRaceScene>& scene,
                  const boost::shared_ptr<DriverActionManager>& manager, const qx::String& name,
                  DriverActionType type);
    bool OnEvent(const qx::Event& event) override;
    int GetPointsToAward() override { return kPoints; }
    void OnUpdate(const qx::Timestep&) override {}

    // The message of a hit by the gadget, null for nitro and ids outside
    // the seven gadgets.
    static const wchar_t* GetMessageForPowerUp(int32_t powerUp);

private:
    PlayerDriverListening m_Listening;
};

}  // namespace driveractions
}  // namespace zarn

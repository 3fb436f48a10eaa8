#pragma once
// Two box cars of a two-player race in one world: the first is the local
// car, sampled by a RaycastDriverMonitor; the second is the remote copy,
// driven by a MultiplayerCarController that hears the loopback session.
// The race clock, the race state and the health are doubles. Header-only:
// the benchmarks share it.
//
//   RemoteCarRig rig;
//   rig.race->clock = 1040;
//   rig.Send(CarStateRecordBuilder().TimeStamp(1000).Bytes());

#include <cstdint>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "../multiplayer/CarStateRecordBuilder.h"
#include "CarRig.h"
#include "ControllerDoubles.h"
#include "zarn/car/damage/IMultiplayerHealth.h"
#include "zarn/car/simulation/IMultiplayerRace.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/multiplayer/car/MultiplayerCarController.h"
#include "zarn/multiplayer/car/RaycastCarSimulator.h"
#include "zarn/multiplayer/car/RaycastDriverMonitor.h"
#include "zarn/multiplayer/records/RaycastCarUpdate.h"
#include "zarn/multiplayer/records/Settings.h"
#include "zarn/track/TrackComponent.h"

namespace cartest {

class FakeMultiplayerRace : public zarn::car::IMultiplayerRace {
public:
    int32_t GetRaceClock() const override { return clock; }
    void SetRaceClock(int32_t milliseconds) override { clock = milliseconds; }
    bool IsInRaceState() const override { return inRace; }

    int32_t clock = 1000;
    bool inRace = true;
};

class RecordingMultiplayerHealth : public zarn::car::IMultiplayerHealth {
public:
    float GetMaxHealth() const override { return maxHealth; }
    void PrepareUpdate(zarn::multiplayer::ScoringState& state) const override { state.health = health; }
    void ApplyUpdate(const zarn::multiplayer::ScoringState& state) override
    {
        applied.push_back(state.health);
        health = state.health;
    }

    float maxHealth = 100.0f;
    float health = 100.0f;
    std::vector<float> applied;
};

struct RemoteCarRig {
    static constexpr int kOpponentPeer = 7;
    static const boost::shared_ptr<multiplayer::Peer>& OpponentPeer() { return mptest::PeerOf(kOpponentPeer); }

    RemoteCarRig()
        : rig(BoxCarOptions(), true, L"t_road_asphalt", 2),
          trackActor(NamedActor(L"track", Vectormath::Aos::Vector3(0.0f))),
          track(Add<zarn::track::TrackComponent>(trackActor)),
          link(boost::make_shared<mptest::LoopbackConnection>(OpponentPeer())),
          race(boost::make_shared<FakeMultiplayerRace>()),
          health(boost::make_shared<RecordingMultiplayerHealth>()),
          gadgets(boost::make_shared<RecordingPowerUpManager>()),
          controller(boost::make_shared<zarn::car::MultiplayerCarController>(
              zarn::multiplayer::Opponent{OpponentPeer()}, link))
    {
        zarn::multiplayer::Settings::GetInstance().Reset();
        // Settle both cars on their wheels.
        rig.Step(30);
        controller->SetRace(race);
        controller->SetHealth(health);
        controller->SetVehicle(RemoteActor());
        controller->SetTrackComponent(track);
        controller->SetPowerUpManager(gadgets);
        controller->SetActive(true);
    }
    ~RemoteCarRig() { zarn::multiplayer::Settings::GetInstance().Reset(); }

    const ActorPtr& LocalActor() const { return rig.CarActors()[0]; }
    const ActorPtr& RemoteActor() const { return rig.CarActors()[1]; }
    zarn::physics::RigidBodyComponent& RemoteBody() { return *On<zarn::physics::RigidBodyComponent>(RemoteActor()); }
    zarn::car::VehicleInputStateComponent& RemoteInputs()
    {
        return *On<zarn::car::VehicleInputStateComponent>(RemoteActor());
    }
    Vectormath::Aos::Vector3 RemotePosition() { return RemoteBody().GetWorldTransform().getTranslation(); }

    // A car-state payload from the opponent, through the loopback.
    void Send(const std::vector<uint8_t>& payload)
    {
        link->Send(nullptr, zarn::multiplayer::RaycastCarUpdate::kPacketType, payload.data(), payload.size(), false);
    }
    void Send(const zarn::multiplayer::RaycastCarUpdate& record)
    {
        std::vector<uint8_t> bytes(zarn::multiplayer::RaycastCarUpdate::kSize);
        zarn::multiplayer::WriteRaycastCarUpdate(record, bytes.data());
        Send(bytes);
    }
    // One fixed step of the race: the clock moves on, then the remote
    // controller steps.
    void StepRace(int32_t milliseconds = 33)
    {
        race->clock += milliseconds;
        controller->Update(milliseconds);
    }

    CarRig rig;
    ActorPtr trackActor;
    qx::componentsold::component_ptr<zarn::track::TrackComponent> track;
    boost::shared_ptr<mptest::LoopbackConnection> link;
    boost::shared_ptr<FakeMultiplayerRace> race;
    boost::shared_ptr<RecordingMultiplayerHealth> health;
    boost::shared_ptr<RecordingPowerUpManager> gadgets;
    boost::shared_ptr<zarn::car::MultiplayerCarController> controller;
};

}  // namespace cartest

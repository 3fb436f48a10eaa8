#pragma once
// Test doubles around the driver actions: a race scene that records the
// events posted to its drivers, a gadget manager and a HUD that record what
// they are given, scripted actions that pay when told, and a rig that puts
// them together with a player car (transform and rigid body) in race.

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/driveractions/DriverAction.h"
#include "zarn/driveractions/DriverActionAccumulative.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/DriverActionPointsRewardedEvent.h"
#include "zarn/driveractions/IActionMessageSink.h"
#include "zarn/event/race/StateChangedEvent.h"
#include "zarn/event/state/InRaceStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"

namespace actiontest {

namespace cs = qx::componentsold;
namespace da = zarn::driveractions;
using ActorPtr = boost::shared_ptr<cs::Actor>;

// An actor with a transform at position and a loose rigid body moving at
// velocity (world axes): what a query measures of a car.
inline ActorPtr CarActor(const wchar_t* name, const Vectormath::Aos::Vector3& position,
                         const Vectormath::Aos::Vector3& velocity = Vectormath::Aos::Vector3(0.0f))
{
    ActorPtr actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->GetTransformComponent()->SetLocalPosition(position);
    const cs::component_ptr<zarn::physics::RigidBodyComponent> body =
        cs::component_ptr_cast<zarn::physics::RigidBodyComponent>(zarn::physics::RigidBodyComponent::Create());
    actor->AddComponent(body);
    body->SetLinearVelocity(velocity);
    return actor;
}

class RecordingScene : public zarn::layers::ZARNScene {
public:
    bool OnEvent(const qx::Event& event) override
    {
        if (const auto* rewarded = dynamic_cast<const da::DriverActionPointsRewardedEvent*>(&event))
            rewardedPoints.push_back(rewarded->GetPoints());
        return ZARNScene::OnEvent(event);
    }
    std::vector<int> rewardedPoints;
};

class RecordingPowerUps : public zarn::powerups::PowerUpManager {
public:
    void DistributePointsForCharge(int points) override { chargedPoints.push_back(points); }
    std::vector<int> chargedPoints;
};

class RecordingMessages : public da::IActionMessageSink {
public:
    struct Message {
        qx::String textID;
        int points;
        bool operator==(const Message& other) const { return textID == other.textID && points == other.points; }
    };
    void PostProfileActionMessage(const qx::String& textID, int points) override
    {
        messages.push_back(Message{textID, points});
    }
    std::vector<Message> messages;
};

// Pays once per call of Pay (at its next update when payInUpdate, at once
// otherwise); counts its updates, resets and race ends.
class ScriptedAction : public da::DriverAction {
public:
    ScriptedAction(const boost::shared_ptr<zarn::layers::ZARNScene>& scene,
                   const boost::shared_ptr<da::DriverActionManager>& manager, const qx::String& name, int points)
        : DriverAction(scene, manager, name, L"MSG_" + name, kDriverActionTypeOther), m_Points(points)
    {
    }
    bool OnEvent(const qx::Event&) override { return false; }
    int GetPointsToAward() override { return m_Points; }
    void OnUpdate(const qx::Timestep&) override
    {
        ++updates;
        if (m_PayInUpdate) {
            m_PayInUpdate = false;
            OnActionTrigger();
        }
        if (onUpdate)
            onUpdate();
    }
    void OnReset() override
    {
        DriverAction::OnReset();
        ++resets;
    }
    void PayInNextUpdate() { m_PayInUpdate = true; }

    using DriverAction::GetPlayer;
    using DriverAction::GetPlayerActor;

    int updates = 0;
    int resets = 0;
    std::function<void()> onUpdate;

private:
    int m_Points;
    bool m_PayInUpdate = false;
};

// A lasting feat of pointsPerInterval every interval seconds while running.
class ScriptedFeat : public da::DriverActionAccumulative {
public:
    ScriptedFeat(const boost::shared_ptr<zarn::layers::ZARNScene>& scene,
                 const boost::shared_ptr<da::DriverActionManager>& manager, const qx::String& name,
                 int pointsPerInterval, float interval)
        : DriverActionAccumulative(scene, manager, name, L"MSG_" + name, kDriverActionTypeOther),
          m_Points(pointsPerInterval),
          m_Interval(interval)
    {
    }
    bool OnEvent(const qx::Event&) override { return false; }
    int GetPointsToAward() override { return m_Points; }
    float GetPointsIterationTime() override { return m_Interval; }
    bool IsNitroAction() const override { return nitro; }
    bool IsHandbrakeAction() const override { return handbrake; }

    bool nitro = false;
    bool handbrake = false;

private:
    int m_Points;
    float m_Interval;
};

// A race scene with a player car, its recording gadget manager, the
// manager with a recording HUD, in race.
struct ActionRig {
    ActionRig()
        : scene(boost::make_shared<RecordingScene>()),
          playerActor(CarActor(L"player", Vectormath::Aos::Vector3(0.0f))),
          player(boost::make_shared<zarn::car::RaycastDriver>(playerActor)),
          powerUps(boost::make_shared<RecordingPowerUps>()),
          messages(boost::make_shared<RecordingMessages>()),
          manager(boost::make_shared<da::DriverActionManager>(scene)),
          states(boost::make_shared<cs::Actor>(L"states"))
    {
        player->SetPowerUpManager(powerUps);
        scene->SetPlayer(player);
        manager->SetMessageSink(messages);
        EnterState(zarn::event::state::InRaceStateComponent::Create());
    }

    // Posts the race-state change to the given state (kept on an actor of
    // the rig); an empty handle for the end of the sequence.
    void EnterState(const cs::component_ptr<cs::Component>& state)
    {
        zarn::event::RaceStateChangedEvent::StatePtr current;
        if (state) {
            states->AddComponent(state);
            current = cs::component_ptr_cast<zarn::event::RaceStateComponent>(state);
        }
        manager->OnEvent(zarn::event::RaceStateChangedEvent(zarn::event::RaceStateChangedEvent::StatePtr(), current));
    }

    boost::shared_ptr<ScriptedAction> Action(const qx::String& name, int points)
    {
        const boost::shared_ptr<ScriptedAction> action = boost::make_shared<ScriptedAction>(scene, manager, name, points);
        manager->AddDriverAction(action);
        return action;
    }

    boost::shared_ptr<ScriptedFeat> Feat(const qx::String& name, int points, float interval)
    {
        const boost::shared_ptr<ScriptedFeat> feat = boost::make_shared<ScriptedFeat>(scene, manager, name, points, interval);
        manager->AddDriverAction(feat);
        return feat;
    }

    // Frames of ms milliseconds.
    void Run(int frames, int ms)
    {
        for (int i = 0; i < frames; ++i)
            manager->OnUpdate(qx::Timestep(ms));
    }

    boost::shared_ptr<RecordingScene> scene;
    ActorPtr playerActor;
    boost::shared_ptr<zarn::car::RaycastDriver> player;
    boost::shared_ptr<RecordingPowerUps> powerUps;
    boost::shared_ptr<RecordingMessages> messages;
    boost::shared_ptr<da::DriverActionManager> manager;
    ActorPtr states;
};

}  // namespace actiontest

#pragma once
// The tutorial's test rig: a test mode that owns a tutorial state the way a
// pursuit mode does (made in code on a child actor, run after the intro,
// its complete callback the mode's OnTutorialComplete), a HUD of its own,
// the local driver's car with its input component, its player controller
// and its gadgets (nitro and jammer), the driver actions the tutorial
// switches, and a TutorialWorld standing in for the options, progression,
// save and usage events. Everything the tutorial asks of the world lands in
// one journal, in order.
//
// A Player scripts the input: what it does at each fixed step, seen from
// the sub-state the tutorial is in.

#include <functional>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../../driveractions/DriverActionDoubles.h"
#include "../../powerups/GadgetDoubles.h"
#include "../TestRaceComponent.h"
#include "qx/Event.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "../../layers/HUDWatches.h"
#include "../../layers/RecordingHUDLayer.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"

namespace tutorialtest {

namespace cs = qx::componentsold;
using zarn::event::state::TutorialStateComponent;

inline std::string Narrow(const qx::String& text)
{
    return std::string(text.begin(), text.end());
}

// The options, the progression, the save and the usage events as the
// tutorial sees them.
struct TutorialWorld {
    struct UsageEvent {
        int32_t id;
        int32_t value;
        qx::String label;
    };

    bool autoAccelerate = false;
    bool pending = true;
    bool complete = false;
    float steeringThreshold = TutorialStateComponent::kDefaultSteeringThreshold;
    float handbrakeSpeed = TutorialStateComponent::kDefaultHandbrakeSpeed;
    float playerSpeed = 50.0f;
    boost::shared_ptr<zarn::driveractions::DriverActionManager> actions;

    std::vector<UsageEvent> usage;
    // The progression's tutorial mark as each save wrote it.
    std::vector<bool> saved;
    std::vector<std::string> journal;
    std::function<void()> onSave;

    int IndexOf(const std::string& entry) const
    {
        for (size_t i = 0; i < journal.size(); ++i)
            if (journal[i] == entry)
                return static_cast<int>(i);
        return -1;
    }
    int Count(const std::string& entry) const
    {
        int count = 0;
        for (const std::string& line : journal)
            count += line == entry ? 1 : 0;
        return count;
    }

    TutorialStateComponent::TutorialServices Services()
    {
        TutorialStateComponent::TutorialServices services;
        services.m_IsAutoAccelerateOn = [this]() { return autoAccelerate; };
        services.m_IsTutorialPending = [this]() { return pending; };
        services.m_ClearTutorialPending = [this]() {
            journal.push_back("clear pending");
            pending = false;
        };
        services.m_SetTutorialComplete = [this](bool value) {
            journal.push_back(value ? "complete" : "not complete");
            complete = value;
        };
        services.m_Save = [this]() {
            journal.push_back("save");
            saved.push_back(complete);
            if (onSave)
                onSave();
        };
        services.m_LogUsageEvent = [this](int32_t id, int32_t value, const qx::String& label) {
            journal.push_back("usage " + std::to_string(id));
            usage.push_back(UsageEvent{id, value, label});
        };
        services.m_GetDriverActionManager = [this]() { return actions; };
        services.m_GetSteeringThreshold = [this]() { return steeringThreshold; };
        services.m_GetHandbrakeSpeed = [this]() { return handbrakeSpeed; };
        services.m_GetPlayerAverageSpeed = [this]() { return playerSpeed; };
        return services;
    }
};

// Real gadget slots (their states show the tutorial's switches); whether
// the nitro burns is the script's.
class TutorialGadgets : public zarn::powerups::PowerUpManager {
public:
    bool IsPowerUpActive(zarn::powerups::PowerUpID id) const override
    {
        return id == zarn::powerups::Nitro ? nitroBurning : PowerUpManager::IsPowerUpActive(id);
    }
    bool nitroBurning = false;
};

// A mode that owns the tutorial as the pursuit modes do.
class TutorialMode : public racetest::TestRaceComponent {
public:
    void BuildTutorial(racetest::RaceRecorder& recorder, TutorialWorld& world)
    {
        tutorial = CreatePlaceholderState<TutorialStateComponent>();
        tutorial->SetServices(recorder.StateServices(this));
        tutorial->SetTutorialServices(world.Services());
        tutorial->SetOnCompleteCallback(boost::bind(&TutorialMode::OnTutorialComplete, this));
        m_World = &world;
    }
    void OnIntroComplete() override
    {
        RaceComponent::OnIntroComplete();
        ++introCompletes;
        SetNextState(tutorial);
        AdvanceState(false);
    }
    void OnTutorialComplete()
    {
        ++tutorialCompletes;
        if (m_World)
            m_World->journal.push_back("callback");
        SetNextState(inRace);
        AdvanceState(false);
    }
    // A restart runs the tutorial again from the intro.
    void OnReset() override
    {
        TestRaceComponent::OnReset();
        if (tutorial)
            tutorial->Reset();
    }
    bool HasTutorialState() const override { return static_cast<bool>(tutorial); }

    cs::component_ptr<TutorialStateComponent> tutorial;
    int tutorialCompletes = 0;

private:
    TutorialWorld* m_World = nullptr;
};

// What the player does at one fixed step of the given sub-state.
struct Player {
    float throttle = 1.0f;
    float brake = 1.0f;
    float steering = 9.0f;
    // Steps the nitro burns once fired.
    int nitroSteps = 10;
    bool handbrakeTurns = true;
    // Only once the prompt has come in, as a player reads it first.
    bool waitForPrompt = true;
};

struct TutorialRig {
    static constexpr int kStepMilliseconds = 33;

    explicit TutorialRig(bool localIsCop = false)
        : actor(boost::make_shared<cs::Actor>(L"race")),
          race(new TutorialMode()),
          car(boost::make_shared<cs::Actor>(L"car")),
          gadgets(boost::make_shared<TutorialGadgets>()),
          controller(boost::make_shared<zarn::car::PlayerCarController>())
    {
        actor->AddComponent(cs::component_ptr<cs::Component>(race));
        race->UseRecorder(recorder);
        zarn::event::RaceComponent::Services services = race->GetServices();
        services.m_GetHUD = [this]() { return &hud; };
        race->SetServices(services);
        race->AddDrivers(2, localIsCop);
        race->BuildStates();
        race->BuildTutorial(recorder, world);

        inputs = cs::component_ptr_cast<zarn::car::VehicleInputStateComponent>(
            zarn::car::VehicleInputStateComponent::Create());
        car->AddComponent(inputs);
        Local()->SetVehicleActor(car);
        Local()->SetRaceController(controller);
        Local()->SetPowerUpManager(gadgets);
        nitro = gadgettest::GiveGadget(*Local(), boost::make_shared<gadgettest::RecordingGadget>(zarn::powerups::Nitro));
        jammer =
            gadgettest::GiveGadget(*Local(), boost::make_shared<gadgettest::RecordingGadget>(zarn::powerups::Jammer));

        world.actions = boost::make_shared<zarn::driveractions::DriverActionManager>(
            boost::shared_ptr<zarn::layers::ZARNScene>());
        nitroAction = Feat(L"nitro");
        nitroAction->nitro = true;
        handbrakeAction = Feat(L"handbrake");
        handbrakeAction->handbrake = true;
        plainAction = Feat(L"drift");
    }

    boost::shared_ptr<zarn::car::RaycastDriver> Local() const
    {
        return boost::dynamic_pointer_cast<zarn::car::RaycastDriver>(race->GetDrivers()[0]);
    }
    TutorialStateComponent& Tutorial() const { return *race->tutorial; }
    int SubState() const { return race->tutorial->GetCurrentSubState(); }
    bool PromptAnimating() const { return hud.GetTutorialHUD().IsTutorialTextAnimating(); }

    // The intro ends: the mode makes the tutorial current.
    void Begin()
    {
        race->Begin();
        race->intro->Finish();
    }
    // The race restarts in place and its intro ends again.
    void Restart()
    {
        race->Reset();
        nitroFired = false;
        nitroStepsLeft = 0;
        gadgets->nitroBurning = false;
        held.clear();
        quietSeconds = 0.0f;
        Begin();
    }

    // One fixed step of the race, then the HUD's frame update (the prompt's
    // animation clock). Counts the step's time toward the sub-state when no
    // prompt animated as the step began.
    void Step(int milliseconds = kStepMilliseconds)
    {
        const int before = SubState();
        if (!PromptAnimating())
            quietSeconds += static_cast<float>(milliseconds) * 0.001f;
        race->FixedUpdate(qx::Timestep(milliseconds));
        overlay.Look(hud.GetTutorialHUD());
        warnings.Look(hud.IsWarningMessageDrawn(), hud.GetWarningMessage());
        hud.OnUpdate(qx::Timestep(milliseconds));
        if (SubState() != before) {
            held.push_back(quietSeconds);
            quietSeconds = 0.0f;
        }
    }

    // The player's input for the step about to run.
    void Act(const Player& player)
    {
        const int sub = SubState();
        const bool reading = player.waitForPrompt && PromptAnimating();
        inputs->ResetInput();
        if (reading)
            return;
        if (sub == TutorialStateComponent::kAccelerate)
            inputs->SetInput(zarn::car::VehicleInputStateComponent::kThrottle, player.throttle);
        if (sub == TutorialStateComponent::kSteer)
            Steer(player.steering);
        if (sub == TutorialStateComponent::kBrake)
            inputs->SetInput(zarn::car::VehicleInputStateComponent::kBrake, player.brake);
        // The player can fire only what the tutorial has switched on.
        if (sub == TutorialStateComponent::kNitro && nitro->GetState() != zarn::powerups::PowerUpState::TutorialDisabled) {
            if (!nitroFired && player.nitroSteps > 0) {
                nitroFired = true;
                nitroStepsLeft = player.nitroSteps;
            }
            gadgets->nitroBurning = nitroStepsLeft > 0;
            if (nitroStepsLeft > 0)
                --nitroStepsLeft;
        }
        if (sub == TutorialStateComponent::kHandbrakeTurn && player.handbrakeTurns && handbrakeAction->IsEnabled())
            HandbrakeTurn();
    }

    // Steps with the player's input until the tutorial has finished, or
    // for at most the given number of steps. True when it finished.
    bool Play(const Player& player, int maxSteps = 2000)
    {
        for (int i = 0; i < maxSteps && !Tutorial().IsFinished(); ++i) {
            Act(player);
            Step();
        }
        return Tutorial().IsFinished();
    }
    // Steps until the sub-state is reached (or maxSteps); true when it was.
    bool PlayUntil(int subState, const Player& player, int maxSteps = 2000)
    {
        for (int i = 0; i < maxSteps && SubState() != subState; ++i) {
            Act(player);
            Step();
        }
        return SubState() == subState;
    }
    // Steps without input until the prompt has come in.
    void WaitForPrompt()
    {
        for (int i = 0; i < 100 && PromptAnimating(); ++i)
            Step();
    }

    void Steer(float value) { controller->OnEvent(zarn::car::SteeringEvent(value)); }
    void HandbrakeTurn() { Local()->PostEvent(qx::Event(TutorialStateComponent::kHandbrakeTurnEvent)); }

    boost::shared_ptr<actiontest::ScriptedFeat> Feat(const wchar_t* name)
    {
        const boost::shared_ptr<actiontest::ScriptedFeat> feat = boost::make_shared<actiontest::ScriptedFeat>(
            boost::shared_ptr<zarn::layers::ZARNScene>(), world.actions, qx::String(name), 10, 1.0f);
        world.actions->AddDriverAction(feat);
        return feat;
    }

    // What the tutorial overlay showed, in order (HUDWatches.h).
    const std::vector<std::string>& OverlayCalls() const { return overlay.Seen(); }

    // The HUD and the world outlive the race that reaches them.
    zarn::layers::RecordingHUDLayer hud;
    // The overlay and the warning line as the player saw them, after each
    // step.
    zarntest::OverlayWatch overlay;
    zarntest::WarningWatch warnings;
    TutorialWorld world;
    racetest::RaceRecorder recorder;
    boost::shared_ptr<cs::Actor> actor;
    TutorialMode* race;
    boost::shared_ptr<cs::Actor> car;
    boost::shared_ptr<TutorialGadgets> gadgets;
    boost::shared_ptr<zarn::car::PlayerCarController> controller;
    cs::component_ptr<zarn::car::VehicleInputStateComponent> inputs;
    boost::shared_ptr<zarn::powerups::PowerUpState> nitro;
    boost::shared_ptr<zarn::powerups::PowerUpState> jammer;
    boost::shared_ptr<actiontest::ScriptedFeat> nitroAction;
    boost::shared_ptr<actiontest::ScriptedFeat> handbrakeAction;
    boost::shared_ptr<actiontest::ScriptedFeat> plainAction;

    // Seconds each finished sub-state held without an animating prompt.
    std::vector<float> held;
    float quietSeconds = 0.0f;
    bool nitroFired = false;
    int nitroStepsLeft = 0;
};

}  // namespace tutorialtest

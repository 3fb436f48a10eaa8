#pragma once
// A chase mode for tests, until the real chase modes land: its cop and its
// leave-patrol answer are whatever the test sets, and it makes an in-race
// state and one other state so a test can switch the race between them.

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "TestRaceComponent.h"
#include "qx/componentsold/Actor.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/chase/InterceptorBaseComponent.h"
#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"

namespace racetest {

// A state that never ends by itself; stands for the chase's outro.
class IdleState : public zarn::event::RaceStateComponent {
public:
    static const qx::componentsold::ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<IdleState>(L"TestIdleState",
                                                                 zarn::event::RaceStateComponent::Type(), nullptr,
                                                                 nullptr);
    }
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }
};

class TestChaseComponent : public zarn::event::InterceptorBaseComponent {
public:
    static const qx::componentsold::ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<TestChaseComponent>(
            L"TestChaseComponent", zarn::event::InterceptorBaseComponent::Type(), &Create,
            &RaceComponent::Deserialize);
    }
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create()
    {
        return qx::componentsold::component_ptr<qx::componentsold::Component>(new TestChaseComponent());
    }

    boost::shared_ptr<zarn::car::RaycastDriver> GetCop() const override { return cop; }
    bool ChopperShouldLeavePatrol() const override { return leavePatrol; }

    void PrepareMultiplayerUpdate(zarn::multiplayer::RaceUpdate&) override {}
    void ApplyMultiplayerUpdate(const zarn::multiplayer::RaceUpdate&, const qx::Timestep&) override {}

    // The in-race state and the idle one, below this component's actor,
    // reaching the world only through the recorder.
    void BuildStates(RaceRecorder& recorder)
    {
        SetServices(recorder.RaceServices());
        inRace = CreatePlaceholderState<zarn::event::state::InRaceStateComponent>();
        idle = CreatePlaceholderState<IdleState>(nullptr, new IdleState());
        SetInRaceState(inRace);
        inRace->SetServices(recorder.StateServices(this));
        idle->SetServices(recorder.StateServices(this));
    }
    void SwitchTo(const StatePtr& state)
    {
        SetNextState(state);
        AdvanceState(false);
    }

    using RaceComponent::SetLocalDriver;

    boost::shared_ptr<zarn::car::RaycastDriver> cop;
    bool leavePatrol = false;
    qx::componentsold::component_ptr<zarn::event::state::InRaceStateComponent> inRace;
    qx::componentsold::component_ptr<IdleState> idle;
};

// The chase on its own actor, which owns it.
struct ChaseRig {
    ChaseRig() : actor(boost::make_shared<qx::componentsold::Actor>(L"chase")), chase(new TestChaseComponent())
    {
        actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(chase));
        chase->BuildStates(recorder);
    }

    // The recorder outlives the chase.
    RaceRecorder recorder;
    boost::shared_ptr<qx::componentsold::Actor> actor;
    TestChaseComponent* chase;
};

}  // namespace racetest

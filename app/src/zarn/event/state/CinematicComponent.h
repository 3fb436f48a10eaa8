#pragma once
// One step of a cinematic state: a component placed on the state's actor or
// below it in the event's scene. The state gathers its steps on every
// activation, hands each of them itself as owner, steps the unfinished ones
// every frame and fixed step and ends once all of them have finished. Each
// step has its own end condition (Finish) and its own complete callback.
//
// Game thread only. The owner is valid while its state runs and is not
// owned; the actor owns the component.

#include <boost/function.hpp>

#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"

namespace zarn {
namespace event {
namespace state {

class CinematicStateComponent;

class CinematicComponent : public qx::componentsold::Component {
public:
    typedef boost::function<void()> CompleteCallback;

    CinematicComponent();
    ~CinematicComponent() override;

    // "CinematicComponent", under the plain component type; data never
    // makes the base itself.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    virtual void SetOwner(CinematicStateComponent* owner) { m_Owner = owner; }
    virtual CinematicStateComponent* GetOwner() const { return m_Owner; }
    virtual bool IsFinished() const { return m_Finished; }
    // Sets finished, then OnFinish, then the complete callback.
    virtual void Finish();
    // An empty function clears the callback.
    virtual void SetOnCompleteCallback(const CompleteCallback& callback) { m_OnComplete = callback; }
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // Clears finished and nothing else.
    virtual void OnReset() { m_Finished = false; }
    virtual void OnFixedUpdate(const qx::Timestep&) {}
    virtual void OnFrameUpdate(const qx::Timestep&) {}
    virtual void OnFinish() {}
    // How long the step runs from its activation; the state's duration is
    // the longest of its steps.
    virtual float GetDurationSecs() const { return 0.0f; }

private:
    CinematicStateComponent* m_Owner;
    bool m_Finished;
    CompleteCallback m_OnComplete;
};

}  // namespace state
}  // namespace event
}  // namespace zarn

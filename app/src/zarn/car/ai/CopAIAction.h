#pragma once
// One manoeuvre of a computer-driven police car (pursue, bash, spike strip,
// roadblock, EMP, block). The action manager starts one at a time, steps
// it until it reports it is done and then chooses the next. A running
// action shapes the car's driving through the rubber-banding offset it
// reports (the police car holds position -R relative to its target) and,
// optionally, a lateral offset for the steering assist.
//
// Actions are held by shared pointers made with boost::make_shared of the
// concrete class: the base has no virtual destructor, so the pointer's
// deleter must know the concrete type.
//
// Game thread only, inside the police controller's update.

#include "qx/Timestep.h"

namespace zarn {
namespace car {

class CopAIActionManager;
class ICopAIActionHost;

class CopAIAction {
public:
    enum State {
        StateIdle = 0,
        StateRunning = 1,
        StateFinished = 2,
    };

    CopAIAction() {}
    CopAIAction(const CopAIAction&) = delete;
    CopAIAction& operator=(const CopAIAction&) = delete;

    void OnAddedToManager(CopAIActionManager* manager) { m_Manager = manager; }
    bool CanStart() { return OnCanStart(); }
    void Start();
    void Update(const qx::Timestep& step);
    void Cancel();
    void AcknowledgeFinished();
    // True when the offset was written.
    bool CalculateLateralOffsetPreTraffic(float& offset) { return OnCalculateLateralOffsetPreTraffic(offset); }
    bool CalculateLateralOffsetPostTraffic(float& offset) { return OnCalculateLateralOffsetPostTraffic(offset); }
    float CalculateRubberBandingOffset() { return OnCalculateRubberBandingOffset(); }

    // Stored by the manager; reaches the difficulty hook from there.
    void SetDifficulty(float difficulty) { OnSetDifficulty(difficulty); }

    int GetState() const { return m_State; }
    float GetElapsed() const { return m_Elapsed; }
    CopAIActionManager* GetManager() const { return m_Manager; }
    // The manager's police controller, or null before the action is added.
    ICopAIActionHost* GetHost() const;

protected:
    ~CopAIAction() {}

    virtual void OnSetDifficulty(float /*difficulty*/) {}
    virtual bool OnCanStart() { return true; }
    virtual void OnStart() {}
    // True when the action is done.
    virtual bool OnUpdate(const qx::Timestep& step) = 0;
    virtual void OnCancelled() {}
    virtual void OnFinished() {}
    virtual bool OnCalculateLateralOffsetPreTraffic(float& /*offset*/) { return false; }
    virtual bool OnCalculateLateralOffsetPostTraffic(float& /*offset*/) { return false; }
    virtual float OnCalculateRubberBandingOffset() { return 0.0f; }

private:
    CopAIActionManager* m_Manager = nullptr;
    int m_State = StateIdle;
    float m_Elapsed = 0.0f;
};

}  // namespace car
}  // namespace zarn

#pragma once
// A feat that lasts (a drift, a grind, nitro): while it runs it banks points
// at a fixed interval, each interval keeping the combo alive, and it pays
// the banked points once when it ends (or when the race ends first).
// Derived actions call OnBeginAction and OnEndAction, and call this
// OnUpdate at the end of their own.
//
// Game thread only.

#include "zarn/driveractions/DriverAction.h"

namespace zarn {
namespace driveractions {

class DriverActionAccumulative : public DriverAction {
public:
    using DriverAction::DriverAction;

    // Settles a feat still running.
    void OnRaceEnded() override { OnEndAction(); }
    bool IsAccumulative() override { return true; }
    int GetDisplayPoints() override { return m_AccumulatedPoints; }
    // While running: advances the clocks and banks at most one interval.
    void OnUpdate(const qx::Timestep& step) override;

    // Seconds between two interval payments.
    virtual float GetPointsIterationTime() { return 1.0f; }
    // Starts the feat unless it runs already.
    virtual void OnBeginAction();
    // Ends a running feat and pays what it banked (nothing when that is 0).
    virtual void OnEndAction();

    float GetElapsedTime() const { return m_ElapsedTime; }
    float GetIterationTimer() const { return m_IterationTimer; }
    int32_t GetAccumulatedPoints() const { return m_AccumulatedPoints; }

private:
    float m_ElapsedTime = 0.0f;
    float m_IterationTimer = 0.0f;
    int32_t m_AccumulatedPoints = 0;
};

}  // namespace driveractions
}  // namespace zarn

#pragma once
// The six manoeuvres of a computer-driven police car, registered by the
// police controller under the manager's ids 0 to 5. Distances are the
// controller's signed main-path distance to its target (positive when the
// police car is ahead); R, the rubber-banding offset, asks the car to hold
// position -R relative to the target. Difficulty values blend Easy + d x
// (Hard - Easy) and are copied when the difficulty is set.
//
// Game thread only, inside the police controller's update.

#include <boost/weak_ptr.hpp>

#include "qx/IEventListener.h"
#include "zarn/car/ai/CopAIAction.h"

namespace zarn {
namespace powerups {
class PowerUpManager;
}

namespace car {

class CopAIActionManager;
class Driver;

// Builds the six manoeuvres and adds them under their ids with weight 1.
void AddCopAIActions(CopAIActionManager& manager);
// The weights for a difficulty: each Easy + d x (Hard - Easy) of its
// "AI/Cop/Actions/Weights/..." pair.
void SetCopAIActionWeights(CopAIActionManager& manager, float difficulty);

// Sits a wobbling car length or two ahead of the target for 10 s.
class PursueCopAIAction final : public CopAIAction {
public:
    static constexpr float kBaseLead = 8.5f;       // metres
    static constexpr float kNoiseAmplitude = 2.0f;  // metres
    static constexpr float kLength = 10.0f;         // seconds

    float GetCurrentLead() const { return m_CurrentLead; }

protected:
    void OnStart() override;
    bool OnUpdate(const qx::Timestep& step) override;
    bool OnCalculateLateralOffsetPreTraffic(float& offset) override;
    float OnCalculateRubberBandingOffset() override { return -m_CurrentLead; }

private:
    float m_BaseLead = kBaseLead;
    float m_NoiseAmplitude = kNoiseAmplitude;
    float m_CurrentLead = kBaseLead;
    float m_NoiseTime = 0.0f;
};

// Draws level with the target, lines up beside it and swerves into it.
class BashCopAIAction final : public CopAIAction {
public:
    enum Phase {
        PhaseApproach = 0,
        PhaseLineUp = 1,
        PhaseRam = 2,
    };
    static constexpr float kLength = 30.0f;             // seconds before it gives up
    static constexpr float kLineUpDistance = 10.0f;     // metres
    static constexpr float kLoseDistance = 15.0f;       // metres
    static constexpr float kEarliestRam = 3.0f;         // seconds
    static constexpr float kRamLateralWindow = 5.5f;    // metres
    static constexpr float kRamLength = 1.5f;           // seconds
    static constexpr float kLineUpLateralOffset = 4.0f; // metres beside the target
    static constexpr float kRamLateralOffset = 6.0f;    // metres through the target

    int GetPhase() const { return m_Phase; }
    float GetRamStartTime() const { return m_RamStartTime; }

protected:
    void OnStart() override;
    bool OnUpdate(const qx::Timestep& step) override;
    bool OnCalculateLateralOffsetPreTraffic(float& offset) override;
    float OnCalculateRubberBandingOffset() override;

private:
    int m_Phase = PhaseApproach;
    float m_RamStartTime = 0.0f;
};

// Gets well ahead of the target, aligns with its line and drops the strip.
class SpikeStripCopAIAction final : public CopAIAction {
public:
    enum Phase {
        PhaseGetAhead = 0,
        PhaseAlign = 1,
        PhaseDeployed = 2,
    };
    // A police car farther behind than this does not try, metres.
    static constexpr float kMaxDistanceBehind = 50.0f;

    int GetPhase() const { return m_Phase; }
    float GetLead() const { return m_Lead; }

protected:
    void OnSetDifficulty(float difficulty) override;
    bool OnCanStart() override;
    void OnStart() override;
    bool OnUpdate(const qx::Timestep& step) override;
    bool OnCalculateLateralOffsetPreTraffic(float& offset) override;
    float OnCalculateRubberBandingOffset() override { return -m_Lead; }

private:
    int m_Phase = PhaseGetAhead;
    float m_AlignStartTime = 0.0f;
    float m_Lead = 0.0f;
};

// Drops back and calls a roadblock ahead of the target.
class RoadblockCopAIAction final : public CopAIAction {
public:
    bool IsDeployed() const { return m_Deployed; }
    float GetDistanceBehind() const { return m_DistanceBehind; }

protected:
    void OnSetDifficulty(float difficulty) override;
    bool OnCanStart() override;
    void OnStart() override;
    bool OnUpdate(const qx::Timestep& step) override;
    bool OnCalculateLateralOffsetPreTraffic(float& offset) override;
    float OnCalculateRubberBandingOffset() override { return m_DistanceBehind; }

private:
    bool m_Deployed = false;
    float m_DistanceBehind = 0.0f;
};

// Drops back, fires the EMP and waits for its lock to resolve. It hears
// the police driver's gadget notices while it runs; it never consumes
// them.
class EMPCopAIAction : public CopAIAction, public qx::IEventListener {
public:
    enum Phase {
        PhaseWaiting = 0,
        PhaseFired = 1,
        PhaseResolved = 2,
    };

    // Stops hearing the driver, so that no notice reaches a destroyed
    // action.
    ~EMPCopAIAction() override;

    bool OnEvent(const qx::Event& event) override;

    int GetPhase() const { return m_Phase; }
    float GetDistanceBehind() const { return m_DistanceBehind; }
    bool IsListening() const { return m_ListeningTo != nullptr; }

protected:
    void OnSetDifficulty(float difficulty) override;
    bool OnCanStart() override;
    void OnStart() override;
    bool OnUpdate(const qx::Timestep& step) override;
    void OnCancelled() override { InternalStopListening(); }
    void OnFinished() override { InternalStopListening(); }
    bool OnCalculateLateralOffsetPreTraffic(float& offset) override;
    float OnCalculateRubberBandingOffset() override { return m_DistanceBehind; }

private:
    void InternalStopListening();

    int m_Phase = PhaseWaiting;
    float m_DistanceBehind = 0.0f;
    // The driver heard, reached through its gadget manager: the driver
    // lets go of its manager's owner link when it is destroyed, so a gone
    // driver is never touched.
    Driver* m_ListeningTo = nullptr;
    boost::weak_ptr<powerups::PowerUpManager> m_ListeningThrough;
};

// Sits in front of the target, on its line, for a while.
class BlockCopAIAction final : public CopAIAction {
public:
    // Closer ahead than this share of the lead, the car passes first.
    static constexpr float kPassingShare = 0.95f;

    float GetLead() const { return m_Lead; }
    float GetLength() const { return m_Length; }

protected:
    void OnSetDifficulty(float difficulty) override;
    bool OnUpdate(const qx::Timestep& step) override;
    bool OnCalculateLateralOffsetPreTraffic(float& offset) override;
    float OnCalculateRubberBandingOffset() override { return -m_Lead; }

private:
    float m_Lead = 0.0f;
    float m_Length = 0.0f;
};

}  // namespace car
}  // namespace zarn

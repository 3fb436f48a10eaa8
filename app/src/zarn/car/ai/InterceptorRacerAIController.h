#pragma once
// A computer-driven racer fleeing a police car: it holds its lead over the
// player with its own rubber banding, drifts onto the chasing police car's
// line to block it, fires nitro at the first chance and whenever the
// police car is close, and uses its overdrive, oil slick and jammer
// against the police car.
//
// The police car of the chase is given by the race mode (SetCop); without
// one every police-related decision answers no and the defensive line and
// gadget use do nothing. Owner and thread: as every AI controller.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "zarn/car/ai/AICarController.h"

namespace zarn {
namespace car {

class RaycastDriver;

class InterceptorRacerAIController : public AICarController {
public:
    // The range within which the jammer is worth firing (150 m, squared).
    static constexpr float kJammerRangeSquared = 22500.0f;
    static constexpr float kKphToMetresPerSecond = 0.27778f;

    explicit InterceptorRacerAIController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager);
    InterceptorRacerAIController(const boost::shared_ptr<traffic::TrafficManager>& trafficManager,
                                 const Services& services);

    void SetDifficulty(float difficulty) override;
    float GetTimeUntilNitro() override;

    // The chasing police car; kept weakly.
    void SetCop(const boost::shared_ptr<RaycastDriver>& cop) { m_Cop = cop; }
    boost::shared_ptr<RaycastDriver> GetCop() const { return m_Cop.lock(); }

    bool IsFirstNitroPending() const { return m_FirstNitroPending; }
    bool IsRoadblockSeen() const { return m_RoadblockSeen; }
    bool IsIgnoringRoadblock() const { return m_IgnoreRoadblock; }
    float GetPanicDistance() const { return m_PanicDistance; }
    float GetMatchDistance() const { return m_MatchDistance; }
    float GetRelaxDistance() const { return m_RelaxDistance; }
    float GetRoadblockAvoidChance() const { return m_RoadblockAvoidChance; }
    // Of the last rubber-banding update: the lead's share between the match
    // and relax distances, and the speed limit before its noise (m/s).
    float GetLeadFactor() const { return m_LeadFactor; }
    float GetSpeedLimitBeforeNoise() const { return m_SpeedLimitBeforeNoise; }

    // 0 at or below the low end and 1 above the high end; a band whose two
    // ends are equal steps straight from 0 to 1 instead of dividing by 0.
    static float BandFactor(float value, float low, float high);

protected:
    void OnUpdateRubberBanding(const qx::Timestep& step) override;
    bool ShouldUseNitro() override;
    bool ShouldUpdateNitroTimer() override;
    bool OnUsePowerup() override;
    void OnUpdateEventLogicPreTraffic(const qx::Timestep& step) override;
    void OnUpdateEventLogicPostTraffic(const qx::Timestep& step) override;

private:
    // The police car when it faces the same way as this car.
    bool InternalIsCopClose() const;
    bool InternalIsOwnBoostActive() const;

    boost::weak_ptr<RaycastDriver> m_Cop;
    bool m_FirstNitroPending = true;
    float m_RacerNoiseTime = 0.0f;
    float m_RoadblockAvoidChance = 0.0f;
    bool m_RoadblockSeen = false;
    bool m_IgnoreRoadblock = false;
    float m_PanicDistance = 0.0f;
    float m_MatchDistance = 0.0f;
    float m_RelaxDistance = 0.0f;
    float m_RelaxSpeedScale = 0.0f;
    float m_MinSpeedKph = 0.0f;
    float m_SpeedNoiseStrengthKph = 0.0f;
    float m_BehindAcceleration = 0.0f;
    float m_PanicAcceleration = 0.0f;
    float m_LeadFactor = 0.0f;
    float m_SpeedLimitBeforeNoise = 0.0f;
};

}  // namespace car
}  // namespace zarn

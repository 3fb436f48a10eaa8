/*
 * Drives the six police manoeuvres as small state machines that read the chase through their host
 * and keep their own phase and start times. The manager polls each running manoeuvre: OnUpdate
 * moves the phase on and returns true when the manoeuvre is over, while the lateral and
 * rubber-banding hooks turn the current phase into a place on the road. A lateral hook that
 * returns false asks for no offset. Gadget manoeuvres check that the gadget is free before
 * starting, activate it once in position, then follow its state until it ends. Action objects are
 * reused between runs, so OnStart has to clear what the last run left.
 */
#include "zarn/car/ai/CopAIActions.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "general/math/PerlinNoise.h"
#include "zarn/car/ai/AIDifficultyBlend.h"
#include "zarn/car/ai/CopAIActionManager.h"
#include "zarn/car/ai/ICopAIActionHost.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace car {

namespace {

// Zero, and NaN too, gives 0, so a car exactly on the target's line gets no side at all.
float Sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

const debug::Tweaks& TweaksTable()
{
    return *debug::Tweaks::GetInstance();
}

// Halfway from the steering target to the chased car's line.
float HalfWayToTarget(const ICopAIActionHost& host)
{
    // With steering at 2 and the target at 6 this gives 2 + (6 - 2) x 0.5 = 4.
    const float steering = host.GetSteeringTarget();
    return steering + (host.GetTargetLateralOffset() - steering) * 0.5f;
}

// A missing host or gadget manager counts as not free, so the manoeuvre cannot start. A gadget
// that is already running is ruled out as well, since its activity would later be taken for this
// manoeuvre's own.
bool IsGadgetFree(const ICopAIActionHost* host, powerups::PowerUpID id)
{
    const boost::shared_ptr<powerups::PowerUpManager> gadgets = host ? host->GetCopPowerUps() : nullptr;
    return gadgets && gadgets->CanPowerUpBeActivated(id) && !gadgets->IsPowerUpActive(id);
}

bool IsGadgetActive(const ICopAIActionHost& host, powerups::PowerUpID id)
{
    const boost::shared_ptr<powerups::PowerUpManager> gadgets = host.GetCopPowerUps();
    return gadgets && gadgets->IsPowerUpActive(id);
}

// False covers both a missing manager and a refused activation; the callers end the manoeuvre on
// either instead of trying again at each update.
bool ActivateGadget(const ICopAIActionHost& host, powerups::PowerUpID id)
{
    const boost::shared_ptr<powerups::PowerUpManager> gadgets = host.GetCopPowerUps();
    return gadgets && gadgets->ActivatePowerUp(id);
}

// Where a police car that drops back fires its gadget: past three
// quarters of the distance it means to sit behind.
bool IsFarEnoughBehind(const ICopAIActionHost& host, float distanceBehind)
{
    // The distance is negative while the police car is behind, hence the minus. For a
    // distanceBehind of 40 the gadget fires once the car is more than 30 m back; a car that is
    // ahead gives a negative left side and does not pass.
    return -host.GetDistanceToTarget() > 0.75f * distanceBehind;
}

}  // namespace

void AddCopAIActions(CopAIActionManager& manager)
{
    // A repeated call changes nothing for ids already present, because AddAction keeps their
    // action and weight.
    manager.AddAction(CopAIActionManager::Pursue, boost::make_shared<PursueCopAIAction>(), 1.0f);
    manager.AddAction(CopAIActionManager::Bash, boost::make_shared<BashCopAIAction>(), 1.0f);
    manager.AddAction(CopAIActionManager::SpikeStrip, boost::make_shared<SpikeStripCopAIAction>(), 1.0f);
    manager.AddAction(CopAIActionManager::Roadblock, boost::make_shared<RoadblockCopAIAction>(), 1.0f);
    manager.AddAction(CopAIActionManager::EMP, boost::make_shared<EMPCopAIAction>(), 1.0f);
    manager.AddAction(CopAIActionManager::Block, boost::make_shared<BlockCopAIAction>(), 1.0f);
}

// Call this after AddCopAIActions: SetActionWeight ignores ids that are not present, and an action
// added later would start at weight 1. An easy weight of 1 and a hard one of 3 give 2 at
// difficulty 0.5.
void SetCopAIActionWeights(CopAIActionManager& manager, float difficulty)
{
    const debug::Tweaks& t = TweaksTable();
    const struct {
        int id;
        float easy;
        float hard;
    } weights[] = {
        {CopAIActionManager::Pursue, t.m_AICopActionsWeightsPursueEasy, t.m_AICopActionsWeightsPursueHard},
        {CopAIActionManager::Bash, t.m_AICopActionsWeightsBashEasy, t.m_AICopActionsWeightsBashHard},
        {CopAIActionManager::SpikeStrip, t.m_AICopActionsWeightsSpikeStripEasy, t.m_AICopActionsWeightsSpikeStripHard},
        {CopAIActionManager::Roadblock, t.m_AICopActionsWeightsRoadblockEasy, t.m_AICopActionsWeightsRoadblockHard},
        {CopAIActionManager::EMP, t.m_AICopActionsWeightsEMPEasy, t.m_AICopActionsWeightsEMPHard},
        {CopAIActionManager::Block, t.m_AICopActionsWeightsBlockEasy, t.m_AICopActionsWeightsBlockHard},
    };
    for (const auto& w : weights)
        manager.SetActionWeight(w.id, BlendForDifficulty(w.easy, w.hard, difficulty));
}

// Pursue.

void PursueCopAIAction::OnStart()
{
    // Clears the wobble left by the last run, so that a rubber-banding query made before the first
    // update asks for the plain lead. m_NoiseTime is kept, so the noise carries on from where it
    // stopped instead of repeating the same wobble.
    m_CurrentLead = m_BaseLead;
}

bool PursueCopAIAction::OnUpdate(const qx::Timestep& step)
{
    if (GetElapsed() > kLength)
        return true;
    m_NoiseTime += step.GetSeconds();
    // A noise value of 0.5 gives a lead of 8.5 + 0.5 x 2 = 9.5 m, which the rubber-banding hook
    // hands out as -9.5.
    m_CurrentLead = kBaseLead + general::math::PerlinNoise::Noise1(m_NoiseTime) * m_NoiseAmplitude;
    return false;
}

bool PursueCopAIAction::OnCalculateLateralOffsetPreTraffic(float& offset)
{
    ICopAIActionHost* host = GetHost();
    // The passing line is worked out for the same offset that the rubber banding holds, so the
    // sideways and lengthways goals agree.
    return host && host->CalculatePassingLateralOffset(offset, OnCalculateRubberBandingOffset());
}

// Bash.

void BashCopAIAction::OnStart()
{
    m_Phase = PhaseApproach;
    m_RamStartTime = 0.0f;
}

bool BashCopAIAction::OnUpdate(const qx::Timestep& /*step*/)
{
    const float elapsed = GetElapsed();
    // The limit covers all phases, the ram included: one begun at 29.5 s is cut short just after
    // 30 s instead of lasting its full 1.5 s.
    if (elapsed > kLength)
        return true;
    const ICopAIActionHost* host = GetHost();
    if (!host)
        return true;
    const float distance = host->GetDistanceToTarget();
    switch (m_Phase) {
    case PhaseApproach:
        // Line-up is entered below 10 m and left only above 15 m. The gap between the two keeps a
        // car hovering around 10 m from flipping between phases; at 12 m it stays in whichever
        // phase it has.
        if (std::fabs(distance) < kLineUpDistance)
            m_Phase = PhaseLineUp;
        break;
    case PhaseLineUp: {
        if (std::fabs(distance) > kLoseDistance) {
            m_Phase = PhaseApproach;
            break;
        }
        // Counted from the start of the manoeuvre, not of the line-up, so a car that took longer
        // than 3 s to approach may ram at once.
        if (elapsed < kEarliestRam)
            break;
        const debug::Tweaks& tweaks = TweaksTable();
        const float lateralGap = std::fabs(host->GetTargetLateralOffset() - host->GetOwnLateralOffset());
        // Distances behind are negative, so the bounds are negated. With a minimum of 2 and a
        // maximum of 8, a distance of -5 qualifies, while 0 or +5 does not. The lateral window of
        // 5.5 m leaves room for the 4 m gap that the line-up holds.
        if (-tweaks.m_AICopActionsBashMaxSwerveDistance < distance &&
            distance < -tweaks.m_AICopActionsBashMinSwerveDistance && lateralGap < kRamLateralWindow) {
            m_RamStartTime = elapsed;
            m_Phase = PhaseRam;
        }
        break;
    }
    default:
        // The ram ends on time alone, whether or not it hit: started at 4 s, it is over at the
        // first update from 5.5 s on.
        return elapsed - m_RamStartTime >= kRamLength;
    }
    return false;
}

bool BashCopAIAction::OnCalculateLateralOffsetPreTraffic(float& offset)
{
    const ICopAIActionHost* host = GetHost();
    if (!host || m_Phase == PhaseApproach)
        return false;
    const float target = host->GetTargetLateralOffset();
    const float side = Sign(target - host->GetOwnLateralOffset());
    // The side points from the police car to the target. With the target at 3 and the car at -2 it
    // is +1: lining up aims at 3 - 4 = -1, beside the target on the car's own side, and ramming at
    // 3 + 6 = 9, through the target and beyond it. The side is worked out anew at each call, so it
    // flips once the car crosses the target's line.
    offset = m_Phase == PhaseLineUp ? target - kLineUpLateralOffset * side : target + kRamLateralOffset * side;
    return true;
}

float BashCopAIAction::OnCalculateRubberBandingOffset()
{
    // Read from the tweaks at each call, unlike the offsets that other manoeuvres copy when the
    // difficulty is set.
    return TweaksTable().m_AICopActionsBashRubberBandingOffset;
}

// Spike strip.

void SpikeStripCopAIAction::OnSetDifficulty(float difficulty)
{
    const debug::Tweaks& tweaks = TweaksTable();
    m_Lead = BlendForDifficulty(tweaks.m_AICopActionsSpikeStripEasyRubberBandingOffset,
                                tweaks.m_AICopActionsSpikeStripHardRubberBandingOffset, difficulty);
}

bool SpikeStripCopAIAction::OnCanStart()
{
    const ICopAIActionHost* host = GetHost();
    // Being ahead by any distance passes the first test; behind, -50 m still passes and -51 m does
    // not. The host is tested first because the later terms use it.
    return host && host->GetDistanceToTarget() >= -kMaxDistanceBehind && IsGadgetFree(host, powerups::SpikeStrip) &&
           host->IsTargetFacingSameWay();
}

void SpikeStripCopAIAction::OnStart()
{
    m_Phase = PhaseGetAhead;
    m_AlignStartTime = 0.0f;
}

bool SpikeStripCopAIAction::OnUpdate(const qx::Timestep& /*step*/)
{
    const ICopAIActionHost* host = GetHost();
    if (!host)
        return true;
    switch (m_Phase) {
    case PhaseGetAhead:
        // With a lead of 40 m, aligning begins past 30 m ahead, without waiting for the full lead
        // that the rubber banding aims for.
        if (host->GetDistanceToTarget() > 0.75f * m_Lead) {
            m_Phase = PhaseAlign;
            m_AlignStartTime = GetElapsed();
        }
        return false;
    case PhaseAlign:
        // GetElapsed counts from the start of the manoeuvre, so the time spent aligning is
        // measured against the moment this phase began.
        if (GetElapsed() - m_AlignStartTime < TweaksTable().m_AICopActionsSpikeStripLateralAligningLength)
            return false;
        if (!ActivateGadget(*host, powerups::SpikeStrip))
            return true;
        m_Phase = PhaseDeployed;
        return false;
    default:
        // A strip called off (a cinematic, a lost target) never reports
        // itself deployed: waiting for that would strand the car here.
        return host->IsSpikeStripDeployed() || !IsGadgetActive(*host, powerups::SpikeStrip);
    }
}

bool SpikeStripCopAIAction::OnCalculateLateralOffsetPreTraffic(float& offset)
{
    ICopAIActionHost* host = GetHost();
    if (!host)
        return false;
    // The car first passes the target, then moves towards its line so that the strip lands in
    // front of it; once the strip is down it asks for no offset.
    if (m_Phase == PhaseGetAhead)
        return host->CalculatePassingLateralOffset(offset, OnCalculateRubberBandingOffset());
    if (m_Phase == PhaseAlign) {
        offset = HalfWayToTarget(*host);
        return true;
    }
    return false;
}

// Roadblock.

void RoadblockCopAIAction::OnSetDifficulty(float difficulty)
{
    const debug::Tweaks& tweaks = TweaksTable();
    m_DistanceBehind = BlendForDifficulty(tweaks.m_AICopActionsRoadblockEasyRubberBandingOffset,
                                          tweaks.m_AICopActionsRoadblockHardRubberBandingOffset, difficulty);
}

bool RoadblockCopAIAction::OnCanStart()
{
    return IsGadgetFree(GetHost(), powerups::Roadblock);
}

void RoadblockCopAIAction::OnStart()
{
    m_Deployed = false;
}

bool RoadblockCopAIAction::OnUpdate(const qx::Timestep& /*step*/)
{
    const ICopAIActionHost* host = GetHost();
    if (!host)
        return true;
    // The manoeuvre lasts as long as the gadget is active, so a roadblock that is called off ends
    // it too.
    if (m_Deployed)
        return !IsGadgetActive(*host, powerups::Roadblock);
    if (IsFarEnoughBehind(*host, m_DistanceBehind)) {
        if (!ActivateGadget(*host, powerups::Roadblock))
            return true;
        m_Deployed = true;
    }
    return false;
}

bool RoadblockCopAIAction::OnCalculateLateralOffsetPreTraffic(float& offset)
{
    ICopAIActionHost* host = GetHost();
    // The passing line is wanted only while dropping back; after deployment the car asks for no
    // offset but keeps its distance behind.
    return host && !m_Deployed && host->CalculatePassingLateralOffset(offset, OnCalculateRubberBandingOffset());
}

// EMP.

EMPCopAIAction::~EMPCopAIAction()
{
    InternalStopListening();
}

bool EMPCopAIAction::OnEvent(const qx::Event& event)
{
    // Notices that arrive outside a run are ignored, so they cannot change the phase.
    if (!m_ListeningTo)
        return false;
    const auto* success = dynamic_cast<const powerups::PowerUpSuccessEvent*>(&event);
    const auto* failure = dynamic_cast<const powerups::PowerUpFailureEvent*>(&event);
    // Both casts give null for other kinds of event, and -1 then stands for no gadget. Success and
    // failure count alike, since either settles the lock; the next OnUpdate sees the phase and
    // ends the manoeuvre.
    const int32_t powerUp = success ? success->GetPowerUp() : (failure ? failure->GetPowerUp() : -1);
    if (powerUp == powerups::EMP)
        m_Phase = PhaseResolved;
    return false;
}

void EMPCopAIAction::OnSetDifficulty(float difficulty)
{
    const debug::Tweaks& tweaks = TweaksTable();
    m_DistanceBehind = BlendForDifficulty(tweaks.m_AICopActionsEMPEasyRubberBandingOffset,
                                          tweaks.m_AICopActionsEMPHardRubberBandingOffset, difficulty);
}

bool EMPCopAIAction::OnCanStart()
{
    return IsGadgetFree(GetHost(), powerups::EMP);
}

void EMPCopAIAction::OnStart()
{
    m_Phase = PhaseWaiting;
    // Drops a registration left from an earlier run before adding a new one, so that this action
    // is not registered twice.
    InternalStopListening();
    const ICopAIActionHost* host = GetHost();
    const boost::shared_ptr<powerups::PowerUpManager> gadgets = host ? host->GetCopPowerUps() : nullptr;
    if (gadgets && gadgets->GetOwner()) {
        m_ListeningTo = gadgets->GetOwner();
        m_ListeningThrough = gadgets;
        m_ListeningTo->AddEventListener(this);
    }
}

bool EMPCopAIAction::OnUpdate(const qx::Timestep& /*step*/)
{
    const ICopAIActionHost* host = GetHost();
    if (!host || m_Phase == PhaseResolved)
        return true;
    if (m_Phase == PhaseFired)
        // A lock called off (a cinematic, a lost target) reports neither
        // success nor failure: waiting for that would strand the car here.
        return !IsGadgetActive(*host, powerups::EMP);
    if (IsFarEnoughBehind(*host, m_DistanceBehind)) {
        if (!ActivateGadget(*host, powerups::EMP))
            return true;
        // The notice of the outcome may have come inside the activation.
        if (m_Phase == PhaseWaiting)
            m_Phase = PhaseFired;
    }
    return false;
}

bool EMPCopAIAction::OnCalculateLateralOffsetPreTraffic(float& offset)
{
    ICopAIActionHost* host = GetHost();
    return host && m_Phase == PhaseWaiting &&
           host->CalculatePassingLateralOffset(offset, OnCalculateRubberBandingOffset());
}

void EMPCopAIAction::InternalStopListening()
{
    // The members are cleared first, which makes repeated calls harmless: OnStart, OnCancelled,
    // OnFinished and the destructor all come here. The stored driver pointer is only compared
    // until the live manager confirms that it is still the owner, and only then is it used.
    Driver* driver = m_ListeningTo;
    m_ListeningTo = nullptr;
    const boost::shared_ptr<powerups::PowerUpManager> gadgets = m_ListeningThrough.lock();
    m_ListeningThrough.reset();
    if (driver && gadgets && gadgets->GetOwner() == driver)
        driver->RemoveEventListener(this);
}

// Block.

void BlockCopAIAction::OnSetDifficulty(float difficulty)
{
    const debug::Tweaks& tweaks = TweaksTable();
    m_Lead = BlendForDifficulty(tweaks.m_AICopActionsBlockEasyRubberBandingOffset,
                                tweaks.m_AICopActionsBlockHardRubberBandingOffset, difficulty);
    m_Length =
        BlendForDifficulty(tweaks.m_AICopActionsBlockEasyLength, tweaks.m_AICopActionsBlockHardLEngth, difficulty);
}

bool BlockCopAIAction::OnUpdate(const qx::Timestep& /*step*/)
{
    // There are no phases here, so time alone ends the block: with a length of 8 s it is over at
    // the first update past 8 s.
    return GetElapsed() > m_Length;
}

bool BlockCopAIAction::OnCalculateLateralOffsetPreTraffic(float& offset)
{
    ICopAIActionHost* host = GetHost();
    if (!host)
        return false;
    if (host->GetDistanceToTarget() <= -kPassingShare * m_Lead)
        return host->CalculatePassingLateralOffset(offset, OnCalculateRubberBandingOffset());
    offset = HalfWayToTarget(*host);
    return true;
}

}  // namespace car
}  // namespace zarn

/*
 * Runs a car's automatic gearbox, RPM and engine load from its speed and throttle, and answers how
 * hard the car can accelerate. Update moves RPM and load first, then the clutch; once the clutch
 * is fully out it adopts the target gear and may choose another, which pushes the clutch in again.
 * Gear 0 is reverse and gear 1 is first, so a gearbox with fewer than two gears gives no drive.
 * Speed limits and forward acceleration are scaled by the car's own scales, the tweaks and the
 * EMP.
 */
#include "zarn/car/simulation/EngineComponent.h"

#include <algorithm>
#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/EngineLog.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sync/EngineState.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/ISimulationHost.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

namespace {

// Below reverse plus first there is nothing to drive with.
constexpr int kMinimumGearCount = 2;
// The RPM change is measured against the RPM range covered in 0.2 ms per
// millisecond of step, which the engine sound was tuned on.
constexpr float kRpmChangeScale = 0.0002f;

boost::shared_ptr<track::IRaceScene> HostRaceScene(const track::ISimulationHost* host)
{
    if (!host)
        return boost::shared_ptr<track::IRaceScene>();
    return host->GetRaceScene();
}

// One slot shared by all engines; the local static is built on first use, so it does not depend on
// the order of static initialisation.
EngineComponent::RaceSceneSource& RaceSceneSourceSlot()
{
    static EngineComponent::RaceSceneSource source;
    return source;
}

// Needs a maxDelta of 0 or more and never passes the target: 10 towards 25 by at most 20 gives 25,
// not 30.
float MoveTowards(float value, float target, float maxDelta)
{
    if (value < target)
        return std::min(value + maxDelta, target);
    return std::max(value - maxDelta, target);
}

// A key that is missing reads as 0; so does one that is not a number, so
// that no NaN reaches the gearbox.
float ReadFinite(const sb::Object& record, const wchar_t* key)
{
    const float value = record.Get<float>(key, 0.0f);
    if (!std::isfinite(value)) {
        QX_LOG(g_EngineWarn) << "LoadData: " << qx::String(key) << " is not a finite number; read as 0\n";
        return 0.0f;
    }
    return value;
}

}  // namespace

EngineComponent::EngineComponent()
    : m_TopSpeed(0.0f),
      m_Speed(0.0f),
      m_CurrentGear(1),
      m_TargetGear(1),
      m_DownshiftFraction(kDefaultDownshiftFraction),
      m_ShiftedUp(false),
      m_SpeedScale(1.0f),
      m_AccelerationScale(1.0f),
      m_NitroActive(false),
      m_OverdriveActive(false),
      m_EmpActive(false),
      m_ThrottlePosition(0.0f),
      m_LaunchThrottle(0.0f),
      m_MinRpm(0.0f),
      m_MaxRpm(0.0f),
      m_Rpm(0.0f),
      m_TargetRpm(0.0f),
      m_RpmRate(0.0f),
      m_EngineLoad(0.0f),
      m_EngineLoadTarget(0.0f),
      m_EngineLoadRate(kDefaultEngineLoadRate),
      m_ClutchTimeIn(0.0f),
      m_ClutchTimeOut(0.0f),
      m_NitroEffectAllowed(true),
      m_WarnedNoDrive(false),
      m_Tweaks(nullptr)
{
    // The clutch starts fully in, so the first Update that can drive begins by letting it out, and
    // no gear is chosen until it is out.
    m_Clutch.SetValue(1.0f);
}

EngineComponent::~EngineComponent() {}

const cs::ComponentType* EngineComponent::Type()
{
    return cs::DefineComponentType<EngineComponent>(L"EngineComponent", Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* EngineComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> EngineComponent::Create()
{
    return cs::component_ptr<cs::Component>(new EngineComponent());
}

void EngineComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                  cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<EngineComponent> engine = cs::component_ptr_cast<EngineComponent>(component))
        engine->LoadData(deserializer, record);
}

void EngineComponent::LoadData(cs::ISceneLookup&, const sb::Object& record)
{
    m_MinRpm = ReadFinite(record, L"MinRPM");
    m_MaxRpm = ReadFinite(record, L"MaxRPM");
    m_ClutchTimeIn = ReadFinite(record, L"ClutchTimeIn");
    m_ClutchTimeOut = ReadFinite(record, L"ClutchTimeOut");
    m_Gears.clear();
    const sb::Array gears = record.Get<sb::Array>(L"Gears");
    const int count = gears.Size();
    m_Gears.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const sb::Object gear = gears.Get<sb::Object>(i);
        m_Gears.push_back(Gear{ReadFinite(gear, L"MaximumSpeed"), ReadFinite(gear, L"Acceleration")});
    }
    m_TopSpeed = ReadFinite(record, L"MaxSpeed");
    // Without a positive MaxSpeed the last gear's limit stands in, which is why the gears are read
    // first: limits of 10, 20 and 45 give 45.
    if (m_TopSpeed <= 0.0f)
        m_TopSpeed = GetGearCount() >= kMinimumGearCount ? m_Gears.back().maximumSpeed : 0.0f;
    InternalKeepGearsInside();
}

void EngineComponent::SetGears(const GearList& gears)
{
    m_Gears = gears;
    InternalKeepGearsInside();
}

void EngineComponent::InternalKeepGearsInside()
{
    // A smaller gearbox than the gear in use would be read past its end.
    if (m_CurrentGear >= GetGearCount() || m_TargetGear >= GetGearCount()) {
        // Both are reset together, since a differing target would count as a pending shift. With
        // fewer than two gears index 1 is out of range as well, so reads still depend on
        // InternalCanDrive.
        m_CurrentGear = 1;
        m_TargetGear = 1;
    }
    m_WarnedNoDrive = false;
}

void EngineComponent::SetRpmRange(float minimumRpm, float maximumRpm)
{
    QX_FAIL_NOT_FINITE(g_EngineWarn, minimumRpm, maximumRpm);
    m_MinRpm = minimumRpm;
    m_MaxRpm = maximumRpm;
}

void EngineComponent::SetClutchTimes(float timeIn, float timeOut)
{
    QX_FAIL_NOT_FINITE(g_EngineWarn, timeIn, timeOut);
    m_ClutchTimeIn = timeIn;
    m_ClutchTimeOut = timeOut;
}

void EngineComponent::SetRaceSceneSource(const RaceSceneSource& source)
{
    RaceSceneSourceSlot() = source;
}

const debug::Tweaks& EngineComponent::InternalTweaks() const
{
    return m_Tweaks ? *m_Tweaks : *debug::Tweaks::GetInstance();
}

// Has to pass before m_Gears is indexed by a gear number. The warning is logged once per gearbox,
// because InternalKeepGearsInside clears the flag when the gears change.
bool EngineComponent::InternalCanDrive() const
{
    if (GetGearCount() >= kMinimumGearCount)
        return true;
    if (!m_WarnedNoDrive) {
        m_WarnedNoDrive = true;
        QX_LOG(g_EngineWarn) << "EngineComponent: " << GetGearCount()
                             << " gears; a car needs reverse and first to drive\n";
    }
    return false;
}

// Applied to gear limits and top speed alike, so whatever changes it, such as an EMP, also moves
// the speeds at which Update shifts.
float EngineComponent::GetSpeedFactor() const
{
    float factor = m_SpeedScale * InternalTweaks().m_CarsSpeedScale;
    if (m_EmpActive)
        factor *= kEmpTopSpeedFactor;
    return factor;
}

float EngineComponent::GetAccelerationFactor() const
{
    float factor = m_AccelerationScale * InternalTweaks().m_CarsAccelerationScale;
    if (m_EmpActive)
        factor *= kEmpAccelerationFactor;
    return factor;
}

float EngineComponent::GetScaledMaxSpeed() const
{
    return GetSpeedFactor() * m_TopSpeed;
}

float EngineComponent::GetScaledAcceleration() const
{
    if (!InternalCanDrive())
        return 0.0f;
    const float speedFactor = GetSpeedFactor();
    // The gear in use counts, not the target: during a shift the old gear's limit and acceleration
    // hold until the clutch is out again.
    const Gear& gear = m_Gears[static_cast<size_t>(m_CurrentGear)];
    if (m_Speed >= speedFactor * gear.maximumSpeed || m_Speed >= speedFactor * m_TopSpeed)
        return 0.0f;
    return GetAccelerationFactor() * gear.acceleration;
}

float EngineComponent::GetReverseGearAcceleration() const
{
    if (!InternalCanDrive())
        return 0.0f;
    const Gear& reverse = m_Gears[0];
    if (m_Speed >= GetSpeedFactor() * reverse.maximumSpeed)
        return 0.0f;
    // Negative because it drives the car backwards, and it fades as the clutch goes in: 0.25 in
    // leaves 75 per cent. GetAccelerationFactor is not used, so an EMP acts here only through the
    // speed limit above.
    return -(reverse.acceleration * m_AccelerationScale * InternalTweaks().m_CarsReverseAccelerationScale *
             (1.0f - m_Clutch.GetValueIn()));
}

// Unscaled, and reverse counts too; 0 without gears.
float EngineComponent::GetMaxAcceleration() const
{
    float largest = 0.0f;
    for (const Gear& gear : m_Gears)
        largest = std::max(largest, gear.acceleration);
    return largest;
}

void EngineComponent::SetSpeedScale(float scale)
{
    QX_FAIL_NOT_FINITE(g_EngineWarn, scale);
    m_SpeedScale = scale;
}

void EngineComponent::SetDownshiftFraction(float fraction)
{
    QX_FAIL_NOT_FINITE(g_EngineWarn, fraction);
    m_DownshiftFraction = fraction;
}

void EngineComponent::SetAccelerationScale(float scale)
{
    QX_FAIL_NOT_FINITE(g_EngineWarn, scale);
    m_AccelerationScale = scale;
}

// Looks for the interface rather than a concrete component type; the first match wins, and the
// pointer stays owned by the actor's component.
INitroEffect* EngineComponent::InternalFindNitroEffect() const
{
    const cs::Actor* actor = GetActorPointer();
    if (!actor)
        return nullptr;
    for (const cs::owner_component_ptr& entry : actor->GetComponents()) {
        if (INitroEffect* effect = dynamic_cast<INitroEffect*>(entry.component.get()))
            return effect;
    }
    return nullptr;
}

void EngineComponent::SetNitroActive(bool on)
{
    // Stored before the search, so the state is kept for a car without a nitro component too.
    m_NitroActive = on;
    INitroEffect* effect = InternalFindNitroEffect();
    if (!effect)
        return;
    // The allowed flag holds back only the effect; the nitro itself is switched below either way.
    effect->EnableEffect(m_NitroEffectAllowed && on);
    if (on)
        effect->EnableNitro();
    else
        effect->DisableNitro();
}

void EngineComponent::EnableNitroEffect(bool on)
{
    if (INitroEffect* effect = InternalFindNitroEffect())
        effect->EnableEffect(on);
    // Remembered for the next SetNitroActive, which combines it with its own argument.
    m_NitroEffectAllowed = on;
}

void EngineComponent::InternalPostClutchEvent(const qx::Event& event) const
{
    // Only the player's own car moves the race cameras: never an AI, remote
    // or menu car, and nothing outside a race.
    const cs::Actor* actor = GetActorPointer();
    if (!actor)
        return;
    // A source that has been set replaces the lookup through the actor's simulation host.
    const RaceSceneSource& source = RaceSceneSourceSlot();
    const boost::shared_ptr<track::IRaceScene> scene = source ? source() : HostRaceScene(track::GetSimulationHost(actor));
    if (!scene)
        return;
    const boost::shared_ptr<RaycastDriver>& player = scene->GetPlayer();
    if (!player || player->GetCarActor().get() != actor)
        return;
    if (const boost::shared_ptr<cameras::CameraControllerManager>& cameras = scene->GetCameraControllerManager())
        cameras->OnEvent(event);
}

void EngineComponent::ChangeGear(int gear)
{
    QX_FAIL_COND(gear < 0 || gear >= GetGearCount(), g_EngineWarn, "gear " << gear << " of " << GetGearCount());
    // Only the target changes here; m_CurrentGear follows in Update after the clutch has gone in
    // and come out again. Reverse (0) is accepted, unlike in SetCurrentGear.
    m_TargetGear = gear;
    m_Clutch.PushIn(m_ClutchTimeIn);
    InternalPostClutchEvent(ClutchPushEvent());
}

// Counts from the target, not the gear in use, so two calls during one shift from first lead to
// gear 3 if there is one.
void EngineComponent::UpGear()
{
    if (m_TargetGear + 1 < GetGearCount()) {
        ++m_TargetGear;
        m_Clutch.PushIn(m_ClutchTimeIn);
    }
}

// Can reach reverse from first, which the automatic choice in Update never does.
void EngineComponent::DownGear()
{
    if (m_TargetGear > 0) {
        --m_TargetGear;
        m_Clutch.PushIn(m_ClutchTimeIn);
    }
}

// Bypasses the shift: with both gears equal Update finds nothing pending, and the clutch stays
// where it was.
void EngineComponent::SetCurrentGear(int gear)
{
    QX_FAIL_COND(gear <= 0 || gear >= GetGearCount(), g_EngineWarn, "gear " << gear << " of " << GetGearCount());
    m_CurrentGear = gear;
    m_TargetGear = gear;
}

void EngineComponent::PrepareUpdate(multiplayer::EngineState& out) const
{
    m_Clutch.PrepareUpdate(out.clutch);
    out.currentGear = m_CurrentGear;
    out.targetGear = m_TargetGear;
}

bool EngineComponent::ApplyUpdate(const multiplayer::EngineState& in)
{
    const int count = GetGearCount();
    QX_FAIL_COND_V(in.currentGear < 0 || in.currentGear >= count || in.targetGear < 0 || in.targetGear >= count,
                   g_EngineWarn, false, "gears " << in.currentGear << ", " << in.targetGear << " of " << count);
    // The clutch refuses a bad record without changing itself, and the gears are stored only after
    // it accepts, so engine and clutch change together or not at all.
    if (!m_Clutch.ApplyUpdate(in.clutch))
        return false;
    m_CurrentGear = in.currentGear;
    m_TargetGear = in.targetGear;
    return true;
}

// Speed as a share of the gear's scaled limit, times the top RPM: 15 m/s in a gear limited to 20
// with a top of 8000 gives 6000. The result is kept within the RPM range and cut to a whole
// number; a gear without a positive limit gives the minimum.
float EngineComponent::InternalGearRpm(int gear) const
{
    const float scaledMaximum = GetSpeedFactor() * m_Gears[static_cast<size_t>(gear)].maximumSpeed;
    if (!(scaledMaximum > 0.0f))
        return m_MinRpm;
    const float rpm = std::min(std::max(m_Speed / scaledMaximum * m_MaxRpm, m_MinRpm), m_MaxRpm);
    return std::trunc(rpm);
}

void EngineComponent::InternalUpdateRpm(const qx::Timestep& step)
{
    const float seconds = step.GetSeconds();
    if (!IsChangingGear()) {
        m_TargetRpm = InternalGearRpm(m_CurrentGear);
        if (m_LaunchThrottle > 0.0f) {
            // A launch revs the engine to the top.
            m_RpmRate = m_MaxRpm;
            // The sum overshoots; the clamp after the branches cuts it back to m_MaxRpm.
            m_TargetRpm += m_MaxRpm;
        } else {
            // With a top of 8000 this is 4000 RPM per second, so a 20 ms step moves the RPM by at
            // most 80.
            m_RpmRate = m_MaxRpm * 0.5f;
        }
    } else {
        // The target gear's share grows from 0 to 0.5 while pushing in and from 0.5 to 1 while
        // letting out, so the target RPM does not jump when the gear is adopted. At 0.6 in, the
        // share is 0.3 on the way in and 0.7 on the way out.
        const float weight = m_Clutch.GetState() == CarClutch::kPushingIn ? 0.5f * m_Clutch.GetValueIn()
                                                                          : 0.5f * (1.0f + m_Clutch.GetValueOut());
        m_TargetRpm = weight * InternalGearRpm(m_TargetGear) + (1.0f - weight) * InternalGearRpm(m_CurrentGear);
        // Fully in, the rate is 0 and the RPM holds still.
        m_RpmRate = m_Clutch.GetValueOut() * kShiftRpmRate;
    }
    m_TargetRpm = std::min(std::max(m_TargetRpm, m_MinRpm), m_MaxRpm);

    const float previousRpm = m_Rpm;
    m_Rpm = MoveTowards(m_Rpm, m_TargetRpm, m_RpmRate * seconds);

    // An empty RPM range or a zero step gives no change rather than a
    // division by zero.
    const float divisor = (m_MaxRpm - m_MinRpm) * static_cast<float>(step.GetMilliseconds()) * kRpmChangeScale;
    // With a range of 7000 RPM and a 20 ms step the divisor is 28: a rise of 14 RPM gives 0.5, and
    // 28 or more gives 1.
    float change = divisor > 0.0f ? std::min(std::max((m_Rpm - previousRpm) / divisor, -1.0f), 1.0f) : 0.0f;

    // A downshift drives the load by how far the clutch is in; otherwise the throttle does, as far
    // as the clutch is out.
    const float drive =
        m_TargetGear < m_CurrentGear ? m_Clutch.GetValueIn() : m_Clutch.GetValueOut() * m_ThrottlePosition;
    // Keeps the load up under power when the RPM change alone would let it fall: half throttle
    // with the clutch out gives 0.75.
    if (drive > 0.0f && change < m_EngineLoad)
        change = 0.5f + 0.5f * drive;
    // The load falls to -1 while the clutch is in.
    m_EngineLoadTarget = change + (-1.0f - change) * m_Clutch.GetValueIn();
    // With a change of 0.75 and the clutch half in, the target is 0.75 - 1.75 * 0.5 = -0.125; the
    // load approaches it at a limited rate instead of jumping.
    m_EngineLoad = MoveTowards(m_EngineLoad, m_EngineLoadTarget, m_EngineLoadRate * seconds);
}

void EngineComponent::Update(const qx::Timestep& step)
{
    QX_FAIL_NOT_FINITE(g_EngineWarn, m_Speed, m_ThrottlePosition, m_LaunchThrottle);
    QX_FAIL_COND(step.GetMilliseconds() < 0, g_EngineWarn, "step " << step.GetMilliseconds() << " ms");
    // True only between the Update that completes an upshift and the next one.
    m_ShiftedUp = false;
    if (!InternalCanDrive()) {
        m_Rpm = m_MinRpm;
        m_TargetRpm = m_MinRpm;
        return;
    }
    // Runs before the clutch moves, so RPM and load use the clutch position left by the previous
    // step.
    InternalUpdateRpm(step);
    m_Clutch.Update(step);

    if (m_Clutch.IsPushedIn()) {
        // With no release time the clutch is out at once, and the new gear is adopted further down
        // in this same step.
        m_Clutch.Release(0.0f, m_ClutchTimeOut);
        InternalPostClutchEvent(ClutchReleaseEvent());
    }
    // While the clutch is still moving no gear is adopted and none is chosen, so shifts do not
    // overlap.
    if (!m_Clutch.IsReleased())
        return;

    if (m_CurrentGear != m_TargetGear) {
        m_ShiftedUp = m_CurrentGear < m_TargetGear;
        m_CurrentGear = m_TargetGear;
    }

    const float speedFactor = GetSpeedFactor();
    const int lastGear = GetGearCount() - 1;
    int choice = m_CurrentGear;
    // Upshifts go one gear at a time, each with its own clutch cycle.
    if (m_Speed >= speedFactor * m_Gears[static_cast<size_t>(choice)].maximumSpeed && choice < lastGear) {
        ++choice;
    } else {
        // Downshifts may skip gears. With a fraction of 0.8 and limits of 10 and 20 for gears 1
        // and 2, a car in third at 7 m/s is below 16 and below 8, so it goes straight to first. A
        // fraction below 1 leaves a gap between the up and down speeds that stops the gearbox from
        // hunting.
        while (choice > 1 &&
               !(m_DownshiftFraction * speedFactor * m_Gears[static_cast<size_t>(choice - 1)].maximumSpeed < m_Speed))
            --choice;
    }
    if (choice != m_CurrentGear) {
        QX_LOG(g_EngineTrace) << "EngineComponent: gear " << m_CurrentGear << " to " << choice << " at " << m_Speed
                              << " m/s\n";
        ChangeGear(choice);
    }
}

}  // namespace car
}  // namespace zarn

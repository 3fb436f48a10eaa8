/*
 * Sets a raycast car up and answers questions about it; the forces themselves are made by Update.
 * Loading fills the tuning values, and entering the scene then collects axles and wheels, measures
 * the wheelbase and takes the body, inputs, events and engine that Update works with. Each Update
 * adds one forward speed sample to a ring buffer, from which GetAverageSpeed works out its mean on
 * demand. The remaining getters read the inputs, the engine or the front axle and give 0 when that
 * part is absent.
 */
#include "zarn/car/simulation/RaycastCarComponent.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/CarStatsCalculator.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarLog.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace car {

namespace sb = qx::serialization;
using qx::componentsold::Actor;
using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;
using qx::componentsold::component_ptr_cast;

namespace {

constexpr float kDegreesToRadians = 0.017453294f;
// The brake assist's scale from friction coefficient to tyre force.
constexpr float kTyreForceScale = 30.0f;

// Looks on the given actor only, not on its children. Callers test the result, since a car may
// lack the component.
template <class T>
component_ptr<T> OwnComponent(const Actor& actor)
{
    return component_ptr_cast<T>(actor.GetComponent(T::Type()));
}

// The axles of one subtree, the actor's own before its children's.
void CollectAxles(const Actor& actor, RaycastCarComponent::AxleList& out)
{
    for (const qx::componentsold::owner_component_ptr& entry : actor.GetComponents()) {
        // The handle is empty for a component of another type, so the test below is what picks out
        // the axles.
        const component_ptr<RaycastAxleComponent> axle = entry.Handle<RaycastAxleComponent>();
        if (axle)
            out.push_back(axle);
    }
    for (const Actor::ActorPtr& child : actor.GetChildren())
        CollectAxles(*child, out);
}

}  // namespace

// These values serve a car made in code. LoadData overwrites five of them, with 0 where a key is
// missing, but reads neither drag nor angular damping, so 0.74 and 0.8 also hold for a loaded car.
RaycastCarComponent::RaycastCarComponent()
    : m_DrivenWheelCount(0),
      m_DriftFactor(0.0f),
      m_DriftModeMaxTurningTorque(4400.0f),
      m_RollDamping(0.6f),
      m_DragCoefficient(0.74f),
      m_DownForceCoefficient(0.15f),
      m_Wheelbase(0.0f),
      m_ChassisRestHeight(0.0f),
      m_ForwardSpeed(0.0f),
      m_LaunchThrottle(0.0f),
      m_AngularDamping(0.8f),
      m_GlobalGripFactor(1.0f),
      m_SidewaysGripScale(1.0f),
      m_TractionScale(1.0f),
      m_SampleHead(0),
      m_SampleCount(0),
      m_SampleClock(0.0f),
      m_AverageSpeed(0.0f),
      m_AverageDirty(true),
      m_SamplingOn(true),
      m_OnGround(true),
      m_WheelsFound(false),
      m_AxlesFound(false),
      m_FrontSlipAngle(0.0f),
      m_RearSlipAngle(0.0f),
      m_PaintColor(qx::Color::WHITE),
      m_RefusalLogged(false),
      m_StepSeconds(0.0f)
{
}

RaycastCarComponent::~RaycastCarComponent() {}

const ComponentType* RaycastCarComponent::Type()
{
    return qx::componentsold::DefineComponentType<RaycastCarComponent>(L"RaycastCarComponent", Component::Type(),
                                                                       &Create, &Deserialize);
}

const ComponentType* RaycastCarComponent::GetType() const
{
    return Type();
}

component_ptr<Component> RaycastCarComponent::Create()
{
    return component_ptr<Component>(new RaycastCarComponent());
}

void RaycastCarComponent::Deserialize(const component_ptr<Component>& component, const sb::Object& record,
                                      qx::componentsold::SceneDeserializer& deserializer)
{
    if (const component_ptr<RaycastCarComponent> car = component_ptr_cast<RaycastCarComponent>(component))
        car->LoadData(deserializer, record);
}

void RaycastCarComponent::LoadData(qx::componentsold::ISceneLookup&, const sb::Object& record)
{
    // What a missing key stands for; a refused value leaves it so.
    m_GlobalGripFactor = 0.0f;
    m_DriftModeMaxTurningTorque = 0.0f;
    m_RollDamping = 0.0f;
    m_DownForceCoefficient = 0.0f;
    // The setters return early on a value that is not finite and keep the old one. Without the
    // zeroing above, a refused roll damping would leave the constructor's 0.6 in place.
    SetGripFactor(record.Get<float>(L"GlobalGripFactor", 0.0f));
    SetDriftModeMaxTurningTorque(record.Get<float>(L"DriftModeMaxTurningTorque", 0.0f));
    SetRollDamping(record.Get<float>(L"ChassisRollDamping", 0.0f));
    SetDownForceCoefficient(record.Get<float>(L"DownForceCoefficient", 0.0f));
    const float restHeight = record.Get<float>(L"ChassisRestHeight", 0.0f);
    m_ChassisRestHeight = 0.0f;
    QX_FAIL_NOT_FINITE(g_RaycastCarWarn, restHeight);
    m_ChassisRestHeight = restHeight;
    if (const Actor* actor = GetActorPointer())
        m_Engine = OwnComponent<EngineComponent>(*actor);
}

// A body already on the actor is kept, with its own mass and settings.
void RaycastCarComponent::AddRequiredComponents(Actor* actor)
{
    if (actor && !actor->GetComponent(physics::RigidBodyComponent::Type()))
        actor->AddComponent(physics::RigidBodyComponent::Create());
}

void RaycastCarComponent::OnActorAddedToScene(qx::componentsold::Scene* scene)
{
    Component::OnActorAddedToScene(scene);
    // Must run before the wheelbase is measured, which reads the wheel attachments this call
    // fills.
    FindRaycastWheelComponents();
    InternalMeasureWheelbase();
    const boost::shared_ptr<Actor> actor = GetActor();
    if (!actor)
        return;
    m_RigidBody = OwnComponent<physics::RigidBodyComponent>(*actor);
    // A sleeping body would ignore the step. Update repeats this call at its end, because its
    // impulses lift the setting.
    if (m_RigidBody)
        m_RigidBody->DisableDeactivation();
    m_InputState = OwnComponent<VehicleInputStateComponent>(*actor);
    m_Events = OwnComponent<general::components::EventsComponent>(*actor);
    // A car that did not go through LoadData has no engine yet; one already taken is kept.
    if (!m_Engine)
        m_Engine = OwnComponent<EngineComponent>(*actor);
    m_StatsCalculator = boost::make_shared<CarStatsCalculator>(actor);
}

void RaycastCarComponent::OnActorDestroyed()
{
    m_StatsCalculator.reset();
    Component::OnActorDestroyed();
}

void RaycastCarComponent::FindRaycastAxleComponents()
{
    if (m_AxlesFound)
        return;
    // Set before the search, so the first call must come when the actor is attached and its axles
    // are below it: a later call does not search again.
    m_AxlesFound = true;
    if (const Actor* actor = GetActorPointer())
        CollectAxles(*actor, m_Axles);
    // With several front axles the last one found wins.
    for (const component_ptr<RaycastAxleComponent>& axle : m_Axles) {
        if (axle->IsFrontAxle())
            m_FrontAxle = axle;
    }
}

void RaycastCarComponent::FindRaycastWheelComponents()
{
    if (m_WheelsFound)
        return;
    m_WheelsFound = true;
    FindRaycastAxleComponents();
    for (const component_ptr<RaycastAxleComponent>& axle : m_Axles) {
        axle->FindRaycastWheelComponents();
        // Counted by axle, two each, not by wheels found. The force step divides the car's mass by
        // this count, so with one driven axle each wheel drives half the mass.
        if (axle->GetDriven())
            m_DrivenWheelCount += 2;
        // These are the same wheels the attachments hold, in axle order. The size of this list
        // also sets each wheel's share of the weight: 1200 kg on 4 wheels gives 3000 N each.
        for (const RaycastAxleComponent::WheelAttachment& attachment : axle->GetWheelAttachments())
            m_Wheels.push_back(attachment.wheel);
    }
}

// Takes the local z of each axle's first wheel, starts with the first and subtracts the next. With
// wheels at -1.3 and 1.4 that is -2.7, so 2.7. The result is a distance between axles for a car
// with two; a single axle gives its own |z|.
void RaycastCarComponent::InternalMeasureWheelbase()
{
    float w = 0.0f;
    for (const component_ptr<RaycastAxleComponent>& axle : m_Axles) {
        if (axle->GetWheelAttachments().empty())
            continue;
        const Actor* wheelActor = axle->GetWheelAttachments().front().wheel->GetActorPointer();
        if (!wheelActor || !wheelActor->GetTransformComponent())
            continue;
        const float z = wheelActor->GetTransformComponent()->GetLocalPosition().getZ();
        if (w == 0.0f)
            w = z;
        else
            w -= z;
    }
    m_Wheelbase = std::fabs(w);
}

// One touching wheel on off-road ground is enough; a wheel in the air does not count, whatever its
// collision info holds.
bool RaycastCarComponent::IsOffroad() const
{
    for (const component_ptr<RaycastWheelComponent>& wheel : m_Wheels) {
        if (wheel->IsInContact() && wheel->GetCollisionInfo().groundMaterialType == physics::kGroundOffroad)
            return true;
    }
    return false;
}

float RaycastCarComponent::GetMaxSpeed() const
{
    return m_Engine ? m_Engine->GetScaledMaxSpeed() : 0.0f;
}

void RaycastCarComponent::InternalAddSpeedSample(float seconds)
{
    if (!m_SamplingOn)
        return;
    m_SampleClock += seconds;
    // Also true for the empty buffer (0 == 0), so the first sample allocates before any modulo by
    // the size, which would otherwise divide by zero.
    if (m_SampleCount == m_SpeedSamples.size()) {
        // Full: unroll the ring into a larger one, oldest first.
        orvostl::vector<SpeedSample> grown;
        grown.reserve(m_SpeedSamples.empty() ? 32 : 2 * m_SpeedSamples.size());
        for (size_t i = 0; i < m_SampleCount; ++i)
            grown.push_back(m_SpeedSamples[(m_SampleHead + i) % m_SpeedSamples.size()]);
        // The ring wraps at size(), not capacity(), so every reserved slot is made a real element.
        grown.resize(grown.capacity());
        m_SpeedSamples.swap(grown);
        m_SampleHead = 0;
    }
    // The slot after the newest sample, wrapped: head 30 and count 5 in a ring of 32 write to slot
    // 3.
    m_SpeedSamples[(m_SampleHead + m_SampleCount) % m_SpeedSamples.size()] = SpeedSample{m_SampleClock, m_ForwardSpeed};
    ++m_SampleCount;
    const float oldest = m_SampleClock - kAverageSpeedSeconds;
    // A sample exactly two seconds old stays. The one just written carries the current clock, so
    // the loop ends before the ring is empty.
    while (m_SampleCount > 0 && m_SpeedSamples[m_SampleHead].time < oldest) {
        m_SampleHead = (m_SampleHead + 1) % m_SpeedSamples.size();
        --m_SampleCount;
    }
    m_AverageDirty = true;
}

float RaycastCarComponent::GetAverageSpeed()
{
    if (!m_SamplingOn || m_SampleCount == 0) {
        m_AverageSpeed = m_ForwardSpeed;
        return m_AverageSpeed;
    }
    // The mean is summed at most once per new sample, however often it is asked for.
    if (!m_AverageDirty)
        return m_AverageSpeed;
    // A plain mean of the samples, not weighted by time, as tuned.
    // Oldest first, as the ring holds them: the run from the head to the end
    // of the buffer, then the wrapped rest from its start.
    float sum = 0.0f;
    const size_t size = m_SpeedSamples.size();
    // With head 30, count 5 and size 32 the first run is 2 samples (slots 30 and 31) and the
    // second loop takes slots 0 to 2.
    const size_t firstRun = std::min(m_SampleCount, size - m_SampleHead);
    for (size_t i = 0; i < firstRun; ++i)
        sum += m_SpeedSamples[m_SampleHead + i].speed;
    for (size_t i = 0; i < m_SampleCount - firstRun; ++i)
        sum += m_SpeedSamples[i].speed;
    m_AverageSpeed = sum / static_cast<float>(m_SampleCount);
    m_AverageDirty = false;
    return m_AverageSpeed;
}

void RaycastCarComponent::EnableAverageSpeedSampling(bool on)
{
    // Switching on again while on must not throw away the samples gathered so far.
    if (on == m_SamplingOn)
        return;
    m_SamplingOn = on;
    // Clock and samples are reset together, as old times would lie ahead of a clock restarted at
    // 0. The buffer keeps its size, so sampling resumes without allocating.
    m_SampleHead = 0;
    m_SampleCount = 0;
    m_SampleClock = 0.0f;
    m_AverageDirty = true;
}

float RaycastCarComponent::GetMaxTyreForce(float slipAngleDegrees) const
{
    if (!m_FrontAxle)
        return 0.0f;
    return m_FrontAxle->GetSidewaysFrictionForce(slipAngleDegrees) * m_GlobalGripFactor * kTyreForceScale;
}

// The curve's x is in degrees, the result in radians: a peak at 10 degrees gives about 0.175.
float RaycastCarComponent::GetMaxTyreForceSteeringAngle() const
{
    return m_FrontAxle ? m_FrontAxle->GetMaxFrictionSlipAngle() * kDegreesToRadians : 0.0f;
}

// Takes an int because the header only declares the input class and so cannot name its nested
// enum.
float RaycastCarComponent::InternalInput(int input) const
{
    return m_InputState ? m_InputState->GetInput(static_cast<VehicleInputStateComponent::InputType>(input)) : 0.0f;
}

float RaycastCarComponent::GetThrottlePosition() const
{
    return InternalInput(VehicleInputStateComponent::kThrottle);
}

float RaycastCarComponent::GetBrakePosition() const
{
    return InternalInput(VehicleInputStateComponent::kBrake);
}

// Update sets this input to 0 itself once the car is too slow for a handbrake turn.
float RaycastCarComponent::GetHandBrakePosition() const
{
    return InternalInput(VehicleInputStateComponent::kHandbrake);
}

float RaycastCarComponent::GetReversePosition() const
{
    return InternalInput(VehicleInputStateComponent::kReverse);
}

// In degrees, unlike GetMaxTyreForceSteeringAngle.
float RaycastCarComponent::GetSteeringAngle() const
{
    return InternalInput(VehicleInputStateComponent::kSteeringAngle);
}

// The share taken off the height of the lever arm for sideways tyre impulses: 0.6 leaves 40% of
// it, 1 leaves none. The range is not checked.
void RaycastCarComponent::SetRollDamping(float value)
{
    QX_FAIL_NOT_FINITE(g_RaycastCarWarn, value);
    m_RollDamping = value;
}

// Reaches the body at the next Update, which passes it on every step.
void RaycastCarComponent::SetAngularDamping(float value)
{
    QX_FAIL_NOT_FINITE(g_RaycastCarWarn, value);
    m_AngularDamping = value;
}

void RaycastCarComponent::SetGripFactor(float value)
{
    QX_FAIL_NOT_FINITE(g_RaycastCarWarn, value);
    m_GlobalGripFactor = value;
}

void RaycastCarComponent::SetDriftModeMaxTurningTorque(float value)
{
    QX_FAIL_NOT_FINITE(g_RaycastCarWarn, value);
    m_DriftModeMaxTurningTorque = value;
}

// Multiplied by forward speed squared: 0.15 at 40 m/s presses with 240 N.
void RaycastCarComponent::SetDownForceCoefficient(float value)
{
    QX_FAIL_NOT_FINITE(g_RaycastCarWarn, value);
    m_DownForceCoefficient = value;
}

// Also goes with speed squared, and Update triples it while the throttle is 0: 0.74 at 40 m/s
// gives 1184 N under throttle and 3552 N when coasting.
void RaycastCarComponent::SetDragCoefficient(float value)
{
    QX_FAIL_NOT_FINITE(g_RaycastCarWarn, value);
    m_DragCoefficient = value;
}

}  // namespace car
}  // namespace zarn

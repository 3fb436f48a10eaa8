#pragma once
// The car model every racing car runs on: one rigid body pushed by
// impulses once per fixed physics step. Each wheel (RaycastWheelComponent,
// below a RaycastAxleComponent) casts its ray onto the track's ground and
// gives a suspension, a sideways tyre and a drive impulse; the car adds
// downforce, air drag, a drift-mode turning torque, a handbrake turn and a
// brake, and keeps the figures others ask of a car (forward speed, a
// two-second average, on ground, off-road, the step's largest slip angles).
//
// The component lives on the car's root actor beside the body, the six
// inputs (VehicleInputStateComponent), the events component and the engine
// (which must be attached, and deserialized, before the car). The axles and
// wheels are found once, when the actor enters the scene.
//
// Every wheel's forces of a step are computed from the same pose and
// velocity before any is applied, so no wheel sees another's push of the
// same step (applying them one by one makes a resting car creep sideways).
//
// Game thread only, inside the fixed step after the world has integrated
// (the driver's update). A step allocates nothing once the speed-sample
// ring has grown to two seconds of samples.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/components/EventsComponent.h"
#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace physics {
class GroundColliderComponent;
class RigidBodyComponent;
}  // namespace physics

namespace car {

class CarStatsCalculator;
class EngineComponent;
class RaycastDriver;
class VehicleInputStateComponent;

class RaycastCarComponent : public qx::componentsold::Component {
public:
    using AxleList = orvostl::vector<qx::componentsold::component_ptr<RaycastAxleComponent>>;
    using WheelList = orvostl::vector<qx::componentsold::component_ptr<RaycastWheelComponent>>;

    // Seconds of forward speed the average covers.
    static constexpr float kAverageSpeedSeconds = 2.0f;
    // Forward speed (m/s) at which the launch throttle has faded to 0.
    static constexpr float kLaunchFadeSpeed = 15.0f;
    // Forward momentum (kg m/s) the brake removes per step at most.
    static constexpr float kMaxBrakeImpulse = 700.0f;

    RaycastCarComponent();
    ~RaycastCarComponent() override;

    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Reads the keys and takes the engine of the same actor.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // A default rigid body when the actor has none.
    void AddRequiredComponents(qx::componentsold::Actor* actor) override;
    // Finds axles and wheels, measures the wheelbase, keeps the body awake
    // and takes the inputs, events and a stats calculator.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // Lets go of the stats calculator, which holds the car's actor: the
    // actor could otherwise never go.
    void OnActorDestroyed() override;
    // "GlobalGripFactor", "DriftModeMaxTurningTorque", "ChassisRollDamping",
    // "DownForceCoefficient", "ChassisRestHeight" (float; missing reads 0).
    // A value that is not finite is refused with a log line and reads 0.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Once; later calls do nothing. The actor's own axle first, then each
    // child subtree depth first.
    void FindRaycastAxleComponents();
    // Once: the axles, then every axle's wheels.
    void FindRaycastWheelComponents();

    // The car step. Does nothing without a body in a world; a body of mass
    // 0 or less (or a car without inputs) is not stepped, with one log line.
    void Update(const qx::Timestep& step);

    const AxleList& GetAxles() const { return m_Axles; }
    const WheelList& GetWheels() const { return m_Wheels; }
    int GetDrivenWheelCount() const { return m_DrivenWheelCount; }
    const qx::componentsold::component_ptr<RaycastAxleComponent>& GetFrontAxle() const { return m_FrontAxle; }
    bool IsOffroad() const;
    // The engine's scaled top speed; 0 without an engine.
    float GetMaxSpeed() const;

    float GetAverageSpeed();
    void EnableAverageSpeedSampling(bool on);

    // Front axle friction(angle) x global grip x 30; 0 without a front axle.
    float GetMaxTyreForce(float slipAngleDegrees) const;
    // Radians: the front axle curve's slip angle of largest friction.
    float GetMaxTyreForceSteeringAngle() const;

    float GetThrottlePosition() const;
    float GetBrakePosition() const;
    float GetHandBrakePosition() const;
    float GetReversePosition() const;
    float GetSteeringAngle() const;

    // Debug car editor. Non-finite values are refused with a log line.
    float GetRollDamping() const { return m_RollDamping; }
    void SetRollDamping(float value);
    float GetAngularDamping() const { return m_AngularDamping; }
    void SetAngularDamping(float value);
    float GetGripFactor() const { return m_GlobalGripFactor; }
    void SetGripFactor(float value);
    float GetDriftModeMaxTurningTorque() const { return m_DriftModeMaxTurningTorque; }
    void SetDriftModeMaxTurningTorque(float value);
    float GetDownForceCoefficient() const { return m_DownForceCoefficient; }
    void SetDownForceCoefficient(float value);
    float GetDragCoefficient() const { return m_DragCoefficient; }
    void SetDragCoefficient(float value);

    bool IsOnGround() const { return m_OnGround; }
    float GetFrontSlipAngle() const { return m_FrontSlipAngle; }
    float GetRearSlipAngle() const { return m_RearSlipAngle; }
    float GetChassisRestHeight() const { return m_ChassisRestHeight; }
    float GetForwardSpeed() const { return m_ForwardSpeed; }
    float GetLaunchThrottle() const { return m_LaunchThrottle; }
    float GetDriftFactor() const { return m_DriftFactor; }
    float GetWheelbase() const { return m_Wheelbase; }
    float GetSidewaysGripScale() const { return m_SidewaysGripScale; }
    void SetSidewaysGripScale(float scale) { m_SidewaysGripScale = scale; }
    float GetTractionScale() const { return m_TractionScale; }
    void SetTractionScale(float scale) { m_TractionScale = scale; }
    void SetGroundCollider(const qx::componentsold::component_ptr<physics::GroundColliderComponent>& ground)
    {
        m_GroundCollider = ground;
    }
    const qx::componentsold::component_ptr<physics::GroundColliderComponent>& GetGroundCollider() const
    {
        return m_GroundCollider;
    }
    void SetOwnerDriver(const boost::weak_ptr<RaycastDriver>& driver) { m_OwnerDriver = driver; }
    boost::shared_ptr<RaycastDriver> GetOwnerDriver() const { return m_OwnerDriver.lock(); }
    const qx::Color& GetPaintColor() const { return m_PaintColor; }
    void SetPaintColor(const qx::Color& color) { m_PaintColor = color; }

    const qx::componentsold::component_ptr<physics::RigidBodyComponent>& GetRigidBody() const { return m_RigidBody; }
    const qx::componentsold::component_ptr<EngineComponent>& GetEngine() const { return m_Engine; }
    const qx::componentsold::component_ptr<VehicleInputStateComponent>& GetInputState() const { return m_InputState; }
    const boost::shared_ptr<CarStatsCalculator>& GetStatsCalculator() const { return m_StatsCalculator; }

private:
    struct SpeedSample {
        float time;
        float speed;
    };

    // The force step of one wheel, before any wheel's impulse is applied.
    void InternalUpdateWheel(const RaycastAxleComponent& axle, RaycastAxleComponent::WheelAttachment& attachment,
                             const qx::Timestep& step);
    void InternalAddSpeedSample(float seconds);
    void InternalMeasureWheelbase();
    // Refuses a stepping the car cannot do, with one log line per car.
    bool InternalCanStep();
    float InternalInput(int input) const;

    AxleList m_Axles;
    int m_DrivenWheelCount;
    float m_DriftFactor;
    float m_DriftModeMaxTurningTorque;
    float m_RollDamping;
    float m_DragCoefficient;
    float m_DownForceCoefficient;
    float m_Wheelbase;
    float m_ChassisRestHeight;
    float m_ForwardSpeed;
    float m_LaunchThrottle;
    float m_AngularDamping;
    float m_GlobalGripFactor;
    float m_SidewaysGripScale;
    float m_TractionScale;
    // A ring of the last two seconds of samples, oldest at m_SampleHead; it
    // grows (doubling) only when full, so once warm a step allocates nothing.
    orvostl::vector<SpeedSample> m_SpeedSamples;
    size_t m_SampleHead;
    size_t m_SampleCount;
    float m_SampleClock;
    float m_AverageSpeed;
    bool m_AverageDirty;
    bool m_SamplingOn;
    qx::componentsold::component_ptr<RaycastAxleComponent> m_FrontAxle;
    qx::componentsold::component_ptr<physics::RigidBodyComponent> m_RigidBody;
    qx::componentsold::component_ptr<EngineComponent> m_Engine;
    qx::componentsold::component_ptr<physics::GroundColliderComponent> m_GroundCollider;
    qx::componentsold::component_ptr<VehicleInputStateComponent> m_InputState;
    boost::shared_ptr<CarStatsCalculator> m_StatsCalculator;
    bool m_OnGround;
    WheelList m_Wheels;
    bool m_WheelsFound;
    bool m_AxlesFound;
    float m_FrontSlipAngle;
    float m_RearSlipAngle;
    boost::weak_ptr<RaycastDriver> m_OwnerDriver;
    qx::componentsold::component_ptr<general::components::EventsComponent> m_Events;
    qx::Color m_PaintColor;
    // A car that cannot be stepped says so once, not every step.
    bool m_RefusalLogged;
    // The step's length in seconds, for every wheel of the step.
    float m_StepSeconds;
};

}  // namespace car
}  // namespace zarn

#pragma once
// A box car built in code on a flat ground, in a physics world of its own,
// for the car model's tests and benchmarks. Header-only, so the benchmarks
// (which compile no test sources) share it.
//
//   car       Transform, RigidBody (mass, group 2), BoxCollider (0.9, 0.5, 2.2),
//             VehicleInputState, Events, Engine (reverse + 5 gears), RaycastCar
//     chassis
//       frontaxle   RaycastAxle (front, steerable)
//         locator_suspension_fl / _fr   RaycastWheel (radius 0.33, rest 0.3) at x = -+0.8, z = -1.3
//           mesh_wheel_fl / _fr          the pivot the visuals turn
//             mesh
//       rearaxle    RaycastAxle (driven), wheels _rl / _rr at z = +1.3
//
// The ground is a square at y = 0 that only the wheels' rays see (it is
// no body of the world), so the box never touches it. The car steps in the
// world's post-integrate slot, as a driver steps it.

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "general/components/EventsComponent.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/CarStatsCalculator.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/physics/BoxColliderComponent.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/physics/MeshShapeComponent.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace cartest {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;

constexpr float kStepSeconds = 0.033f;
constexpr int kStepsPerSecond = 30;  // 0.99 s of 33 ms steps

struct BoxCarOptions {
    float mass = 1200.0f;
    float stiffness = 55.0f;
    float dampening = 4.5f;
    float radius = 0.33f;
    float restLength = 0.3f;
    bool engine = true;
    bool meshes = true;
    // Above the ground the body starts at; the wheels reach 0.63 below it.
    Vectormath::Aos::Vector3 position = Vectormath::Aos::Vector3(0.0f, 0.6f, 0.0f);
};

inline ActorPtr NamedActor(const wchar_t* name, const Vectormath::Aos::Vector3& position)
{
    ActorPtr actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->GetTransformComponent()->SetLocalPosition(position);
    return actor;
}

template <class T>
cs::component_ptr<T> Add(const ActorPtr& actor)
{
    const cs::component_ptr<T> component = cs::component_ptr_cast<T>(T::Create());
    actor->AddComponent(component);
    return component;
}

template <class T>
cs::component_ptr<T> On(const ActorPtr& actor)
{
    return actor ? cs::component_ptr_cast<T>(actor->GetComponent(T::Type())) : cs::component_ptr<T>();
}

// Reverse (8 m/s, 6 m/s^2) and five gears, RPM 900 to 7000, clutch 0.1 s
// in and 0.2 s out: the sample box car's engine.
inline void BoxCarEngine(zarn::car::EngineComponent& engine)
{
    engine.SetGears({{8.0f, 6.0f}, {15.0f, 9.0f}, {25.0f, 7.5f}, {35.0f, 6.0f}, {45.0f, 4.5f}, {55.0f, 3.0f}});
    engine.SetRpmRange(900.0f, 7000.0f);
    engine.SetClutchTimes(0.1f, 0.2f);
    engine.SetTopSpeed(55.0f);
}

inline ActorPtr MakeWheel(const wchar_t* name, const wchar_t* pivot, float x, float z, const BoxCarOptions& options)
{
    ActorPtr wheelActor = NamedActor(name, Vectormath::Aos::Vector3(x, 0.0f, z));
    const cs::component_ptr<zarn::car::RaycastWheelComponent> wheel = Add<zarn::car::RaycastWheelComponent>(wheelActor);
    wheel->SetRadius(options.radius);
    wheel->SetRestLength(options.restLength);
    if (options.meshes) {
        ActorPtr pivotActor = NamedActor(pivot, Vectormath::Aos::Vector3(0.0f));
        pivotActor->AddChild(NamedActor(L"mesh", Vectormath::Aos::Vector3(0.0f)));
        wheelActor->AddChild(pivotActor);
    }
    return wheelActor;
}

inline ActorPtr MakeAxle(const wchar_t* name, float z, bool front, const BoxCarOptions& options)
{
    ActorPtr axleActor = NamedActor(name, Vectormath::Aos::Vector3(0.0f));
    const cs::component_ptr<zarn::car::RaycastAxleComponent> axle = Add<zarn::car::RaycastAxleComponent>(axleActor);
    axle->SetFrontAxle(front);
    axle->SetSteerable(front);
    axle->SetDriven(!front);
    axle->SetSuspensionStiffness(options.stiffness);
    axle->SetSuspensionDampening(options.dampening);
    if (front) {
        axleActor->AddChild(MakeWheel(L"Locator_suspension_fl", L"MESH_wheel_fl", -0.8f, z, options));
        axleActor->AddChild(MakeWheel(L"Locator_suspension_fr", L"MESH_wheel_fr", 0.8f, z, options));
    } else {
        axleActor->AddChild(MakeWheel(L"Locator_suspension_rl", L"MESH_wheel_rl", -0.8f, z, options));
        axleActor->AddChild(MakeWheel(L"Locator_suspension_rr", L"MESH_wheel_rr", 0.8f, z, options));
    }
    return axleActor;
}

inline ActorPtr MakeBoxCar(const BoxCarOptions& options)
{
    ActorPtr car = NamedActor(L"box_car", options.position);
    const cs::component_ptr<zarn::physics::RigidBodyComponent> body = Add<zarn::physics::RigidBodyComponent>(car);
    body->SetMass(options.mass);
    body->SetCollisionGroup(zarn::CollisionGroup::DriverCars);
    Add<zarn::physics::BoxColliderComponent>(car)->SetHalfExtents(Vectormath::Aos::Vector3(0.9f, 0.5f, 2.2f));
    Add<zarn::car::VehicleInputStateComponent>(car);
    // The body brings the events component.
    if (options.engine)
        BoxCarEngine(*Add<zarn::car::EngineComponent>(car));
    Add<zarn::car::RaycastCarComponent>(car);
    ActorPtr chassis = NamedActor(L"Chassis", Vectormath::Aos::Vector3(0.0f));
    chassis->AddChild(MakeAxle(L"FrontAxle", -1.3f, true, options));
    chassis->AddChild(MakeAxle(L"RearAxle", 1.3f, false, options));
    car->AddChild(chassis);
    return car;
}

inline midp::ReferenceCountedPointer<m3g::VertexBuffer> GroundPositions(const std::vector<float>& xyz)
{
    const int count = static_cast<int>(xyz.size() / 3);
    m3g::VertexArray* positions = new m3g::VertexArray(count, 3, m3g::VertexArray::kFloat);
    positions->Set(0, count, xyz.data());
    midp::ReferenceCountedPointer<m3g::VertexBuffer> buffer(new m3g::VertexBuffer());
    buffer->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    return buffer;
}

// A square of the given half side at y = 0, wound as the tracks' ground
// is, of the material named (ground class and surface).
inline ActorPtr MakeFlatGround(float halfSide, const wchar_t* material)
{
    ActorPtr ground = NamedActor(L"ground", Vectormath::Aos::Vector3(0.0f));
    const float h = halfSide;
    midp::array<int> indices(6);
    const int order[6] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i)
        indices[i] = order[i];
    const cs::component_ptr<zarn::physics::MeshShapeComponent> shape = Add<zarn::physics::MeshShapeComponent>(ground);
    shape->SetVertexBuffer(GroundPositions({-h, 0, -h, h, 0, -h, -h, 0, h, h, 0, h}));
    shape->AddIndexBuffer(midp::ReferenceCountedPointer<m3g::IndexBuffer>(
                              new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, indices)),
                          material);
    const cs::component_ptr<zarn::physics::GroundColliderComponent> collider =
        Add<zarn::physics::GroundColliderComponent>(ground);
    collider->AddMeshShape(shape);
    return ground;
}

// The world, the scene, box cars on a ground of side 400 m (the first at
// the options' position, the others in a row 5 m apart along x), each car
// stepped after every sub-step.
class CarRig {
public:
    explicit CarRig(const BoxCarOptions& options = BoxCarOptions(), bool withGround = true,
                    const wchar_t* groundMaterial = L"t_road_asphalt", int carCount = 1)
    {
        if (withGround) {
            m_Ground = MakeFlatGround(200.0f, groundMaterial);
            m_Scene.AddRootActor(m_Ground);
        }
        for (int i = 0; i < carCount; ++i) {
            BoxCarOptions placed = options;
            placed.position += Vectormath::Aos::Vector3(5.0f * static_cast<float>(i), 0.0f, 0.0f);
            const ActorPtr car = MakeBoxCar(placed);
            m_Scene.AddRootActor(car);
            m_World.OnActorAddedToScene(*car);
            const cs::component_ptr<zarn::car::RaycastCarComponent> model = On<zarn::car::RaycastCarComponent>(car);
            if (withGround)
                model->SetGroundCollider(On<zarn::physics::GroundColliderComponent>(m_Ground));
            zarn::car::RaycastCarComponent* raw = model.get();
            m_World.AddPostTransformUpdateCallback([raw](const qx::Timestep& step) { raw->Update(step); }, 0);
            m_Cars.push_back(car);
        }
    }

    ~CarRig() { m_World.RemoveRigidBodies(); }

    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            m_World.StepSimulation(kStepSeconds);
    }

    void SetInput(zarn::car::VehicleInputStateComponent::InputType input, float value)
    {
        Inputs().SetInput(input, value);
    }

    // The first car's parts.
    zarn::car::RaycastCarComponent& Car() { return *On<zarn::car::RaycastCarComponent>(m_Cars.front()); }
    zarn::physics::RigidBodyComponent& Body() { return *On<zarn::physics::RigidBodyComponent>(m_Cars.front()); }
    zarn::car::VehicleInputStateComponent& Inputs()
    {
        return *On<zarn::car::VehicleInputStateComponent>(m_Cars.front());
    }
    cs::component_ptr<zarn::car::EngineComponent> Engine() { return On<zarn::car::EngineComponent>(m_Cars.front()); }
    const ActorPtr& CarActor() const { return m_Cars.front(); }
    const std::vector<ActorPtr>& CarActors() const { return m_Cars; }
    zarn::physics::PhysicsWorld& World() { return m_World; }

private:
    // Declared first so that it goes last, after the scene's bodies.
    zarn::physics::PhysicsWorld m_World;
    cs::Scene m_Scene;
    ActorPtr m_Ground;
    std::vector<ActorPtr> m_Cars;
};

}  // namespace cartest

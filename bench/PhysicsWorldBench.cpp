// One physics step of a race: the world with 8 cars (boxes of the car's
// size, resting and driving on the road), 7 traffic cars moved by game code
// (kinematic bodies) and a flat ground mesh of 5,000 triangles, stepped on
// the default path with a steady 0.033 s frame. Reported as time per
// StepSimulation (one library step, every hook included).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RawBodies.h"

namespace {

using physicstest::MakeBox;
using physicstest::MakeGround;
using physicstest::RawBody;

constexpr int kCars = 8;
constexpr int kTraffic = 7;
constexpr int kGroundCells = 50;  // 50 x 50 quads, two triangles each
constexpr float kGroundSide = 400.0f;
constexpr float kFrameSeconds = 0.033f;
constexpr float kTrafficSpeed = 15.0f;  // metres a second along z

void BM_PhysicsWorldStep(benchmark::State& state)
{
    zarn::physics::PhysicsWorld world;
    world.SetUseReducedPhysics(false);
    std::unique_ptr<physicstest::GroundMesh> ground = MakeGround(kGroundCells, kGroundSide);
    world.AddCollisionObject(ground->body.get());

    std::vector<RawBody> bodies;
    bodies.reserve(kCars + kTraffic);
    for (int i = 0; i < kCars; ++i) {
        bodies.push_back(MakeBox(btVector3(1.0f, 0.5f, 2.0f), 1200.0f, btVector3(-14.0f + 4.0f * i, 0.6f, 0.0f)));
        btRigidBody& car = *bodies.back().body;
        car.setActivationState(DISABLE_DEACTIVATION);
        car.setLinearVelocity(btVector3(0.0f, 0.0f, -20.0f));
        world.AddCollisionObject(&car);
    }
    for (int i = 0; i < kTraffic; ++i) {
        bodies.push_back(MakeBox(btVector3(1.0f, 0.75f, 2.5f), 1500.0f, btVector3(-12.0f + 4.0f * i, 0.75f, -40.0f)));
        btRigidBody& traffic = *bodies.back().body;
        // Added as dynamic, then made kinematic, as the world does with its
        // components: the body stays on the list of moving bodies.
        world.AddCollisionObject(&traffic);
        traffic.setCollisionFlags(traffic.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        traffic.setActivationState(DISABLE_DEACTIVATION);
    }
    // The traffic moves before each library step, as game code does.
    world.AddPreTransformUpdateCallback(
        [&bodies](qx::Timestep const& step) {
            for (int i = kCars; i < kCars + kTraffic; ++i) {
                btTransform pose;
                bodies[i].motionState->getWorldTransform(pose);
                pose.getOrigin() += btVector3(0.0f, 0.0f, kTrafficSpeed * step.GetSeconds());
                bodies[i].motionState->setWorldTransform(pose);
            }
        },
        0);
    for (int i = 0; i < 30; ++i)
        world.StepSimulation(kFrameSeconds);

    for (auto _ : state)
        world.StepSimulation(kFrameSeconds);

    state.counters["triangles"] = ground->GetTriangleCount();
    for (RawBody& body : bodies)
        world.RemoveCollisionObject(body.body.get());
    world.RemoveCollisionObject(ground->body.get());
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);

}  // namespace

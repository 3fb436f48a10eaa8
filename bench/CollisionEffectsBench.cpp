// One collision enter of a car scraping another race car at four contact
// points, on the top device tier (the first point's burst from under the
// car, then low sparks and impact sparks at three points), with the effect
// pools warm: every instance it takes is back in its pool before the next
// iteration. Counter: heap allocations per collision (the goal is none; see
// AllocationCount.h). The effect files are missing here, so the instances
// have no particles: what is measured is the driver's own work and the
// pools'.

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include "AllocationCount.h"
#include "qx/componentsold/Scene.h"
#include "zarn/car/CarRig.h"
#include "zarn/car/CollisionServicesDouble.h"
#include "zarn/car/DriverDoubles.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/track/TrackComponent.h"

namespace {

using Vectormath::Aos::Vector3;
namespace cs = qx::componentsold;

constexpr int kWarmUpCollisions = 16;

void BM_FourPointCollisionEnter(benchmark::State& state)
{
    cartest::CarRig rig(cartest::BoxCarOptions(), true, L"t_road_asphalt", 2);
    const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
    const boost::shared_ptr<zarn::rendering::EffectsManager> effects =
        boost::make_shared<zarn::rendering::EffectsManager>(scene);
    const cartest::ActorPtr trackActor = cartest::NamedActor(L"track", Vector3(0.0f));
    const cs::component_ptr<zarn::track::TrackComponent> track = cartest::Add<zarn::track::TrackComponent>(trackActor);
    cartest::RecordingCollisionServices services;
    Orvo::StdC::RandomLinearCongruential random(99);
    const boost::shared_ptr<cartest::FakeRace> race = boost::make_shared<cartest::FakeRace>();
    const boost::shared_ptr<zarn::car::RaycastDriver> driver =
        boost::make_shared<zarn::car::RaycastDriver>(L"ai", false);
    driver->SetRace(race);
    driver->SetCollisionServices(&services);
    driver->SetRandom(&random);
    driver->SetEffectsManager(effects);
    driver->SetVehicleActor(rig.CarActors()[0]);
    driver->SetTrackComponent(track);

    zarn::physics::RigidBodyComponent& body = rig.Body();
    body.SetLinearVelocity(Vector3(0.0f, 0.0f, -12.0f));
    rig.Car().Update(qx::Timestep(1));
    body.SetLinearVelocity(Vector3(0.0f, 0.0f, -12.0f));

    zarn::physics::OnCollisionEnterEvent event;
    event.info.bodyA = cartest::On<zarn::physics::RigidBodyComponent>(rig.CarActors()[0]);
    event.info.bodyB = cartest::On<zarn::physics::RigidBodyComponent>(rig.CarActors()[1]);
    event.info.normal = Vector3(1.0f, 0.0f, 0.0f);
    event.info.relativeNormalVelocity = 3.0f;
    event.info.numContactPoints = 4;
    const Vector3 origin = body.GetWorldTransform().getTranslation();
    const Vector3 points[4] = {Vector3(0.9f, -0.5f, -1.5f), Vector3(0.9f, -0.5f, -0.5f), Vector3(0.9f, -0.5f, 0.5f),
                               Vector3(0.9f, -0.5f, 1.5f)};
    for (int i = 0; i < 4; ++i) {
        event.info.contactPoints[i] = origin + points[i];
        event.info.contactNormals[i] = event.info.normal;
    }
    event.info.averagePosition = origin + Vector3(0.9f, -0.5f, 0.0f);

    auto collide = [&]() {
        driver->SetCollisionEffectCooldown(0.0f);
        driver->OnEvent(event);
        // Keeps the sideways speed out of the response's way.
        body.SetLinearVelocity(Vector3(0.0f, 0.0f, -12.0f));
        effects->Reset();
    };
    for (int i = 0; i < kWarmUpCollisions; ++i)
        collide();

    long collisions = 0;
    qxbench::StartCountingAllocations();
    for (auto _ : state) {
        collide();
        ++collisions;
        benchmark::ClobberMemory();
    }
    const long allocations = qxbench::StopCountingAllocations();
    state.counters["allocs/collision"] = qxbench::AllocationsPer(allocations, collisions);
}
BENCHMARK(BM_FourPointCollisionEnter)->Unit(benchmark::kMicrosecond);

}  // namespace

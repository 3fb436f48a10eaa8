// One fixed step of N AI racers on the sample oval, every racer minding the
// others: the plain loop over every driver against the broadphase built
// once per step, side by side. The racers stand either spread round the
// loop (few neighbours each) or packed on a starting grid two abreast
// (many). Goal: a racer's share at 64 cars within 1.5x of its share at 8.
//
// Arguments: racers, broadphase (0 the plain loop, 1 the broadphase),
// layout (0 spread, 1 grid).

#include <benchmark/benchmark.h>

#if defined(QX_SAMPLE_CONTENT_TOOL) && __has_include("support/TempDir.h")

#include <memory>
#include <vector>

#include <boost/make_shared.hpp>

#include "zarn/Application.h"
#include "zarn/car/AIRig.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/ai/RacerBroadphase.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/traffic/TrafficRig.h"

namespace {

using namespace cartest;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Measures the cost of updating AI racers, with and without the shared broadphase. RacerField
// loads the sample oval, places the cars along its spline and makes a controller for each; its
// Step is what the first benchmark times. The second benchmark sets up the same kind of step
// inside its own function, on a track that also carries traffic. In both, drivers must exist
// before the broadphase is built, the build comes before the controllers' updates, and one untimed
// step precedes the measuring.
class RacerField {
public:
    // Returns false when the track, its path or a car cannot be had, and the benchmark then
    // reports an error instead of timing a partial field.
    bool Load(int racers, bool broadphase, bool grid)
    {
        if (!m_Drive.Load(m_Dir))
            return false;
        // Fixed seeds, because the library may call the benchmark function several times while it
        // settles the iteration count, and those calls should start alike.
        zarn::car::GetAIDecisionRandom(m_Drive.CarActor().get()).ReseedDecisions(5u);
        qx::app::Application::GetRandomFast()->Seed(6u);
        const cs::component_ptr<zarn::track::TrackPositionComponent> first =
            On<zarn::track::TrackPositionComponent>(m_Drive.CarActor());
        first->track = m_Drive.Track().get();
        // Finds the path and the distance along it from where the harness's own car stands; both
        // layouts are measured from that point.
        first->UpdateFromTransformComponent();
        if (!first->currentPath)
            return false;
        const float start = first->pathCoordinate.distance;
        const float lap = first->currentPath->GetTotalTrackDistance();
        std::vector<ActorPtr> cars{m_Drive.CarActor()};
        for (int i = 0; i < racers; ++i) {
            const float n = static_cast<float>(i);
            // The grid relies on integer division: racers 0 and 1 stand at start, 2 and 3 at start
            // - 8, and racer 63 at start - 248. Spread, 8 racers stand an eighth of a lap apart.
            // Either sum can fall below zero or beyond the lap, so it is normalised before the
            // lookup.
            const float distance = grid ? start - 8.0f * static_cast<float>(i / 2) : start + lap * n / racers;
            const float offset = (i % 2 == 0) ? -2.0f : 2.0f;
            const zarn::track::TrackSplinePointInfo info =
                first->currentPath->GetSplinePointInfo({first->currentPath->GetNormalisedDistance(distance), offset});
            // The slope is removed before normalising, so the velocity below is level and its
            // length is exactly 30.
            const Vector3 t = normalize(Vector3(info.tangent.getX(), 0.0f, info.tangent.getZ()));
            const Matrix4 pose = RoadPose(info);
            // Racer 0 is the harness's own car, already in the list, so N racers need only N - 1
            // added cars.
            ActorPtr car = i == 0 ? m_Drive.CarActor() : m_Drive.AddCar(pose);
            if (!car)
                return false;
            On<zarn::physics::RigidBodyComponent>(car)->SetTransform(pose);
            On<zarn::physics::RigidBodyComponent>(car)->SetLinearVelocity(t * 30.0f);
            if (i > 0)
                cars.push_back(car);
        }
        // A null broadphase leaves the racer on the plain loop over the drivers; the null traffic
        // manager keeps traffic out of this measurement.
        for (const ActorPtr& car : cars)
            m_Controllers.push_back(MakeRacer(car, m_Drive.Track(), m_Race,
                                              boost::shared_ptr<zarn::traffic::TrafficManager>(),
                                              broadphase ? m_Broadphase : boost::shared_ptr<zarn::car::RacerBroadphase>()));
        // front() needs a driver, so this has to wait until the racers are made.
        m_Race.race->SetLocalDriver(m_Race.race->GetDrivers().front());
        // Set before the warm-up step; otherwise controllers holding the broadphase would update
        // before it was ever built.
        m_UseBroadphase = broadphase;
        // Past the first update's one-off work.
        Step();
        return true;
    }

    // The build is part of the timed step, so its cost counts against the broadphase in the
    // comparison.
    void Step()
    {
        if (m_UseBroadphase)
            m_Broadphase->Build(m_Race.race->GetDrivers(),
                                zarn::debug::Tweaks::GetInstance()->m_AICollisionLookAheadTime);
        for (const boost::shared_ptr<zarn::car::AICarController>& controller : m_Controllers)
            controller->Update(qx::Timestep(33));
    }

private:
    // Members are destroyed in reverse order: the controllers go before the broadphase, race and
    // cars they were made with, and the folder goes last.
    qx::testsupport::TempDir m_Dir;
    DriveHarness m_Drive;
    racetest::RaceRig m_Race{0};
    boost::shared_ptr<zarn::car::RacerBroadphase> m_Broadphase = boost::make_shared<zarn::car::RacerBroadphase>();
    std::vector<boost::shared_ptr<zarn::car::AICarController>> m_Controllers;
    bool m_UseBroadphase = false;
};

void BM_AIRacersFixedStep(benchmark::State& state)
{
    const int racers = static_cast<int>(state.range(0));
    RacerField field;
    if (!field.Load(racers, state.range(1) != 0, state.range(2) != 0)) {
        state.SkipWithError("the sample oval does not load");
        return;
    }
    for (auto _ : state)
        field.Step();
    // The library multiplies the value by the iterations, divides by the time and inverts the
    // result. With 64 racers and a step of 128 us that is 64e-6 / 128e-6 = 0.5, inverted to 2 us
    // per racer.
    state.counters["per_racer_us"] = benchmark::Counter(
        static_cast<double>(racers) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Sixteen combinations; the order of the lists must match the state.range indices read above.
BENCHMARK(BM_AIRacersFixedStep)
    ->ArgsProduct({{8, 16, 32, 64}, {0, 1}, {0, 1}})
    ->ArgNames({"racers", "broadphase", "grid"})
    ->Unit(benchmark::kMicrosecond);

// Eight AI racers spread round the oval among the seven traffic cars, each
// minding racers and traffic, through the broadphase: the race's usual
// field. Goal: under 15 us a step.
void BM_AIRacersAmongTraffic(benchmark::State& state)
{
    traffictest::TrafficRig rig;
    if (!rig.Load()) {
        state.SkipWithError("the sample oval does not load");
        return;
    }
    const boost::shared_ptr<zarn::traffic::TrafficManager> manager = rig.MakeManager(7, 0.0f, 0.0f);
    manager->SetTrafficEnabled(true);
    const float lap = rig.PathLength();
    for (size_t i = 0; i < manager->GetCars().size(); ++i) {
        const traffictest::CarPtr& car = manager->GetCars()[i];
        car->SetCurrentPath(rig.MainPath());
        car->SetPlayerDirection(traffictest::kForwards);
        car->SetSpeed(60.0f, 25.0f);
        // The half slot puts the cars at 1/14, 3/14 and so on up to 13/14 of the lap. Car 3 and
        // racer 4 both come to half a lap, but at offsets 1.7 and -1.7, so they stand side by
        // side.
        car->SpawnCar(zarn::track::TrackSplineCoordinate(lap * (static_cast<float>(i) + 0.5f) / 7.0f, 1.7f),
                      traffictest::kForwards);
    }
    zarn::car::GetNoRaceAIDecisionRandom().ReseedDecisions(5u);
    qx::app::Application::GetRandomFast()->Seed(6u);
    racetest::RaceRig race(0);
    const boost::shared_ptr<zarn::car::RacerBroadphase> broadphase = boost::make_shared<zarn::car::RacerBroadphase>();
    std::vector<boost::shared_ptr<zarn::car::AICarController>> controllers;
    for (int i = 0; i < 8; ++i) {
        BoxCarOptions options;
        options.meshes = false;
        ActorPtr car = MakeBoxCar(options);
        // Added by hand before the car enters the scene; the physics world is then told of the
        // actor separately.
        Add<zarn::track::TrackPositionComponent>(car);
        rig.Scene()->GetScene()->AddRootActor(car);
        rig.World().OnActorAddedToScene(*car);
        const zarn::track::TrackSplinePointInfo info =
            rig.MainPath()->GetSplinePointInfo({lap * static_cast<float>(i) / 8.0f, (i % 2 == 0) ? -1.7f : 1.7f});
        const Vector3 t = normalize(Vector3(info.tangent.getX(), 0.0f, info.tangent.getZ()));
        zarn::physics::RigidBodyComponent& body = *On<zarn::physics::RigidBodyComponent>(car);
        body.SetTransform(RoadPose(info));
        body.SetLinearVelocity(t * 30.0f);
        On<zarn::car::RaycastCarComponent>(car)->Update(qx::Timestep(33));
        // Set again so that the racer starts at exactly this velocity, whatever the car's update
        // just did to it.
        body.SetLinearVelocity(t * 30.0f);
        controllers.push_back(MakeRacer(car, rig.Scene()->GetTrackComponent(), race, manager, broadphase));
    }
    race.race->SetLocalDriver(race.race->GetDrivers().front());
    // Read once outside the timed loop, so the lookup is not part of the measured step.
    const float lookAhead = zarn::debug::Tweaks::GetInstance()->m_AICollisionLookAheadTime;
    const auto step = [&] {
        broadphase->Build(race.race->GetDrivers(), lookAhead);
        for (const boost::shared_ptr<zarn::car::AICarController>& controller : controllers)
            controller->Update(qx::Timestep(33));
    };
    step();
    for (auto _ : state)
        step();
}
BENCHMARK(BM_AIRacersAmongTraffic)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif

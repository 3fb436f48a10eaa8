// The whole race simulation without rendering: the generated oval's event
// loaded as the loading screen loads it, every racing car driven by the AI
// (the player's too, as in a headless run), seven traffic cars, and the race
// layer's frame (the scene and its physics sub-steps, the drivers, the
// traffic, the check lines, the driver actions, the race sound on the null
// output) on 33 ms frames. Reported as simulated seconds per second of the
// core's time ("x_realtime"), the median of three runs, for 8, 16, 32 and
// 64 cars: on a core of its own that is wall time; on a shared machine the
// core's time leaves out what other processes took of it.
// The racers are spread round the loop, two abreast, so that a larger
// field means more neighbours, not a pile-up on the grid. Goal: at least
// 220x real time with 8 cars on one core (taskset -c 3), and no worse than
// linear growth with the field.
//
// The same race at a constant density ("BM_RaceSimulationConstantDensity"):
// 8 cars on the kit's 1.2 km oval, 16, 32 and 64 on its long ovals of 2.4,
// 4.8 and 9.6 km (the tool's --long-ovals), so that each car has as many
// neighbours in every run; the traffic is the same seven cars round the
// player in every run. Goal: the time per car and frame ("car_step") at 64
// cars within 1.25 times that at 8.
//
// The same 8 cars on the 9.6 km oval ("BM_RaceSimulationSparseField")
// part the longer track's cost per car from the larger field's.
//
// The heap allocations of the 8-car race on the oval over its frames 1,000
// to 2,000 ("BM_RaceSimulationAllocations", AllocationCount.h): goal none.

#include <benchmark/benchmark.h>

#if __has_include("support/GLRendererTarget.h") && defined(QX_SAMPLE_CONTENT_TOOL)

#include <algorithm>
#include <memory>
#include <string>

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <boost/make_shared.hpp>

#include "AllocationCount.h"
#include "FixedRuns.h"
#include "SampleContentRun.h"
#include "qx/EngineClock.h"
#include "qx/LayerStack.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/audio/AudioSystem.h"
#include "support/FakeEngineClock.h"
#include "support/GLRendererTarget.h"
#include "zarn/Application.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/effects/RaceCarEffects.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/traffic/TrafficManager.h"

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

constexpr int32_t kFrameMilliseconds = 33;
constexpr int kTrafficCars = 7;
constexpr uint32_t kSeed = 11u;
// Frames before the measured ones: the field gets going and the traffic
// spawns.
constexpr int kWarmUpFrames = 90;
constexpr int kMeasuredFrames = 600;
// Two abreast, this far either side of the centre line (metres).
constexpr float kLaneOffsetMetres = 2.0f;
constexpr float kRideHeightMetres = 0.6f;


struct ContactCounts {
    int pairs = 0;
    int touching = 0;
};

// Where a field races: the track and the content tool's option that writes
// it, if any.
struct RaceTrack {
    const wchar_t* scene;
    const char* contentOption;
};

constexpr RaceTrack kOval = {L"/published/tracks/oval.scene.sb", nullptr};

class RaceField {
public:
    // False, with the reason, when the race cannot be set up.
    bool Load(int cars, std::string& error) { return Load(cars, kOval, error); }

    bool Load(int cars, const RaceTrack& track, std::string& error)
    {
        if (!benchcontent::WriteAndMountSampleContent(m_Dir, track.contentOption)) {
            error = "no sample content";
            return false;
        }
        m_Target = support::GLRendererTarget::Create(64, 64);
        if (!m_Target) {
            error = "no headless GL context";
            return false;
        }
        m_Application.reset(new qx::app::Application([] { return qx::EngineClock::GetTime(); }));
        // The AI's draws of the application's races.
        zarn::car::GetAIDecisionRandom(m_Application->GetSimulationHost().get()).ReseedDecisions(kSeed);
        m_Application->SetRaceSeedSource(&m_Seeds);
        // The race sound runs on the null output, as in a headless run.
        zarn::sound::SoundManager::InitSettings audio;
        audio.m_Output = qx::audio::AudioOutputKind::Null;
        if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
            sound->Init(audio);
        qx::app::Application::GetRandomFast()->Seed(kSeed);
        m_Event.reset(new benchcontent::OvalCareerEvent(kTrafficCars, track.scene));
        m_Task.reset(new zarn::event::EventLoaderTask(
            *m_Application, zarn::event::EventLoaderTask::RacePointer(&m_Event->description),
            benchcontent::WithoutRaceType(zarn::event::EventLoaderTask::Services())));
        benchcontent::LoadOnWorker(*m_Task, m_Target->GetRenderer());
        m_Scene = m_Task->GetRaceScene();
        m_Layer = m_Task->GetRaceLayer();
        if (m_Task->HasFailed() || !m_Scene || !m_Layer || !m_Scene->GetPlayer()) {
            error = "the oval's event does not load";
            return false;
        }
        if (!InternalPlaceField(cars)) {
            error = "the field cannot be placed on the oval";
            return false;
        }
        m_Stack.Push(m_Layer);
        for (int frame = 0; frame < kWarmUpFrames; ++frame)
            Frame();
        return true;
    }

    ~RaceField()
    {
        m_Stack.Clear();
        if (m_Application)
            m_Application->SetRaceLayer(boost::shared_ptr<zarn::layers::RaceLayer>());
        m_Layer.reset();
        m_Scene.reset();
        m_Task.reset();
        m_Event.reset();
        m_Target.reset();
        m_Application.reset();
        if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
            sound->Shutdown();
        zarn::sound::SoundManager::DestroySoundManager();
        qx::VFS::GetVFS()->Clear();
    }

    void Frame()
    {
        m_Clock.Set(m_Now += kFrameMilliseconds);
        m_Stack.OnUpdate(qx::Timestep(kFrameMilliseconds));
    }

    size_t GetActiveEffects() const
    {
        return m_Scene->GetEffectsManager() ? m_Scene->GetEffectsManager()->GetActiveInstances().size() : 0;
    }

    // The library's broadphase pairs and the contact manifolds of the last
    // sub-step, and of those the ones holding at least one contact point: what
    // the collision pass and the solver work through.
    ContactCounts GetContactCounts() const
    {
        ContactCounts counts;
        const boost::shared_ptr<zarn::physics::PhysicsWorld>& physics = m_Scene->GetPhysicsWorld();
        btDiscreteDynamicsWorld* world = physics ? physics->GetDynamicsWorld() : nullptr;
        if (!world)
            return counts;
        counts.pairs = world->getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
        btDispatcher* dispatcher = world->getDispatcher();
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            if (dispatcher->getManifoldByIndexInternal(i)->getNumContacts() > 0)
                ++counts.touching;
        }
        return counts;
    }

    size_t GetTrafficCars() const
    {
        return m_Scene->GetTrafficManager() ? m_Scene->GetTrafficManager()->GetCars().size() : 0;
    }

private:
    // The player's car first, then the others: each at its share of the
    // loop, alternately left and right, facing along the path and driven
    // by the AI at full throttle (alone in a race without a mode, it has no
    // one to band against).
    bool InternalPlaceField(int cars)
    {
        const cs::component_ptr<zarn::track::TrackComponent>& track = m_Scene->GetTrackComponent();
        cs::component_ptr<zarn::track::PathComponent> path;
        for (const cs::component_ptr<zarn::track::PathComponent>& candidate : track->paths)
            if (candidate && !path)
                path = candidate;
        if (!path)
            return false;
        const float lap = path->GetTotalTrackDistance();
        qx::m3g::ObjectCache& cache = m_Application->GetObjectCache();
        for (int i = 0; i < cars; ++i) {
            boost::shared_ptr<zarn::car::RaycastDriver> driver = m_Scene->GetPlayer();
            if (i > 0) {
                const boost::shared_ptr<cs::Actor> actor = zarn::car::CarLoader().LoadPrefab(
                    qx::String(zarn::event::EventLoaderTask::kPlayerCarPath), cache, qx::Color(200, 40, 40, 255));
                if (!actor)
                    return false;
                // As the race loads an opponent: its effects and its sound.
                zarn::car::RaceCarEffects::Add(actor, false, true, cache);
                actor->AddComponent(cs::component_ptr<cs::Component>(new zarn::car::CarSoundComponent(
                    false, false, qx::String(zarn::event::EventLoaderTask::kPlayerEngineBank))));
                driver = boost::make_shared<zarn::car::RaycastDriver>(actor);
                driver->SetSoundComponent(actor->FindComponent<zarn::car::CarSoundComponent>());
                m_Scene->AddDriver(driver);
            }
            const float distance = lap * static_cast<float>(i / 2) / static_cast<float>((cars + 1) / 2);
            const float offset = (i % 2 == 0) ? -kLaneOffsetMetres : kLaneOffsetMetres;
            const zarn::track::TrackSplinePointInfo at =
                path->GetSplinePointInfo(zarn::track::TrackSplineCoordinate(path->GetNormalisedDistance(distance), offset));
            driver->SetCarPosition(at.position + Vector3(0.0f, kRideHeightMetres, 0.0f));
            if (Vectormath::Aos::lengthSqr(at.tangent) > 1e-6f)
                driver->SetCarToFaceDown(Vectormath::Aos::normalize(at.tangent));
            const boost::shared_ptr<zarn::car::AICarController> ai = boost::make_shared<zarn::car::AICarController>(
                m_Scene->GetTrafficManager(), zarn::car::SteeringAssistController::kAlongSpline, false);
            ai->SetAccelerationPosition(1.0f);
            driver->SetRaceController(ai);
            driver->SetController(ai);
        }
        return true;
    }

    qx::testsupport::FakeEngineClock m_Clock{1000000, kSeed};
    int64_t m_Now = 1000000;
    zarn::event::RepeatableRaceSeedSource m_Seeds{kSeed};
    qx::testsupport::TempDir m_Dir;
    std::unique_ptr<support::GLRendererTarget> m_Target;
    std::unique_ptr<qx::app::Application> m_Application;
    std::unique_ptr<benchcontent::OvalCareerEvent> m_Event;
    std::unique_ptr<zarn::event::EventLoaderTask> m_Task;
    boost::shared_ptr<zarn::layers::ZARNScene> m_Scene;
    boost::shared_ptr<zarn::layers::RaceLayer> m_Layer;
    qx::LayerStack m_Stack;
};

// The race of a field on a track, measured frame by frame.
void RunRaceSimulation(benchmark::State& state, const RaceTrack& track)
{
    const int cars = static_cast<int>(state.range(0));
    std::string error;
    RaceField field;
    if (!field.Load(cars, track, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const size_t effectsBefore = field.GetActiveEffects();
    double pairs = 0.0;
    double touching = 0.0;
    for (auto _ : state) {
        field.Frame();
        const ContactCounts counts = field.GetContactCounts();
        pairs += counts.pairs;
        touching += counts.touching;
    }
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["broadphase_pairs"] = pairs / frames;
    state.counters["touching_manifolds"] = touching / frames;
    state.counters["effects_before"] = static_cast<double>(effectsBefore);
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrameMilliseconds * 0.001, benchmark::Counter::kIsRate);
    // The core's seconds per car and frame.
    state.counters["car_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * cars,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["traffic_cars"] = static_cast<double>(field.GetTrafficCars());
    state.counters["active_effects"] = static_cast<double>(field.GetActiveEffects());
}

// Each field's frames measured five times over, the medians reported.
void MeasuredFrames(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("cars")
        ->Iterations(benchruns::FixedIterations(kMeasuredFrames))
        ->Repetitions(benchruns::FixedRepetitions(5))
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

void Fields(benchmark::internal::Benchmark* benchmark)
{
    MeasuredFrames(benchmark->Arg(8)->Arg(16)->Arg(32)->Arg(64));
}

void BM_RaceSimulation(benchmark::State& state)
{
    RunRaceSimulation(state, kOval);
}
BENCHMARK(BM_RaceSimulation)->Apply(Fields);

// The kit's oval for 8 cars, its long ovals for 16, 32 and 64.
void BM_RaceSimulationConstantDensity(benchmark::State& state)
{
    const wchar_t* scene = L"/published/tracks/kit_oval.scene.sb";
    switch (state.range(0)) {
    case 16:
        scene = L"/published/tracks/kit_oval_2400.scene.sb";
        break;
    case 32:
        scene = L"/published/tracks/kit_oval_4800.scene.sb";
        break;
    case 64:
        scene = L"/published/tracks/kit_oval_9600.scene.sb";
        break;
    default:
        break;
    }
    RunRaceSimulation(state, RaceTrack{scene, "--long-ovals"});
}
BENCHMARK(BM_RaceSimulationConstantDensity)->Apply(Fields);

// Frames 1,000 to 2,000 of the 8-car race on the oval, its allocations
// counted; the frames before them run outside the count.
constexpr int kCountedFromFrame = 1000;
constexpr int kCountedFrames = 1000;

void BM_RaceSimulationAllocations(benchmark::State& state)
{
    std::string error;
    RaceField field;
    if (!field.Load(8, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int frame = kWarmUpFrames; frame < kCountedFromFrame; ++frame)
        field.Frame();
    long allocations = 0;
    for (auto _ : state) {
        qxbench::StartCountingAllocations();
        for (int frame = 0; frame < kCountedFrames; ++frame)
            field.Frame();
        allocations = qxbench::StopCountingAllocations();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["allocations_per_frame"] = qxbench::AllocationsPer(allocations, kCountedFrames);
    state.counters["active_effects"] = static_cast<double>(field.GetActiveEffects());
}
BENCHMARK(BM_RaceSimulationAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// The 8 cars on the 9.6 km oval: what the longer track costs a car by
// itself, at an eighth of the density, beside the constant-density series.
void BM_RaceSimulationSparseField(benchmark::State& state)
{
    RunRaceSimulation(state, RaceTrack{L"/published/tracks/kit_oval_9600.scene.sb", "--long-ovals"});
}
BENCHMARK(BM_RaceSimulationSparseField)->Arg(8)->Apply(MeasuredFrames);

}  // namespace

#endif

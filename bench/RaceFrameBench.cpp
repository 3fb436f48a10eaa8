// One race frame on the sample oval, as make-sample-content writes it and as
// the event loader builds it (race scene and race layer, start camera, no
// cars yet), drawn by the OpenGL ES 1.1 renderer into a headless context.
//
// BM_RaceFrame runs the scene's frame steps in the order the scene runs them
// and reports each step's share of the frame as a counter (milliseconds per
// frame): physics (every sub-step and its callbacks), components (the
// per-frame components, proximity queries, check lines, drivers), effects,
// cameras (the composite camera and the sky), culling (the track culler and
// the draw layers) and drawing (the race layer's draw, read back so that the
// GL work is inside the step). BM_RaceFrameDrawCalls counts the GL draw
// calls of one frame's drawing. Both run with draw merging off (0) and on (1).
//
// BM_GameRaceFrame is the frame a player waits for: the kit's road race on
// the oval with 8 cars (the player's driven as it follows the road), the
// traffic, the effects and the HUD, loaded through Application::LoadEvent
// and run by the application's update and the layer stack's draw at
// 1024 x 768 on 60 Hz frames (GameRaceSession.h), from 5 s after the race
// shows (the start's countdown over, the field moving). Reported as
// frames per second ("fps"), the update's and the draw's milliseconds per
// frame, and, from one frame counted after the measured ones, the GL draw
// calls, vertices, state calls, texture binds and texture uploads of a
// frame, with the uploads of every frame after the first that showed the
// race, the measured ones aside ("uploads_after_first").
// Goal: 60 fps with LP_NUM_THREADS=8 (the default here).

#include <benchmark/benchmark.h>

#if __has_include("support/GLRendererTarget.h") && defined(QX_SAMPLE_CONTENT_TOOL)

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/make_shared.hpp>

#include "AllocationCount.h"
#include "DrawCallCounter.h"
#include "FixedRuns.h"
#include "GameRaceSession.h"
#include "SampleContentRun.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "zarn/Application.h"
#include "zarn/ComponentTypes.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/CheckLineManager.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/queries/TrackObjectQueryManager.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/rendering/TrackLayerer.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackCuller.h"

namespace {

namespace cs = qx::componentsold;

constexpr int kWidth = 480;
constexpr int kHeight = 320;
// One frame at the game's 30 frames a second.
constexpr int32_t kFrameMilliseconds = 33;

using benchcontent::DrawCallCounter;

// The sample content written into a folder of its own and mounted, the
// oval's event loaded into a race layer, and a GL target to draw it into.
class Race {
public:
    // Null when any part cannot be made; why goes to the benchmark's error.
    static std::unique_ptr<Race> Load(std::string& error)
    {
        std::unique_ptr<Race> race(new Race);
        if (!race->InternalLoad(error))
            return nullptr;
        return race;
    }

    ~Race()
    {
        m_Layer.reset();
        m_Scene.reset();
        m_Task.reset();
        m_Target.reset();
        m_Description.reset();
        m_Application.reset();
        qx::VFS::GetVFS()->Clear();
    }

    zarn::layers::ZARNScene& Scene() { return *m_Scene; }
    zarn::layers::RaceLayer& Layer() { return *m_Layer; }
    support::GLRendererTarget& Target() { return *m_Target; }

private:
    Race() = default;

    bool InternalLoad(std::string& error)
    {
        if (!benchcontent::WriteAndMountSampleContent(m_Dir)) {
            error = "no sample content";
            return false;
        }
        m_Target = support::GLRendererTarget::Create(kWidth, kHeight);
        if (!m_Target) {
            error = "no headless GL context";
            return false;
        }
        m_Application.reset(new qx::app::Application);
        m_Description = MakeDescription();
        m_Task.reset(new zarn::event::EventLoaderTask(
            *m_Application, zarn::event::EventLoaderTask::RacePointer(m_Description.get()),
            benchcontent::WithoutRaceType(zarn::event::EventLoaderTask::GetApplicationServices())));
        benchcontent::LoadOnWorker(*m_Task, m_Target->GetRenderer());
        m_Scene = m_Task->GetRaceScene();
        m_Layer = m_Task->GetRaceLayer();
        if (!m_Scene || !m_Layer || !m_Scene->GetTrackComponent()) {
            error = "the oval's event does not load";
            return false;
        }
        m_Layer->FirstRenderTextureUpload(m_Target->GetRenderer());
        return true;
    }

    static std::unique_ptr<zarn::event::description::RaceDescriptionComponent> MakeDescription()
    {
        qx::serialization::Database database;
        qx::serialization::Object record = database.GetRoot();
        record.Set(qx::String(L"TrackFilename"), qx::String(L"/published/tracks/oval.scene.sb"));
        record.Set(qx::String(L"EnvironmentVariantFilename"), qx::String(L"/published/environments/dusk.prefabs.sb"));
        std::unique_ptr<zarn::event::description::RaceDescriptionComponent> description(
            new zarn::event::description::RaceDescriptionComponent());
        benchcontent::NoLookup lookup;
        description->LoadData(lookup, record);
        // A quick race: it belongs to no career.
        description->SetCanChangeEnvironmentVariant(true);
        return description;
    }

    qx::testsupport::TempDir m_Dir;
    std::unique_ptr<support::GLRendererTarget> m_Target;
    std::unique_ptr<qx::app::Application> m_Application;
    std::unique_ptr<zarn::event::description::RaceDescriptionComponent> m_Description;
    std::unique_ptr<zarn::event::EventLoaderTask> m_Task;
    boost::shared_ptr<zarn::layers::ZARNScene> m_Scene;
    boost::shared_ptr<zarn::layers::RaceLayer> m_Layer;
};

// The frame's steps in the scene's own order, each timed on its own.
class FrameSteps {
public:
    enum Step { kPhysics, kComponents, kEffects, kCameras, kCulling, kDrawing, kStepCount };
    static constexpr const char* kNames[kStepCount] = {"physics_ms", "components_ms", "effects_ms",
                                                       "cameras_ms", "culling_ms",    "drawing_ms"};

    void Run(Race& race)
    {
        zarn::layers::ZARNScene& scene = race.Scene();
        const qx::Timestep step(kFrameMilliseconds);
        Time(kPhysics, [&] { scene.GetPhysicsWorld()->StepSimulation(static_cast<float>(kFrameMilliseconds) * 0.001f); });
        Time(kComponents, [&] {
            scene.GetUpdateManager().FrameUpdate(step);
            scene.GetTrackObjectQueryManager()->OnUpdate();
        });
        Time(kEffects, [&] {
            if (scene.GetEffectsManager())
                scene.GetEffectsManager()->Update(step);
        });
        Time(kComponents, [&] {
            if (scene.GetCheckLineManager())
                scene.GetCheckLineManager()->OnUpdate(step);
        });
        const boost::shared_ptr<zarn::cameras::CameraControllerManager>& cameras = scene.GetCameraControllerManager();
        cs::transforms::TransformComponent* cameraTransform = nullptr;
        Time(kCameras, [&] {
            cameras->UpdateCompositeCamera(step);
            const cs::component_ptr<cs::cameras::CameraComponent>& camera = cameras->GetCameraComponent();
            cs::Actor* actor = camera ? camera->GetActorPointer() : nullptr;
            cameraTransform = actor ? actor->GetTransformComponent() : nullptr;
            if (cameraTransform)
                scene.GetTrackComponent()->UpdateSkydomePosition(cameraTransform->GetWorldPosition());
        });
        Time(kCulling, [&] {
            if (!cameraTransform)
                return;
            scene.GetTrackCuller()->Update(cameraTransform->GetWorldTransform(), cameras->GetCullingFrustum(), nullptr);
            zarn::rendering::TrackLayerer::Update(scene.GetTrackCuller()->visiblePieces);
        });
        Time(kComponents, [&] {
            for (const zarn::layers::ZARNScene::DriverPtr& driver : scene.GetDrivers())
                driver->FrameUpdate(step);
        });
        Time(kDrawing, [&] {
            race.Layer().OnDraw(race.Target().GetRenderer());
            benchmark::DoNotOptimize(race.Target().PixelAt(0, 0));
        });
    }

    void Report(benchmark::State& state) const
    {
        for (int i = 0; i < kStepCount; ++i)
            state.counters[kNames[i]] = benchmark::Counter(m_Seconds[i] * 1000.0, benchmark::Counter::kAvgIterations);
    }

private:
    template <class F>
    void Time(Step which, F&& run)
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        m_Seconds[which] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    double m_Seconds[kStepCount] = {};
};

constexpr const char* FrameSteps::kNames[];

// The race with merging as the benchmark's argument says; null (and the
// benchmark skipped) when it does not load.
std::unique_ptr<Race> LoadRace(benchmark::State& state)
{
    std::string error;
    std::unique_ptr<Race> race = Race::Load(error);
    if (!race) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    race->Target().GetRenderer()->SetMergeDrawCalls(state.range(0) != 0);
    return race;
}

void BM_RaceFrame(benchmark::State& state)
{
    const std::unique_ptr<Race> race = LoadRace(state);
    if (!race)
        return;
    FrameSteps steps;
    for (auto _ : state)
        steps.Run(*race);
    steps.Report(state);
}
BENCHMARK(BM_RaceFrame)->ArgName("merge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RaceFrameDrawCalls(benchmark::State& state)
{
    const std::unique_ptr<Race> race = LoadRace(state);
    if (!race)
        return;
    FrameSteps steps;
    // The first frame places the camera and culls: the counted frames are
    // steady ones.
    steps.Run(*race);
    int64_t draws = 0;
    for (auto _ : state) {
        DrawCallCounter counter;
        steps.Run(*race);
        draws += counter.GetCount();
    }
    state.counters["gl_draw_calls"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaceFrameDrawCalls)->ArgName("merge")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

constexpr int kGameRaceCars = 8;
constexpr int32_t kGameRaceTraffic = 4;
// Five seconds of 60 Hz frames after the race shows.
constexpr int kGameRaceWarmUpFrames = 300;
constexpr int kGameRaceFrames = 600;

void BM_GameRaceFrame(benchmark::State& state)
{
    std::string error;
    const std::unique_ptr<benchcontent::GameRaceSession> session = benchcontent::GameRaceSession::Start(error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    const qx::app::Application::RacePointer race = session->KitRoadRace(kGameRaceCars, kGameRaceTraffic);
    benchcontent::GameRaceSession::LoadTimes load;
    if (!race || !session->LoadRace(race, load)) {
        state.SkipWithError("the kit's road race does not load");
        return;
    }
    // The frames after the first that showed the race: what they upload.
    int64_t uploads = 0;
    {
        benchcontent::FrameCallCounter counter;
        for (int frame = 0; frame < kGameRaceWarmUpFrames; ++frame)
            session->Frame();
        uploads = counter.GetCounts().textureUploads;
    }
    double updateSeconds = 0.0, drawSeconds = 0.0;
    for (auto _ : state)
        session->Frame(&updateSeconds, &drawSeconds);
    benchcontent::FrameCallCounter::Counts counts;
    {
        benchcontent::FrameCallCounter counter;
        session->Frame();
        counts = counter.GetCounts();
    }
    uploads += counts.textureUploads;
    // Heap allocations of a frame's update and of its draw (every thread's,
    // the driver's included), over a second of frames.
    long updateAllocations = 0, drawAllocations = 0;
    for (int frame = 0; frame < 60; ++frame) {
        qxbench::StartCountingAllocations();
        session->App().UpdateFrame(session->NextStep());
        updateAllocations += qxbench::StopCountingAllocations();
        qxbench::StartCountingAllocations();
        session->Draw();
        drawAllocations += qxbench::StopCountingAllocations();
    }
    state.counters["update_allocations"] = qxbench::AllocationsPer(updateAllocations, 60);
    state.counters["draw_allocations"] = qxbench::AllocationsPer(drawAllocations, 60);
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["update_ms"] = updateSeconds * 1000.0 / frames;
    state.counters["draw_ms"] = drawSeconds * 1000.0 / frames;
    benchcontent::ReportFrameCounts(state, counts, uploads);
    // QX_BENCH_FRAME names a file for the last frame (PPM), to look at.
    if (const char* path = std::getenv("QX_BENCH_FRAME"))
        session->WriteFrame(path);
    const boost::shared_ptr<zarn::layers::ZARNScene> scene = session->Scene();
    state.counters["drivers"] = scene ? static_cast<double>(scene->GetDrivers().size()) : 0.0;
}
BENCHMARK(BM_GameRaceFrame)
    ->Iterations(benchruns::FixedIterations(kGameRaceFrames))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

#endif

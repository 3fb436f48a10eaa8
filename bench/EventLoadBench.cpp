// The generated oval event through the event loader, stage by stage, as the
// loading screen runs it: the stages on a worker while this thread serves
// the task's render jobs on a headless context (the HUD and the cache's
// uploads cannot run anywhere else). Reported in milliseconds per load:
// each stage ("scene_track", "race_root", "traffic", "race_init",
// "cameras", "race_layer", "usage", "finish") and the whole load. The goal
// is a whole load under 2 s.
//
// BM_GameRaceLoad is the load a player waits for: from
// Application::LoadEvent of the kit's road race (8 cars, traffic) through
// the game's own loading screen, its loader on the loading screen's thread
// and the game thread running 60 Hz frames of the run loop at 1024 x 768
// (GameRaceSession.h), on content already read once. Reported in
// milliseconds: "ready_ms" to the frame that shows "tap to continue",
// "first_frame_ms" to the end of the first frame that draws the race (the
// tap given at once; the fade's frames run as fast as they draw), and
// "stall_ms", the loading screen's longest frame before its prompt, the
// worst of the loads. Goals: the race drawn within 500 ms, no stall over
// 100 ms.

#include <benchmark/benchmark.h>

#if __has_include("support/GLRendererTarget.h") && defined(QX_SAMPLE_CONTENT_TOOL)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>

#include "FixedRuns.h"
#include "GameRaceSession.h"
#include "SampleContentRun.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/serialization/Database.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "zarn/Application.h"
#include "zarn/ComponentTypes.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace {

namespace cs = qx::componentsold;

const char* const kStageNames[] = {"scene_track_ms", "race_root_ms", "traffic_ms", "race_init_ms",
                                   "cameras_ms",     "race_layer_ms", "usage_ms",  "finish_ms"};
constexpr int kStages = sizeof(kStageNames) / sizeof(kStageNames[0]);


void BM_EventLoad(benchmark::State& state)
{
    qx::testsupport::TempDir dir;
    if (!benchcontent::WriteAndMountSampleContent(dir)) {
        state.SkipWithError("no sample content");
        return;
    }
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(64, 64);
    if (!target) {
        state.SkipWithError("no headless GL context");
        return;
    }
    benchcontent::OvalCareerEvent event(3);
    double stageSeconds[kStages] = {};
    double totalSeconds = 0.0;
    bool failed = false;
    for (auto _ : state) {
        qx::app::Application application;
        zarn::event::EventLoaderTask task(application, zarn::event::EventLoaderTask::RacePointer(&event.description),
                                          benchcontent::WithoutRaceType(zarn::event::EventLoaderTask::Services()));
        std::atomic<bool> done(false);
        std::thread worker([&] {
            qx::m3g::ObjectCache& cache = application.GetObjectCache();
            cache.SetLoaderTask(&task);
            const auto start = std::chrono::steady_clock::now();
            for (int stage = 0; stage < kStages && task.GetProgress() < 1.0f; ++stage) {
                const auto before = std::chrono::steady_clock::now();
                task.LoadNext();
                stageSeconds[stage] += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
            }
            totalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cache.SetLoaderTask(nullptr);
            done = true;
        });
        while (!done)
            task.UpdateRender(target->GetRenderer());
        worker.join();
        failed = failed || task.HasFailed();
    }
    qx::VFS::GetVFS()->Clear();
    if (failed) {
        state.SkipWithError("the oval's event does not load");
        return;
    }
    const double iterations = static_cast<double>(state.iterations());
    for (int stage = 0; stage < kStages; ++stage)
        state.counters[kStageNames[stage]] = stageSeconds[stage] * 1000.0 / iterations;
    state.counters["load_ms"] = totalSeconds * 1000.0 / iterations;
}
BENCHMARK(BM_EventLoad)->Unit(benchmark::kMillisecond)->Iterations(benchruns::FixedIterations(5));

void BM_GameRaceLoad(benchmark::State& state)
{
    std::string error;
    double readySeconds = 0.0, firstFrameSeconds = 0.0, worstStall = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<benchcontent::GameRaceSession> session = benchcontent::GameRaceSession::Start(error);
        if (!session) {
            state.SkipWithError(error.c_str());
            return;
        }
        const qx::app::Application::RacePointer race = session->KitRoadRace(8, 4);
        // The frame before: the stack as the event list leaves it.
        session->Frame();
        state.ResumeTiming();
        benchcontent::GameRaceSession::LoadTimes times;
        const bool shown = race && session->LoadRace(race, times);
        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("the kit's road race does not load");
            return;
        }
        readySeconds += times.ready;
        firstFrameSeconds += times.firstRaceFrame;
        worstStall = std::max(worstStall, times.longestLoadingFrame);
        session.reset();
        state.ResumeTiming();
    }
    const double loads = static_cast<double>(state.iterations());
    state.counters["ready_ms"] = readySeconds * 1000.0 / loads;
    state.counters["first_frame_ms"] = firstFrameSeconds * 1000.0 / loads;
    state.counters["stall_ms"] = worstStall * 1000.0;
}
BENCHMARK(BM_GameRaceLoad)->Unit(benchmark::kMillisecond)->Iterations(benchruns::FixedIterations(5))->UseRealTime();

}  // namespace

#endif

// The generated oval event through the event loader, stage by stage, as the
// loading screen runs it: the stages on a worker while this thread serves
// the task's render jobs on a headless context (the HUD and the cache's
// uploads cannot run anywhere else). Reported in milliseconds per load:
// each stage ("scene_track", "race_root", "traffic", "race_init",
// "cameras", "race_layer", "usage", "finish") and the whole load. The goal
// is a whole load under 2 s.

#include <benchmark/benchmark.h>

#if __has_include("support/GLRendererTarget.h") && defined(QX_SAMPLE_CONTENT_TOOL)

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>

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
                                          zarn::event::EventLoaderTask::Services());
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
BENCHMARK(BM_EventLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

#endif

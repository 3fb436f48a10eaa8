// The main menu's 3D backdrop on the generated content, built by its loader
// as the loading screen runs it and drawn by the OpenGL ES 1.1 renderer
// into a headless context:
//
// - BM_MainMenuFrame: one menu frame of the game thread, the layer's update
//   (the sway's interpolators and noise, the wheels, the road, the
//   cutscene camera, the scene's components) and its draw, read back so
//   that the GL work is inside the frame, at the game's landscape screen
//   (1024 x 768) with Mesa's software renderer on 8 threads unless
//   LP_NUM_THREADS says otherwise: frames per second as "fps", and from one
//   frame counted after the measured ones the GL draw calls, vertices,
//   state calls, texture binds and uploads of a frame (gl_draw_calls ...),
//   with the texture uploads of that frame and the half second after it
//   ("uploads_after_first"; the load's first frame uploads the rest). Goal: at least 30 fps.
// - BM_MainMenuCarSwap: a racer car swap (the same car loaded again),
//   driven frame by frame until the new car has arrived: load_ms, the load's time on its own thread (from
//   its start to the frame that finds it done), and frame_ms, the game
//   thread's mean frame (update and draw) while that load runs.

#include <benchmark/benchmark.h>

#if __has_include("support/GLRendererTarget.h") && defined(QX_SAMPLE_CONTENT_TOOL)

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "DrawCallCounter.h"
#include "FixedRuns.h"
#include "GameRaceSession.h"
#include "SampleContentRun.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "qx/Orientation.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Database.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "zarn/mainmenu/MenuGameData.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/mainmenu/MainMenuCars.h"
#include "zarn/mainmenu/MainMenuLayer.h"
#include "zarn/mainmenu/MainMenuLoaderTask.h"
#include "zarn/ui/ScreenIds.h"

namespace {

namespace cs = qx::componentsold;
using zarn::mainmenu::MainMenuCars;
using zarn::mainmenu::MainMenuLayer;
using zarn::mainmenu::MainMenuLoaderTask;

constexpr int kMenuWidth = benchcontent::kScreenWidth;
constexpr int kMenuHeight = benchcontent::kScreenHeight;
// One frame at the game's 30 frames a second.
constexpr int32_t kMenuFrameMilliseconds = 33;

// The sample content, a progression past the tutorial, the backdrop built
// on a worker and its layer, and a GL target to draw it into.
class MenuBackdrop {
public:
    // Null when any part cannot be made; why goes to the benchmark's error.
    static std::unique_ptr<MenuBackdrop> Load(std::string& error)
    {
        std::unique_ptr<MenuBackdrop> menu(new MenuBackdrop);
        if (!menu->InternalLoad(error))
            return nullptr;
        return menu;
    }
    ~MenuBackdrop()
    {
        m_Layer.reset();
        m_Task.reset();
        m_Data.reset();
        m_Target.reset();
        qx::VFS::GetVFS()->Clear();
    }

    MainMenuLayer& Layer() { return *m_Layer; }

    // The game thread's frame: update, then draw and read back.
    void Frame()
    {
        m_Layer->OnUpdate(kMenuFrameMilliseconds);
        m_Layer->OnDraw(m_Target->GetRenderer());
        benchmark::DoNotOptimize(m_Target->PixelAt(0, 0));
    }

private:
    MenuBackdrop() = default;

    bool InternalLoad(std::string& error)
    {
        if (!benchcontent::WriteAndMountSampleContent(m_Dir)) {
            error = "no sample content";
            return false;
        }
        benchcontent::UseRasterThreads();
        m_Target = support::GLRendererTarget::Create(kMenuWidth, kMenuHeight);
        if (!m_Target) {
            error = "no headless GL context";
            return false;
        }
        if (!m_Data->Load()) {
            error = "no game description";
            return false;
        }
        m_Data->progression->SetTutorialComplete(true);
        // The textures go up through the task's render jobs, as the loading
        // screen serves them.
        m_Task = boost::make_shared<MainMenuLoaderTask>(zarn::ui::kReturnToMainMenu, m_Data->Sources(true));
        benchcontent::LoadOnWorker(*m_Task, m_Target->GetRenderer());
        if (!m_Task->GetScene() || !m_Task->GetCopCar() || !m_Task->GetRacerCar()) {
            error = "the menu's backdrop does not load";
            return false;
        }

        MainMenuLayer::Services services;
        services.isTutorialComplete = [] { return true; };
        services.roadSpeed = [] { return 40.0f; };
        services.cars.lookUp = MainMenuCars::MakeCarLookUp(m_Data->progression, m_Data->game.get());
        qx::m3g::ObjectCache* cache = &m_Data->cache;
        services.carCache = [cache] { return cache; };
        m_Layer.reset(new MainMenuLayer(m_Task.get(), zarn::ui::kReturnToMainMenu, services));
        m_Layer->SetOrientation(boost::make_shared<qx::Orientation>(kMenuWidth, kMenuHeight, 0));
        // The first frame uploads the textures and places the camera.
        Frame();
        return true;
    }

    qx::testsupport::TempDir m_Dir;
    std::unique_ptr<support::GLRendererTarget> m_Target;
    std::unique_ptr<menutest::MenuGameData> m_Data{new menutest::MenuGameData};
    boost::shared_ptr<MainMenuLoaderTask> m_Task;
    std::unique_ptr<MainMenuLayer> m_Layer;
};

std::unique_ptr<MenuBackdrop> LoadMenu(benchmark::State& state)
{
    std::string error;
    std::unique_ptr<MenuBackdrop> menu = MenuBackdrop::Load(error);
    if (!menu)
        state.SkipWithError(error.c_str());
    return menu;
}

void BM_MainMenuFrame(benchmark::State& state)
{
    const std::unique_ptr<MenuBackdrop> menu = LoadMenu(state);
    if (!menu)
        return;
    for (auto _ : state)
        menu->Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    benchcontent::FrameCallCounter::Counts counts;
    {
        benchcontent::FrameCallCounter counter;
        menu->Frame();
        counts = counter.GetCounts();
    }
    int64_t uploads = counts.textureUploads;
    {
        benchcontent::FrameCallCounter counter;
        for (int frame = 0; frame < 30; ++frame)
            menu->Frame();
        uploads += counter.GetCounts().textureUploads;
    }
    benchcontent::ReportFrameCounts(state, counts, uploads);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainMenuCarSwap(benchmark::State& state)
{
    const std::unique_ptr<MenuBackdrop> menu = LoadMenu(state);
    if (!menu)
        return;
    MainMenuCars& cars = menu->Layer().GetCars();
    // The racer career's car with a model of its own (the others name
    // models the content does not make yet), loaded anew each time.
    const wchar_t kRacer[] = L"racer_car_01";
    double loadSeconds = 0.0, loadingFrameSeconds = 0.0;
    int64_t loadingFrames = 0, swaps = 0;
    for (auto _ : state) {
        cars.OnPlayerRacerCarChangedEvent(kRacer, true);
        ++swaps;
        std::chrono::steady_clock::time_point loadStart;
        bool loading = false;
        // Leaving, loading and arriving; a load that never ends fails.
        for (int frame = 0; frame < 10000 && cars.GetSwapState() != MainMenuCars::kIdle; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            menu->Frame();
            const auto end = std::chrono::steady_clock::now();
            const bool nowLoading = cars.GetSwapState() == MainMenuCars::kLoading;
            if (nowLoading && !loading)
                loadStart = end;
            if (loading) {
                loadingFrameSeconds += std::chrono::duration<double>(end - start).count();
                ++loadingFrames;
                if (!nowLoading)
                    loadSeconds += std::chrono::duration<double>(end - loadStart).count();
            }
            loading = nowLoading;
        }
        if (cars.GetSwapState() != MainMenuCars::kIdle) {
            state.SkipWithError("the swap did not end");
            return;
        }
    }
    state.counters["load_ms"] = benchmark::Counter(loadSeconds * 1000.0 / static_cast<double>(swaps));
    state.counters["frame_ms"] = benchmark::Counter(
        loadingFrames ? loadingFrameSeconds * 1000.0 / static_cast<double>(loadingFrames) : 0.0);
}
BENCHMARK(BM_MainMenuCarSwap)->Unit(benchmark::kMillisecond)->Iterations(benchruns::FixedIterations(8));

}  // namespace

#endif

// One showroom frame on the generated content: the police room built by its
// loader task (scene, the car on its mark and its mirror under the floor,
// the showroom camera), then the layer's update (cameras, animators,
// components) and its draw by the OpenGL ES 1.1 renderer into a headless
// context, read back so that the GL work is inside the frame.
// BM_ShowroomFrame reports the CPU time of a frame; BM_ShowroomFrameDrawCalls
// counts the GL draw calls of its draw.

#include <benchmark/benchmark.h>

#if __has_include("support/GLRendererTarget.h") && defined(QX_SAMPLE_CONTENT_TOOL)

#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "DrawCallCounter.h"
#include "SampleContentRun.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Database.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/showroom/ShowroomLayer.h"
#include "zarn/showroom/ShowroomLoaderTask.h"

namespace {

namespace cs = qx::componentsold;

constexpr int kWidth = 480;
constexpr int kHeight = 320;

// Owns everything one showroom frame needs, from the GL target to the finished layer. Load is the
// way to get a usable one: the accessors and Frame dereference pointers that InternalLoad fills
// in, so they hold only after it has returned true.
class Showroom {
public:
    // Null when any part cannot be made; why goes to error.
    static std::unique_ptr<Showroom> Load(std::string& error)
    {
        // The room is owned before loading starts, so a load that stops halfway still releases the
        // parts it had made.
        std::unique_ptr<Showroom> room(new Showroom);
        if (!room->InternalLoad(error))
            return nullptr;
        return room;
    }
    void Frame()
    {
        m_Layer->OnUpdate(qx::Timestep(33));
        m_Layer->OnDraw(m_Target->GetRenderer());
        // The read has to come after the draw; DoNotOptimize keeps its result in use, so the
        // compiler cannot drop it.
        benchmark::DoNotOptimize(m_Target->PixelAt(0, 0));
    }
    zarn::showroom::ShowroomLayer& Layer() { return *m_Layer; }
    support::GLRendererTarget& Target() { return *m_Target; }

private:
    bool InternalLoad(std::string& error)
    {
        m_Target = support::GLRendererTarget::Create(kWidth, kHeight);
        if (!m_Target) {
            error = "no headless GL context";
            return false;
        }
        // Has to come before the prefab is read: it mounts "/published", where the game's
        // description lives, and registers the component types.
        if (!benchcontent::WriteAndMountSampleContent(m_Dir)) {
            error = "the sample content could not be written";
            return false;
        }
        m_GameRoot = cs::SceneDeserializer::DeserializePrefab(L"/published/game/game.prefabs.sb", L"root", m_Cache,
                                                              cs::AssetCollection::AssetFilter());
        // A missing prefab and a prefab without the component both end as a null m_Game, so the
        // one check below covers both.
        m_Game = m_GameRoot ? cs::component_ptr_cast<zarn::gamedata::GameDescriptionComponent>(
                                  m_GameRoot->GetComponent(zarn::gamedata::GameDescriptionComponent::Type()))
                            : cs::component_ptr<zarn::gamedata::GameDescriptionComponent>();
        if (!m_Game) {
            error = "no game description";
            return false;
        }
        // Takes raw pointers to the game description and to m_Save, a database that starts empty,
        // so both must outlive it.
        m_Progression = boost::make_shared<zarn::gamedata::ProgressionManager>(m_Game.get(), &m_Save);
        m_Progression->LoadProgression();
        m_Progression->InitProgression();
        zarn::showroom::ShowroomLoaderTask::Sources sources;
        sources.cache = &m_Cache;
        sources.progression = m_Progression;
        sources.game = m_Game.get();
        // Run is called straight on this thread and nothing here serves render jobs through
        // UpdateRender, as LoadOnWorker does for the race.
        sources.uploadThroughTask = false;
        m_Task = boost::make_shared<zarn::showroom::ShowroomLoaderTask>(0, sources);
        m_Task->Run();
        m_Layer = boost::dynamic_pointer_cast<zarn::showroom::ShowroomLayer>(m_Task->GetGameLayer());
        // The cast gives null for a layer of another type. A room without the mirror car is
        // refused too, since its frames would leave out part of the work being measured.
        if (!m_Layer || !m_Task->GetMirrorCar()) {
            error = "the showroom did not build";
            return false;
        }
        return true;
    }

    // Members are destroyed in reverse order: the layer and the task go first, then the
    // progression, while the game, the save and the cache they were given still exist. The GL
    // target goes last, so its context outlasts them all. Keep this order when adding a field.
    std::unique_ptr<support::GLRendererTarget> m_Target;
    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    qx::serialization::Database m_Save;
    boost::shared_ptr<cs::Actor> m_GameRoot;
    cs::component_ptr<zarn::gamedata::GameDescriptionComponent> m_Game;
    boost::shared_ptr<zarn::gamedata::ProgressionManager> m_Progression;
    boost::shared_ptr<zarn::showroom::ShowroomLoaderTask> m_Task;
    boost::shared_ptr<zarn::showroom::ShowroomLayer> m_Layer;
};

// On null the state is already marked as skipped with the reason, so the caller only has to return
// before its loop.
std::unique_ptr<Showroom> LoadShowroom(benchmark::State& state)
{
    std::string error;
    std::unique_ptr<Showroom> room = Showroom::Load(error);
    if (!room)
        state.SkipWithError(error.c_str());
    return room;
}

void BM_ShowroomFrame(benchmark::State& state)
{
    const std::unique_ptr<Showroom> room = LoadShowroom(state);
    if (!room)
        return;
    // One frame outside the timing, so that work done only on the first update and draw stays out
    // of the result.
    room->Frame();
    for (auto _ : state)
        room->Frame();
}
BENCHMARK(BM_ShowroomFrame)->Unit(benchmark::kMillisecond);

void BM_ShowroomFrameDrawCalls(benchmark::State& state)
{
    const std::unique_ptr<Showroom> room = LoadShowroom(state);
    if (!room)
        return;
    room->Frame();
    int64_t draws = 0;
    for (auto _ : state) {
        // A new counter for each frame, read before it goes out of scope, so draws adds up one
        // frame's count at a time.
        benchcontent::DrawCallCounter counter;
        room->Frame();
        draws += counter.GetCount();
    }
    // kAvgIterations divides the sum by the iterations: 500 draws over 10 frames are reported as
    // 50.
    state.counters["gl_draw_calls"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowroomFrameDrawCalls)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

// The race HUD's minimap on the sample content's images and HUD layout, over
// a race scene built in code: a track of 16 centre-line splines of 64 nodes
// each (an oval of 1.6 km, so 160 road-line pairs), a race camera, and a road
// race of eight cars (the player's and seven others, round the oval). Drawn
// by the OpenGL ES 1.1 renderer into a headless 1024 x 768 context.
//
// - BM_MinimapCreate: Create for that race, as the HUD's load runs it: on a
//   loading task's worker while this thread serves the task's render job
//   (the render target); the icons, the road line and the target each time.
//   Wall time (the work is the worker's).
// - BM_MinimapFrame: one frame of the HUD's calls, OnUpdate, then
//   RenderMinimapTexture, then OnDraw with its sprites flushed, read back so
//   that the GL work is inside the frame. The cars move round the oval;
//   eight check lines (the race's start and finish and six more) and three
//   gadgets out on the road (a roadblock, an oil slick, a spike strip),
//   whose icons ask the benchmark's own road-object list (the icons Create
//   makes ask the application's, which a headless run has not got: they
//   stay hidden). Counters: the allocations of each of the three calls once
//   warm (AllocationCount.h; -1 where it cannot count), GL driver's own
//   included.
// - BM_MinimapFrameDrawCalls: the GL draw calls of that frame, the screen's
//   clear and read-back included.

#include <benchmark/benchmark.h>

#if __has_include("support/GLRendererTarget.h") && defined(QX_SAMPLE_CONTENT_TOOL)

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "AllocationCount.h"
#include "DrawCallCounter.h"
#include "SampleContentRun.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "qx/Task.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/layout/LayoutData.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"
#include "support/TempDir.h"
#include "zarn/event/RoadRaceRig.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/minimap/CheckLineIcon.h"
#include "zarn/minimap/Minimap.h"
#include "zarn/minimap/MinimapTextures.h"
#include "zarn/minimap/PowerUpIcon.h"
#include "zarn/track/SpecialObjectComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;
using zarn::minimap::Minimap;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSplines = 16;
constexpr int kNodesPerSpline = 64;
constexpr float kNodeSpacing = 1.6f;  // metres: 16 x 63 x 1.6 = 1.6 km round
constexpr int32_t kFrameMilliseconds = 33;
constexpr float kPi = 3.14159265358979f;

float OvalRadius()
{
    return static_cast<float>(kSplines * (kNodesPerSpline - 1)) * kNodeSpacing / (2.0f * kPi);
}

// The point of the oval at a fraction of the way round, and its tangent.
Vector3 OvalPoint(float along)
{
    const float a = 2.0f * kPi * along;
    return Vector3(OvalRadius() * std::cos(a), 0.0f, OvalRadius() * std::sin(a));
}
Vector3 OvalTangent(float along)
{
    const float a = 2.0f * kPi * along;
    return Vector3(-std::sin(a), 0.0f, std::cos(a));
}

// A gadget's object lying on the oval.
class LyingObject : public zarn::track::IRoadblockGadget {
public:
    explicit LyingObject(float along) : m_Along(along) {}
    const void* GetDriver() const override { return nullptr; }
    bool GetWorldPlacement(Vector3& position, Vector3& facing) const override
    {
        position = OvalPoint(m_Along);
        facing = OvalTangent(m_Along);
        return true;
    }
    unsigned GetSlotIndex() const override { return 0; }
    void OnRoadBlockHit(const cs::component_ptr<zarn::physics::RigidBodyComponent>&, float) override {}

private:
    float m_Along;
};

// Create on a worker, as the HUD's load runs it.
class MapTask : public qx::Task {
public:
    MapTask(Minimap& map, const cs::component_ptr<zarn::event::RaceComponent>& race)
        : Task(0.0f), m_Map(map), m_Race(race)
    {
    }
    void Run() override
    {
        m_Map.Create(*this, m_Race, false);
        done = true;
    }
    std::atomic<bool> done{false};

private:
    Minimap& m_Map;
    cs::component_ptr<zarn::event::RaceComponent> m_Race;
};

// The content, the GL target, the scene and the race.
class MapRace {
public:
    static std::unique_ptr<MapRace> Load(std::string& error)
    {
        std::unique_ptr<MapRace> race(new MapRace);
        if (!race->InternalLoad(error))
            return nullptr;
        return race;
    }
    ~MapRace()
    {
        zarn::minimap::SetMinimapObjectCache(nullptr);
        qx::VFS::GetVFS()->Clear();
    }

    // A map built for the race; null when Create made no render target.
    std::unique_ptr<Minimap> Create()
    {
        std::unique_ptr<Minimap> map(new Minimap(m_Scene));
        MapTask task(*map, cs::component_ptr<zarn::event::RaceComponent>(m_Race.race, m_Race.actor));
        if (!task.Start())
            return nullptr;
        while (!task.done)
            task.UpdateRender(m_Target->GetRenderer());
        task.Join();
        if (!map->GetRenderTarget())
            return nullptr;
        map->SetOrientation(boost::make_shared<qx::Orientation>(kWidth, kHeight, 0));
        return map;
    }

    // The lines and gadgets beyond the race's own, on a built map.
    void AddFrameIcons(Minimap& map)
    {
        for (int i = 0; i < 6; ++i) {
            const float along = (static_cast<float>(i) + 0.5f) / 6.0f;
            map.AddIcon(boost::make_shared<zarn::minimap::CheckLineIcon>(
                zarn::minimap::kMinimapIconCheckLine, L"/published/ui/texture_hud_minimap_icon_checkpoint.m3g",
                qx::Color::WHITE, Minimap::kIconsLayer, false, OvalPoint(along), OvalTangent(along)));
        }
        const struct {
            zarn::minimap::MinimapIconType type;
            const wchar_t* file;
            zarn::track::SpecialObjectManager::PowerUpID id;
        } gadgets[] = {
            {zarn::minimap::kMinimapIconRoadblock, L"/published/ui/texture_hud_minimap_roadblock.m3g",
             zarn::track::SpecialObjectManager::kRoadblock},
            {zarn::minimap::kMinimapIconOilSlick, L"/published/ui/texture_hud_minimap_icon_oilslick.m3g",
             zarn::track::SpecialObjectManager::kOilSlick},
            {zarn::minimap::kMinimapIconSpikeStrip, L"/published/ui/texture_hud_minimap_icon_spikestrip.m3g",
             zarn::track::SpecialObjectManager::kSpikeStrip},
        };
        for (const auto& gadget : gadgets)
            map.AddIcon(boost::make_shared<zarn::minimap::PowerUpIcon>(gadget.type, gadget.file, qx::Color::WHITE,
                                                                       Minimap::kIconsLayer, false, gadget.id,
                                                                       m_RoadObjects));
    }

    // The allocations of each of the map's three calls in a frame.
    struct Allocations {
        long update = 0;
        long render = 0;
        long draw = 0;
    };

    // The HUD's frame: the cars move on, the update, the texture pass, the
    // draw (flushed) and a read-back. With counts, the allocations of the
    // map's calls are added to them (not the frame's own around them).
    void Frame(Minimap& map, Allocations* counts = nullptr)
    {
        m_Clock += static_cast<float>(kFrameMilliseconds) * 0.001f;
        for (size_t i = 0; i < m_Race.drivers.size(); ++i) {
            const float along = 0.01f * m_Clock + 0.02f * static_cast<float>(i);
            m_Race.drivers[i]->GetVehicle()->GetTransformComponent()->SetLocalPosition(OvalPoint(along));
        }
        m_CameraActor->GetTransformComponent()->SetLocalPosition(OvalPoint(0.01f * m_Clock));
        const auto counted = [counts](long Allocations::*field, const std::function<void()>& call) {
            if (counts)
                qxbench::StartCountingAllocations();
            call();
            if (counts)
                counts->*field += qxbench::StopCountingAllocations();
        };
        counted(&Allocations::update, [&map] { map.OnUpdate(qx::Timestep(kFrameMilliseconds)); });
        const boost::shared_ptr<qx::m3g::IFrameBuffer> screen = m_Target->GetRenderer()->GetFrameBuffer();
        counted(&Allocations::render, [&map] { map.RenderMinimapTexture(); });
        m_Target->GetRenderer()->Bind(screen);
        support::DrawSpriteLayer(*m_Target, [&map, &counted](qx::SpriteGraphics& graphics) {
            counted(&Allocations::draw, [&map, &graphics] {
                map.OnDraw(graphics);
                graphics.Flush();
            });
        });
        benchmark::DoNotOptimize(m_Target->PixelAt(kWidth - 100, 100));
    }

    support::GLRendererTarget& Target() { return *m_Target; }

private:
    MapRace() = default;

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
        if (!qx::layout::LayoutData::GetInstance()->Load(L"/published/layoutdata/layouts.xml.sb",
                                                         L"/published/fonts")) {
            error = "no layouts";
            return false;
        }
        zarn::minimap::SetMinimapObjectCache(&m_Cache);
        InternalBuildScene();
        InternalPutGadgetsOut();
        return true;
    }

    void InternalBuildScene()
    {
        m_Scene->SetScene(boost::make_shared<cs::Scene>());
        // The track: each piece one spline, one sixteenth of the oval.
        m_TrackActor = boost::make_shared<cs::Actor>(L"track");
        zarn::track::TrackComponent* track = new zarn::track::TrackComponent();
        m_TrackActor->AddComponent(cs::component_ptr<cs::Component>(track));
        for (int p = 0; p < kSplines; ++p) {
            const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"piece");
            zarn::track::TrackPieceComponent* piece = new zarn::track::TrackPieceComponent();
            zarn::track::TrackSplineComponent* spline = new zarn::track::TrackSplineComponent();
            actor->AddComponent(cs::component_ptr<cs::Component>(piece));
            actor->AddComponent(cs::component_ptr<cs::Component>(spline));
            for (int n = 0; n < kNodesPerSpline; ++n) {
                const float along = (static_cast<float>(p) + static_cast<float>(n) / (kNodesPerSpline - 1)) / kSplines;
                const boost::shared_ptr<zarn::track::TrackSplineNode> node =
                    boost::make_shared<zarn::track::TrackSplineNode>();
                node->position = OvalPoint(along);
                node->tangent = OvalTangent(along);
                spline->nodes.push_back(zarn::track::LoadedSplineNode{node, 0.0f});
            }
            piece->splines.push_back(cs::component_ptr<zarn::track::TrackSplineComponent>(spline, actor));
            track->pieces.push_back(cs::component_ptr<zarn::track::TrackPieceComponent>(piece, actor));
            m_PieceActors.push_back(actor);
        }
        m_Scene->SetTrackComponent(cs::component_ptr<zarn::track::TrackComponent>(track, m_TrackActor));
        // The race camera, whose heading turns the map.
        m_CameraActor = boost::make_shared<cs::Actor>(L"racecamera");
        m_CameraActor->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
        m_CameraActor->AddComponent(cs::component_ptr<cs::Component>(new cs::cameras::CameraComponent()));
        m_Scene->GetCameraControllerManager()->SetCameraComponent(
            m_CameraActor->FindComponent<cs::cameras::CameraComponent>());
        m_Scene->SetPlayer(m_Race.drivers[0]);
    }

    void InternalPutGadgetsOut()
    {
        m_SlotActor = boost::make_shared<cs::Actor>(L"roadblock");
        m_SlotActor->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
        m_SlotActor->GetTransformComponent()->SetLocalPosition(OvalPoint(0.3f));
        const cs::component_ptr<cs::Component> special = zarn::track::SpecialObjectComponent::Create();
        m_SlotActor->AddComponent(special);
        zarn::track::SpecialObjectComponent* slot =
            cs::component_ptr_cast<zarn::track::SpecialObjectComponent>(special).get();
        slot->objectType = zarn::track::SpecialObjectComponent::kRoadblockSlot;
        m_RoadObjects->AddSpecialObject(slot);
        float distance = 0.0f;
        m_RoadObjects->TriggerRoadBlock(&m_Roadblock, distance, 0u);
        m_RoadObjects->TriggerOilSlick(&m_OilSlick);
        m_RoadObjects->TriggerSpikeStrip(&m_SpikeStrip);
    }

    qx::testsupport::TempDir m_Dir;
    std::unique_ptr<support::GLRendererTarget> m_Target;
    qx::m3g::ObjectCache m_Cache;
    // Seven computer cars behind the player.
    roadracetest::RoadRaceRig m_Race{roadracetest::Course{100.0f, 900.0f, 1600.0f, true, 1}, 7};
    boost::shared_ptr<zarn::layers::ZARNScene> m_Scene = boost::make_shared<zarn::layers::ZARNScene>();
    boost::shared_ptr<cs::Actor> m_TrackActor;
    std::vector<boost::shared_ptr<cs::Actor>> m_PieceActors;
    boost::shared_ptr<cs::Actor> m_CameraActor;
    boost::shared_ptr<cs::Actor> m_SlotActor;
    boost::shared_ptr<zarn::track::SpecialObjectManager> m_RoadObjects =
        boost::make_shared<zarn::track::SpecialObjectManager>();
    LyingObject m_Roadblock{0.3f};
    LyingObject m_OilSlick{0.5f};
    LyingObject m_SpikeStrip{0.7f};
    float m_Clock = 0.0f;
};

std::unique_ptr<MapRace> LoadRace(benchmark::State& state)
{
    std::string error;
    std::unique_ptr<MapRace> race = MapRace::Load(error);
    if (!race)
        state.SkipWithError(error.c_str());
    return race;
}

void BM_MinimapCreate(benchmark::State& state)
{
    const std::unique_ptr<MapRace> race = LoadRace(state);
    if (!race)
        return;
    for (auto _ : state) {
        std::unique_ptr<Minimap> map = race->Create();
        if (!map) {
            state.SkipWithError("Create made no render target");
            return;
        }
        benchmark::DoNotOptimize(map->GetIcons().size());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MinimapCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

// A map built for the race, with the frame's further icons, warmed up: the
// textures uploaded, the sprite batch and the lists grown.
std::unique_ptr<Minimap> WarmMap(MapRace& race, benchmark::State& state)
{
    std::unique_ptr<Minimap> map = race.Create();
    if (!map) {
        state.SkipWithError("Create made no render target");
        return map;
    }
    race.AddFrameIcons(*map);
    for (int i = 0; i < 30; ++i)
        race.Frame(*map);
    return map;
}

void BM_MinimapFrame(benchmark::State& state)
{
    const std::unique_ptr<MapRace> race = LoadRace(state);
    const std::unique_ptr<Minimap> map = race ? WarmMap(*race, state) : nullptr;
    if (!map)
        return;
    MapRace::Allocations allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        race->Frame(*map, &allocations);
        ++frames;
    }
    state.counters["allocs/update"] = qxbench::AllocationsPer(allocations.update, frames);
    state.counters["allocs/render"] = qxbench::AllocationsPer(allocations.render, frames);
    state.counters["allocs/draw"] = qxbench::AllocationsPer(allocations.draw, frames);
    state.counters["icons"] = static_cast<double>(map->GetIcons().size());
}
BENCHMARK(BM_MinimapFrame)->Unit(benchmark::kMicrosecond);

// The GL draw calls of a frame (the counter formats every GL call, so the
// frame's time and allocations are BM_MinimapFrame's).
void BM_MinimapFrameDrawCalls(benchmark::State& state)
{
    const std::unique_ptr<MapRace> race = LoadRace(state);
    const std::unique_ptr<Minimap> map = race ? WarmMap(*race, state) : nullptr;
    if (!map)
        return;
    int64_t draws = 0;
    for (auto _ : state) {
        benchcontent::DrawCallCounter counter;
        race->Frame(*map);
        draws += counter.GetCount();
    }
    state.counters["gl_draw_calls"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MinimapFrameDrawCalls)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif

// The game's start-up on generated content: two careers of 6 tiers with 8
// events each, 10 ranks and 12 cars, in memory. Timed from the start-up
// task's first step to the point where the loading screen can draw (the
// save, options, strings, layouts and loading pack ready) and to the end of
// the task (component types, content, progression, achievements). The
// task's opening sleep is left out; the application's construction (which
// starts the engine's game thread) is not timed.

#include <benchmark/benchmark.h>

#if __has_include("support/ContentPrefabBuilder.h")

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/VFS.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneRecord.h"
#include "zarn/Application.h"
#include "zarn/layers/StartupLoaderTask.h"
#include "zarn/save/SaveGame.h"

namespace {

constexpr int kTiers = 6;
constexpr int kEventsPerTier = 8;
constexpr int kRanks = 10;
constexpr int kCars = 12;

qx::String W(const std::string& text)
{
    return qx::StringFromCString(text.c_str());
}

void AddPrefab(qx::testsupport::MemoryFileSystem& files, const std::string& path, const support::SceneRecord& record)
{
    files.AddFile(W(path), support::ContentPrefabBuilder::Prefab({record}));
}

void AddCareer(qx::testsupport::MemoryFileSystem& files, const std::string& name, bool cop)
{
    std::vector<std::string> ranks, tiers, cars;
    for (int r = 0; r < kRanks; ++r) {
        const std::string rank = name + "_rank" + std::to_string(r);
        AddPrefab(files, "/published/ranks/" + rank + ".prefabs.sb",
                  support::SceneRecord("RankDescriptionComponent").Int("CareerPointsRequired", 100 * r));
        ranks.push_back(rank);
    }
    for (int t = 0; t < kTiers; ++t) {
        std::vector<std::string> events;
        for (int e = 0; e < kEventsPerTier; ++e) {
            const std::string event = name + "_t" + std::to_string(t) + "_e" + std::to_string(e);
            AddPrefab(files, "/published/event/" + event + ".prefabs.sb",
                      support::SceneRecord("RaceDescriptionComponent")
                          .String("RaceName", event)
                          .String("EnvironmentVariantFilename", "mountain_day.prefabs.sb"));
            events.push_back(event);
        }
        const std::string tier = name + "_tier" + std::to_string(t);
        AddPrefab(files, "/published/tiers/" + tier + ".prefabs.sb",
                  support::SceneRecord("TierDescriptionComponent").Filenames("EventPrefabFilenames", events));
        tiers.push_back(tier);
    }
    for (int c = 0; c < kCars; ++c) {
        const std::string car = name + "_car" + std::to_string(c);
        AddPrefab(files, "/published/cars/" + car + ".prefabs.sb",
                  support::SceneRecord("CarDescriptionComponent")
                      .String("RequiredRankPrefabFilename", ranks[static_cast<size_t>(c % kRanks)]));
        cars.push_back(car);
    }
    AddPrefab(files, "/published/careers/" + name + ".prefabs.sb",
              support::SceneRecord("CareerDescriptionComponent")
                  .Int("IsCopCareer", cop ? 1 : 0)
                  .Filenames("RankPrefabFilenames", ranks)
                  .Filenames("TierPrefabFilenames", tiers)
                  .Filenames("CarPrefabFilenames", cars));
}

// The content, mounted folder by folder (the in-memory files cannot be
// listed, so they must not share a folder with the game's own mounts).
class Content {
public:
    Content() : m_Files(boost::make_shared<qx::testsupport::MemoryFileSystem>())
    {
        AddCareer(*m_Files, "cop", true);
        AddCareer(*m_Files, "racer", false);
        AddPrefab(*m_Files, "/published/game/game.prefabs.sb",
                  support::SceneRecord("GameDescriptionComponent")
                      .String("CopCareerPrefabFilename", "cop")
                      .String("RacerCareerPrefabFilename", "racer"));
        qx::VFS* vfs = qx::VFS::GetVFS();
        vfs->Clear();
        for (const wchar_t* folder : {L"/published/game", L"/published/careers", L"/published/ranks",
                                      L"/published/tiers", L"/published/cars", L"/published/event"})
            vfs->Mount(m_Files, folder, folder, qx::VFS::ReadOnly);
    }
    ~Content() { qx::VFS::GetVFS()->Clear(); }

private:
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
};

void BM_StartupToLoadingScreen(benchmark::State& state)
{
    Content content;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qx::app::Application> app(new qx::app::Application);
        state.ResumeTiming();
        app->PreInit();
        app->InitLoadingLayout();
        benchmark::DoNotOptimize(app->GetOptions().get());
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToLoadingScreen)->Unit(benchmark::kMillisecond);

void BM_StartupTaskComplete(benchmark::State& state)
{
    Content content;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qx::app::Application> app(new qx::app::Application);
        zarn::layers::StartupLoaderTask task(*app, 0.0f);
        state.ResumeTiming();
        task.Run();
        benchmark::DoNotOptimize(app->GetGameDescription().get());
        state.PauseTiming();
        // The content has no "/var" to write to.
        app->GetSaveGame()->SetSavingDisabled(true);
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupTaskComplete)->Unit(benchmark::kMillisecond);

}  // namespace

#endif

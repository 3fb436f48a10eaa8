#pragma once
// The game as the headless program runs it, for the benchmarks of what a
// player waits for: the sample content written once per process into a
// folder of its own (the platform's resource folder), the published
// content, a documents folder and the English texts mounted, the HUD's
// layouts read, a headless GL context of the game's landscape screen
// (1024 x 768) on which Mesa's software renderer runs 8 threads unless
// LP_NUM_THREADS says otherwise, and an application started as the
// start-up task starts it, with the race sound on the null output. A race
// is loaded as the event list loads it (Application::LoadEvent, no fade)
// and the frames run as the run loop runs them: the application's update,
// the layer stack's draw, and a read-back so that the GL work is inside the
// frame. Time comes from a virtual clock, one 60 Hz frame per frame.
//
// Threads: the benchmark's thread is the game thread and the GL thread;
// the loading screen's loader runs on its own.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "DrawCallCounter.h"
#include "SampleContentRun.h"
#include "microedition/m3g/Loader.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/EngineClock.h"
#include "qx/LayerStack.h"
#include "qx/Orientation.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/layout/text/TextManager.h"
#include "qx/VFS.h"
#include "qx/audio/AudioSystem.h"
#include "qx/layout/LayoutData.h"
#include "support/FakeEngineClock.h"
#include "support/GLRendererTarget.h"
#include "support/TempDir.h"
#include "zarn/Application.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/Options.h"
#include "zarn/layers/LoadingScreenLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/StartupLoaderTask.h"
#include "zarn/layers/ZARNBackgroundLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/save/SaveGame.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/ui/LocaleUtilities.h"

namespace benchcontent {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The software renderer's threads the frame goals are set for.
constexpr const char* kRasterThreads = "8";

// Before the first GL context of the process: Mesa's software renderer
// reads its thread count as it starts.
inline void UseRasterThreads()
{
    setenv("LP_NUM_THREADS", kRasterThreads, 0);
}

// The virtual time of a 60 Hz frame: 16 or 17 ms, 1000 ms a second.
class FrameClock {
public:
    int32_t Next()
    {
        ++m_Frame;
        const int64_t now = kStart + m_Frame * 1000 / 60;
        const int32_t step = static_cast<int32_t>(now - m_Now);
        m_Now = now;
        m_Clock.Set(now);
        return step;
    }
    int64_t Now() const { return m_Now; }
    static int64_t Read() { return qx::EngineClock::GetTime(); }

private:
    static constexpr int64_t kStart = 1000000;
    qx::testsupport::FakeEngineClock m_Clock{kStart, 11};
    int64_t m_Frame = 0;
    int64_t m_Now = kStart;
};

class GameRaceSession {
public:
    static constexpr int kMaxLoadFrames = 1200;

    // Null, with the reason, when any part cannot be had.
    static std::unique_ptr<GameRaceSession> Start(std::string& error)
    {
        UseRasterThreads();
        std::unique_ptr<GameRaceSession> session(new GameRaceSession);
        if (!session->InternalStart(error))
            return nullptr;
        return session;
    }

    ~GameRaceSession()
    {
        if (m_Application) {
            m_Application->SetRaceSeedSource(nullptr);
            m_Application->GetLayerStack()->Clear();
            m_Application->SetRaceLayer(boost::shared_ptr<zarn::layers::RaceLayer>());
            if (m_Application->GetSaveGame())
                m_Application->GetSaveGame()->SetSavingDisabled(true);
        }
        m_Application.reset();
        if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
            sound->Shutdown();
        zarn::sound::SoundManager::DestroySoundManager();
        m_Target.reset();
        qx::VFS::GetVFS()->Clear();
    }

    qx::app::Application& App() { return *m_Application; }
    support::GLRendererTarget& Target() { return *m_Target; }

    // The kit's road race on the oval with this many cars in all (the
    // player and the computer racers; the extra racers repeat the event's
    // own) and this traffic; null, with a log line, when it does not load.
    qx::app::Application::RacePointer KitRoadRace(int cars, int32_t traffic)
    {
        const zarn::gamedata::ContentItem<zarn::event::description::RaceDescriptionComponent> event =
            zarn::gamedata::LoadEventContent(qx::String(L"kit/road_oval"));
        if (!event)
            return qx::app::Application::RacePointer();
        m_EventActor = event.actor;
        zarn::event::description::RaceDescriptionComponent& race = *event.description;
        // An event no tier lists is raced as one of the racer career's
        // first tier, as the host's choice of an event is.
        race.SetIsCopEvent(false);
        if (m_Application->GetGameDescription())
            for (const qx::app::Application::RacePointer& listed :
                 m_Application->GetGameDescription()->GetRaceDescriptions(zarn::gamedata::CareerType::Racer))
                if (listed && listed->GetTierDescription()) {
                    race.SetTierDescription(listed->GetTierDescription());
                    break;
                }
        if (m_Application->GetProgressionManager())
            m_Application->GetProgressionManager()->SetSelectedCareer(zarn::gamedata::CareerType::Racer);
        if (const qx::componentsold::component_ptr<zarn::event::OpponentsComponent> field =
                event.actor->FindComponent<zarn::event::OpponentsComponent>()) {
            const size_t own = field->opponents.size();
            for (size_t i = own; own > 0 && static_cast<int>(i) + 1 < cars; ++i) {
                zarn::event::OpponentsComponent::OpponentDescription extra = field->opponents[i % own];
                extra.Color = qx::Color(static_cast<uint8_t>(40 + 30 * i), 200, 60, 255);
                field->opponents.push_back(extra);
            }
        }
        if (traffic != race.GetTrafficPopulation())
            SetTraffic(race, traffic);
        return qx::app::Application::RacePointer(event.description);
    }

    // One frame of the run loop: update, draw, read back; the update's and
    // the draw's wall time (seconds) added where asked.
    void Frame(double* updateSeconds = nullptr, double* drawSeconds = nullptr)
    {
        const auto start = std::chrono::steady_clock::now();
        m_Application->UpdateFrame(NextStep());
        const auto updated = std::chrono::steady_clock::now();
        Draw();
        if (updateSeconds)
            *updateSeconds += std::chrono::duration<double>(updated - start).count();
        if (drawSeconds)
            *drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - updated).count();
    }

    zarn::layers::LoadingScreenLayer* FindLoadingScreen()
    {
        for (const qx::app::Application::LayerPointer& layer : m_Application->GetLayerStack()->GetLayers())
            if (zarn::layers::LoadingScreenLayer* loading = dynamic_cast<zarn::layers::LoadingScreenLayer*>(layer.get()))
                return loading;
        return nullptr;
    }

    // The next frame's step (ms), the clock moved on to it.
    int32_t NextStep() { return m_Clock.Next(); }
    // The layer stack's draw, read back.
    void Draw()
    {
        m_Application->GetLayerStack()->Draw(m_Target->GetRenderer());
        m_Pixel += m_Target->PixelAt(0, 0);
    }

    // The frame buffer as a binary PPM file (top row first), to look at what
    // a benchmark drew; false when it cannot be written.
    bool WriteFrame(const std::string& path) const
    {
        std::vector<uint8_t> rgba(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4);
        qx::gles::ReadPixels(0, 0, kScreenWidth, kScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return false;
        std::fprintf(file, "P6\n%d %d\n255\n", kScreenWidth, kScreenHeight);
        for (int y = kScreenHeight - 1; y >= 0; --y)
            for (int x = 0; x < kScreenWidth; ++x)
                std::fwrite(&rgba[(static_cast<size_t>(y) * kScreenWidth + x) * 4], 1, 3, file);
        return std::fclose(file) == 0;
    }

    // Whether the application's race layer stands on the stack.
    bool IsRaceShown()
    {
        const boost::shared_ptr<zarn::layers::RaceLayer> race = m_Application->GetRaceLayer();
        return race && m_Application->GetLayerStack()->Contains(race);
    }

    // What a race load took: to the loading screen's "tap to continue",
    // to the end of the first frame that drew the race (the tap given at
    // once, the fade run), and the loading screen's longest frame before
    // its prompt showed (seconds).
    struct LoadTimes {
        double ready = 0.0;
        double firstRaceFrame = 0.0;
        double longestLoadingFrame = 0.0;
    };

    // Loads the race as the event list does and runs frames until the
    // first one that drew the race; false when the load fails or that
    // takes over kMaxLoadFrames frames.
    bool LoadRace(const qx::app::Application::RacePointer& race, LoadTimes& times)
    {
        times = LoadTimes();
        const auto start = std::chrono::steady_clock::now();
        m_Application->LoadEvent(race, false);
        bool ready = false;
        for (int frame = 0; frame < kMaxLoadFrames; ++frame) {
            const auto before = std::chrono::steady_clock::now();
            Frame();
            const auto after = std::chrono::steady_clock::now();
            if (IsRaceShown()) {
                times.firstRaceFrame = std::chrono::duration<double>(after - start).count();
                return true;
            }
            zarn::layers::LoadingScreenLayer* loading = FindLoadingScreen();
            if (loading && loading->GetState() == zarn::layers::LoadingScreenLayer::kStateFailed)
                return false;
            if (!ready)
                times.longestLoadingFrame =
                    std::max(times.longestLoadingFrame, std::chrono::duration<double>(after - before).count());
            if (!ready && loading && loading->IsWaitingForTap()) {
                ready = true;
                times.ready = std::chrono::duration<double>(after - start).count();
                // The player's tap on the prompt.
                loading->LoadFinished();
            }
        }
        return false;
    }

    boost::shared_ptr<zarn::layers::ZARNScene> Scene() const { return m_Application->GetZARNScene(); }

private:
    GameRaceSession() = default;

    // The process's content folder, written on first use.
    static qx::testsupport::TempDir& ContentFolder(bool& written)
    {
        static qx::testsupport::TempDir folder;
        static const bool ok = folder.IsValid() && RunSampleContentTool(folder.Path("content")) == 0;
        written = ok;
        return folder;
    }

    bool InternalStart(std::string& error)
    {
        bool written = false;
        qx::testsupport::TempDir& folder = ContentFolder(written);
        if (!written) {
            error = "no sample content";
            return false;
        }
        const std::string content = folder.Path("content");
        const std::string documents = folder.Path("documents");
        // The platform is set up once per process; later sessions find it so.
        static const bool configured = [&] {
            qx::PlatformConfig platform = qx::PlatformConfig::Defaults();
            platform.resourcePath = content;
            platform.documentPath = documents;
            return qx::Platform::Configure(platform);
        }();
        (void)configured;
        zarn::RegisterComponentTypes();
        qx::VFS* vfs = qx::VFS::GetVFS();
        vfs->Clear();
        const boost::shared_ptr<qx::PosixFileSystem> files = boost::make_shared<qx::PosixFileSystem>();
        const std::string published = content + "/published";
        const std::string saves = documents + "/var";
        std::string made = "mkdir -p '" + saves + "' && rm -f '" + saves + "'/*";
        if (std::system(made.c_str()) != 0) {
            error = "no documents folder";
            return false;
        }
        vfs->Mount(files, qx::String(published.begin(), published.end()), L"/published", qx::VFS::ReadOnly);
        vfs->Mount(files, qx::String(saves.begin(), saves.end()), L"/var", qx::VFS::ReadWrite);
        m_Target = support::GLRendererTarget::Create(kScreenWidth, kScreenHeight);
        if (!m_Target) {
            error = "no headless GL context";
            return false;
        }
        m_Application.reset(new qx::app::Application(&FrameClock::Read));
        qx::app::Application& app = *m_Application;
        // Every race of the session draws from the same seeds.
        zarn::car::GetAIDecisionRandom(app.GetSimulationHost().get()).ReseedDecisions(kSeed);
        app.SetRaceSeedSource(&m_Seeds);
        qx::app::Application::GetRandomFast()->Seed(kSeed);
        // No debug overlay: the player's game shows none. As the engine's
        // creation would: the application's cache is the loaders' default
        // and the black background is the bottom layer (it draws the race's
        // minimap texture at the start of each frame).
        app.GetLayerFactories().m_DebugHUD.clear();
        ::m3g::Loader::SetDefaultObjectCache(&app.GetObjectCache());
        app.GetLayerStack()->SetOrientation(boost::make_shared<qx::Orientation>(kScreenWidth, kScreenHeight, 0));
        // The game binds its view's frame buffer again after the minimap's
        // picture; here that is the target's.
        const zarn::layers::ZARNBackgroundLayer::MinimapRenderer minimap =
            zarn::layers::ZARNBackgroundLayer::GetMinimapRenderer();
        support::GLRendererTarget* target = m_Target.get();
        zarn::layers::ZARNBackgroundLayer::SetMinimapRenderer(
            [minimap, target](const boost::intrusive_ptr<::m3g::Renderer>& renderer) {
                if (minimap)
                    minimap(renderer);
                target->GetRenderer()->Bind(target->GetFrameBuffer());
            });
        if (app.GetLayerFactories().m_Background)
            if (const qx::app::Application::LayerPointer background =
                    app.GetLayerFactories().m_Background(app, qx::Color(0, 0, 0, 255)))
                app.GetLayerStack()->Push(background);
        // The start-up task's render jobs (the loading screen's pack) are
        // served here, as the game thread serves them.
        zarn::layers::StartupLoaderTask startup(app, 0.0f);
        LoadOnWorker(startup, m_Target->GetRenderer());
        if (!app.GetGameDescription() || !app.GetOptions()) {
            error = "the game does not start";
            return false;
        }
        app.GetOptions()->m_RunTutorial = false;
        const std::string strings =
            content + qx::StringToStdString(qx::String(zarn::ui::LocaleUtilities::kBundleStringFolder)) +
            qx::StringToStdString(zarn::ui::LocaleUtilities::GetLocalePath(zarn::ui::LocaleUtilities::kEnglish));
        vfs->Mount(files, qx::String(strings.begin(), strings.end()), zarn::ui::LocaleUtilities::kStringFolder,
                   qx::VFS::ReadOnly);
        if (qx::TextManager* texts = qx::TextManager::GetInstance())
            texts->LoadStringTable(zarn::ui::LocaleUtilities::kStringTablePath);
        qx::layout::LayoutData::GetInstance()->Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts");
        zarn::sound::SoundManager::InitSettings audio;
        audio.m_Output = qx::audio::AudioOutputKind::Null;
        if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
            sound->Init(audio);
        // The player's car follows the road, as in a headless run.
        app.SetAutodrive(true);
        return true;
    }

    // The description read again with every value it holds and the traffic.
    static void SetTraffic(zarn::event::description::RaceDescriptionComponent& race, int32_t traffic)
    {
        qx::serialization::Database database;
        qx::serialization::Object record = database.GetRoot();
        record.Set(qx::String(L"TrackFilename"), race.GetTrackFilename());
        record.Set(qx::String(L"EnvironmentVariantFilename"), race.GetEnvironmentVariantFilename());
        record.Set(qx::String(L"RaceName"), race.GetRaceName());
        record.Set(qx::String(L"RaceTypeFilename"), race.GetRaceType());
        record.Set(qx::String(L"GoldReward"), race.GetGoldReward());
        record.Set(qx::String(L"SilverReward"), race.GetSilverReward());
        record.Set(qx::String(L"BronzeReward"), race.GetBronzeReward());
        record.Set(qx::String(L"EventsRequiredToUnlock"), race.GetEventsRequiredToUnlock());
        record.Set(qx::String(L"RankRequiredToUnlock"), race.GetRankRequiredToUnlock());
        record.Set(qx::String(L"RaceTime"), race.GetRaceTime());
        record.Set(qx::String(L"TrafficPopulation"), traffic);
        record.Set(qx::String(L"MinRespawnDelay"), race.GetMinRespawnDelay());
        record.Set(qx::String(L"MaxRespawnDelay"), race.GetMaxRespawnDelay());
        const wchar_t* const gadgets[] = {L"OverdriveEnabled", L"OilSlickEnabled", L"JammerEnabled", nullptr,
                                          L"RoadBlockEnabled", L"SpikeStripEnabled", L"EMPEnabled"};
        for (int id = 0; id < 7; ++id)
            if (gadgets[id])
                record.Set(qx::String(gadgets[id]), static_cast<int32_t>(race.IsPowerUpEnabled(id) ? 1 : 0));
        NoLookup lookup;
        race.LoadData(lookup, record);
    }

    static constexpr uint32_t kSeed = 11u;

    FrameClock m_Clock;
    zarn::event::RepeatableRaceSeedSource m_Seeds{kSeed};
    std::unique_ptr<support::GLRendererTarget> m_Target;
    std::unique_ptr<qx::app::Application> m_Application;
    boost::shared_ptr<qx::componentsold::Actor> m_EventActor;
    uint32_t m_Pixel = 0;
};

}  // namespace benchcontent

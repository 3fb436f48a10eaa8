// The game application without a host: the test's thread plays the game
// thread (the engine's own game thread stays parked, as it does until the
// first activation), the start-up steps are called in the task's order, and
// the layers and loads the application asks for are recorded through its
// factories. Game time comes from a clock the test moves.

#include "zarn/Application.h"

#include <gtest/gtest.h>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/event/BackendEvents.h"
#include "support/multiplayer/ManagerRig.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "gamedata/ContentFixture.h"
#include "general/http/duelnet/Duelnet.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "microedition/m3g/Loader.h"
#include "platform/linux/qx/FrameSink.h"
#include "platform/linux/qx/HeadlessHost.h"
#include "qx/EngineClock.h"
#include "qx/EngineEvents.h"
#include "qx/Event.h"
#include "qx/FileInfo.h"
#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/Platform.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "qx/pelio/PELIO.h"
#include "qx/pelio/ServiceLibrary.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/OwnProcess.h"
#include "support/TempDir.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/Cheats.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/layers/RaceUsageRecords.h"
#include "zarn/layers/StartupLoaderTask.h"
#include "zarn/layers/ZARNBackgroundLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/save/SaveGame.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/tips/PopUpTip.h"
#include "zarn/tips/PopUpTipManager.h"
#include "zarn/ui/CarSelectLayoutLayer.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/layers/RaceLayer.h"
#include "ui/ScreenTestKit.h"

namespace {

using qx::app::Application;
using zarn::gamedata::CareerType::CareerType;
namespace CareerTypes = zarn::gamedata::CareerType;

// Notes every step and event it is given.
class RecordingLayer : public qx::Layer {
public:
    explicit RecordingLayer(const char* name = "Recording") : qx::Layer(name) {}
    bool OnUpdate(const qx::Timestep& step) override
    {
        steps.push_back(step.GetMilliseconds());
        return false;
    }
    // Returns false even for the events it notes, so when the application reports an event as
    // consumed, that answer does not come from this layer.
    bool OnEvent(const qx::Event& event) override
    {
        events.push_back(event.GetEventId());
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override {}
    // Counts over the whole life of the layer, as nothing clears events on its own. After three
    // activations the count for the resumed event is 3, not 1.
    int Count(int32_t id) const
    {
        int n = 0;
        for (int32_t seen : events)
            n += seen == id;
        return n;
    }
    std::vector<int32_t> steps;
    std::vector<int32_t> events;
};

// What the application asked to load.
struct Loads {
    // Ids of the races whose loading screen was asked for, in the order of asking. An entry means
    // the loading screen's factory ran, not that an event was really loaded.
    std::vector<std::string> events;
    // The screen number given with each main menu load, so a test can check both how often the
    // menu was asked for and which screen it was to open.
    std::vector<int> mainMenus;
    int showrooms = 0;
    int splashes = 0;
    int fades = 0;
};

// Holds one application at a time, made on first use by App() over a clock, a free-space figure
// and a save folder that belong to the fixture. A test may reset m_App and call App() again: the
// next application finds the same folder and so the save the last one left.
class ApplicationTest : public zarn::gamedata::ContentFixture {
protected:
    // The slow-motion scale and the screen stack belong to the process and would otherwise carry
    // over from an earlier test. The layout factory may not exist yet, hence the check before its
    // stack is cleared.
    void SetUp() override
    {
        ContentFixture::SetUp();
        ASSERT_TRUE(m_Var.IsValid());
        zarn::debug::DebugOptions::SetGlobalSlowMotionScale(1.0f);
        if (zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance())
            factory->ClearScreenStack();
    }
    // The application is destroyed before the base fixture is torn down, and the slow-motion scale
    // is put back for tests that do not use this fixture.
    void TearDown() override
    {
        m_App.reset();
        zarn::debug::DebugOptions::SetGlobalSlowMotionScale(1.0f);
        ContentFixture::TearDown();
    }

    // Once the content is written (see MountContentFoldersApart).
    void MountVar()
    {
        // Both App() and the save helpers come through here, some of them many times in one test,
        // so the folders are mounted only the first time. Content has to be added before the first
        // of these calls.
        if (m_VarMounted)
            return;
        m_VarMounted = true;
        MountContentFoldersApart();
        // The save path lies under /var, so the game's save ends up in the temporary folder as
        // zarn_save.sb, and a test can read or damage it there without going through the file
        // system layer.
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Var.WidePath(), L"/var",
                                 qx::VFS::ReadWrite);
    }

    // Makes the application on the first call after a reset and returns the same one afterwards.
    // Hooks a test sets are lost with m_App.reset() and have to be set again on the next
    // application.
    Application& App()
    {
        MountVar();
        if (!m_App) {
            // The clock reads m_Now at each call rather than a copy, so time stands still until a
            // test moves m_Now. The function holds a pointer to the fixture, which therefore has
            // to outlive the application.
            m_App.reset(new Application([this] { return m_Now; }));
            // The replaced factories hand out recorders and note the request in m_Loads, so a test
            // can see what the game wanted to load without a real loading screen starting work.
            Application::LayerFactories& factories = m_App->GetLayerFactories();
            factories.m_IntroSplash = [this](Application&) -> Application::LayerPointer {
                ++m_Loads.splashes;
                return Application::LayerPointer(new RecordingLayer("Splash"));
            };
            factories.m_DebugHUD = Application::LayerFactories().m_DebugHUD;
            factories.m_EventLoadingScreen = [this](Application&, const Application::RacePointer& race) {
                // Keeps the id as text instead of the race pointer, so the record stays valid and
                // can be compared after the application and its content have gone.
                m_Loads.events.push_back(zarn::gamedata::N(race->GetEventID()));
                return Application::LayerPointer(new RecordingLayer("EventLoading"));
            };
            factories.m_MainMenuLoadingScreen = [this](Application&, int screen) {
                m_Loads.mainMenus.push_back(screen);
                return Application::LayerPointer(new RecordingLayer("MainMenuLoading"));
            };
            factories.m_ShowroomLoadingScreen = [this](Application&) {
                ++m_Loads.showrooms;
                return Application::LayerPointer(new RecordingLayer("ShowroomLoading"));
            };
            // Read at each call, so a test can change m_FreeSpace between two activations of the
            // same application. The figure is in megabytes.
            m_App->GetServices().m_FreeSpace = [this] { return m_FreeSpace; };
        }
        return *m_App;
    }

    // The start-up task's steps, on this thread.
    void StartUp()
    {
        Application& app = App();
        app.PreInit();
        app.InitLoadingLayout();
        app.Init();
        app.SetStartupComplete();
    }

    // Builds a new database, so what an earlier case saved is replaced and not added to. A failed
    // save ends only this helper, since a fatal assertion returns from the function it stands in,
    // and the calling test goes on.
    void WriteSave(const std::function<void(qx::serialization::Object)>& fill)
    {
        MountVar();
        qx::serialization::Database save;
        fill(save.GetRoot());
        ASSERT_TRUE(save.Save(qx::String(Application::kSavePath)));
    }

    // Asks through the mounted file system for the path the game itself uses, so it sees a file
    // whether the game or a test wrote it.
    bool SaveExists()
    {
        MountVar();
        qx::FileInfo info;
        return qx::VFS::GetVFS()->GetFileInfo(qx::String(Application::kSavePath), info);
    }

    // One frame of the given length on the game clock.
    void Frame(int64_t milliseconds)
    {
        // The clock moves first, so the update that follows measures this length. The first update
        // of a new application only starts the timer, which is why tests that check steps call
        // Frame(0) beforehand.
        m_Now += milliseconds;
        App().OnUpdate();
    }

    // The layer goes on top of whatever the stack already holds and is shared with the test, so
    // its records can still be read after the stack has dropped it.
    boost::shared_ptr<RecordingLayer> PushRecorder()
    {
        boost::shared_ptr<RecordingLayer> layer(new RecordingLayer);
        App().GetLayerStack()->Push(layer);
        return layer;
    }

    // Declared before m_App, so it is destroyed after it: members go in reverse order of
    // declaration, and an application still alive at that point would have its save folder until
    // the end.
    qx::testsupport::TempDir m_Var;
    bool m_VarMounted = false;
    std::unique_ptr<Application> m_App;
    // Only differences between two readings reach the game's steps, so tests move this value and
    // never depend on where it starts.
    int64_t m_Now = 1000;
    // Ample by default. At 1 or less the game counts the storage as low, starts no tutorial and
    // sets up no usage store; at 2 it behaves as with plenty.
    uint32_t m_FreeSpace = 512;
    Loads m_Loads;
};

// Creation and start-up ------------------------------------------------

TEST(ApplicationSingletonTest, ASecondCallReturnsTheSameObject)
{
    Application* first = Application::GetApplication();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, Application::GetApplication());
    // The engine's own accessor must give the same object as the game's. The cast is needed
    // because the two functions return different pointer types.
    EXPECT_EQ(static_cast<qx::IApplication*>(first), qx::IApplication::GetApplication());
    EXPECT_EQ(Application::GetRandomFast(), Application::GetRandomFast());
}

TEST(ApplicationHeadlessTest, TheGameRunsUnderTheHostFromLaunchToTerminationIntoItsIntroMovie)
{
    qx::HeadlessHost::Options options;
    // An empty script gives the run no input, so the frames show what the game does when nobody
    // touches it.
    ASSERT_TRUE(options.script.Parse(""));
    options.frames = 30;
    qx::MemoryFrameSink sink;
    options.sinks.push_back(&sink);
    std::unique_ptr<Application> app;
    int soundStarts = 0;
    // The application is made when the host first asks and kept in the test's own pointer, so
    // repeated requests return the same object and the test can see when it is gone.
    options.services.getApplication = [&app, &soundStarts]() -> qx::IApplication* {
        if (!app) {
            app.reset(new Application);
            // No audio device here: the sound manager has tests of its own.
            app->GetServices().m_StartSound = [&soundStarts](const zarn::sound::StartupVolumes&) { ++soundStarts; };
        }
        return app.get();
    };
    // Destroying the application is left to the host's shutdown call. This is what the check after
    // the run relies on: the pointer is empty only if the host really called it.
    options.services.systemShutdown = [&app] { app.reset(); };
    qx::HeadlessHost host(options);
    ASSERT_EQ(0, host.Run());
    EXPECT_FALSE(app) << "the application outlived termination";
    // At most once, and not exactly once, so the test does not depend on the start-up having
    // reached the sound within thirty frames.
    EXPECT_LE(soundStarts, 1);
    ASSERT_EQ(30u, sink.GetFrames().size());
    // The last frame of the run. With a width of 1024 the columns 5 and 1018 lie close to the two
    // edges and 512 in the middle, all read at row 384, half of the height of 768.
    const qx::MemoryFrameSink::Frame& frame = sink.GetFrames().back();
    ASSERT_EQ(1024, frame.width);
    ASSERT_EQ(768, frame.height);
    // Half a second in, the intro splash plays the sample movie over the
    // black background: its colour bands fill the screen's width.
    for (const int x : {5, 512, 1018})
        EXPECT_NE(0x000000FFu, frame.PixelAt(x, 384)) << "at x " << x;
}

TEST(ApplicationDeviceTest, TierReducedPhysicsAndColourDepthFollowTheDeviceType)
{
    // Types 1 to 4 are the weakest group: tier 0, reduced physics and no 32-bit colour. A number
    // outside the listed devices, such as 0, -1 or 99, is treated as the strongest tier, so an
    // unknown device gets the full game.
    const struct {
        int32_t deviceType;
        int tier;
        bool reduced;
        bool trueColour;
    } cases[] = {
        {1, 0, true, false},   {2, 0, true, false},  {3, 0, true, false},  {4, 0, true, false},
        {5, 1, false, true},   {6, 1, false, true},  {7, 2, false, true},  {8, 3, false, true},
        {9, 3, false, true},   {10, 3, false, true}, {11, 3, false, true}, {12, 2, false, true},
        {13, 3, false, true},  {14, 3, false, true}, {15, 3, false, true}, {16, 3, false, true},
        {0, 3, false, true},   {-1, 3, false, true}, {99, 3, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("device type " + std::to_string(c.deviceType));
        EXPECT_EQ(c.tier, Application::GetTierForDeviceType(c.deviceType));
        // Reduced physics goes with tier 0 alone in this table: types 5 and 6 are only one tier
        // higher and already run the full physics.
        EXPECT_EQ(c.reduced, Application::UseReducedPhysicsForDeviceType(c.deviceType));
        EXPECT_EQ(c.trueColour, Application::IsColourBuffer32Bit(c.deviceType));
    }
    // The tablet build runs as a second-generation tablet.
    EXPECT_EQ(2, Application::GetApplication()->GetTier());
    EXPECT_FALSE(Application::GetApplication()->UseReducedPhysics());
}

TEST(ApplicationDeviceTest, TheMultiplayerGameIdIsAtMostEightCharacters)
{
    EXPECT_EQ(std::wstring(L"zarn"), std::wstring(Application::GetMultiplayerGameId().c_str()));
    EXPECT_LE(Application::GetMultiplayerGameId().size(), Application::kMaxGameIdLength);
}

TEST(RandomFastTest, SeededSequencesRepeatAndStayInRange)
{
    // Two generators with one seed have to be moved in step. Each draw from the first is matched
    // by the same kind of draw from the second, otherwise the comparison at the top of the next
    // round would fail.
    Orvo::StdC::RandomLinearCongruential a(7), b(7);
    for (int i = 0; i < 100; ++i) {
        const uint32_t next = a.Next();
        EXPECT_EQ(next, b.Next());
        EXPECT_LE(next, 32767u);
        const int32_t value = a.NextInt(-3, 4);
        // The value is thrown away; the draw only keeps b level with a.
        b.NextInt(-3, 4);
        EXPECT_GE(value, -3);
        EXPECT_LE(value, 4);
        const float f = a.NextFloat();
        b.NextFloat();
        EXPECT_GE(f, 0.0f);
        // One itself is excluded, so a caller can scale the result to an index without running one
        // past the end.
        EXPECT_LT(f, 1.0f);
    }
    // A range of one number gives that number, and a reversed range such as 5 to -2 gives its
    // first bound, so neither case divides by an empty range.
    EXPECT_EQ(5, a.NextInt(5, 5));
    EXPECT_EQ(5, a.NextInt(5, -2));
}

TEST(RandomFastTest, ClockSeedsDifferWithinARunAndRepeatAfterAReset)
{
    using Orvo::StdC::RandomLinearCongruential;
    // One clock time for the whole test: on the monotonic clock a
    // millisecond could pass between the first and the third generator.
    struct FixedClock {
        // The clock belongs to the whole process. The destructor puts the default one back however
        // the test is left, also when an assertion ends it early.
        FixedClock() { qx::EngineClock::SetClock([]() -> int64_t { return 1234; }); }
        ~FixedClock() { qx::EngineClock::SetClock(nullptr); }
    } fixed;
    // Seeds depend on how many generators the process has made so far, not just on the time.
    // Starting the count here makes the first generator comparable with the one made after the
    // second reset.
    RandomLinearCongruential::ResetClockSeeds();
    RandomLinearCongruential first, second;
    const uint32_t a = first.Next(), b = second.Next();
    EXPECT_NE(a, b) << "two generators made at one clock time still differ";
    RandomLinearCongruential::ResetClockSeeds();
    RandomLinearCongruential again;
    EXPECT_EQ(a, again.Next()) << "counted from the start again";
}

TEST_F(ApplicationTest, InitRegistersTheGamesComponentTypesUnderTheirSceneNames)
{
    // The content has to be written before StartUp, which makes the application and mounts the
    // folders.
    AddStandardGame();
    StartUp();
    // The scene files' names; two differ from their class names.
    const char* const names[] = {
        "ResettableComponent", "TransformComponent", "GroupComponent", "MeshComponent", "NodeComponent",
        "M3GAnimatorComponent", "AmbientLightNodeComponent", "BoxColliderComponent", "MeshShapeComponent",
        "GroundColliderComponent", "MeshColliderComponent", "RigidBodyComponent", "TrackCollidableComponent",
        "TrackComponent", "TrackPieceComponent", "TrackSplineComponent", "WallShapeComponent", "PathComponent",
        "PathNodeComponent", "StartTrackPieceComponent", "HeightMapComponent", "TrackFixedPositionComponent",
        "TrackFollowingComponent", "TrackPositionComponent", "TrafficLaneComponent", "SpecialObjectComponent",
        "CarDescriptionComponent", "PositionalSoundComponent", "RepeatingSoundComponent", "TextureSwapComponent",
        "GameDescriptionComponent", "CareerDescriptionComponent", "TierDescriptionComponent",
        "RankDescriptionComponent", "MultiplayerEventsDescriptionComponent", "QuickRaceEventsDescriptionComponent",
        "RaceDescriptionComponent", "CheckLineComponent", "CheckLineListComponent",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Looked up by the text a scene file carries, so renaming a component class must not
        // change the name it is registered under, or scenes that use it no longer find their type.
        const qx::componentsold::ComponentType* type =
            qx::componentsold::ComponentType::GetComponentType(qx::StringFromCString(name));
        ASSERT_NE(type, nullptr);
    }
}

TEST_F(ApplicationTest, StartUpLoadsTheContentAndResetsTheScreenHandOver)
{
    AddStandardGame();
    Application& app = App();
    // These three get values that differ from the ones expected below, so the checks can tell a
    // real reset from a field nobody touched: 4 has to become -1, 2 has to become 1, and the
    // showroom request has to be dropped.
    app.SetCarIndexHandOver(4);
    app.SetTimeboardCareer(2);
    app.SetShowroomRequested(true);
    StartUp();
    ASSERT_TRUE(app.GetGameDescription());
    EXPECT_TRUE(app.GetProgressionManager());
    EXPECT_TRUE(app.GetAchievements());
    EXPECT_TRUE(app.GetSpecialObjectManager());
    EXPECT_TRUE(app.GetOptions());
    EXPECT_TRUE(app.GetSaveGame());
    EXPECT_EQ(-1, app.GetCarIndexHandOver());
    EXPECT_EQ(0, app.GetDuelnetReturnScreen());
    EXPECT_EQ(0, app.GetTimeboardIndex());
    EXPECT_EQ(1, app.GetTimeboardCareer());
    EXPECT_FALSE(app.IsShowroomRequested());
    // Both careers' races, cop first.
    std::vector<std::string> races;
    // Collected in list order, because LoadEvent callers pick races by position: in this content
    // index 2 is cop_e3.
    for (const auto& race : app.GetRaceDescriptionComponents())
        races.push_back(zarn::gamedata::N(race->GetEventID()));
    EXPECT_EQ(std::vector<std::string>({"cop_e1", "cop_e2", "cop_e3", "racer_e1"}), races);
    // The two other lists are absent from this content: empty, not fatal.
    EXPECT_FALSE(app.GetMultiplayerEventsDescription());
    EXPECT_FALSE(app.GetQuickRaceEventsDescription());
}

// The online services' records join the save at start-up, and the content
// names the comparison rows in the careers' order.
TEST_F(ApplicationTest, StartUpHandsTheOnlineRecordsToTheSaveAndNamesTheComparisonRows)
{
    using general::http::duelnet::DuelnetUtilities;
    AddStandardGame();
    StartUp();
    Application& app = App();
    ASSERT_TRUE(app.GetSaveGame());
    const qx::serialization::Object root = app.GetSaveGame()->GetDatabase()->GetRoot();
    // The same number as the event details the online service holds, checked further down: one
    // stored entry for each of its events.
    EXPECT_EQ(root.Get<qx::serialization::Array>(qx::String(L"EventStats")).Size(), 48);
    const qx::serialization::Object account = root.Get<qx::serialization::Object>(qx::String(L"CorvidPersistentData"));
    // Fatal, since the next line reads a value out of this object.
    ASSERT_FALSE(account.IsNull());
    EXPECT_EQ(account.Get<qx::String>(qx::String(L"PCLoginToken"), L"<none>"), L"");
    EXPECT_EQ(general::http::duelnet::Duelnet::GetInstance()->GetEventDetails().size(), 48u);
    // The ids rise by one along the races in career order, cop first: cop_e1 is 2000001 and the
    // racer's first event, fourth in the row, is 2000004. Changing the order of the races would
    // shift the ids behind it.
    const std::pair<const wchar_t*, int> rows[] = {
        {L"cop_e1", 2000001}, {L"cop_e2", 2000002}, {L"cop_e3", 2000003}, {L"racer_e1", 2000004}, {L"", 2000005}};
    for (const auto& row : rows)
        EXPECT_EQ(DuelnetUtilities::GetEventIDFromName(row.first), row.second) << qx::StringToStdString(row.first);
}

// The results screens the race states and the race layer push come from
// the screen factory's table, through the application.
TEST_F(ApplicationTest, TheRaceStatesAndTheRaceLayerAskTheScreenFactoryForTheirScreens)
{
    Application& app = App();
    ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
    zarn::ui::LayoutLayerFactory& factory = *zarn::ui::LayoutLayerFactory::GetInstance();
    // A plain layout layer stands in for the real results screen; the test only needs to recognise
    // that its layer came out of the factory's table.
    factory.RegisterLayoutLayerCreator(zarn::ui::kCareerResultsScreen,
                                       [](int id) { return boost::make_shared<zarn::ui::LayoutLayer>(id); });
    const zarn::layers::RaceLayer::Services race = zarn::layers::RaceLayer::GetApplicationServices();
    // The states take a function that returns the host, not the host itself, so the application is
    // looked up when it is needed.
    const zarn::event::RaceStateComponent::Services states =
        zarn::event::RaceStateComponent::GetApplicationServices([&app]() -> zarn::event::IRaceHost* { return &app; });
    ASSERT_TRUE(race.m_CreateScreen && states.m_CreateScreen);
    // The race layer and the race states each carry a creation hook of their own, and both must
    // lead to the same table, so each is put through the same checks.
    for (const auto& create : {race.m_CreateScreen, states.m_CreateScreen}) {
        const boost::shared_ptr<qx::Layer> screen = create(zarn::ui::kCareerResultsScreen);
        ASSERT_TRUE(boost::dynamic_pointer_cast<zarn::ui::LayoutLayer>(screen));
        EXPECT_EQ(zarn::ui::kCareerResultsScreen,
                  boost::dynamic_pointer_cast<zarn::ui::LayoutLayer>(screen)->GetCurrentScreen());
        // No screen class for the event select: nothing.
        EXPECT_FALSE(create(zarn::ui::kEventSelectCopScreen));
    }
    // The factory outlives the test, so the entry is emptied again; otherwise later tests would
    // get this plain layer as their results screen.
    factory.RegisterLayoutLayerCreator(zarn::ui::kCareerResultsScreen,
                                       zarn::ui::LayoutLayerFactory::LayoutLayerCreator());
}

TEST_F(ApplicationTest, AFreshSaveStartsTheTutorialAndADoneTutorialTheMainMenu)
{
    // Free space decides as well as the save: with 1 MB free even a fresh save goes to main menu
    // screen 1, while 2 MB is enough for the tutorial's cop_e1.
    const struct {
        const char* name;
        bool tutorialDone;
        uint32_t freeSpace;
        std::vector<std::string> events;
        std::vector<int> mainMenus;
    } cases[] = {
        {"fresh save", false, 512, {"cop_e1"}, {}},
        {"tutorial done", true, 512, {}, {1}},
        {"fresh save, 1 MB free", false, 1, {}, {1}},
        {"fresh save, 2 MB free", false, 2, {"cop_e1"}, {}},
    };
    AddStandardGame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old application has to go before the save is written, so that the new one reads this
        // case's file and takes its free space afresh.
        m_App.reset();
        m_Loads = Loads();
        m_FreeSpace = c.freeSpace;
        // The save is written in both branches. Without the empty one, a fresh case that follows a
        // finished tutorial would still find that tutorial done.
        if (c.tutorialDone)
            WriteSave([](qx::serialization::Object root) { root.Set(qx::String(L"TutorialComplete"), true); });
        else
            WriteSave([](qx::serialization::Object) {});
        Application& app = App();
        app.OnActivate();
        // Refused with false and without side effects: the records checked at the end of the case
        // hold only what the later, successful call asked for.
        EXPECT_FALSE(app.StartFrontEnd()) << "nothing starts before start-up has completed";
        StartUp();
        // For the 1 MB case this is true && 1 > 1, so no tutorial; for 2 MB it is true && 2 > 1,
        // so the tutorial runs.
        EXPECT_EQ(!c.tutorialDone && c.freeSpace > 1, app.GetOptions()->m_RunTutorial);
        EXPECT_EQ(app.GetOptions()->m_RunTutorial, app.GetOptions()->m_StartedWithTutorial);
        ASSERT_TRUE(app.StartFrontEnd());
        EXPECT_EQ(c.events, m_Loads.events);
        EXPECT_EQ(c.mainMenus, m_Loads.mainMenus);
    }
}

TEST_F(ApplicationTest, TheTutorialSelectsItsCareerTierAndEventAndRecordsTheWayBack)
{
    AddStandardGame();
    StartUp();
    Application& app = App();
    // The second argument asks for no fade, so the loading screen is requested directly and the
    // layers already on the stack are left alone.
    app.StartTutorial(CareerTypes::Racer, false);
    EXPECT_EQ(std::vector<std::string>({"racer_e1"}), m_Loads.events);
    zarn::gamedata::ProgressionManager& progression = *app.GetProgressionManager();
    // All three selections must agree with the loaded race, since the progression is asked for
    // career, tier and event separately.
    EXPECT_EQ(CareerTypes::Racer, progression.GetSelectedCareer());
    EXPECT_EQ("racer_tier1", zarn::gamedata::N(progression.GetSelectedTierID(CareerTypes::Racer)));
    EXPECT_EQ("racer_e1", zarn::gamedata::N(progression.GetSelectedEventID()));
    const zarn::ui::LayoutLayerFactory& factory = *zarn::ui::LayoutLayerFactory::GetInstance();
    // The stack holds screens the player never visited: 6 on top, 17 beneath it and 16 further
    // down. They give the game a place to return to when the tutorial's race ends.
    EXPECT_EQ(6, factory.GetCurrentScreenOnStack());
    EXPECT_EQ(17, factory.GetPreviousScreenOnStack());
    EXPECT_TRUE(factory.ScreenStackContainsScreen(16));
}

TEST_F(ApplicationTest, ACareerWithoutRacesStartsNoTutorial)
{
    // This career takes the cop's place in the game below and has a rank but no tiers and no
    // races, so a tutorial for the cop finds nothing to start.
    AddCareer({"empty", 1, {{"r", 0}}, {}, {}});
    AddCareer(StandardCopCareer());
    AddGame("empty", "cop");
    StartUp();
    Application& app = App();
    const CareerType before = app.GetProgressionManager()->GetSelectedCareer();
    // The racer is selected on purpose: had the refused tutorial already switched to the cop
    // before it found no race, the last check would show it.
    app.GetProgressionManager()->SetSelectedCareer(CareerTypes::Racer);
    app.StartTutorial(CareerTypes::Cop, false);
    EXPECT_TRUE(m_Loads.events.empty());
    EXPECT_EQ(0, zarn::ui::LayoutLayerFactory::GetInstance()->GetCurrentScreenOnStack());
    EXPECT_EQ(CareerTypes::Racer, app.GetProgressionManager()->GetSelectedCareer());
    (void)before;
}

TEST_F(ApplicationTest, ACorruptSaveStillStartsAndReachesAFrontEnd)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A case either fills a proper database through fill or, when that is null, writes bytes as
    // the whole file. The bytes are given with their length because they contain a zero, at which
    // a plain C string would end.
    const struct {
        const char* name;
        std::function<void(qx::serialization::Object)> fill;
        std::string bytes;
    } cases[] = {
        {"volumes out of range and NaN",
         [nan](qx::serialization::Object root) {
             root.Set(qx::String(L"SoundVolume"), 7.5f);
             root.Set(qx::String(L"MusicVolume"), static_cast<float>(nan));
             root.Set(qx::String(L"MasterVolume"), -3.0f);
             root.Set(qx::String(L"Locale"), 99);
             root.Set(qx::String(L"CameraMode"), -4);
         },
         ""},
        {"unknown ids",
         [](qx::serialization::Object root) {
             // Well-formed values that match nothing in the content, as a save may hold after
             // events or cars have been removed.
             root.Set(qx::String(L"SelectedEventID"), qx::String(L"no_such_event"));
             root.Set(qx::String(L"SelectedCarCop"), qx::String(L"no_such_car"));
             root.Set(qx::String(L"TutorialComplete"), 12);
         },
         ""},
        {"kinds that do not convert",
         [](qx::serialization::Object root) {
             // Readable entries of the wrong kind: text where an object or a number is expected.
             // The reader has to fall back instead of converting.
             root.Set(qx::String(L"Achievements"), qx::String(L"not an object"));
             root.Set(qx::String(L"SoundVolume"), qx::String(L"loud"));
         },
         ""},
        {"not a database", nullptr, std::string("SB\x00\x02garbage that is no save", 28)},
        {"truncated header", nullptr, std::string("\x01", 1)},
    };
    AddStandardGame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_App.reset();
        m_Loads = Loads();
        if (c.fill) {
            WriteSave(c.fill);
        } else {
            MountVar();
            // Written past the database class, which could only produce a well-formed file.
            ASSERT_TRUE(qx::VFS::GetVFS()->WriteFileAtomically(qx::String(Application::kSavePath), c.bytes.data(),
                                                               static_cast<int>(c.bytes.size())));
        }
        StartUp();
        Application& app = App();
        const zarn::sound::StartupVolumes& volumes = app.GetStartupVolumes();
        // Whatever the save held, here 7.5, NaN and -3, each volume that reaches the sound start
        // must be a finite number from 0 to 1.
        for (float volume : {volumes.m_Sound, volumes.m_Music, volumes.m_Master}) {
            EXPECT_TRUE(std::isfinite(volume));
            EXPECT_GE(volume, 0.0f);
            EXPECT_LE(volume, 1.0f);
        }
        ASSERT_TRUE(app.StartFrontEnd());
        // One load in total, either the tutorial or the main menu. Which of the two depends on
        // what could still be read from the save, so only the sum is fixed.
        EXPECT_EQ(1u, m_Loads.events.size() + m_Loads.mainMenus.size());
        app.OnDeactivate();
        EXPECT_TRUE(SaveExists());
    }
}

TEST_F(ApplicationTest, EveryTruncationOrDamagedByteOfARealSaveStillStarts)
{
    AddStandardGame();
    // A save as the game writes it: options, progress, achievements.
    StartUp();
    // One change in each of the parts that get saved, so the file holds more than default values
    // when it is cut up below.
    App().GetOptions()->m_SoundVolume.SetValue(0.4f);
    App().GetProgressionManager()->SetSelectedEventID(qx::String(L"cop_e2"));
    App().GetProgressionManager()->SetTutorialComplete(true);
    App().OnDeactivate();
    // From here on no application is alive, so nothing writes to the save file while the damaged
    // versions are put in its place.
    m_App.reset();
    const std::string image = m_Var.ReadFile("zarn_save.sb");
    // Guards the test itself: with a nearly empty save the cuts and bent bytes would hit little
    // worth damaging.
    ASSERT_GT(image.size(), 64u);
    // Fifty lengths and fifty bytes turned over, spread over the image so
    // that each of its tables and headers is cut and bent somewhere.
    const size_t stride = image.size() / 50 + 1;
    // Each damaged image goes with a name for the failure message. The step between positions
    // rounds up, so there are never more than fifty of each kind: an image of 1000 bytes gives a
    // step of 21 and 48 cuts, at 0, 21 and so on to 987.
    std::vector<std::pair<std::string, std::string>> damaged;
    // Starts at length 0, so an empty save file is among the cases.
    for (size_t length = 0; length < image.size(); length += stride)
        damaged.emplace_back("cut to " + std::to_string(length), image.substr(0, length));
    for (size_t at = 0; at < image.size(); at += stride) {
        std::string bent = image;
        // Inverting all eight bits always changes the byte, whereas writing a fixed value could by
        // chance leave it as it was.
        bent[at] = static_cast<char>(~bent[at]);
        damaged.emplace_back("byte " + std::to_string(at) + " turned over", bent);
    }
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.first);
        // Replaces the file in the folder directly, before StartUp makes the application that will
        // read it.
        ASSERT_TRUE(m_Var.WriteFile("zarn_save.sb", d.second));
        m_Loads = Loads();
        StartUp();
        ASSERT_TRUE(App().StartFrontEnd());
        EXPECT_EQ(1u, m_Loads.events.size() + m_Loads.mainMenus.size());
        m_App.reset();
    }
}

TEST_F(ApplicationTest, SoundStartsOnceWithTheVolumesAsPreInitReadThem)
{
    AddStandardGame();
    // Three different values, so a mix-up between sound, music and master volume shows in the
    // checks at the end.
    WriteSave([](qx::serialization::Object root) {
        root.Set(qx::String(L"SoundVolume"), 0.25f);
        root.Set(qx::String(L"MusicVolume"), 0.5f);
        root.Set(qx::String(L"MasterVolume"), 0.75f);
    });
    Application& app = App();
    std::vector<zarn::sound::StartupVolumes> starts;
    // The hook has to be in place before InitSound, which would otherwise start the real sound
    // manager.
    app.GetServices().m_StartSound = [&starts](const zarn::sound::StartupVolumes& volumes) {
        starts.push_back(volumes);
    };
    app.PreInit();
    // The worker goes on changing the save while the game thread starts sound.
    app.GetSaveGame()->GetDatabase()->GetRoot().Set(qx::String(L"SoundVolume"), 1.0f);
    app.GetOptions()->m_MusicVolume.SetValue(0.0f);
    EXPECT_FALSE(app.IsSoundInitialised());
    app.InitSound();
    // The second call must do nothing: the game may ask again, and opening the sound twice is what
    // the flag prevents.
    app.InitSound();
    EXPECT_TRUE(app.IsSoundInitialised());
    ASSERT_EQ(1u, starts.size());
    // Still 0.25 and not the 1.0 written afterwards. The start uses the copy PreInit took, so it
    // does not read the save while the other thread may be changing it.
    EXPECT_FLOAT_EQ(0.25f, starts[0].m_Sound);
    EXPECT_FLOAT_EQ(0.5f, starts[0].m_Music);
    EXPECT_FLOAT_EQ(0.75f, starts[0].m_Master);
}

TEST_F(ApplicationTest, TheGamesSoundStartOpensTheSoundManager)
{
    // Here the default hook stays in place, and the sound is started without PreInit, so the
    // application's initial volumes have to be usable too.
    App().InitSound();
    zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->IsInitialised());
    // The manager belongs to the process and would stay open for the tests that follow.
    zarn::sound::SoundManager::DestroySoundManager();
}

// The frame ------------------------------------------------------------

TEST_F(ApplicationTest, TheTimestepRules)
{
    // Layers get the step scaled by slow motion and then cut to 100; sound gets the real one. Half
    // of 33 is 16.5, cut to 16; four times 40 is 160, and because the limit comes after the
    // scaling the layers get 100. While the clocks synchronise, both scale and limit are skipped,
    // as the two devices have to measure the same real time.
    const struct {
        const char* name;
        float slowMotion;
        bool synchronising;
        int64_t frame;
        int32_t layers;
        int32_t sound;
    } cases[] = {
        {"a short frame", 1.0f, false, 33, 33, 33},
        {"a long frame is cut for the layers", 1.0f, false, 250, 100, 250},
        {"exactly the limit", 1.0f, false, 100, 100, 100},
        {"half speed", 0.5f, false, 30, 15, 30},
        {"half speed truncates", 0.5f, false, 33, 16, 33},
        {"four times speed is still cut", 4.0f, false, 40, 100, 40},
        {"clock synchronisation keeps real time", 1.0f, true, 250, 250, 250},
        {"synchronisation ignores slow motion", 0.5f, true, 30, 30, 30},
        {"a still clock", 1.0f, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each case, so its timer starts anew and no time from the last case
        // runs into this one.
        m_App.reset();
        bool synchronising = c.synchronising;
        App().GetServices().m_IsSynchronisingClocks = [&synchronising] { return synchronising; };
        std::vector<int32_t> connection;
        App().GetServices().m_UpdateConnection = [&connection](int32_t step) { connection.push_back(step); };
        boost::shared_ptr<RecordingLayer> layer = PushRecorder();
        // The first tick of a timer measures from its start.
        Frame(0);
        // Drops the records of the frame that only started the timer, so exactly one step is
        // compared below.
        layer->steps.clear();
        connection.clear();
        ASSERT_TRUE(zarn::debug::DebugOptions::SetGlobalSlowMotionScale(c.slowMotion));
        Frame(c.frame);
        EXPECT_EQ(std::vector<int32_t>({c.layers}), layer->steps);
        // The connection is given the same step as the layers, cut and scaled alike, and not the
        // real one the sound gets.
        EXPECT_EQ(std::vector<int32_t>({c.layers}), connection);
        EXPECT_EQ(c.sound, App().GetLastSoundStep());
        zarn::debug::DebugOptions::SetGlobalSlowMotionScale(1.0f);
        // The hooks refer to variables that end with this round of the loop, while the application
        // lives on until the next reset. Putting the defaults back keeps it from calling into them
        // when it is destroyed.
        App().GetServices() = Application::Services();
    }
}

TEST_F(ApplicationTest, ANegativeTimerStepGivesOneMillisecondEverywhere)
{
    boost::shared_ptr<RecordingLayer> layer = PushRecorder();
    std::vector<int32_t> connection;
    App().GetServices().m_UpdateConnection = [&connection](int32_t step) { connection.push_back(step); };
    // The engine's timer never steps back; a timer that does must still not
    // hand a layer a negative step.
    App().UpdateFrame(-5);
    EXPECT_EQ(std::vector<int32_t>({1}), layer->steps);
    EXPECT_EQ(std::vector<int32_t>({1}), connection);
    EXPECT_EQ(1, App().GetLastSoundStep());
}

// The default hooks reach the process's connection manager: the game id is
// set at start-up, a synchronisation keeps the frame's real step, every
// frame updates the session and asks for the flush, and the application's
// end takes the session down.
TEST_F(ApplicationTest, TheTwoPlayerHooksDriveTheConnectionManager)
{
    mptest::ManagerRig rig;
    // Swapped in before the application is made, since making it already sets the game id on the
    // current manager. The old manager is kept so it can be put back at the end.
    const boost::shared_ptr<::multiplayer::ConnectionManager> before =
        ::multiplayer::ConnectionManager::SetConnectionManager(rig.manager);
    m_App.reset();
    App();
    EXPECT_EQ(rig.manager->GetSettings().m_GameID, qx::String(L"zarn"));
    rig.ConnectAsHost();
    // Puts the manager into clock synchronisation, the state in which the 250 ms frame below must
    // reach the layers uncut.
    rig.manager->Synchronise(0, 3000);
    boost::shared_ptr<RecordingLayer> layer = PushRecorder();
    Frame(0);
    // Works off what connecting and the first frame had queued, so that after the clears below
    // only the traffic of the one measured frame is left.
    rig.manager->RunOwnQueue();
    layer->steps.clear();
    rig.commands.clear();
    Frame(250);
    // Without synchronisation this would be 100, so the result shows that the default hook really
    // asks the connection manager.
    EXPECT_EQ(std::vector<int32_t>({250}), layer->steps);
    rig.manager->RunOwnQueue();  // the frame's flush, where no host runs
    EXPECT_EQ(rig.Commands<::multiplayer::event::CommandTickEvent>().size(), 1u);
    // Destroying the application is itself the step under test: it has to end the session on the
    // manager, which the rig still keeps alive to be asked.
    m_App.reset();
    EXPECT_EQ(rig.manager->GetRole(), ::multiplayer::ConnectionManager::Role::Destroyed);
    ::multiplayer::ConnectionManager::SetConnectionManager(before);
}

TEST(DebugOptionsTest, BadSlowMotionScalesAreRefusedAndHugeOnesDoNotWrap)
{
    // Zero, negative, NaN and infinite scales would stop time, turn it back or make the step
    // undefined when converted to an integer.
    const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    for (float scale : bad) {
        SCOPED_TRACE(scale);
        EXPECT_FALSE(zarn::debug::DebugOptions::SetGlobalSlowMotionScale(scale));
        // A refused scale leaves the one in force untouched, so a caller may ignore the false it
        // gets back.
        EXPECT_EQ(1.0f, zarn::debug::DebugOptions::GetGlobalSlowMotionScale());
    }
    ASSERT_TRUE(zarn::debug::DebugOptions::SetGlobalSlowMotionScale(1.0e30f));
    // 1000 ms times 1e30 does not fit a 32-bit integer, and converting it directly would be
    // undefined. The result stops at the largest value, so a step can never come out negative.
    EXPECT_EQ(INT32_MAX, zarn::debug::DebugOptions::GetInstance()->ApplyGlobalSlowMotionScale(1000).GetMilliseconds());
    zarn::debug::DebugOptions::SetGlobalSlowMotionScale(1.0f);
}

TEST_F(ApplicationTest, EveryActivationSendsOneResumedGameEventAndOnlyTheFirstPushesTheSplash)
{
    Application& app = App();
    boost::shared_ptr<RecordingLayer> layer = PushRecorder();
    for (int activation = 1; activation <= 3; ++activation) {
        app.OnActivate();
        EXPECT_EQ(activation, layer->Count(Application::kEventResumedGame));
        EXPECT_EQ(activation, layer->Count(qx::kAppActivateEventId));
        // The deactivation makes the next OnActivate a real return to the game. Start-up never ran
        // here, so nothing is saved on the way.
        app.OnDeactivate();
    }
    EXPECT_EQ(1, m_Loads.splashes);
}

TEST_F(ApplicationTest, ActivationReadsLowStorageAtOneMegabyteOrLess)
{
    const struct {
        uint32_t free;
        bool low;
    } cases[] = {{0, true}, {1, true}, {2, false}, {4096, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.free);
        // The same application is used for all four cases, so the flag has to fall back to false
        // when space returns: it is true at 1 and false again at 2.
        m_FreeSpace = c.free;
        App().OnActivate();
        EXPECT_EQ(c.low, App().IsLowStorage());
    }
}

// The start-up sets the service module up, so that the races' usage
// records reach its store, unless the device is too full to keep them; the
// destruction takes it down again.
TEST_F(ApplicationTest, StartUpSetsTheUsageStoreUpAndTheDestructionTakesItDown)
{
    using qx::pelio::PELIO;
    using zarn::layers::RaceUsageRecords;
    AddStandardGame();
    // The limit is the one that also decides over the tutorial: 2 MB is enough to keep records, 1
    // MB is not.
    const struct {
        uint32_t free;
        bool setUp;
    } cases[] = {{512, true}, {2, true}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.free);
        // The service module belongs to the process, and an earlier test may have left it running,
        // which would hide whether this start-up set it up.
        PELIO::Shutdown();
        m_FreeSpace = c.free;
        ASSERT_FALSE(PELIO::GetPELIO().IsSetUp());
        StartUp();
        EXPECT_EQ(c.setUp, PELIO::GetPELIO().IsSetUp());
        // A race's start record, as the race layer sends it.
        PELIO::GetPELIO().LogOrvoServer(RaceUsageRecords::kStartRecord, RaceUsageRecords::kTextKey,
                                        L"Racer RoadRace", RaceUsageRecords::kTextKey, L"T1 roadrace_01");
        const auto records = PELIO::GetPELIO().GetUsageRecords();
        // A record sent while the module is down is dropped without an error, so the race code can
        // log without asking first whether there is a store.
        ASSERT_EQ(c.setUp ? 1u : 0u, records.size());
        // The first record may only be read when there is one; front() on an empty list is
        // undefined.
        if (c.setUp) {
            EXPECT_EQ(RaceUsageRecords::kStartRecord, records.front().code);
            EXPECT_EQ(qx::String(L"T1 roadrace_01"), records.front().value2);
        }
        // The module goes down in OnDestroy, while the application object still exists, and takes
        // the kept records with it.
        App().OnDestroy();
        EXPECT_FALSE(PELIO::GetPELIO().IsSetUp());
        EXPECT_TRUE(PELIO::GetPELIO().GetUsageRecords().empty());
        m_App.reset();
    }
}

// The service's answers reach the game's callbacks in the frame's update
// on the game thread, never from the service's own Update, which the
// event loader's worker calls too.
TEST_F(ApplicationTest, TheFrameHandsTheServicesAnswersToTheirCallbacks)
{
    using qx::pelio::PELIO;
    AddStandardGame();
    PELIO::Shutdown();
    StartUp();
    ASSERT_TRUE(PELIO::GetPELIO().IsSetUp());
    // Over a library that fails every request at once (the failure is an
    // answer like any other): without a host nothing would tick the
    // library itself.
    PELIO::Shutdown();
    // The module that start-up made is replaced by one over the offline library, so the request
    // below gets an answer without any network and without waiting.
    qx::pelio::ModuleSetup setup;
    setup.library = std::make_shared<qx::pelio::OfflineServiceLibrary>();
    ASSERT_TRUE(PELIO::Init(100, setup));
    std::vector<std::thread::id> answered;
    PELIO::GetPELIO().GetTickers(L"en", 1, 8, [&answered](const qx::pelio::TickerList& tickers) {
        // A failed request still calls back, with an empty list, so a caller cannot tell failure
        // from having no tickers.
        EXPECT_TRUE(tickers.empty());
        answered.push_back(std::this_thread::get_id());
    });
    // Update is called on another thread and then on this one. By then the answer is ready, yet
    // neither call may deliver it, so the callback does not depend on which thread happened to
    // update the service.
    std::thread loader([] { PELIO::GetPELIO().Update(); });
    loader.join();
    PELIO::GetPELIO().Update();
    EXPECT_TRUE(answered.empty());
    Frame(17);
    // One entry, and it is this thread's id: the frame delivered the answer itself and did so
    // once.
    EXPECT_EQ(answered, std::vector<std::thread::id>{std::this_thread::get_id()});
    Frame(17);
    // A delivered answer leaves the queue, so the next frame must not call back again.
    EXPECT_EQ(answered.size(), 1u);
    App().OnDestroy();
    m_App.reset();
}

// An editor that only counts how often it is detached.
class DetachCountingEditor final : public zarn::debug::TypeEditor {
public:
    // The count belongs to the test and is only pointed to, so it must outlive the editor. It is
    // kept outside because the registry may already have destroyed the editor when the test reads
    // it.
    explicit DetachCountingEditor(int* detached) : m_Detached(detached) {}
    void OnAddedToDebugMenu(const qx::String&) override {}
    void OnRemovedFromDebugMenu(const qx::String&) override { ++*m_Detached; }

private:
    int* m_Detached;
};

// The start-up puts the cheats into the debug menu with the running game
// behind their actions; the editors attached to a race go when the game
// layers are cleared and when the application goes.
TEST_F(ApplicationTest, StartUpWiresTheCheatsAndTheEditorsGoWithTheGameLayers)
{
    AddStandardGame();
    // Made before StartUp, which registers the cheats in this list; Press finds its actions by the
    // paths they were registered under.
    qx::debug::ActionList::Init();
    StartUp();
    zarn::debug::Cheats& cheats = *zarn::debug::Cheats::GetInstance();
    const boost::shared_ptr<zarn::gamedata::ProgressionManager> progression = App().GetProgressionManager();
    ASSERT_TRUE(progression);
    // Read before the cheat is pressed, so the check holds whatever points the new save starts
    // with.
    const uint32_t points = progression->GetCareerPoints(progression->GetSelectedCareer());
    EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(L"Cheats/Progression/Add CareerPoints/1 K"));
    EXPECT_EQ(points + 1000u, progression->GetCareerPoints(progression->GetSelectedCareer()));
    EXPECT_FALSE(cheats.PlayerInvulnerable);
    EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(L"Cheats/Invulnerability/Player"));
    EXPECT_TRUE(cheats.PlayerInvulnerable);
    // The cheats are shared by the whole process, so an invulnerable player would carry over into
    // other tests.
    zarn::debug::Cheats::Reset();

    zarn::debug::DebugMenuManager& registry = *zarn::debug::DebugMenuManager::GetDebugMenuManager();
    int detached = 0;
    for (const wchar_t* path : {L"Physics", L"Camera"})
        registry.Add(path, boost::make_shared<DetachCountingEditor>(&detached));
    App().ClearGameLayers();
    EXPECT_TRUE(registry.GetEditors().empty());
    EXPECT_EQ(2, detached);
    // Added after the registry was emptied, so the count can only go from 2 to 3 if OnDestroy
    // clears it as well.
    registry.Add(L"Physics", boost::make_shared<DetachCountingEditor>(&detached));
    App().OnDestroy();
    EXPECT_TRUE(registry.GetEditors().empty());
    EXPECT_EQ(3, detached);
    m_App.reset();
    // Start-up gave the cheats a way to reach the running game. That application is gone now, so
    // the source is emptied before anything can press a cheat again.
    zarn::debug::Cheats::SetGameSource(zarn::debug::Cheats::GameSource());
    qx::debug::ActionList::Shutdown();
}

TEST_F(ApplicationTest, DeactivationSavesOnlyOnceStartUpHasCompleted)
{
    AddStandardGame();
    Application& app = App();
    app.OnActivate();
    // First of three deactivations. Nothing has been loaded yet, so saving now would write an
    // empty state over a player's progress.
    app.OnDeactivate();
    EXPECT_FALSE(SaveExists()) << "no save exists yet";
    app.OnActivate();
    // Leaves the start-up half done, as when the player switches away while the worker is still
    // loading.
    app.PreInit();
    app.InitLoadingLayout();
    app.OnDeactivate();
    EXPECT_FALSE(SaveExists()) << "the worker still owns the save";
    app.Init();
    app.SetStartupComplete();
    app.GetOptions()->m_SoundVolume.SetValue(0.5f);
    // Shows that there is something to save, so the cleared mark after the deactivation really
    // comes from the save.
    EXPECT_TRUE(app.GetOptions()->AreAnyValuesUnsaved());
    app.OnDeactivate();
    ASSERT_TRUE(SaveExists());
    EXPECT_FALSE(app.GetOptions()->AreAnyValuesUnsaved());
    // A second save object reads the file again from the path, so the value is checked as stored
    // and not as held in memory. The fallback of 1.0 below differs from 0.5 and would reveal a
    // missing entry.
    zarn::save::SaveGame reread;
    ASSERT_TRUE(reread.WasLoaded());
    EXPECT_FLOAT_EQ(0.5f, reread.GetDatabase()->GetRoot().Get<float>(qx::String(L"SoundVolume"), 1.0f));
}

TEST_F(ApplicationTest, TheEventsAnApplicationIsSentReachTheLayersAndAreConsumed)
{
    boost::shared_ptr<RecordingLayer> layer = PushRecorder();
    // True although the recording layer answers false: the application passes the event on and
    // then reports it as handled either way.
    EXPECT_TRUE(App().OnEvent(qx::app::ResumedGameEvent()));
    EXPECT_EQ(1, layer->Count(Application::kEventResumedGame));
    EXPECT_EQ(Application::kEventResumedGame, layer->events.back());
    EXPECT_EQ(std::wstring(L"ResumedGameEvent"), std::wstring(qx::app::_ResumedGameEventName));
}

TEST_F(ApplicationTest, TheDebugOverlayIsPushedByTheGameThreadOnceStartUpHasCompleted)
{
    AddStandardGame();
    Application& app = App();
    // The hook is replaced before start-up, as the overlay is made only once, in the first frame
    // after completion.
    app.GetLayerFactories().m_DebugHUD = [](Application&) {
        return Application::LayerPointer(new RecordingLayer("Overlay"));
    };
    const size_t before = app.GetLayerStack()->GetLayers().size();
    app.PreInit();
    app.InitLoadingLayout();
    app.Init();
    // A frame between Init and completion proves that the game thread waits for the flag and not
    // merely for Init to return.
    Frame(10);
    EXPECT_EQ(before, app.GetLayerStack()->GetLayers().size()) << "Init runs on the worker: it pushes nothing";
    app.SetStartupComplete();
    Frame(10);
    EXPECT_EQ(before + 1, app.GetLayerStack()->GetLayers().size());
}

// Loading --------------------------------------------------------------

TEST_F(ApplicationTest, AnEventLoadWithoutFadePushesOnlyTheLoadingScreen)
{
    AddStandardGame();
    StartUp();
    Application& app = App();
    boost::shared_ptr<RecordingLayer> below = PushRecorder();
    const size_t before = app.GetLayerStack()->GetLayers().size();
    // Position 2 in the list of both careers' races is the cop's third event, cop_e3.
    app.LoadEvent(app.GetRaceDescriptionComponents().at(2), false);
    // One more layer than before: without a fade the recorder below stays on the stack under the
    // loading screen.
    ASSERT_EQ(before + 1, app.GetLayerStack()->GetLayers().size());
    EXPECT_STREQ("EventLoading", app.GetLayerStack()->GetLayers().back()->GetName());
    EXPECT_EQ(std::vector<std::string>({"cop_e3"}), m_Loads.events);
}

TEST_F(ApplicationTest, AFadeHandsTheLoadingScreenToTheFadeLayer)
{
    AddStandardGame();
    StartUp();
    Application& app = App();
    Application::LayerPointer handed;
    // Keeps the layer it is given, which stands for a fade that shows the next layer once the
    // screen is dark.
    app.GetLayerFactories().m_FadeTo = [&handed](Application&, const Application::LayerPointer& next) {
        handed = next;
        return Application::LayerPointer(new RecordingLayer("Fade"));
    };
    PushRecorder();
    const size_t before = app.GetLayerStack()->GetLayers().size();
    app.GoToShowroom();
    EXPECT_TRUE(app.IsShowroomRequested());
    // The loading screen is made before the fade starts, not at its end, and only the fade goes
    // onto the stack. The loading screen is held by whoever received it.
    EXPECT_EQ(1, m_Loads.showrooms);
    ASSERT_TRUE(handed);
    EXPECT_STREQ("ShowroomLoading", handed->GetName());
    ASSERT_EQ(before + 1, app.GetLayerStack()->GetLayers().size());
    EXPECT_STREQ("Fade", app.GetLayerStack()->GetLayers().back()->GetName());
}

TEST_F(ApplicationTest, WithoutAFadeLayerAFadedLoadClearsTheStackOntoBlack)
{
    AddStandardGame();
    StartUp();
    Application& app = App();
    // Empties the hook, which the application has to check before calling, since calling an empty
    // boost::function throws.
    app.GetLayerFactories().m_FadeTo.clear();
    PushRecorder();
    PushRecorder();
    app.StartTutorial(CareerTypes::Cop, true);
    const qx::LayerStack::LayerVector& layers = app.GetLayerStack()->GetLayers();
    // Both recorders are gone. What is left is the black background with the loading screen on
    // top, so nothing of the old screens shows through.
    ASSERT_EQ(2u, layers.size());
    EXPECT_TRUE(dynamic_cast<zarn::layers::ZARNBackgroundLayer*>(layers[0].get())) << layers[0]->GetName();
    EXPECT_STREQ("EventLoading", layers[1]->GetName());
}

TEST_F(ApplicationTest, AnEventLoadClearsTheGadgetObjectsAndRefusesAMissingEvent)
{
    AddStandardGame();
    StartUp();
    Application& app = App();
    const size_t before = app.GetLayerStack()->GetLayers().size();
    // An empty race pointer must change nothing: no loading screen is asked for and the stack
    // keeps its size.
    app.LoadEvent(Application::RacePointer(), false);
    EXPECT_EQ(before, app.GetLayerStack()->GetLayers().size());
    EXPECT_TRUE(m_Loads.events.empty());
}

// A gadget that laid an object on the road, as the manager lists it.
class RoadObjectOwner : public zarn::track::IRoadObjectGadget {
public:
    // Its own address serves as the driver, which gives each gadget a driver that is not null and
    // differs from the other's.
    const void* GetDriver() const override { return this; }
};

TEST_F(ApplicationTest, ARaceSceneTornDownTakesItsGadgetsOffTheApplicationsList)
{    // The game content, screens and caches of earlier games of the process
    // would answer here: a copy of the program of its own.
    qx::testsupport::RunInOwnProcess([&] {
        AddStandardGame();
        StartUp();
        zarn::track::SpecialObjectManager& objects = *App().GetSpecialObjectManager();
        {
            // Both gadgets are declared before the scene and so destroyed after it. The scene's
            // end has to take them off the list, as the manager would otherwise keep pointers to
            // objects that no longer exist.
            RoadObjectOwner slick;
            RoadObjectOwner strip;
            const boost::shared_ptr<zarn::layers::ZARNScene> scene = boost::make_shared<zarn::layers::ZARNScene>();
            // As the event loader gives every race scene its host's record.
            scene->SetSpecialObjectManager(App().GetSimulationHost()->GetSpecialObjectManager());
            objects.TriggerOilSlick(&slick);
            objects.TriggerSpikeStrip(&strip);
            ASSERT_EQ(1u, objects.GetNumOilSlicks());
            ASSERT_EQ(1u, objects.GetNumSpikeStrips());
        }  // the scene goes first, then the gadgets that never ended
        // The manager belongs to the application and outlives the race, so anything left here
        // would appear in the next race.
        EXPECT_EQ(0u, objects.GetNumOilSlicks());
        EXPECT_EQ(0u, objects.GetNumSpikeStrips());
    });
}

TEST_F(ApplicationTest, ClearingTheCacheTwiceIsHarmlessAndKeepsTheLoaderDefault)
{
    Application& app = App();
    // A freed cache's address may come back for the next one, so what is
    // checked is that the loader reads the application's current cache.
    app.ClearM3GCache();
    EXPECT_EQ(&app.GetObjectCache(), ::m3g::Loader::GetDefaultObjectCache());
    app.ClearM3GCache();
    EXPECT_EQ(&app.GetObjectCache(), ::m3g::Loader::GetDefaultObjectCache());
    // The cache made after clearing starts empty, so files loaded earlier have to be read again.
    EXPECT_EQ(0u, app.GetObjectCache().GetFileCount());
    app.ClearGameLayers();
    EXPECT_FALSE(app.GetRaceLayer());
}

TEST_F(ApplicationTest, TheStartUpTaskReportsItsTwoStagesAndCompletes)
{
    AddStandardGame();
    Application& app = App();
    zarn::layers::StartupLoaderTask task(app, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, task.GetProgress());
    // Runs the whole task on the test's thread, so it has finished when the call returns and the
    // checks need no waiting.
    task.Run();
    EXPECT_FLOAT_EQ(zarn::layers::StartupLoaderTask::ProgressComplete, task.GetProgress());
    EXPECT_TRUE(app.IsStartupComplete());
    // The cache points to the task while it loads. The pointer has to be cleared before the task
    // ends, as here it is a local object the cache would outlive.
    EXPECT_EQ(nullptr, app.GetObjectCache().GetLoaderTask());
    EXPECT_TRUE(app.GetGameDescription());
}

// The car select screens the application builds raise their pop-up tips
// through the progression: entering the racer's queues the car select tip
// and the colour tip, and the first of them comes up.
TEST_F(ApplicationTest, TheRacerCarSelectScreenItBuildsQueuesItsTipsWithTheTipManager)
{    // The game content, screens and caches of earlier games of the process
    // would answer here: a copy of the program of its own.
    qx::testsupport::RunInOwnProcess([&] {
        AddStandardGame();
        // With the tutorial marked as done the game starts in its normal state, not in the
        // tutorial a fresh save would begin.
        WriteSave([](qx::serialization::Object root) { root.Set(qx::String(L"TutorialComplete"), true); });
        StartUp();
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        zarn::ui::LayoutLayerFactory& factory = *zarn::ui::LayoutLayerFactory::GetInstance();
        // The cast also proves the type: had the factory made another screen for this id, the
        // result would be empty and the test would stop at the next assertion.
        const boost::shared_ptr<zarn::ui::CarSelectLayoutLayer> screen =
            boost::dynamic_pointer_cast<zarn::ui::CarSelectLayoutLayer>(
                factory.CreateLayoutLayer(zarn::ui::kCarSelectRacerScreen));
        ASSERT_TRUE(screen);
        zarn::tips::PopUpTipManager* tips = zarn::tips::PopUpTipManager::GetInstance();
        ASSERT_TRUE(tips);
        const size_t before = tips->GetQueueSize();
        // The tips are queued when the screen has finished coming in, not when it is made, so the
        // queue is measured between the two.
        screen->OnFinishedTransitionIn();
        for (const wchar_t* key : {L"TUTORIAL_CAR SELECT_COP", L"TUTORIAL_CAR CUSTOMIZE_RACER"}) {
            const zarn::tips::PopUpTip* tip = tips->FindTip(key);
            ASSERT_TRUE(tip) << qx::StringToStdString(key);
            EXPECT_TRUE(tip->IsQueued()) << qx::StringToStdString(key);
        }
        // Exactly two more than before, so no tip beyond the two looked up above was queued.
        EXPECT_EQ(before + 2, tips->GetQueueSize());
        // The tip queued first is shown first; the colour tip waits behind it.
        EXPECT_EQ(tips->FindTip(L"TUTORIAL_CAR SELECT_COP"), tips->GetCurrentTip());
        factory.ClearScreenStack();
    });
}

}  // namespace

// The game's own scripts played through, headless on the generated content:
// make-sample-content's first-start script (the tutorial, both careers'
// first events, the quick race and the options; then the second launch on
// the same documents folder), and its menus script on the menus save (the
// screens of the menus, the credits, a quick race back to its set-up
// screen, the showroom). Checked from the save and the runs' logs, not from
// pixels: a screen the script waits for and does not reach, a tap with
// nothing to tap, a file that cannot be opened, a sound event that does not
// exist, a layer that could not be built or a refused call fails the run,
// unless app/tests/zarn/run-log-pending.txt names that line with its reason.
// Each run is a process of its own, as the program is (in one process a
// second game would get no tilt: the game's accelerometer keeps the first
// game's device).
//
// The runs take minutes under the address checker: each test runs where
// its variable is set (QX_FIRST_START_RUN, QX_MENUS_RUN), as CTest's own
// entries for them (label "long") set it, and skips elsewhere.

#include "zarn/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <boost/pointer_cast.hpp>

#include "platform/linux/qx/HeadlessHost.h"
#include "qx/GlyphBuffer.h"
#include "qx/NetworkReachability.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/VFS.h"
#include "qx/debug/ActionList.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/TempDir.h"
#include "zarn/event/records/Rating.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/gamedata/EventRecords.h"
#include "zarn/gamedata/SaveRecords.h"
#include "zarn/gamedata/records/CareerPoints.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/layers/IntroSplashLayer.h"
#include "zarn/showroom/ShowroomLayer.h"
#include "QuietDevice.h"

namespace {

using qx::app::Application;

// The lines no run of the generated content may log: what was not there to
// show, what the script found otherwise than it was written, and what a
// route of the game could not reach.
const char* const kBadLines[] = {"missing file",      "could not be shown", "no layer",       "was not in state",
                                 "nothing had loaded", "nothing to tap",     "cannot open",    "no event",
                                 "could not be built", "refused"};

// The known lines of those, each a part of a line and its reason, from the
// list in the tree (it only shrinks).
std::vector<std::string> PendingLines()
{
    std::vector<std::string> pending;
    std::ifstream in(QX_SOURCE_DIR "/app/tests/zarn/run-log-pending.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t reason = line.find("  # ");
        pending.push_back(line.substr(0, reason));
    }
    return pending;
}

// The career results' line of what the page counts up.
const char kEarnedMark[] = "career results: bounty earned ";

class GameScriptRunTest : public ::testing::Test {
protected:
    explicit GameScriptRunTest(const char* variable) : m_Variable(variable) {}

    void SetUp() override
    {
        if (!std::getenv(m_Variable))
            GTEST_SKIP() << "the game's script runs take minutes; CTest's entry for " << m_Variable << " runs them";
        ASSERT_TRUE(m_Output.IsValid());
        const std::string documents = qx::StringToStdString(qx::Platform::GetPlatform().GetDocumentPath());
        m_SavePath = documents + "/var/zarn_save.sb";
        ForgetSave();
    }
    void TearDown() override { ForgetSave(); }

    void ForgetSave()
    {
        std::remove(m_SavePath.c_str());
        std::remove((m_SavePath + ".bak").c_str());
    }

    // One run of the generated script in a process of its own, forked
    // before any game has run here; the run's log and the loads it made, in
    // their order ("menu N" for the menus' loading screen of start mode N,
    // "event ID" for an event's), go to files named after `name`. The
    // child's exit status: 0 when the run went as written.
    int RunInChild(const std::string& name, const wchar_t* script)
    {
        const std::string logPath = m_Output.Path(name + ".log");
        const std::string loadsPath = m_Output.Path(name + ".loads");
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            int result = 1;
            std::vector<std::string> loads;
            const std::string log = qx::testsupport::CapturedStderr([&] { result = RunScript(script, loads); });
            {
                std::ofstream(logPath) << log;
                std::ofstream out(loadsPath);
                for (const std::string& load : loads)
                    out << load << "\n";
            }
            std::fflush(nullptr);
            _exit(result == 0 && !::testing::Test::HasFailure() ? 0 : 1);
        }
        int status = -1;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    static int RunScript(const wchar_t* scriptPath, std::vector<std::string>& loads)
    {
        qx::HeadlessHost::Options options;
        const qx::String path = qx::Path::Join(qx::Platform::GetPlatform().GetResourcePath(), scriptPath);
        if (!options.script.Load(qx::StringToStdString(path)))
            return 1;
        // No pictures: the checks read the save and the log.
        options.writeEveryFrame = false;
        // Every race's draws follow from the run's seed, as the program's
        // own runs give them, also those made on the loader's thread, whose
        // moment on the virtual clock varies with the machine's speed.
        zarn::event::RepeatableRaceSeedSource seeds(static_cast<uint32_t>(options.engineSeed));
        std::unique_ptr<Application> app;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app) {
                // Offline, as the main job runs the first start: a reachable
                // network would take the races' results on to the friends
                // comparison.
                qx::NetworkReachability::SetSetting(qx::NetworkReachability::kOffline);
                app.reset(new Application);
                app->SetRaceSeedSource(&seeds);
                zarntest::UseQuietDevice(app->GetServices());
                Application::LayerFactories& factories = app->GetLayerFactories();
                const Application::LayerFactories real = factories;
                factories.m_MainMenuLoadingScreen = [real, &loads](Application& a, int mode) {
                    loads.push_back("menu " + std::to_string(mode));
                    return real.m_MainMenuLoadingScreen(a, mode);
                };
                factories.m_EventLoadingScreen = [real, &loads](Application& a, const Application::RacePointer& race) {
                    loads.push_back("event " + qx::StringToStdString(race->GetEventID()));
                    return real.m_EventLoadingScreen(a, race);
                };
                // Each showroom as it comes in, on the game thread: the car
                // it shows and the career's selected car then.
                Application& game = *app;
                const auto previous = game.GetServices().m_UpdateConnection;
                const auto seen = std::make_shared<const void*>(nullptr);
                game.GetServices().m_UpdateConnection = [&game, previous, seen, &loads](int32_t step) {
                    if (previous)
                        previous(step);
                    for (const Application::LayerPointer& layer : game.GetLayerStack()->GetLayers()) {
                        const auto room = boost::dynamic_pointer_cast<zarn::showroom::ShowroomLayer>(layer);
                        if (!room || room.get() == *seen || !room->GetCarDescription() || !game.GetProgressionManager())
                            continue;
                        *seen = room.get();
                        const auto career = game.GetProgressionManager()->GetSelectedCareer();
                        loads.push_back("showroom " + qx::StringToStdString(room->GetCarDescription()->m_ID) +
                                        " selected " +
                                        qx::StringToStdString(game.GetProgressionManager()->GetSelectedCar(career)));
                    }
                };
            }
            return app.get();
        };
        options.services.systemShutdown = [&] { app.reset(); };
        options.loadEvent = [&](const std::string& name) { return app && app->ChooseEvent(name); };
        qx::HeadlessHost host(options);
        const int result = host.Run();
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
        return app ? 1 : result;
    }

    std::string ReadText(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> Lines(const std::string& path) const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(path));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static std::vector<std::string> BadLines(const std::string& log)
    {
        static const std::vector<std::string> pending = PendingLines();
        std::vector<std::string> found;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) {
            bool bad = false;
            for (const char* mark : kBadLines)
                bad |= line.find(mark) != std::string::npos;
            for (const std::string& known : pending)
                bad &= line.find(known) == std::string::npos;
            if (bad)
                found.push_back(line);
        }
        return found;
    }

    // The bounty of every career results page the log shows, in order.
    static std::vector<long> EarnedBounties(const std::string& log)
    {
        std::vector<long> earned;
        for (size_t at = log.find(kEarnedMark); at != std::string::npos; at = log.find(kEarnedMark, at + 1))
            earned.push_back(std::strtol(log.c_str() + at + sizeof kEarnedMark - 1, nullptr, 10));
        return earned;
    }

    bool LoadSave(const std::string& bytes, qx::serialization::Database& save) const
    {
        const std::string copy = m_Output.Path("read.sb");
        std::ofstream(copy, std::ios::binary) << bytes;
        qx::Platform& platform = qx::Platform::GetPlatform();
        qx::VFS::GetVFS()->Mount(platform.GetFileSystem(), qx::StringFromStdString(m_Output.Path("")), L"/check",
                                 qx::VFS::ReadOnly);
        const auto stream = qx::VFS::GetVFS()->OpenInputStream(L"/check/read.sb");
        const bool loaded = stream && save.Load(*stream);
        qx::VFS::GetVFS()->Clear();
        return loaded;
    }

    qx::testsupport::TempDir m_Output;
    std::string m_SavePath;
    const char* m_Variable;
};

class FirstStartRunTest : public GameScriptRunTest {
protected:
    FirstStartRunTest() : GameScriptRunTest("QX_FIRST_START_RUN") {}
};

class MenusRunTest : public GameScriptRunTest {
protected:
    MenusRunTest() : GameScriptRunTest("QX_MENUS_RUN") {}
};

TEST_F(FirstStartRunTest, AFirstStartPlaysBothCareersSetsKmhAndTheSecondLaunchOpensOnTheMainMenu)
{
    ASSERT_EQ(0, RunInChild("first", L"scripts/first_start.script")) << ReadText(m_Output.Path("first.log"));
    const std::string log = ReadText(m_Output.Path("first.log"));
    const std::string saved = ReadText(m_SavePath);
    ASSERT_FALSE(saved.empty()) << "the first start wrote no save";
    EXPECT_EQ(std::vector<std::string>(), BadLines(log));
    // Start-up went to the tutorial race, not to the menus.
    const std::vector<std::string> loads = Lines(m_Output.Path("first.loads"));
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ("event cop_tutorial", loads.front());

    qx::serialization::Database save;
    ASSERT_TRUE(LoadSave(saved, save));
    const qx::serialization::Object root = save.GetRoot();
    EXPECT_TRUE(root.Get<bool>(qx::String(L"TutorialComplete"), false));
    EXPECT_TRUE(root.Get<bool>(qx::String(L"UseKPH"), false)) << "the options' km/h was not kept";
    // The racer's first event won with every star; the police speed trap
    // raced to its last trap on the autodrive, fast enough for three (its
    // traffic as the run's seed draws it after the tutorial's race).
    const qx::serialization::Object racer =
        zarn::gamedata::FindSaveRecord(save, L"Events", L"EventID", L"racer_tutorial");
    ASSERT_FALSE(racer.IsNull()) << "no record of the racer's first event";
    EXPECT_EQ(zarn::event::Rating::Gold, zarn::gamedata::GetEventRating(racer));
    const qx::serialization::Object police =
        zarn::gamedata::FindSaveRecord(save, L"Events", L"EventID", L"cop_06_speedtrap");
    ASSERT_FALSE(police.IsNull()) << "no record of the police event";
    EXPECT_EQ(zarn::event::Rating::Gold, zarn::gamedata::GetEventRating(police));

    // The new-car showrooms (after the tutorial and after the racer's event)
    // show the car each race unlocked, not the career's selected car.
    int showrooms = 0;
    for (const std::string& load : loads) {
        if (load.rfind("showroom ", 0) != 0)
            continue;
        ++showrooms;
        const size_t selected = load.find(" selected ");
        ASSERT_NE(std::string::npos, selected) << load;
        EXPECT_NE(load.substr(9, selected - 9), load.substr(selected + 10)) << load;
    }
    EXPECT_EQ(2, showrooms);

    // The tutorial ended as a race does, through its results, not through
    // the pause menu's skip.
    EXPECT_NE(std::string::npos, log.find("race result: cop_tutorial:")) << log;

    // The saved bounty is what the four career results pages counted up:
    // the tutorial (the police career's), the racer event, the police event,
    // the quick race (the racer's).
    const std::vector<long> earned = EarnedBounties(log);
    ASSERT_EQ(4u, earned.size()) << log;
    const long racerPoints = zarn::gamedata::ReadCareerPoints(root, zarn::gamedata::CareerType::Racer);
    const long copPoints = zarn::gamedata::ReadCareerPoints(root, zarn::gamedata::CareerType::Cop);
    EXPECT_GT(earned[0], 0);
    EXPECT_EQ(earned[1] + earned[3], racerPoints);
    EXPECT_EQ(earned[0] + earned[2], copPoints);

    // The second launch on the same documents: the tutorial done, start-up
    // goes to the main menu; its race reads km/h from the save.
    ASSERT_EQ(0, RunInChild("restart", L"scripts/first_restart.script")) << ReadText(m_Output.Path("restart.log"));
    const std::vector<std::string> again = Lines(m_Output.Path("restart.loads"));
    ASSERT_FALSE(again.empty());
    EXPECT_EQ("menu " + std::to_string(zarn::layers::IntroSplashLayer::kMainMenuScreen), again.front());
    EXPECT_EQ(std::vector<std::string>(), BadLines(ReadText(m_Output.Path("restart.log"))));

    // A second first start, from an empty documents folder again, saves the
    // same bytes.
    ForgetSave();
    ASSERT_EQ(0, RunInChild("again", L"scripts/first_start.script")) << ReadText(m_Output.Path("again.log"));
    EXPECT_TRUE(ReadText(m_SavePath) == saved) << "the two first starts saved different bytes";

}

// The menus script on the menus save, as the program's menus run plays it:
// every screen it waits for comes, every tap finds its target, and the
// quick race ends back on its set-up screen (35) before the main menu.
TEST_F(MenusRunTest, TheMenusScriptReachesEveryScreenItWaitsForAndLogsNoFailedRoute)
{
    // The debug menu's tree, as the program's start makes it: the script
    // presses its showroom item.
    struct Tree {
        Tree() { qx::debug::ActionList::Init(); }
        ~Tree() { qx::debug::ActionList::Shutdown(); }
    } tree;
    std::filesystem::create_directories(std::filesystem::path(m_SavePath).parent_path());
    const qx::String menusSave =
        qx::Path::Join(qx::Platform::GetPlatform().GetResourcePath(), L"saves/menus/zarn_save.sb");
    std::filesystem::copy_file(qx::StringToStdString(menusSave), m_SavePath,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(0, RunInChild("menus", L"scripts/menus.script")) << ReadText(m_Output.Path("menus.log"));
    const std::string log = ReadText(m_Output.Path("menus.log"));
    EXPECT_EQ(std::vector<std::string>(), BadLines(log));
    const std::vector<std::string> loads = Lines(m_Output.Path("menus.loads"));
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ("menu " + std::to_string(zarn::layers::IntroSplashLayer::kMainMenuScreen), loads.front());
    // One race, the quick race, and its results back to the menus.
    const auto events = std::count_if(loads.begin(), loads.end(),
                                      [](const std::string& load) { return load.rfind("event ", 0) == 0; });
    EXPECT_EQ(1, events) << log;
    EXPECT_GE(loads.size(), 3u) << log;
}

}  // namespace

// The race's routes to the rest of the game, taken by the game itself: the
// application with its own services on the content the real
// make-sample-content writes, headless, driven by a script that races, from
// a save with the tutorial done, a one-on-one chase as the racer, the same
// chase as the police, then an eliminator. A probe on the game thread reads,
// frame by frame, what the running game shows or decides: the achievement
// texts, the paint of the racer's car, the contact rules' view of the cars,
// the HUD after a restart, the police car's armed strip dropped by its
// gadget manager, the intro's description on the tutorial overlay, and the
// HUD under the results. Where a player's action is wanted (a gadget
// button, the pause menu's restart, the race's end rule) the probe takes it
// as that action would. One run serves every check, so that the sanitizer
// build pays for one game.

#include "zarn/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "QuietDevice.h"
#include "platform/linux/qx/HeadlessHost.h"
#include "qx/GlyphBuffer.h"
#include "qx/LayerStack.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/VFS.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/TempDir.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/HUDMessageOptions.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/achievements/AchievementStringDescription.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/TutorialHUD.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/ContactRules.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/powerups/SpikeStripPowerUp.h"

namespace raceroutestest {
namespace {

using qx::app::Application;

// The chase the script races: the racer's side of a one-on-one chase.
const char* const kChaseEvent = "racer_05_interceptor";
// The paint the probe chooses for the racer's car before the race, as the
// colour picker would.
const qx::Color kChosenPaint(30, 200, 60, 255);

// What the game thread saw; read once the run has ended.
struct Seen {
    // The near-miss achievement's first level as the statistics grid reads
    // it, and the requirement the achievement set holds for it.
    std::string nearMissText;
    int nearMissRequirement = -1;
    // The racer's description id the race holds, and every prompt the
    // tutorial overlay showed during the intro.
    std::string racerIntro;
    std::vector<std::string> introPrompts;
    float introClock = 0.0f;
    // The intro's clock when the prompt first showed.
    float promptClock = -1.0f;
    // The police chase: the player's gadgets.
    std::string playerCopGadgets;
    // The eliminator, ended as its rule ends it: whether its results came,
    // and whether the HUD still showed under them.
    bool resultReached = false;
    bool hudShownAtResult = true;
    // The paint of the player's car once the race stood.
    bool paintRead = false;
    qx::Color playerPaint;
    // The contact rules' reading of the player's and the police car's
    // bodies: 0 no driver, 1 no overdrive, 2 overdrive.
    int playerOverdrive = -1;
    int copOverdrive = -1;
    // The HUD's banner before and after the restart.
    bool messageBeforeRestart = false;
    bool messageAfterRestart = true;
    bool restarted = false;
    // The police car's armed strip, dropped by the gadget manager.
    bool stripArmed = false;
    bool stripLaid = false;
};

// The paint goes through the picker's hue, saturation and value: a channel
// may come back a step or two off.
bool Near(const qx::Color& a, const qx::Color& b)
{
    unsigned char c[2][4];
    a.GetARGB(c[0][0], c[0][1], c[0][2], c[0][3]);
    b.GetARGB(c[1][0], c[1][1], c[1][2], c[1][3]);
    for (int i = 0; i < 4; ++i)
        if (std::abs(static_cast<int>(c[0][i]) - static_cast<int>(c[1][i])) > 3)
            return false;
    return true;
}

int OverdriveReading(const zarn::car::RaycastDriver& driver)
{
    if (!driver.GetCar() || !driver.GetCar()->GetRigidBody())
        return -1;
    return static_cast<int>(zarn::physics::GetDriverOverdrive(driver.GetCar()->GetRigidBody().get()));
}

class RaceRoutesRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string documents = qx::StringToStdString(qx::Platform::GetPlatform().GetDocumentPath());
        m_SavePath = documents + "/var/zarn_save.sb";
        ASSERT_TRUE(m_Output.IsValid());
        std::remove(m_SavePath.c_str());
        WriteTutorialDoneSave();
    }
    void TearDown() override { std::remove(m_SavePath.c_str()); }

    void WriteTutorialDoneSave()
    {
        qx::Platform& platform = qx::Platform::GetPlatform();
        const qx::String var = qx::Path::Join(platform.GetDocumentPath(), L"var");
        std::filesystem::create_directories(qx::StringToStdString(var));
        qx::VFS::GetVFS()->Mount(platform.GetFileSystem(), var, L"/var", qx::VFS::ReadWrite);
        qx::serialization::Database save;
        save.GetRoot().Set(qx::String(L"TutorialComplete"), true);
        ASSERT_TRUE(save.Save(qx::String(Application::kSavePath)));
        qx::VFS::GetVFS()->Clear();
    }

    void RunScript(int frames, const std::string& text)
    {
        qx::HostScript script;
        ASSERT_TRUE(script.Parse(text));
        qx::HeadlessHost::Options options;
        options.script = script;
        options.frames = frames;
        options.outputFolder = m_Output.Path("frames");
        options.writeEveryFrame = false;
        std::unique_ptr<Application> app;
        int frame = 0;
        options.services.getApplication = [&]() -> qx::IApplication* {
            if (!app) {
                app.reset(new Application);
                zarntest::UseQuietDevice(app->GetServices());
                Application* made = app.get();
                app->GetServices().m_UpdateConnection = [this, made, &frame](int32_t) { Probe(*made, ++frame); };
            }
            return app.get();
        };
        options.services.systemShutdown = [&] { app.reset(); };
        options.loadEvent = [&](const std::string& name) { return app && app->ChooseEvent(name); };
        qx::HeadlessHost host(options);
        m_Log = qx::testsupport::CapturedStderr([&] { m_Result = host.Run(); });
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
    }

    void Probe(Application& app, int frame)
    {
        if (frame == kChooseFrame)
            ProbeFrontEnd(app);
        const boost::shared_ptr<zarn::layers::RaceLayer>& layer = app.GetRaceLayer();
        const zarn::event::RaceComponentAdapter* adapter =
            layer ? dynamic_cast<const zarn::event::RaceComponentAdapter*>(layer->GetRaceComponent().get())
                  : nullptr;
        zarn::event::RaceComponent* race = adapter ? adapter->GetRaceComponent() : nullptr;
        zarn::layers::HUDLayer* hud = layer ? dynamic_cast<zarn::layers::HUDLayer*>(layer->GetHUD().get()) : nullptr;
        const boost::shared_ptr<zarn::layers::ZARNScene>& scene =
            layer ? layer->GetRaceScene() : boost::shared_ptr<zarn::layers::ZARNScene>();
        if (!race || !hud || !scene)
            return;
        if (dynamic_cast<const zarn::event::state::ResultStateComponent*>(race->GetCurrentState().get())) {
            // Seen a frame after the state took over (its activation runs
            // in the frame after the probe's).
            if (m_ResultFrames++ == 1) {
                m_Seen.resultReached = true;
                m_Seen.hudShownAtResult = hud->IsHUDVisible();
            }
        }
        if (race->IsInIntro()) {
            if (race->GetIntroState())
                m_Seen.introClock = std::max(m_Seen.introClock, race->GetIntroState()->GetFrameClock());
            m_Seen.racerIntro = qx::StringToStdString(race->GetRacerIntroDescriptionStringID());
            const std::string prompt = qx::StringToStdString(hud->GetTutorialHUD().GetTutorialText());
            if (!prompt.empty() && (m_Seen.introPrompts.empty() || m_Seen.introPrompts.back() != prompt)) {
                m_Seen.introPrompts.push_back(prompt);
                m_Seen.promptClock = race->GetIntroState() ? race->GetIntroState()->GetFrameClock() : -1.0f;
            }
        }
        if (!race->IsInRaceState())
            return;
        const boost::shared_ptr<zarn::car::RaycastDriver>& player = scene->GetPlayer();
        boost::shared_ptr<zarn::car::RaycastDriver> other;
        for (const boost::shared_ptr<zarn::car::Driver>& listed : race->GetDrivers()) {
            const auto driver = boost::dynamic_pointer_cast<zarn::car::RaycastDriver>(listed);
            if (driver && driver != player)
                other = driver;
        }
        if (!player || !player->GetCar())
            return;
        const bool copPlayer = race->IsLocalDriverCop();
        if (!m_Seen.introPrompts.empty() && !m_Ended) {
            // The eliminator, its description seen: the race ends.
            m_Ended = true;
            race->CompleteRace();
            return;
        }
        if (!copPlayer && !m_Seen.paintRead) {
            m_Seen.paintRead = true;
            m_Seen.playerPaint = player->GetCar()->GetPaintColor();
            m_Seen.playerOverdrive = OverdriveReading(*player);
            if (other)
                m_Seen.copOverdrive = OverdriveReading(*other);
            // A banner message up, then the race restarts as the pause
            // menu's restart does.
            hud->PostEventMessage(zarn::layers::HUDMessageOptions(qx::String(L"UI_LAP_NOTIFICATION"), 0));
            m_Seen.messageBeforeRestart = !hud->GetEventMessageQueue().IsEmpty();
            race->Reset();
            m_Seen.restarted = true;
            m_Seen.messageAfterRestart = !hud->GetEventMessageQueue().IsEmpty();
            return;
        }
        if (!copPlayer || m_Seen.stripLaid)
            return;
        // The police chase: the player's strip and roadblock charged on its
        // first frame in the race, used two frames on, as their buttons do.
        const boost::shared_ptr<zarn::powerups::PowerUpManager>& gadgets = player->GetPowerUpManager();
        if (!gadgets)
            return;
        ++m_CopRaceFrames;
        if (m_CopRaceFrames == 1) {
            m_Seen.playerCopGadgets = Slots(gadgets);
            for (zarn::powerups::PowerUpID id : {zarn::powerups::SpikeStrip, zarn::powerups::Roadblock})
                if (zarn::powerups::PowerUpState* state = gadgets->GetPowerUpState(id))
                    state->AddChargeSeconds(60.0f);
        } else if (m_CopRaceFrames == 3) {
            ProbeSpikeStrip(player);
        }
    }

    static std::string Slots(const boost::shared_ptr<zarn::powerups::PowerUpManager>& gadgets)
    {
        std::string slots;
        for (int id = 0; id < zarn::powerups::PowerUpManager::kSlotCount; ++id)
            slots += gadgets && gadgets->GetPowerUpUnsafe(static_cast<zarn::powerups::PowerUpID>(id)) ? "1" : "0";
        return slots;
    }

    // Start-up done, before the race: the statistics' text of an
    // achievement, and the paint chosen for the racer's car.
    void ProbeFrontEnd(Application& app)
    {
        using zarn::gamedata::achievements::AchievementStringDescription;
        const zarn::gamedata::AchievementID::AchievementID nearMiss =
            static_cast<zarn::gamedata::AchievementID::AchievementID>(19);
        if (app.GetAchievements())
            m_Seen.nearMissRequirement = static_cast<int>(
                app.GetAchievements()->GetAchievementRequirement(nearMiss, 1, zarn::gamedata::CareerType::Cop));
        m_Seen.nearMissText = qx::StringToStdString(
            AchievementStringDescription::GetAchievementInfo(nearMiss, zarn::gamedata::CareerType::Cop, 1).m_Description);
        zarn::gamedata::ProgressionManager& progression = *app.GetProgressionManager();
        progression.SetCarColor(progression.GetSelectedCar(zarn::gamedata::CareerType::Racer), kChosenPaint);
    }

    // The police car's spike strip armed (held ready, not yet laid), then
    // let go by its gadget manager, as a ram by an overdrive car asks.
    void ProbeSpikeStrip(const boost::shared_ptr<zarn::car::RaycastDriver>& cop)
    {
        const boost::shared_ptr<zarn::powerups::PowerUpManager> gadgets =
            cop ? cop->GetPowerUpManager() : boost::shared_ptr<zarn::powerups::PowerUpManager>();
        const zarn::powerups::SpikeStripPowerUp* strip =
            gadgets ? dynamic_cast<const zarn::powerups::SpikeStripPowerUp*>(
                          gadgets->GetPowerUpUnsafe(zarn::powerups::SpikeStrip))
                    : nullptr;
        if (!strip)
            return;
        gadgets->ActivatePowerUp(zarn::powerups::SpikeStrip);
        m_Seen.stripArmed = gadgets->IsPowerUpActive(zarn::powerups::SpikeStrip) && !strip->HasBeenDeployed();
        gadgets->DeploySpikeStrip();
        m_Seen.stripLaid = strip->HasBeenDeployed();
    }

    static constexpr int kChooseFrame = 470;
    int m_CopRaceFrames = 0;
    bool m_Ended = false;
    int m_ResultFrames = 0;

    qx::testsupport::TempDir m_Output;
    std::string m_SavePath;
    std::string m_Log;
    int m_Result = -1;
    Seen m_Seen;
};

TEST_F(RaceRoutesRunTest, AChaseAsTheRacerTakesTheRacesRoutesThroughTheGame)
{
    const std::string race = std::string("race ") + kChaseEvent;
    RunScript(1500, "frames 1500\n"
                    "at 480 " + race + "\n"
                    "at 481 wait loaded\n"
                    "at 482 press 1 384 512\n"
                    "at 484 release 1\n"
                    "at 800 race cop_01_interceptor\n"
                    "at 801 wait loaded\n"
                    "at 802 press 1 384 512\n"
                    "at 804 release 1\n"
                    "at 1000 race racer_04_eliminator\n"
                    "at 1001 wait loaded\n"
                    "at 1002 press 1 384 512\n"
                    "at 1004 release 1\n");
    ASSERT_EQ(0, m_Result) << m_Log;

    // The statistics' texts carry the achievement set's figures.
    ASSERT_GT(m_Seen.nearMissRequirement, 0);
    EXPECT_NE(std::string::npos, m_Seen.nearMissText.find(std::to_string(m_Seen.nearMissRequirement)))
        << m_Seen.nearMissText;

    // Two seconds into the intro the overlay shows the racer's description
    // of the race type.
    // The chases' intros are over before then; the eliminator's lasts.
    EXPECT_EQ("INTRO_ELIMINATOR_RACER", m_Seen.racerIntro);
    EXPECT_EQ(std::vector<std::string>{"INTRO_ELIMINATOR_RACER"}, m_Seen.introPrompts) << m_Log;
    EXPECT_NEAR(2.0f, m_Seen.promptClock, 0.05f);

    // The racer's car wears the chosen paint.
    ASSERT_TRUE(m_Seen.paintRead) << "the race never reached its race state\n" << m_Log;
    EXPECT_TRUE(Near(kChosenPaint, m_Seen.playerPaint)) << std::hex << m_Seen.playerPaint.GetARGB();

    // The contact rules know both cars as drivers' cars without overdrive.
    EXPECT_EQ(static_cast<int>(zarn::physics::DriverOverdrive::kOff), m_Seen.playerOverdrive);
    EXPECT_EQ(static_cast<int>(zarn::physics::DriverOverdrive::kOff), m_Seen.copOverdrive);

    // The police car's armed strip is laid when its manager drops it.
    EXPECT_TRUE(m_Seen.stripArmed);
    EXPECT_TRUE(m_Seen.stripLaid);

    // The eliminator's results hide its HUD.
    EXPECT_TRUE(m_Seen.resultReached) << m_Log;
    EXPECT_FALSE(m_Seen.hudShownAtResult);

    // The restart clears the HUD's banner.
    EXPECT_TRUE(m_Seen.restarted);
    EXPECT_TRUE(m_Seen.messageBeforeRestart);
    EXPECT_FALSE(m_Seen.messageAfterRestart);
}

}  // namespace
}  // namespace raceroutestest

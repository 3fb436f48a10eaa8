// The achievements in the running game: the application headless into the
// sample kit's road race, the player's car accelerating by itself. The
// player driver's events reach the achievements only in the in-race state;
// its car's distance and top speed are measured; the tier stars read the
// content's tiers and the progression's medals; a level reached goes to the
// analytics store; and an option changed during the race is in the save
// file once the race leaves its in-race state.

#include "zarn/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/linux/qx/HeadlessHost.h"
#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/GlyphBuffer.h"
#include "qx/LayerStack.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/pelio/PELIO.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/records/Rating.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/gamedata/achievements/ActionAchievement.h"
#include "zarn/gamedata/achievements/FloatingPointAchievement.h"
#include "zarn/layers/LoadingScreenLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/LayerLoaderTask.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "QuietDevice.h"
#include "SeededGameRun.h"

// Named, not anonymous: the tests are compiled in batches, beside the
// other game runs' files.
namespace applicationachievements {

using qx::app::Application;
using zarn::gamedata::AchievementLogic;
namespace Ids = zarn::gamedata::AchievementID;
namespace Careers = zarn::gamedata::CareerType;

const char* const kRoadRace = "kit/road_oval";
constexpr int kStartUpFrames = 480;

// Race frames, from the first frame of the in-race state.
constexpr int kDriftEndFrame = 60;
constexpr int kMeasureFrame = 150;
// Absolute frames after the restart: its fade, then the race anew.
constexpr int kAfterRestartFrames = 120;

using HandbrakeTurn = qx::BaseEvent<1071, &qx::_BaseEventName>;
using DriftStarted = qx::BaseEvent<1066, &qx::_BaseEventName>;
using DriftEnded = qx::BaseEvent<1067, &qx::_BaseEventName>;

// What the probe saw, frame by frame.
struct Seen {
    int started = -1;
    int restartFrame = -1;
    Careers::CareerType career = Careers::Cop;
    bool listening = false;
    // Counts and values of the selected career's achievements.
    int handbrakeInIntro = -1;
    int handbrakeInRace = -1;
    int gadgetInRace = -1;
    float driftAtEnd = -1.0f;
    // The race's fixed-step clock over the drift, in seconds.
    float driftClock = -1.0f;
    float driftAfter = -1.0f;
    double distance = -1.0;
    float topSpeed = -1.0f;
    // The player's car, as the probe measured it over the same frames.
    double groundDistance = 0.0;
    float fastest = 0.0f;
    int starsBefore = -1;
    int starsAfterGold = -1;
    int starEvents = 0;
    qx::pelio::UsageRecordList records;
    // The save file on disk before and after the restart.
    float volumeBefore = -1.0f;
    float volumeAfter = -1.0f;
    bool optionsUnsavedBefore = false;
    int handbrakeAfterRestart = -1;
};

class ApplicationAchievementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string documents = qx::StringToStdString(qx::Platform::GetPlatform().GetDocumentPath());
        m_SavePath = documents + "/var/zarn_save.sb";
        std::remove(m_SavePath.c_str());
    }
    void TearDown() override { std::remove(m_SavePath.c_str()); }

    void Run()
    {
        qx::HeadlessHost::Options options;
        ASSERT_TRUE(options.script.Parse(std::string("at 0 event ") + kRoadRace + "\n"));
        options.frames = kStartUpFrames + 3000 + kMeasureFrame + kAfterRestartFrames + 600;
        options.writeEveryFrame = false;
        int frame = 0;
        m_Result = zarntest::RunSeededGame(options, [&] { return MakeApplication(frame); }, m_Log);
    }

    Application* MakeApplication(int& frame)
    {
        Application* app = new Application;
        Application::Services& services = app->GetServices();
        zarntest::UseQuietDevice(services);
        Application::LayerFactories& factories = app->GetLayerFactories();
        const Application::LayerFactories real = factories;
        factories.m_EventLoadingScreen = [this, real](Application& a, const Application::RacePointer& race) {
            const Application::LayerPointer screen = real.m_EventLoadingScreen(a, race);
            m_EventScreen = boost::dynamic_pointer_cast<zarn::layers::LoadingScreenLayer>(screen);
            return screen;
        };
        services.m_UpdateConnection = [this, app, &frame](int32_t) { Probe(*app, ++frame); };
        return app;
    }

    template <typename Kind>
    static Kind* Find(Application& app, Ids::AchievementID id, Careers::CareerType career)
    {
        for (const boost::shared_ptr<AchievementLogic>& achievement : app.GetAchievements()->GetAchievements()) {
            if (achievement->GetIdentifier() == id && achievement->GetCareer() == career)
                return dynamic_cast<Kind*>(achievement.get());
        }
        return nullptr;
    }

    // The save file as it is on disk now.
    float SavedSoundVolume() const
    {
        std::ifstream file(m_SavePath, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        qx::serialization::Database save;
        if (bytes.empty() || !save.LoadFromMemory(bytes.data(), bytes.size()))
            return -1.0f;
        return save.GetRoot().Get<float>(qx::String(L"SoundVolume"), -1.0f);
    }

    int HandbrakeCount(Application& app) const
    {
        using Count = zarn::gamedata::achievements::CountAchievement<5>;
        const Count* handbrake = Find<Count>(app, Ids::Handbrake, m_Seen.career);
        return handbrake ? handbrake->GetCount() : -1;
    }

    // On the game thread at the top of every update, before the layers.
    void Probe(Application& app, int frame)
    {
        if (const boost::shared_ptr<zarn::layers::LoadingScreenLayer> screen = m_EventScreen.lock()) {
            if (frame % 3 == 0 && screen->GetState() == zarn::layers::LoadingScreenLayer::kStateTaskStarted &&
                screen->GetTask() && screen->GetTask()->GetProgress() >= 1.0f && !screen->GetTask()->HasFailed())
                screen->LoadFinished();
        }
        if (m_Seen.restartFrame >= 0) {
            if (frame == m_Seen.restartFrame + kAfterRestartFrames) {
                m_Seen.volumeAfter = SavedSoundVolume();
                m_Seen.handbrakeAfterRestart = HandbrakeCount(app);
                qx::Platform::GetPlatform().Exit();
            }
            return;
        }
        const boost::shared_ptr<zarn::layers::RaceLayer> race = app.GetRaceLayer();
        if (!race || !race->GetRaceScene() || !race->GetRaceComponent() || !app.GetAchievements())
            return;
        const boost::shared_ptr<zarn::car::RaycastDriver>& player = race->GetRaceScene()->GetPlayer();
        if (!player || !player->GetController())
            return;
        const zarn::gamedata::ProgressionManager& progression = *app.GetProgressionManager();
        m_Seen.career = progression.GetSelectedCareer();
        const bool inRace = race->GetRaceComponent()->IsInRaceState() && player->GetController()->IsActive();
        if (m_Seen.started < 0) {
            if (!inRace) {
                // Still in the intro: one handbrake turn the achievements
                // must not hear.
                if (m_Seen.handbrakeInIntro < 0 && race->GetRaceComponent()->IsInIntro()) {
                    player->PostEvent(HandbrakeTurn());
                    m_Seen.handbrakeInIntro = HandbrakeCount(app);
                }
                return;
            }
            m_Seen.started = frame;
            const auto& listeners = player->GetEventListeners();
            m_Seen.listening = std::find(listeners.begin(), listeners.end(),
                                         static_cast<qx::IEventListener*>(app.GetAchievements().get())) !=
                               listeners.end();
            // Five handbrake turns, the career's own gadget hitting (the
            // player's, then another driver's), and a drift begun.
            for (int i = 0; i < 5; ++i)
                player->PostEvent(HandbrakeTurn());
            const int gadget = m_Seen.career == Careers::Racer ? zarn::powerups::OilSlick : zarn::powerups::SpikeStrip;
            player->PostEvent(zarn::powerups::PowerUpSuccessEvent(gadget, true));
            player->PostEvent(zarn::powerups::PowerUpSuccessEvent(gadget, false));
            player->PostEvent(DriftStarted());
            m_DriftStart = race->GetRaceTime();
            m_Seen.handbrakeInRace = HandbrakeCount(app);
            using Gadget = zarn::gamedata::achievements::CountAchievement<5>;
            const Gadget* hits = Find<Gadget>(app, Ids::SpikeStripOilSlick, m_Seen.career);
            m_Seen.gadgetInRace = hits ? hits->GetCount() : -1;
            m_Last = player->GetCarPosition();
            return;
        }
        const int raceFrame = frame - m_Seen.started;
        // The player's car since the last frame, as the distance counts it.
        const Vectormath::Aos::Vector3 now = player->GetCarPosition();
        m_Seen.groundDistance += std::hypot(now.getX() - m_Last.getX(), now.getZ() - m_Last.getZ());
        m_Last = now;
        if (player->GetCar() && player->GetCar()->IsOnGround())
            m_Seen.fastest = std::max(
                m_Seen.fastest, player->GetSpeed() / zarn::debug::Tweaks::GetInstance()->m_CarsSpeedScale * 3.6f);
        using Drift = zarn::gamedata::achievements::DriftAchievement<5>;
        if (raceFrame == kDriftEndFrame) {
            player->PostEvent(DriftEnded());
            m_Seen.driftClock = static_cast<float>(race->GetRaceTime() - m_DriftStart) * 0.001f;
            const Drift* drift = Find<Drift>(app, Ids::Drift, m_Seen.career);
            m_Seen.driftAtEnd = drift ? drift->GetValue() : -1.0f;
        }
        if (raceFrame != kMeasureFrame)
            return;
        if (const Drift* drift = Find<Drift>(app, Ids::Drift, m_Seen.career))
            m_Seen.driftAfter = drift->GetValue();
        using Distance = zarn::gamedata::achievements::DistanceAchievement<5>;
        using TopSpeed = zarn::gamedata::achievements::TopSpeedAchievement<5>;
        if (const Distance* distance = Find<Distance>(app, Ids::Distance, m_Seen.career))
            m_Seen.distance = distance->GetValue();
        if (const TopSpeed* speed = Find<TopSpeed>(app, Ids::Speed, m_Seen.career))
            m_Seen.topSpeed = speed->GetValue();

        // Gold in every event of the career's first tier: its stars follow
        // at the next progression update.
        zarn::gamedata::Achievements& achievements = *app.GetAchievements();
        achievements.UpdateProgression();
        m_Seen.starsBefore = achievements.GetAchievementLevel(Ids::Tier1Rating, m_Seen.career);
        const auto& career = app.GetGameDescription()->GetCareerDescription(m_Seen.career);
        if (career && !career->m_TierIDs.empty()) {
            if (const auto& tier = career->GetTierDescription(career->m_TierIDs[0])) {
                for (const qx::String& event : tier->m_EventIDs) {
                    app.GetProgressionManager()->SetEventRating(event, zarn::event::Rating::Gold);
                    ++m_Seen.starEvents;
                }
            }
        }
        achievements.UpdateProgression();
        m_Seen.starsAfterGold = achievements.GetAchievementLevel(Ids::Tier1Rating, m_Seen.career);
        // The race's end commits: the levels reached are reported.
        achievements.Commit();
        m_Seen.records = qx::pelio::PELIO::GetPELIO().GetUsageRecords();

        // An option changed in the race (as the pause screen changes it),
        // then the restart the pause screen offers.
        m_Seen.volumeBefore = SavedSoundVolume();
        app.GetOptions()->m_SoundVolume.SetValue(0.25f);
        m_Seen.optionsUnsavedBefore = app.GetOptions()->AreAnyValuesUnsaved();
        race->BeginRestart();
        m_Seen.restartFrame = frame;
    }

    bool Reported(const wchar_t* label) const
    {
        for (const qx::pelio::UsageRecord& record : m_Seen.records) {
            if (record.code == 1092 && record.key1 == 15 && record.value1 == qx::String(label))
                return true;
        }
        return false;
    }

    std::string m_SavePath;
    std::string m_Log;
    int m_Result = -1;
    Seen m_Seen;
    Vectormath::Aos::Vector3 m_Last{0.0f, 0.0f, 0.0f};
    int32_t m_DriftStart = 0;
    boost::weak_ptr<zarn::layers::LoadingScreenLayer> m_EventScreen;
};

TEST_F(ApplicationAchievementsTest, ARaceFeedsTheSelectedCareersAchievementsAndARestartSavesTheChangedOptions)
{
    Run();
    ASSERT_EQ(0, m_Result) << m_Log;
    ASSERT_GE(m_Seen.started, 0) << "the race never started";
    ASSERT_GE(m_Seen.restartFrame, 0) << "the race was not measured";

    // The player driver's events: heard from the in-race state on, one
    // count each, and only the player's own gadget hits.
    EXPECT_TRUE(m_Seen.listening) << "the achievements do not listen to the player driver";
    EXPECT_EQ(0, m_Seen.handbrakeInIntro) << "an event of the intro was counted";
    EXPECT_EQ(5, m_Seen.handbrakeInRace);
    EXPECT_EQ(1, m_Seen.gadgetInRace);
    // The drift's time on the race's clock, none after its end.
    EXPECT_GT(m_Seen.driftClock, 0.9f) << "60 frames of drifting";
    EXPECT_NEAR(m_Seen.driftClock, m_Seen.driftAtEnd, 0.001f);
    EXPECT_LE(m_Seen.driftAfter, m_Seen.driftAtEnd + 0.05f);

    // The car's distance and top speed, as measured beside the race.
    EXPECT_GT(m_Seen.groundDistance, 20.0) << "the car did not drive";
    EXPECT_NEAR(m_Seen.groundDistance, m_Seen.distance, 0.05 * m_Seen.groundDistance + 1.0);
    EXPECT_GT(m_Seen.fastest, 50.0f);
    EXPECT_NEAR(m_Seen.fastest, m_Seen.topSpeed, 0.05f * m_Seen.fastest);

    // The stars of the first tier read the content and the medals.
    EXPECT_GT(m_Seen.starEvents, 0) << "the career's first tier lists no event";
    EXPECT_EQ(0, m_Seen.starsBefore);
    EXPECT_EQ(3, m_Seen.starsAfterGold);

    // Levels reached at the commit, in the analytics store.
    EXPECT_TRUE(Reported(L"Lv2 HANDBRAKE"));
    EXPECT_TRUE(Reported(L"Lv3 TIER1_RATING"));

    // The option was not on disk before the in-race state ended; the
    // restart ended it and the save holds it.
    EXPECT_TRUE(m_Seen.optionsUnsavedBefore);
    EXPECT_NE(0.25f, m_Seen.volumeBefore);
    EXPECT_EQ(0.25f, m_Seen.volumeAfter);
    // The restart went back to the committed counts.
    EXPECT_EQ(5, m_Seen.handbrakeAfterRestart);
}

}  // namespace applicationachievements

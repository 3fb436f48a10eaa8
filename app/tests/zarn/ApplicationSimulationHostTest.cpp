// The application as the race world's host: made with an application
// (which hands it to the race scenes), it answers with the getters of the application the
// game reaches and with that application's current race layer, asked afresh
// at every call; without a race layer every answer is that of no race. The
// tests use the process's application, as the game's objects do.

#include "zarn/ApplicationSimulationHost.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "event/RoadRaceRig.h"
#include "event/SirenrunRig.h"
#include "qx/componentsold/Scene.h"
#include "qx/pelio/PELIO.h"
#include "zarn/Application.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpRace.h"
#include "zarn/track/IRaceScene.h"

namespace {

using qx::app::Application;
using qx::pelio::PELIO;
using zarn::track::ISimulationHost;

// A race component whose in-race state the test sets.
class InRaceFlag : public zarn::layers::IRaceComponent {
public:
    void FrameUpdate(const qx::Timestep&) override {}
    void FixedUpdate(const qx::Timestep&) override {}
    bool Event(const qx::Event&) override { return false; }
    bool Completed() const override { return false; }
    bool IsInIntro() const override { return false; }
    bool IsInRaceState() const override { return inRace; }
    void StartRace() override {}
    void Reset() override {}
    bool IsMultiplayer() const override { return false; }
    bool IsQuickRace() const override { return false; }
    const qx::componentsold::ComponentType* GetType() const override { return nullptr; }
    zarn::layers::IRaceUsageSource::PlayerSide GetPlayerSide() const override
    {
        return zarn::layers::IRaceUsageSource::PlayerSide();
    }
    orvostl::vector<boost::shared_ptr<zarn::car::Driver>> GetDrivers() const override { return {}; }

    bool inRace = false;
};

// What a host says of a race.
struct RaceAnswers {
    bool scene;
    bool rules;
    bool paused;
    bool running;
};

RaceAnswers AnswersOf(const ISimulationHost& host)
{
    return RaceAnswers{static_cast<bool>(host.GetRaceScene()), host.GetRaceRules() != nullptr, host.IsRacePaused(),
                       host.IsRaceRunning()};
}

void ExpectNoRace(const zarn::powerups::IPowerUpRace& race)
{
    EXPECT_TRUE(race.GetDrivers().empty());
    EXPECT_EQ(nullptr, race.GetLocalDriver());
    EXPECT_EQ(nullptr, race.GetPlayerDriver());
    EXPECT_FALSE(race.IsRoadRace());
}

TEST(ApplicationSimulationHost, AnApplicationPutsInPlaceAHostThatAnswersWithItsOwn)
{
    Application& app = *Application::GetApplication();
    ISimulationHost* host = app.GetSimulationHost().get();
    ASSERT_NE(nullptr, host);
    for (int tier : {0, 3, 1}) {
        app.OverrideTier(tier);
        EXPECT_EQ(tier, host->GetTier());
    }
    app.OverrideTier(-1);
    EXPECT_EQ(app.UseReducedPhysics(), host->UseReducedPhysics());
    EXPECT_EQ(app.GetOptions(), host->GetOptions());
    EXPECT_EQ(app.GetSpecialObjectManager(), host->GetSpecialObjectManager());

    const boost::shared_ptr<zarn::layers::RaceLayer> previous = app.GetRaceLayer();
    app.SetRaceLayer(boost::shared_ptr<zarn::layers::RaceLayer>());
    const RaceAnswers none = AnswersOf(*host);
    EXPECT_FALSE(none.scene || none.rules || none.paused || none.running);
    // The gadgets reach the host's race, which without a race layer is no
    // race.
    EXPECT_EQ(&host->GetPowerUpRace(), &zarn::powerups::GetPowerUpRace(host));
    ExpectNoRace(zarn::powerups::GetPowerUpRace(host));
    app.SetRaceLayer(previous);
}

// Seeds 100, 101, ... in the order they are asked for.
class CountingSeeds : public zarn::event::IRaceSeedSource {
public:
    uint32_t NextSeed() override { return next++; }
    uint32_t next = 100;
};

TEST(ApplicationSimulationHost, TheRaceScenesDrawTheApplicationsSeedsElseTheClock)
{
    Application& app = *Application::GetApplication();
    const boost::shared_ptr<qx::componentsold::Scene> scene = boost::make_shared<qx::componentsold::Scene>();
    scene->SetContext(app.GetSimulationHost());
    zarn::event::IRaceSeedSource& seeds = zarn::event::GetRaceSeedSource(scene.get());
    EXPECT_NE(&zarn::event::GetClockSeedSource(), &seeds) << "the race scene's host is its seed source";
    EXPECT_EQ(&zarn::event::GetClockSeedSource(), &app.GetRaceSeedSource());
    CountingSeeds given;
    app.SetRaceSeedSource(&given);
    EXPECT_EQ(&given, &app.GetRaceSeedSource());
    EXPECT_EQ(100u, seeds.NextSeed());
    EXPECT_EQ(101u, seeds.NextSeed());
    app.SetRaceSeedSource(nullptr);
    EXPECT_EQ(&zarn::event::GetClockSeedSource(), &app.GetRaceSeedSource());
    seeds.NextSeed();
    EXPECT_EQ(102u, given.next) << "the clock again: the given source is asked no more";
}

// The AI's draws of the race scenes are the host's own, one set for every
// race of the application; the effects join the race scene's own world and
// cameras.
TEST(ApplicationSimulationHost, TheRaceScenesDrawTheHostsAIDrawsAndSetNoEffectStage)
{
    Application& app = *Application::GetApplication();
    const boost::shared_ptr<qx::componentsold::Scene> scene = boost::make_shared<qx::componentsold::Scene>();
    scene->SetContext(app.GetSimulationHost());
    zarn::car::AIDecisionRandom& draws = zarn::car::GetAIDecisionRandom(scene.get());
    EXPECT_NE(&zarn::car::GetNoRaceAIDecisionRandom(), &draws);
    const boost::shared_ptr<qx::componentsold::Scene> next = boost::make_shared<qx::componentsold::Scene>();
    next->SetContext(app.GetSimulationHost());
    EXPECT_EQ(&draws, &zarn::car::GetAIDecisionRandom(next.get()));
    EXPECT_EQ(nullptr, app.GetSimulationHost()->GetCarEffectStage());
    EXPECT_EQ(nullptr, zarn::car::GetStageRaceWorld(app.GetSimulationHost().get()));
}

TEST(ApplicationSimulationHost, TheRaceIsTheCurrentRaceLayersAskedAtEveryCall)
{
    PELIO::Shutdown();
    ASSERT_TRUE(PELIO::Init(100));
    {
        Application& app = *Application::GetApplication();
        ISimulationHost* host = app.GetSimulationHost().get();
        ASSERT_NE(nullptr, host);
        const boost::shared_ptr<zarn::layers::RaceLayer> previous = app.GetRaceLayer();
        const boost::shared_ptr<zarn::layers::ZARNScene> scene = boost::make_shared<zarn::layers::ZARNScene>();
        const boost::shared_ptr<InRaceFlag> race = boost::make_shared<InRaceFlag>();
        const boost::shared_ptr<zarn::layers::RaceLayer> layer = boost::make_shared<zarn::layers::RaceLayer>(
            scene, boost::shared_ptr<zarn::layers::IDriverActions>(),
            boost::shared_ptr<zarn::layers::DrivingPointerInputLayer>(), race, zarn::layers::RaceLayer::Services());
        app.SetRaceLayer(layer);
        EXPECT_EQ(scene, host->GetRaceScene());

        struct Case {
            bool paused;
            bool inRace;
        };
        for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
            layer->SetPaused(c.paused);
            race->inRace = c.inRace;
            const RaceAnswers answers = AnswersOf(*host);
            EXPECT_TRUE(answers.scene);
            // A race component that is not the modes' has no rules to ask.
            EXPECT_FALSE(answers.rules);
            EXPECT_EQ(c.paused, answers.paused);
            EXPECT_EQ(c.inRace, answers.running);
        }

        app.SetRaceLayer(boost::shared_ptr<zarn::layers::RaceLayer>());
        const RaceAnswers gone = AnswersOf(*host);
        EXPECT_FALSE(gone.scene || gone.rules || gone.paused || gone.running);
        app.SetRaceLayer(previous);
    }
    PELIO::Shutdown();
}

// The gadgets' road-race rules (a finished car is no target, the best-ranked
// opponent by place, the race's own wrong-way check) hold exactly while the
// current race layer runs a road race: the host asks its race component.
TEST(ApplicationSimulationHost, TheGadgetsSeeARoadRaceAndItsFinishersOnlyInARoadRace)
{
    PELIO::Shutdown();
    ASSERT_TRUE(PELIO::Init(100));
    {
        Application& app = *Application::GetApplication();
        const boost::shared_ptr<zarn::layers::RaceLayer> previous = app.GetRaceLayer();
        roadracetest::RoadRaceRig road(roadracetest::Course{100.0f, 100.0f, 1200.0f, true, 1}, 1);
        pursuittest::SirenrunRig chase;
        const boost::shared_ptr<zarn::car::Driver> finisher = road.drivers[1];
        const boost::shared_ptr<zarn::car::Driver> racing = road.drivers[0];
        road.Record(1).isRacing = false;

        struct Case {
            const char* name;
            zarn::event::RaceComponent* race;
            boost::shared_ptr<qx::componentsold::Actor> actor;
            bool roadRace;
            bool finisherCompleted;
        };
        const Case cases[] = {
            {"road race", road.race, road.actor, true, true},
            {"chase", chase.chase, chase.actor, false, false},
        };
        for (const Case& c : cases) {
            const boost::shared_ptr<zarn::layers::RaceLayer> layer = boost::make_shared<zarn::layers::RaceLayer>(
                boost::make_shared<zarn::layers::ZARNScene>(), boost::shared_ptr<zarn::layers::IDriverActions>(),
                boost::shared_ptr<zarn::layers::DrivingPointerInputLayer>(),
                boost::make_shared<zarn::event::RaceComponentAdapter>(
                    qx::componentsold::component_ptr<zarn::event::RaceComponent>(c.race, c.actor)),
                zarn::layers::RaceLayer::Services());
            app.SetRaceLayer(layer);
            const zarn::powerups::IPowerUpRace& race = zarn::powerups::GetPowerUpRace(app.GetSimulationHost().get());
            EXPECT_EQ(c.roadRace, race.IsRoadRace()) << c.name;
            EXPECT_EQ(c.finisherCompleted, race.DriverCompletedRace(finisher.get())) << c.name;
            EXPECT_FALSE(race.DriverCompletedRace(racing.get())) << c.name;
            // A car the race does not list has not finished it.
            EXPECT_FALSE(race.DriverCompletedRace(nullptr)) << c.name;
        }
        app.SetRaceLayer(boost::shared_ptr<zarn::layers::RaceLayer>());
        EXPECT_FALSE(zarn::powerups::GetPowerUpRace(app.GetSimulationHost().get()).IsRoadRace());
        app.SetRaceLayer(previous);
    }
    PELIO::Shutdown();
}

}  // namespace

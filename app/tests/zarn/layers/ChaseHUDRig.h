#pragma once
// What the chase HUDs' tests share: a small "HUD_MINIMAP" (the timer and
// info texts) with the two start counters, loaded for the length of the
// rig; a race that answers with its race timer, its state and the intro
// cinematic's time left; a mode whose answers the test sets; the camera
// and a car with a marker in front of it; and each HUD made testable (the
// camera given, its interface sounds written down).

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "RaceFakes.h"
#include "qx/Orientation.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/layers/ChaseHUDRace.h"
#include "zarn/layers/HUDLayer.h"

namespace zarn {
namespace layers {
namespace chasehudtest {

inline std::string ChaseDatabase()
{
    support::LayoutDatabaseBuilder db;
    db.Layout("HUD_MINIMAP");
    float y = 100.0f;
    for (const char* name : {"TIMER_GETAWAY", "TEXT_INFO", "TEXT_INFO_TITLE", "TEXT_INFO_2", "TEXT_INFO_TITLE_2"}) {
        db.Entity("MUTABLETEXT", name).Vertex(300, y).Vertex(700, y + 20);
        y += 24.0f;
    }
    for (const char* counter : {"HUD_COUNTER_COP", "HUD_COUNTER_RACER"}) {
        db.Layout(counter);
        db.Entity("HELPERPOINT", "tick_offset").Vertex(0, 0, 0.5f, 0.5f);
    }
    return db.Build();
}

// The race as the chase HUDs ask it.
class ChaseRace : public layerstest::HUDRace {
public:
    explicit ChaseRace(layerstest::Calls& calls) : HUDRace(calls) {}
    bool GetRaceTimerSeconds(float& seconds) const override
    {
        seconds = raceSeconds;
        return hasTimer;
    }
    bool GetCinematicTimeLeftSeconds(float& seconds) const override
    {
        seconds = cinematicLeft;
        return cinematic;
    }
    float raceSeconds = 100.0f;
    bool hasTimer = true;
    bool cinematic = false;
    float cinematicLeft = 0.0f;
};

// The mode as the test sets it.
class FakeChase : public ChaseHUDRace {
public:
    HealthPtr GetLocalDriverHealth() const override { return localHealth; }
    bool IsLocalDriverCop() const override { return cop; }
    ActorPtr GetOpponentActor() const override { return opponent; }
    HealthPtr GetOpponentHealth() const override { return opponentHealth; }
    bool IsOpponentEnabled() const override { return opponent && opponentEnabled; }
    bool IsCopSpawned() const override { return copSpawned; }
    bool IsInTutorialIntro() const override { return tutorialIntro; }
    bool IsItTheFinalCountdown() const override { return finalCountdown; }
    bool GetSecondTimer(float& seconds) const override
    {
        seconds = secondSeconds;
        return secondRunning;
    }
    int32_t GetNumCheckLinesCrossed() const override { return trapsPassed; }
    int32_t GetNumCheckpoints() const override { return traps; }
    float GetLocalSpeedTrapValue() const override { return score; }
    RatingScores GetRatingScores() const override { return ratings; }
    int32_t GetOpponentCount() const override { return opponents; }
    int32_t GetNumTakedowns() const override { return takedowns; }

    HealthPtr localHealth;
    bool cop = false;
    ActorPtr opponent;
    HealthPtr opponentHealth;
    bool opponentEnabled = true;
    bool copSpawned = true;
    bool tutorialIntro = false;
    bool finalCountdown = false;
    bool secondRunning = false;
    float secondSeconds = 0.0f;
    int32_t trapsPassed = 0;
    int32_t traps = 0;
    float score = 0.0f;
    RatingScores ratings;
    int32_t opponents = 0;
    int32_t takedowns = 0;
};

// A chase HUD with the camera at the origin looking down -z and its sounds
// written down.
template <class HUD>
class Testable : public HUD {
public:
    using HUD::HUD;
    bool GetCameraView(HUDLayer::CameraView& view) const override
    {
        view = HUDLayer::CameraView();
        return true;
    }
    std::vector<std::string> sounds;

protected:
    void PlayInterfaceSound(const qx::String& name) override { sounds.push_back(qx::StringToStdString(name)); }
};

// A car with its driver and health, placed along the camera's view.
struct Car {
    Car() : actor(boost::make_shared<qx::componentsold::Actor>(L"car"))
    {
        actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(
            new qx::componentsold::transforms::TransformComponent()));
        driver->SetVehicleActor(actor);
        health->SetMaxHealth(100.0f);
        health->SetHealth(100.0f);
    }
    ChaseHUDRace::HealthPtr Health() const { return ChaseHUDRace::HealthPtr(health.get(), actor); }
    void PlaceAhead(float metres) { actor->GetTransformComponent()->SetLocalPosition({0.0f, 0.0f, -metres}); }

    boost::shared_ptr<qx::componentsold::Actor> actor;
    boost::shared_ptr<layerstest::StillDriver> driver = boost::make_shared<layerstest::StillDriver>();
    boost::shared_ptr<car::HealthComponent> health = boost::make_shared<car::HealthComponent>();
};

class ChaseHUDRig {
public:
    ChaseHUDRig() : m_Race(boost::make_shared<ChaseRace>(m_Calls))
    {
        m_Files.Files().AddFile(L"/chase.sb", ChaseDatabase());
        qx::layout::LayoutData::GetInstance()->Load(L"/chase.sb", L"/fonts");
    }
    ~ChaseHUDRig()
    {
        m_Files.Files().AddFile(L"/chase.sb", support::LayoutDatabaseBuilder().Build());
        qx::layout::LayoutData::GetInstance()->Load(L"/chase.sb", L"/fonts");
    }

    // The HUD over the race (the opponent's car among the race's drivers,
    // so that it has a marker), reset as the loader does, bound to the
    // fake mode.
    template <class HUD>
    boost::shared_ptr<Testable<HUD>> Make()
    {
        m_Race->drivers = {m_Opponent.driver};
        const auto hud = boost::make_shared<Testable<HUD>>(boost::shared_ptr<ZARNScene>(), m_Race);
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        hud->Reset();
        hud->Bind(m_Mode);
        return hud;
    }

    static boost::shared_ptr<qx::layout::Layout> Layout()
    {
        return qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_MINIMAP");
    }
    static std::string Text(const wchar_t* name)
    {
        const qx::layout::MutableText* text = Layout()->GetEntity<qx::layout::MutableText>(name);
        return text ? qx::StringToStdString(text->text) : "<none>";
    }
    static uint32_t Colour(const wchar_t* name)
    {
        const qx::layout::AbstractColoredEntity* entity = Layout()->GetEntity<qx::layout::AbstractColoredEntity>(name);
        return entity ? entity->color.GetARGB() : 0u;
    }
    static bool Visible(const wchar_t* name) { return Layout()->GetEntity(name) && Layout()->GetEntity(name)->visible; }

    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    layerstest::Calls m_Calls;
    boost::shared_ptr<ChaseRace> m_Race;
    boost::shared_ptr<FakeChase> m_Mode = boost::make_shared<FakeChase>();
    Car m_Opponent;
};

}  // namespace chasehudtest
}  // namespace layers
}  // namespace zarn

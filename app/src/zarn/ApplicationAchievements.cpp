/*
 * Ties the achievements to the running game by handing them functions that look up the live race,
 * the content, the progression and the options when called. ConnectAchievementsToGame fills the
 * caller's context with the race-state check, the analytics call and the listener registration,
 * and installs the static sources for texts, race probes and tier ratings. A race probe is built
 * from a loader task and then answers from that race's driver and race component for as long as
 * they exist. The lookups answer with false, zero or an empty pointer when a link in the chain is
 * absent. DisconnectAchievementsFromGame replaces the static sources with default-made ones.
 */
#include "zarn/ApplicationAchievements.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/pelio/PELIO.h"
#include "zarn/Application.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/achievements/AchievementStringDescription.h"
#include "zarn/gamedata/achievements/FloatingPointAchievement.h"
#include "zarn/gamedata/achievements/StarAchievement.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/ui/LocaleUtilities.h"

namespace qx {
namespace app {

namespace {

// The analytics event of an achievement newly reached, and its parameter.
const int32_t kAchievementReachedEvent = 1092;
const int32_t kAchievementReachedKey = 15;

// The race of the application's current race layer, in its in-race state.
bool IsRaceInRaceState()
{
    Application* app = Application::GetApplication();
    // Taken by value, so this share keeps the race layer alive through the check even if another
    // layer is stored in the application meanwhile.
    const boost::shared_ptr<zarn::layers::RaceLayer> race =
        app ? app->GetRaceLayer() : boost::shared_ptr<zarn::layers::RaceLayer>();
    // The conditional yields a temporary, whose life the const reference extends to the end of the
    // function; with no race layer it is an empty pointer and the answer is false.
    const boost::shared_ptr<zarn::layers::IRaceComponent>& component =
        race ? race->GetRaceComponent() : boost::shared_ptr<zarn::layers::IRaceComponent>();
    return component && component->IsInRaceState();
}

// The player's car of one race, as the measuring achievements read it. The
// driver and the race component are held weakly: the race may end first.
class PlayerRaceProbe : public zarn::gamedata::achievements::RaceProbe {
public:
    // Takes shared pointers but keeps only weak ones, so a probe that outlives its race doesn't
    // hold the driver or the race component in memory.
    PlayerRaceProbe(const boost::shared_ptr<zarn::car::RaycastDriver>& driver,
                    const boost::shared_ptr<zarn::layers::IRaceComponent>& race)
        : m_Driver(driver), m_Race(race)
    {
    }

    // Holds only for the moment of the call. The other getters therefore lock the driver again for
    // themselves instead of relying on an earlier answer here.
    bool HasDriver() const override { return !m_Driver.expired(); }
    bool IsInRaceState() const override
    {
        const boost::shared_ptr<zarn::layers::IRaceComponent> race = m_Race.lock();
        return race && race->IsInRaceState();
    }
    bool IsInTutorial() const override
    {
        const boost::shared_ptr<zarn::layers::IRaceComponent> race = m_Race.lock();
        return race && race->IsInTutorial();
    }
    bool IsNitroActive() const override
    {
        // The locked pointer keeps the driver alive until the return. A driver that is gone, or
        // one without a power-up manager, counts as nitro off.
        const boost::shared_ptr<zarn::car::RaycastDriver> driver = m_Driver.lock();
        const boost::shared_ptr<zarn::powerups::PowerUpManager> gadgets =
            driver ? driver->GetPowerUpManager() : boost::shared_ptr<zarn::powerups::PowerUpManager>();
        return gadgets && gadgets->IsPowerUpActive(zarn::powerups::Nitro);
    }
    bool HasWheelOnGround() const override
    {
        const boost::shared_ptr<zarn::car::RaycastDriver> driver = m_Driver.lock();
        return driver && driver->GetCar() && driver->GetCar()->IsOnGround();
    }
    float GetSpeed() const override
    {
        const boost::shared_ptr<zarn::car::RaycastDriver> driver = m_Driver.lock();
        return driver ? driver->GetSpeed() : 0.0f;
    }
    // Read from the tweaks on each call and independent of the driver, so it still gives the
    // current scale after the race has ended, when GetSpeed gives 0.
    float GetSpeedScale() const override { return zarn::debug::Tweaks::GetInstance()->m_CarsSpeedScale; }
    void GetCarPosition(float (&position)[3]) const override
    {
        const boost::shared_ptr<zarn::car::RaycastDriver> driver = m_Driver.lock();
        // The array is left untouched once the driver is gone, so a caller has to fill it
        // beforehand or ask HasDriver to tell a real position from old contents.
        if (!driver)
            return;
        // One call supplies all three coordinates, so they belong to the same position.
        const Vectormath::Aos::Vector3 p = driver->GetCarPosition();
        position[0] = p.getX();
        position[1] = p.getY();
        position[2] = p.getZ();
    }

private:
    boost::weak_ptr<zarn::car::RaycastDriver> m_Driver;
    boost::weak_ptr<zarn::layers::IRaceComponent> m_Race;
};

// Works from the task's own scene, not from the application's current race layer as
// IsRaceInRaceState does. Each call with a player makes a new probe. If the task has no race
// component, the probe is still made, but its race-state and tutorial answers are false.
boost::shared_ptr<zarn::gamedata::achievements::RaceProbe> MakePlayerRaceProbe(zarn::event::EventLoaderTask& task)
{
    const boost::shared_ptr<zarn::layers::ZARNScene>& scene = task.GetRaceScene();
    const boost::shared_ptr<zarn::car::RaycastDriver> driver =
        scene ? scene->GetPlayer() : boost::shared_ptr<zarn::car::RaycastDriver>();
    // No player driver: nothing to measure in this race.
    if (!driver)
        return boost::shared_ptr<zarn::gamedata::achievements::RaceProbe>();
    return boost::make_shared<PlayerRaceProbe>(driver, task.GetRaceComponent());
}

// The best ratings of the events of the career's tier at the position, from
// the application's content and progression.
bool ReadTierRatings(zarn::gamedata::CareerType::CareerType career, int tierIndex,
                     zarn::gamedata::achievements::StarAchievement::RatingList& ratings)
{
    Application* app = Application::GetApplication();
    if (!app || !app->GetGameDescription() || !app->GetProgressionManager() || tierIndex < 0)
        return false;
    const auto& careerDescription = app->GetGameDescription()->GetCareerDescription(career);
    // The index must lie inside the career's tier list: with three tier IDs, 2 goes on and 3
    // returns false. Negative values were turned away above, before this cast to an unsigned type.
    if (!careerDescription || static_cast<size_t>(tierIndex) >= careerDescription->m_TierIDs.size())
        return false;
    const auto& tier = careerDescription->GetTierDescription(careerDescription->m_TierIDs[tierIndex]);
    if (!tier)
        return false;
    zarn::gamedata::ProgressionManager& progression = *app->GetProgressionManager();
    // Appends one rating per event ID, in the tier's order, without clearing the list first, so
    // the caller should pass an empty one. Every failing return comes before this loop and leaves
    // the list as it was; a tier without events adds nothing and still returns true.
    for (const qx::String& event : tier->m_EventIDs)
        ratings.push_back(static_cast<int>(progression.GetEventRating(event)));
    return true;
}

// The figures and words of the achievement texts: the application's
// achievement set, its "UseKPH" option and the bounty format of the current
// language. Past the shut-down the requirement reads 0 and the unit miles.
zarn::gamedata::achievements::AchievementTextSources ApplicationTextSources()
{
    zarn::gamedata::achievements::AchievementTextSources sources;
    // Captures nothing and asks for the application on each call, so the sources can be installed
    // before the achievements or options exist and later follow whichever objects the application
    // then holds.
    sources.m_Requirement = [](zarn::gamedata::AchievementID::AchievementID id, int level,
                               zarn::gamedata::CareerType::CareerType career) {
        Application* app = Application::GetApplication();
        return app && app->GetAchievements() ? app->GetAchievements()->GetAchievementRequirement(id, level, career)
                                             : 0.0f;
    };
    sources.m_UseKph = [] {
        Application* app = Application::GetApplication();
        return app && app->GetOptions() && app->GetOptions()->m_UseKPH.GetValue();
    };
    sources.m_BountyText = &zarn::ui::LocaleUtilities::GetBountyString;
    return sources;
}

}  // namespace

// The three context functions belong to the context passed in, while the other three settings are
// static and shared. Connecting again replaces those static ones.
void ConnectAchievementsToGame(zarn::gamedata::AchievementsContext& context)
{
    zarn::gamedata::achievements::AchievementStringDescription::SetSources(ApplicationTextSources());
    context.m_IsInRaceState = &IsRaceInRaceState;
    context.m_LogAnalytics = [](const qx::String& label) {
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(kAchievementReachedEvent, kAchievementReachedKey, label);
    };
    // The registration is never taken back: the driver dies with its race.
    context.m_ListenToPlayer = [](zarn::event::EventLoaderTask& task, qx::IEventListener& listener) {
        const boost::shared_ptr<zarn::layers::ZARNScene>& scene = task.GetRaceScene();
        // A task without a scene or a player registers nothing and reports nothing. The driver
        // receives a plain pointer, so the listener has to live at least as long as the driver
        // does.
        if (scene && scene->GetPlayer())
            scene->GetPlayer()->AddEventListener(&listener);
    };
    zarn::gamedata::achievements::SetRaceProbeSource(&MakePlayerRaceProbe);
    zarn::gamedata::achievements::StarAchievement::SetTierRatingSource(&ReadTierRatings);
}

// Takes no context, so the functions that ConnectAchievementsToGame stored in one stay set; only
// the three static sources are reset.
void DisconnectAchievementsFromGame()
{
    zarn::gamedata::achievements::AchievementStringDescription::SetSources(
        zarn::gamedata::achievements::AchievementTextSources());
    zarn::gamedata::achievements::SetRaceProbeSource(zarn::gamedata::achievements::RaceProbeSource());
    zarn::gamedata::achievements::StarAchievement::SetTierRatingSource(
        zarn::gamedata::achievements::StarAchievement::TierRatingSource());
}

}  // namespace app
}  // namespace qx

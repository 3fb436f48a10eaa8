#include "zarn/powerups/PowerUpRace.h"

#include "qx/Layer.h"
#include "zarn/Application.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/Driver.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/event/RaceComponent.h"
#include "zarn/event/RaceComponentAdapter.h"
#include "zarn/event/RoadRaceComponent.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/ZARNScene.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace powerups {

namespace {

// The race of the application's current race layer, asked afresh each time:
// the layer and its race come and go between races.
class ApplicationPowerUpRace : public IPowerUpRace {
public:
    DriverList GetDrivers() const override
    {
        const event::RaceComponent* race = Race();
        return race ? race->GetDrivers() : DriverList();
    }
    const car::Driver* GetLocalDriver() const override
    {
        const event::RaceComponent* race = Race();
        return race ? race->GetLocalDriver().get() : nullptr;
    }
    const car::Driver* GetPlayerDriver() const override
    {
        const boost::shared_ptr<layers::RaceLayer> layer = Layer();
        return layer && layer->GetRaceScene() ? layer->GetRaceScene()->GetPlayer().get() : nullptr;
    }
    // A road race is a race run by the road-race mode or one built on it
    // (the eliminator).
    bool IsRoadRace() const override { return RoadRace() != nullptr; }
    bool DriverCompletedRace(car::Driver* driver) const override
    {
        const event::RoadRaceComponent* race = RoadRace();
        if (!race)
            return false;
        for (const DriverPtr& listed : race->GetDrivers())
            if (listed.get() == driver)
                return race->DriverCompletedRace(listed);
        return false;
    }
    bool DriverGoingWrongWay(car::Driver* driver) const override
    {
        const event::RaceComponent* race = Race();
        return race && race->DriverGoingWrongWay(driver);
    }
    uint32_t GetRanking(car::Driver* driver) const override
    {
        const event::RaceComponent* race = Race();
        if (!race)
            return 0u;
        for (const DriverPtr& listed : race->GetDrivers())
            if (listed.get() == driver)
                return static_cast<uint32_t>(race->GetRanking(listed));
        return 0u;
    }
    void PostToHUD(const qx::Event& event) override
    {
        const boost::shared_ptr<layers::RaceLayer> layer = Layer();
        if (layer && layer->GetHUD())
            layer->GetHUD()->OnEvent(event);
    }
    void PostToCameras(const qx::Event& event) override
    {
        if (cameras::CameraControllerManager* manager = Cameras())
            manager->OnEvent(event);
    }
    void ApplyScreenShake(float strength, float seconds) override
    {
        if (cameras::CameraControllerManager* manager = Cameras())
            manager->ApplyScreenShake(strength, seconds);
    }
private:
    static boost::shared_ptr<layers::RaceLayer> Layer()
    {
        qx::app::Application* application = qx::app::Application::GetApplication();
        return application ? application->GetRaceLayer() : boost::shared_ptr<layers::RaceLayer>();
    }
    static event::RaceComponent* Race()
    {
        const boost::shared_ptr<layers::RaceLayer> layer = Layer();
        if (!layer)
            return nullptr;
        const event::RaceComponentAdapter* adapter =
            dynamic_cast<const event::RaceComponentAdapter*>(layer->GetRaceComponent().get());
        return adapter ? adapter->GetRaceComponent() : nullptr;
    }
    static const event::RoadRaceComponent* RoadRace()
    {
        return dynamic_cast<const event::RoadRaceComponent*>(Race());
    }
    static cameras::CameraControllerManager* Cameras()
    {
        const boost::shared_ptr<layers::RaceLayer> layer = Layer();
        return layer && layer->GetRaceScene() ? layer->GetRaceScene()->GetCameraControllerManager().get() : nullptr;
    }
};

ApplicationPowerUpRace g_ApplicationRace;
IPowerUpRace* g_Race = &g_ApplicationRace;

}  // namespace

IPowerUpRace& GetPowerUpRace()
{
    return *g_Race;
}

void SetPowerUpRace(IPowerUpRace* race)
{
    g_Race = race ? race : &g_ApplicationRace;
}

}  // namespace powerups
}  // namespace zarn

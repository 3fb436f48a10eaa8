#include "qx/componentsold/Actor.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/car/simulation/ICollisionServices.h"
#include "zarn/sound/Sound.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/TrackComponent.h"

namespace zarn {
namespace car {

namespace {

class GameCollisionServices : public ICollisionServices {
public:
    explicit GameCollisionServices(const Driver& driver) : m_Driver(driver) {}

    // Without a host (a car in no race scene) a collision plays as on the
    // weakest device, outside a race.
    int GetTier() const override
    {
        const track::ISimulationHost* host = InternalHost();
        return host ? host->GetTier() : 0;
    }
    bool UseReducedPhysics() const override
    {
        const track::ISimulationHost* host = InternalHost();
        return host && host->UseReducedPhysics();
    }
    bool HasRaceScene() const override { return static_cast<bool>(InternalScene()); }
    bool IsRaceRunning() const override
    {
        const track::ISimulationHost* host = InternalHost();
        return host && host->IsRaceRunning();
    }
    // The race scene's drivers: the race component would hand out a copy.
    const orvostl::vector<boost::shared_ptr<Driver>>& GetRaceDrivers() const override
    {
        static const orvostl::vector<boost::shared_ptr<Driver>> kNone;
        const boost::shared_ptr<track::IRaceScene> scene = InternalScene();
        return scene ? scene->GetDrivers() : kNone;
    }
    void ApplyScreenShake(float strength, float seconds) override
    {
        const boost::shared_ptr<track::IRaceScene> scene = InternalScene();
        if (scene && scene->GetCameraControllerManager())
            scene->GetCameraControllerManager()->ApplyScreenShake(strength, seconds);
    }
    void PlaySound(const qx::String& id, const Vectormath::Aos::Vector3& position) override
    {
        // Fire and forget: the sound frees itself when its event ends.
        new sound::Sound(id, position, true);
    }

private:
    const track::ISimulationHost* InternalHost() const
    {
        if (const track::ISimulationHost* host = track::GetSimulationHost(m_Driver.GetActor().get()))
            return host;
        // A driver is handed its race's track just before its car joins the
        // race scene, and prepares its effects for the tier then: the track's
        // race scene answers for the race the car is joining.
        const Driver::TrackPtr& trackComponent = m_Driver.GetTrackComponent();
        const track::IRaceScene* scene = trackComponent ? trackComponent->raceScene : nullptr;
        return scene ? track::GetSimulationHost(scene->GetScene().get()) : nullptr;
    }
    boost::shared_ptr<track::IRaceScene> InternalScene() const
    {
        const track::ISimulationHost* host = InternalHost();
        return host ? host->GetRaceScene() : boost::shared_ptr<track::IRaceScene>();
    }

    const Driver& m_Driver;
};

}  // namespace

std::unique_ptr<ICollisionServices> MakeGameCollisionServices(const Driver& driver)
{
    return std::unique_ptr<ICollisionServices>(new GameCollisionServices(driver));
}

}  // namespace car
}  // namespace zarn

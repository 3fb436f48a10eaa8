#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/car/simulation/ICollisionServices.h"
#include "zarn/sound/Sound.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/ISimulationHost.h"

namespace zarn {
namespace car {

namespace {

class GameCollisionServices : public ICollisionServices {
public:
    // Without a host (no application) a collision plays as on the weakest
    // device, outside a race.
    int GetTier() const override
    {
        const track::ISimulationHost* host = track::GetSimulationHost();
        return host ? host->GetTier() : 0;
    }
    bool UseReducedPhysics() const override
    {
        const track::ISimulationHost* host = track::GetSimulationHost();
        return host && host->UseReducedPhysics();
    }
    bool HasRaceScene() const override { return static_cast<bool>(InternalScene()); }
    bool IsRaceRunning() const override
    {
        const track::ISimulationHost* host = track::GetSimulationHost();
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
    static boost::shared_ptr<track::IRaceScene> InternalScene()
    {
        const track::ISimulationHost* host = track::GetSimulationHost();
        return host ? host->GetRaceScene() : boost::shared_ptr<track::IRaceScene>();
    }
};

}  // namespace

ICollisionServices& GetGameCollisionServices()
{
    static GameCollisionServices services;
    return services;
}

}  // namespace car
}  // namespace zarn

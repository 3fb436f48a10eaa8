/*
 * Answers the collision code's questions about the device, the race and its drivers, and carries
 * out its shake and sound requests, by asking the running application. The scene and race layer
 * are looked up afresh on each call and nothing is cached, so answers follow a scene change.
 * Without a scene or race the queries give false or an empty list.
 */
#include "zarn/Application.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/Driver.h"
#include "zarn/car/ICollisionServices.h"
#include "zarn/layers/IRaceComponent.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/ZARNScene.h"
#include "zarn/sound/Sound.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace car {

namespace {

class GameCollisionServices : public ICollisionServices {
public:
    int GetTier() const override { return qx::app::Application::GetApplication()->GetTier(); }
    bool UseReducedPhysics() const override { return qx::app::Application::GetApplication()->UseReducedPhysics(); }
    bool HasRaceScene() const override
    {
        return static_cast<bool>(qx::app::Application::GetApplication()->GetZARNScene());
    }
    bool IsRaceRunning() const override
    {
        const boost::shared_ptr<layers::IRaceComponent> race = InternalRace();
        // False both when there is no race component and when there is one outside its race state.
        return race && race->IsInRaceState();
    }
    // The race scene's drivers: the race component would hand out a copy.
    const orvostl::vector<boost::shared_ptr<Driver>>& GetRaceDrivers() const override
    {
        // Returned by reference, so the empty list has to outlive the call.
        static const orvostl::vector<boost::shared_ptr<Driver>> kNone;
        const boost::shared_ptr<track::IRaceScene> scene = qx::app::Application::GetApplication()->GetZARNScene();
        return scene ? scene->GetDrivers() : kNone;
    }
    void ApplyScreenShake(float strength, float seconds) override
    {
        const boost::shared_ptr<track::IRaceScene> scene = qx::app::Application::GetApplication()->GetZARNScene();
        // The shake is dropped when there is no scene or the scene has no camera manager.
        if (scene && scene->GetCameraControllerManager())
            scene->GetCameraControllerManager()->ApplyScreenShake(strength, seconds);
    }
    void PlaySound(const qx::String& id, const Vectormath::Aos::Vector3& position) override
    {
        // Fire and forget: the sound frees itself when its event ends.
        new sound::Sound(id, position, true);
    }

private:
    static boost::shared_ptr<layers::IRaceComponent> InternalRace()
    {
        const boost::shared_ptr<layers::RaceLayer> layer = qx::app::Application::GetApplication()->GetRaceLayer();
        // The layer may be absent, and so may its component, so callers must check for null.
        return layer ? layer->GetRaceComponent() : boost::shared_ptr<layers::IRaceComponent>();
    }
};

}  // namespace

ICollisionServices& GetGameCollisionServices()
{
    // Made on the first call and shared by all callers; it holds no state of its own.
    static GameCollisionServices services;
    return services;
}

}  // namespace car
}  // namespace zarn

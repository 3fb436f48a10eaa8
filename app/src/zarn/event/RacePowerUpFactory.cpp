#include "zarn/event/RacePowerUpFactory.h"

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "zarn/car/EngineComponent.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/powerups/NitroPowerUp.h"

namespace zarn {
namespace event {

boost::shared_ptr<powerups::PowerUp> CreateRacePowerUp(powerups::PowerUpID id, car::RaycastDriver& driver)
{
    switch (id) {
    case powerups::Nitro: {
        // A car without an engine still carries the gadget; it just burns
        // nothing.
        qx::componentsold::component_ptr<car::EngineComponent> engine;
        if (const car::Driver::ActorPtr actor = driver.GetCarActor())
            engine = actor->FindComponent<car::EngineComponent>();
        return boost::make_shared<powerups::NitroPowerUp>(!driver.IsCop(), engine, driver.GetSoundComponent());
    }
    case powerups::Overdrive:
    case powerups::OilSlick:
    case powerups::Jammer:
    case powerups::Roadblock:
    case powerups::SpikeStrip:
    case powerups::EMP:
        // Not in this build yet: the slot stays empty.
        return boost::shared_ptr<powerups::PowerUp>();
    }
    return boost::shared_ptr<powerups::PowerUp>();
}

}  // namespace event
}  // namespace zarn

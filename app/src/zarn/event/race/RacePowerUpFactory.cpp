/*
 * Makes the gadget for one power-up slot; RaceComponent::LoadPowerUps calls it when no factory of
 * its own is set, then wraps the result in a PowerUpState.
 */
#include "zarn/event/race/RacePowerUpFactory.h"

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/powerups/EMPPowerUp.h"
#include "zarn/powerups/JammerPowerUp.h"
#include "zarn/powerups/NitroPowerUp.h"
#include "zarn/powerups/OilSlickPowerUp.h"
#include "zarn/powerups/OverdrivePowerUp.h"
#include "zarn/powerups/RoadBlockPowerUp.h"
#include "zarn/powerups/SpikeStripPowerUp.h"

namespace zarn {
namespace event {

// LoadPowerUps refuses a gadget whose GetID differs from the id asked for, so each case must
// return the matching type. It also calls this for slots it then finds disabled.
boost::shared_ptr<powerups::PowerUp> CreateRacePowerUp(powerups::PowerUpID id, car::RaycastDriver& driver,
                                                       IRaceSeedSource& seeds)
{
    switch (id) {
    case powerups::Overdrive:
        return boost::make_shared<powerups::OverdrivePowerUp>();
    case powerups::OilSlick:
        return boost::make_shared<powerups::OilSlickPowerUp>(nullptr, seeds);
    case powerups::Jammer:
        return boost::make_shared<powerups::JammerPowerUp>();
    case powerups::Nitro: {
        // A car without an engine still carries the gadget; it just burns
        // nothing.
        qx::componentsold::component_ptr<car::EngineComponent> engine;
        if (const car::Driver::ActorPtr actor = driver.GetCarActor())
            engine = actor->FindComponent<car::EngineComponent>();
        // Both sides carry nitro, so the first argument tells a racer's (true) from a police car's
        // (false).
        return boost::make_shared<powerups::NitroPowerUp>(!driver.IsCop(), engine, driver.GetSoundComponent());
    }
    case powerups::Roadblock:
        return boost::make_shared<powerups::RoadblockPowerUp>();
    case powerups::SpikeStrip:
        return boost::make_shared<powerups::SpikeStripPowerUp>();
    case powerups::EMP:
        return boost::make_shared<powerups::EMPPowerUp>();
    }
    // Reached for an id outside the cases; LoadPowerUps leaves the slot empty on null.
    return boost::shared_ptr<powerups::PowerUp>();
}

}  // namespace event
}  // namespace zarn

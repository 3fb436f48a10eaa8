/*
 * Connects an action to the local player's events, either through the car actor's events component
 * or through the driver itself. The driver side holds the driver weakly and removes its listener
 * by hand, while the actor side leaves that to its registration.
 */
#include "zarn/driveractions/PlayerListening.h"

#include "qx/componentsold/Actor.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace driveractions {

void PlayerActorListening::Listen(const boost::shared_ptr<track::IRaceScene>& scene, qx::IEventListener* listener)
{
    if (!scene || !scene->GetPlayer() || !scene->GetPlayer()->GetActor())
        return;
    auto events = scene->GetPlayer()->GetActor()->FindComponent<general::components::EventsComponent>();
    if (!events)
        return;
    m_Registration.Register(events.get(), listener);
    m_Listening = true;
}

PlayerDriverListening::~PlayerDriverListening()
{
    if (const boost::shared_ptr<car::Driver> driver = m_Driver.lock())
        driver->RemoveEventListener(m_Listener);
}

void PlayerDriverListening::Listen(const boost::shared_ptr<track::IRaceScene>& scene, qx::IEventListener* listener)
{
    if (!scene || !scene->GetPlayer() || !listener)
        return;
    // m_Listener still names the earlier listener here, so the removal has to come before the two
    // fields are overwritten.
    if (const boost::shared_ptr<car::Driver> before = m_Driver.lock())
        before->RemoveEventListener(m_Listener);
    m_Driver = scene->GetPlayer();
    m_Listener = listener;
    scene->GetPlayer()->AddEventListener(listener);
}

}  // namespace driveractions
}  // namespace zarn

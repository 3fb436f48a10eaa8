#pragma once
// An action's hold on the events of the local player's car, for as long as
// the action lives: on the car actor's events component (collisions, check
// lines, takedowns, the win) or on the player driver itself (gadget
// successes). Either side may go first: the hold ends with the action, and
// a component or driver that went before is not called again, so no event
// reaches a destroyed action.
//
// Game thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/components/EventsComponent.h"

namespace qx {
class IEventListener;
}

namespace zarn {
namespace car {
class Driver;
}
namespace track {
class IRaceScene;
}

namespace driveractions {

class PlayerActorListening {
public:
    // Without a scene, a player, its actor or an events component nothing
    // is registered and the action never hears of the car.
    void Listen(const boost::shared_ptr<track::IRaceScene>& scene, qx::IEventListener* listener);
    bool IsListening() const { return m_Listening; }

private:
    general::components::EventRegistration m_Registration;
    bool m_Listening = false;
};

class PlayerDriverListening {
public:
    PlayerDriverListening() {}
    ~PlayerDriverListening();
    PlayerDriverListening(const PlayerDriverListening&) = delete;
    PlayerDriverListening& operator=(const PlayerDriverListening&) = delete;

    void Listen(const boost::shared_ptr<track::IRaceScene>& scene, qx::IEventListener* listener);
    bool IsListening() const { return m_Listener != nullptr; }

private:
    boost::weak_ptr<car::Driver> m_Driver;
    qx::IEventListener* m_Listener = nullptr;
};

}  // namespace driveractions
}  // namespace zarn

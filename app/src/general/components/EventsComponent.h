#pragma once
// The one place at which events about an actor are handed out: code that
// produces such an event (a collision of the actor's body, a check line
// crossed, the end of a race) finds the actor's events component by type
// and calls OnEvent; every object that wants to hear of that actor
// registers itself as a listener. Made in code, never read from scene data.
//
// The component does not own its listeners. A listener that may outlive
// neither side's knowledge of the other holds an EventRegistration, which
// unregisters when the listener goes and is cleared when the component
// goes, so neither calls into freed memory. Game thread only.

#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"

namespace general {
namespace components {

class EventRegistration;

class EventsComponent : public qx::componentsold::Component {
public:
    EventsComponent();
    ~EventsComponent() override;

    // "Events": no create or deserialize function.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    // Keeps no actor: an events component does not know its actor.
    void OnAddedToActor(qx::componentsold::Actor* actor) override;

    // Null and listeners already registered are ignored.
    void RegisterEvent(qx::IEventListener* listener);
    // Null and listeners not registered are ignored.
    void UnregisterEvent(qx::IEventListener* listener);
    // Every listener hears the event, in registration order; true when any
    // handled it.
    bool OnEvent(const qx::Event& event);

    // During a dispatch, listeners unregistered in it read as null until
    // the dispatch ends.
    const orvostl::vector<qx::IEventListener*>& GetListeners() const { return m_Listeners; }

private:
    friend class EventRegistration;

    // A listener unregistered during a dispatch, and the place it held.
    struct Vacated {
        qx::IEventListener* listener;
        size_t index;
    };

    // Drops the null places left by unregistering during dispatches.
    void InternalDropHoles();

    orvostl::vector<qx::IEventListener*> m_Listeners;
    orvostl::vector<EventRegistration*> m_Registrations;
    // Dispatches under way (a listener may send another event).
    int m_DispatchDepth = 0;
    // Places vacated during the dispatches under way. Registering such a
    // listener again before they end gives it its place back rather than a
    // new one at the end, where it would hear the same event twice.
    orvostl::vector<Vacated> m_Vacated;
};

// A listener's hold on one events component: Register adds the listener,
// and destruction (or Unregister) removes it unless the component went
// first.
class EventRegistration {
public:
    EventRegistration() {}
    ~EventRegistration();

    EventRegistration(const EventRegistration&) = delete;
    EventRegistration& operator=(const EventRegistration&) = delete;

    // Ends an earlier registration first.
    void Register(EventsComponent* component, qx::IEventListener* listener);
    void Unregister();
    EventsComponent* GetComponent() const { return m_Component; }

private:
    friend class EventsComponent;

    EventsComponent* m_Component = nullptr;
    qx::IEventListener* m_Listener = nullptr;
};

}  // namespace components
}  // namespace general

#include "general/components/EventsComponent.h"

#include <algorithm>

#include "qx/componentsold/ComponentType.h"

namespace general {
namespace components {

EventsComponent::EventsComponent() {}

EventsComponent::~EventsComponent()
{
    // The listeners are not told; their registrations only forget us, so
    // that a listener that goes later does not reach into this component.
    for (EventRegistration* registration : m_Registrations) {
        registration->m_Component = nullptr;
        registration->m_Listener = nullptr;
    }
}

const qx::componentsold::ComponentType* EventsComponent::Type()
{
    return qx::componentsold::DefineComponentType<EventsComponent>(L"Events", qx::componentsold::Component::Type(),
                                                                   nullptr, nullptr);
}

const qx::componentsold::ComponentType* EventsComponent::GetType() const
{
    return Type();
}

void EventsComponent::OnAddedToActor(qx::componentsold::Actor* /*actor*/) {}

void EventsComponent::RegisterEvent(qx::IEventListener* listener)
{
    if (!listener)
        return;
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
        return;
    const auto vacated = std::find_if(m_Vacated.begin(), m_Vacated.end(),
                                      [listener](const Vacated& v) { return v.listener == listener; });
    if (vacated != m_Vacated.end()) {
        m_Listeners[vacated->index] = listener;
        m_Vacated.erase(vacated);
        return;
    }
    m_Listeners.push_back(listener);
}

void EventsComponent::UnregisterEvent(qx::IEventListener* listener)
{
    if (!listener)
        return;
    const auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (found == m_Listeners.end())
        return;
    if (m_DispatchDepth == 0) {
        m_Listeners.erase(found);
        return;
    }
    // A running dispatch walks by position: closing the gap now would move
    // the next listener into a place already passed, and it would miss the
    // event.
    *found = nullptr;
    m_Vacated.push_back(Vacated{listener, static_cast<size_t>(found - m_Listeners.begin())});
}

bool EventsComponent::OnEvent(const qx::Event& event)
{
    bool handled = false;
    ++m_DispatchDepth;
    // The length is read again after every call, so that a listener
    // registered by another during the dispatch hears this event too.
    for (size_t k = 0; k < m_Listeners.size(); ++k) {
        qx::IEventListener* listener = m_Listeners[k];
        if (listener && listener->OnEvent(event))
            handled = true;
    }
    if (--m_DispatchDepth == 0)
        InternalDropHoles();
    return handled;
}

void EventsComponent::InternalDropHoles()
{
    if (m_Vacated.empty())
        return;
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), nullptr), m_Listeners.end());
    m_Vacated.clear();
}

// --- registration -------------------------------------------------------------

EventRegistration::~EventRegistration()
{
    Unregister();
}

void EventRegistration::Register(EventsComponent* component, qx::IEventListener* listener)
{
    Unregister();
    if (!component || !listener)
        return;
    component->RegisterEvent(listener);
    component->m_Registrations.push_back(this);
    m_Component = component;
    m_Listener = listener;
}

void EventRegistration::Unregister()
{
    if (!m_Component)
        return;
    EventsComponent* component = m_Component;
    m_Component = nullptr;
    orvostl::vector<EventRegistration*>& registrations = component->m_Registrations;
    const auto found = std::find(registrations.begin(), registrations.end(), this);
    if (found != registrations.end())
        registrations.erase(found);
    component->UnregisterEvent(m_Listener);
    m_Listener = nullptr;
}

}  // namespace components
}  // namespace general

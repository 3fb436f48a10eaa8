#pragma once
// Handles to components. An actor owns each of its components through an
// owner_component_ptr entry; everybody else holds a component_ptr, which
// names the component and its owning actor but owns neither. A handle whose
// actor reference has expired still points at the component: holders that
// may outlive the actor test GetActorReference().expired() first.

#include <cstddef>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace qx {
namespace componentsold {

class Actor;
class Component;

template <class T>
class component_ptr {
public:
    component_ptr() : m_Component(nullptr) {}
    component_ptr(std::nullptr_t) : m_Component(nullptr) {}
    // A handle without an owner, as create functions return it.
    explicit component_ptr(T* component) : m_Component(component) {}
    component_ptr(T* component, const boost::weak_ptr<Actor>& actor) : m_Component(component), m_Actor(actor) {}
    // Widening to a base class keeps the actor reference.
    template <class U>
    component_ptr(const component_ptr<U>& other) : m_Component(other.get()), m_Actor(other.GetActorReference())
    {
    }

    T* get() const { return m_Component; }
    T* operator->() const { return m_Component; }
    T& operator*() const { return *m_Component; }
    explicit operator bool() const { return m_Component != nullptr; }
    bool operator!() const { return m_Component == nullptr; }

    const boost::weak_ptr<Actor>& GetActorReference() const { return m_Actor; }

    void reset()
    {
        m_Component = nullptr;
        m_Actor.reset();
    }

private:
    T* m_Component;
    boost::weak_ptr<Actor> m_Actor;
};

template <class T, class U>
bool operator==(const component_ptr<T>& a, const component_ptr<U>& b)
{
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const component_ptr<T>& a, const component_ptr<U>& b)
{
    return a.get() != b.get();
}
template <class T>
bool operator==(const component_ptr<T>& a, std::nullptr_t)
{
    return a.get() == nullptr;
}
template <class T>
bool operator!=(const component_ptr<T>& a, std::nullptr_t)
{
    return a.get() != nullptr;
}

// Narrowing by a run-time class test: null when the component is not a T.
// The actor reference is kept either way.
template <class T, class U>
component_ptr<T> component_ptr_cast(const component_ptr<U>& handle)
{
    return component_ptr<T>(dynamic_cast<T*>(handle.get()), handle.GetActorReference());
}

// One entry of an actor's component list: the owning pointer and the actor
// that owns it.
struct owner_component_ptr {
    boost::shared_ptr<Component> component;
    boost::weak_ptr<Actor> actor;

    // A handle to the entry's component, narrowed to T by a run-time test.
    template <class T>
    component_ptr<T> Handle() const
    {
        return component_ptr<T>(dynamic_cast<T*>(component.get()), actor);
    }
};

}  // namespace componentsold
}  // namespace qx

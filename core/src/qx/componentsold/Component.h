#pragma once
// Base of every component. A component knows its owning actor and hears of
// the actor's life through the hooks below; the actor owns it (Actor.h).
//
// Every component class follows one pattern: a static Type() made with
// DefineComponentType, a GetType() override returning it, a static Create()
// returning a new component in a handle without an actor, and a static
// Deserialize() that narrows the handle and fills the component from its
// record, as a rule through LoadData.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "qx/componentsold/ComponentType.h"

namespace qx {
namespace serialization {
class Object;
}

namespace componentsold {

class Actor;
class ISceneLookup;
class Scene;

class Component {
public:
    Component();
    virtual ~Component();

    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual const ComponentType* GetType() const = 0;
    // After Actor::AddComponent attached the component, and once more from the
    // deserializer when a file is loaded: add what this component needs,
    // only where the actor lacks it.
    virtual void AddRequiredComponents(Actor* actor);
    // The default stores the actor; nothing clears it.
    virtual void OnAddedToActor(Actor* actor);
    virtual void OnActorAddedToScene(Scene* scene);
    virtual void OnActorParentChanged();
    virtual void OnActorReset();
    virtual void OnActorEnabled();
    virtual void OnActorDisabled();
    virtual void OnActorDestroyed();
    virtual void OnRemovedFromScene(Scene* scene);
    virtual void OnRemovedFromActor();
    // Lower loads earlier; the default is 0.
    virtual int32_t GetDeserializePriority() const;
    virtual void LoadData(ISceneLookup& lookup, const serialization::Object& record);

    // The owning actor, or null. An actor that no shared pointer holds (one
    // on the stack, or one being destroyed) cannot be handed out: null, with
    // a log line.
    boost::shared_ptr<Actor> GetActor() const;
    Actor* GetActorPointer() const { return m_Actor; }

    // The first component of class T on the owning actor, or null (also when
    // this component has no actor).
    template <class T>
    component_ptr<T> GetComponent() const;

    // "<path:TypeName>", or "<(no actor):TypeName>".
    String GetDebugID() const;

    // The root type "Component": no parent, no create or deserialize function.
    static const ComponentType* Type();

private:
    friend class Actor;

    Actor* m_Actor;
    // Set when an actor's entry takes ownership. A component whose
    // OnAddedToActor keeps no actor is still refused by a second actor, whose
    // entry would delete it a second time.
    bool m_Owned = false;
};

}  // namespace componentsold
}  // namespace qx

#include "qx/componentsold/Actor.h"

namespace qx {
namespace componentsold {

template <class T>
component_ptr<T> Component::GetComponent() const
{
    if (!m_Actor)
        return component_ptr<T>();
    return component_ptr_cast<T>(m_Actor->GetComponent(T::Type()));
}

}  // namespace componentsold
}  // namespace qx

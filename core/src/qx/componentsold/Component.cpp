/*
 * Supplies the defaults a component class inherits: the hooks do nothing, except that attaching
 * stores a plain, non-owning actor pointer. GetActor and GetDebugID both work from that pointer,
 * so an OnAddedToActor override that skips this one leaves them without an actor.
 */
#include "qx/componentsold/Component.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/log/Guard.h"

namespace qx {
namespace componentsold {

Component::Component() : m_Actor(nullptr) {}

Component::~Component() = default;

void Component::AddRequiredComponents(Actor*) {}

void Component::OnAddedToActor(Actor* actor)
{
    m_Actor = actor;
}

void Component::OnActorAddedToScene(Scene*) {}

void Component::OnActorParentChanged() {}

void Component::OnActorReset() {}

void Component::OnActorEnabled() {}

void Component::OnActorDisabled() {}

void Component::OnActorDestroyed() {}

void Component::OnRemovedFromScene(Scene*) {}

void Component::OnRemovedFromActor() {}

int32_t Component::GetDeserializePriority() const
{
    // The loader sorts ascending, so a ResettableComponent at -2 loads before this 0; equal values
    // keep creation order.
    return 0;
}

void Component::LoadData(ISceneLookup&, const serialization::Object&) {}

boost::shared_ptr<Actor> Component::GetActor() const
{
    if (!m_Actor)
        return boost::shared_ptr<Actor>();
    // Joins the actor's existing ownership; a shared pointer built from the raw one would delete
    // the actor a second time.
    boost::shared_ptr<Actor> actor = m_Actor->weak_from_this().lock();
    QX_FAIL_COND_V(!actor, qx::log::warn, actor, "no shared pointer holds the actor " << m_Actor->GetPath());
    return actor;
}

String Component::GetDebugID() const
{
    // Type objects are gone after the ordered shutdown; a message written
    // that late still gets an identifier.
    const ComponentType* type = GetType();
    // With neither type nor actor the result is "<(no actor):>".
    const String typeName = type ? type->GetName() : String();
    String id(L"<");
    if (m_Actor) {
        // The plain pointer: naming the actor needs no share in it.
        id += m_Actor->GetPath();
    } else {
        id += L"(no actor)";
    }
    id += L':';
    id += typeName;
    id += L'>';
    return id;
}

const ComponentType* Component::Type()
{
    // The null parent ends IsOfType's walk up the ancestors.
    return DefineComponentType<Component>(L"Component", nullptr, nullptr, nullptr);
}

}  // namespace componentsold
}  // namespace qx

#pragma once
// The node of every scene: a named actor with a parent, children and an
// ordered list of components. The actor owns its components and children,
// passes life-cycle notifications to its components in a fixed order,
// propagates its active state down the tree and answers path and component
// lookups. Actors are always held by boost::shared_ptr.
//
// Names are stored lower-cased (ASCII A to Z only); FindChild lower-cases the
// name it is given the same way.

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {

class Component;
class ComponentType;
class Scene;

namespace m3g {
class GroupComponent;
class MeshComponent;
class NodeComponent;
}  // namespace m3g

namespace transforms {
class TransformComponent;
}

class Actor : public boost::enable_shared_from_this<Actor> {
public:
    using ActorPtr = boost::shared_ptr<Actor>;
    using ChildList = orvostl::vector<ActorPtr>;
    using ComponentList = orvostl::vector<owner_component_ptr>;

    Actor();
    explicit Actor(const String& name);
    ~Actor();

    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    const String& GetName() const { return m_Name; }
    // Empties the name and releases its storage, and fits the child list to
    // its size: for trees that nobody looks up by name any more.
    void ReleaseName()
    {
        String().swap(m_Name);
        m_Children.shrink_to_fit();
    }
    Actor* GetParent() const { return m_Parent; }
    Scene* GetScene() const { return m_Scene; }
    const ChildList& GetChildren() const { return m_Children; }
    const ComponentList& GetComponents() const { return m_Components; }
    // Active: enabled itself and below an active parent.
    bool IsEnabled() const { return m_Enabled && m_ParentEnabled; }
    bool IsSelfEnabled() const { return m_Enabled; }
    bool IsParentEnabled() const { return m_ParentEnabled; }

    transforms::TransformComponent* GetTransformComponent() const { return m_TransformComponent; }
    m3g::NodeComponent* GetNodeComponent() const { return m_NodeComponent; }
    m3g::GroupComponent* GetGroupComponent() const { return m_GroupComponent; }
    m3g::MeshComponent* GetMeshComponent() const { return m_MeshComponent; }

    // Tree. A null child, or this actor or one of its ancestors as child, is
    // refused with a log line (the tree would own itself).
    void AddChild(const ActorPtr& child);
    // Links the child and brings it into this actor's scene, nothing more
    // (the deserializer announces parent changes itself).
    void InternalAddChild(const ActorPtr& child);
    // An actor that is not a child is left alone.
    void RemoveChild(const ActorPtr& child);
    ActorPtr FindChild(const String& name) const;
    ActorPtr FindRelativeActor(const String& path) const;
    String GetPath() const;
    // Depth first, parent before children; the children of each actor are
    // those it has when fn has been called on it. An actor that no shared
    // pointer holds refuses, with a log line, before calling fn.
    void ForEachActor(const boost::function<void(const ActorPtr&)>& fn);

    // Components. A null component, or one that already knows an actor, is
    // refused with a log line: a second owning entry would delete it twice.
    // So is every component while no shared pointer holds the actor: its
    // handles to the component could not keep the actor alive.
    void AddComponent(const component_ptr<Component>& component);
    void InternalAddComponent(const component_ptr<Component>& component);
    bool RemoveComponent(Component* component);
    component_ptr<Component> GetComponent(const ComponentType* type) const;
    template <class T>
    component_ptr<T> FindComponent() const;
    // Appends every component of class T on actor and its descendants (this
    // actor itself takes no part).
    template <class T>
    void GetComponentsInChildren(const ActorPtr& actor, orvostl::vector<component_ptr<T>>& out) const;
    void NotifyComponentsParentChanged();

    // Enabled state.
    void SetEnabled(bool enabled);
    void SetParentEnabled(bool parentEnabled);

    // Tree-wide notifications.
    void OnAddedToScene(Scene* scene);
    void OnRemovingFromScene(Scene* scene);
    void OnReset();
    void OnDestroying();

    // Reserves room for count components (the deserializer knows how many a
    // record lists).
    void ReserveComponents(size_t count) { m_Components.reserve(count); }

private:
    // The bodies of InternalAddChild and InternalAddComponent; false when the
    // child or component was refused (null, or one that cannot be attached).
    bool InternalLinkChild(const ActorPtr& child);
    bool InternalAttachComponent(const component_ptr<Component>& component);
    // The four cached component pointers: set by the rule of
    // InternalAddComponent, cleared for a component that goes.
    void InternalUpdateComponentCaches(Component* component);
    void InternalClearComponentCaches(const Component* component);
    void InternalNotifyActiveChanged(bool active);
    // Calls fn on each component (each child) still attached, over a copy of
    // the list taken first; defined beside their only callers in Actor.cpp.
    template <class Fn>
    void InternalForEachComponent(Fn fn);
    template <class Fn>
    void InternalForEachChild(Fn fn);
    bool InternalHoldsComponent(const Component* component) const;
    bool InternalIsSelfOrAncestor(const Actor* actor) const;

    String m_Name;
    Scene* m_Scene;
    Actor* m_Parent;
    ComponentList m_Components;
    ChildList m_Children;
    m3g::MeshComponent* m_MeshComponent;
    m3g::GroupComponent* m_GroupComponent;
    m3g::NodeComponent* m_NodeComponent;
    transforms::TransformComponent* m_TransformComponent;
    bool m_Enabled;
    bool m_ParentEnabled;
};

template <class T>
component_ptr<T> Actor::FindComponent() const
{
    component_ptr<T> found = component_ptr_cast<T>(GetComponent(T::Type()));
    if (found)
        return found;
    for (const ActorPtr& child : m_Children) {
        found = child->FindComponent<T>();
        if (found)
            return found;
    }
    return component_ptr<T>();
}

template <class T>
void Actor::GetComponentsInChildren(const ActorPtr& actor, orvostl::vector<component_ptr<T>>& out) const
{
    if (!actor)
        return;
    for (const owner_component_ptr& entry : actor->m_Components) {
        component_ptr<T> handle = entry.Handle<T>();
        if (handle)
            out.push_back(handle);
    }
    for (const ActorPtr& child : actor->m_Children)
        GetComponentsInChildren<T>(child, out);
}

}  // namespace componentsold
}  // namespace qx

#include "qx/componentsold/Component.h"

#include "qx/componentsold/Actor.h"

#include <algorithm>
#include <utility>

#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"

namespace qx {
namespace componentsold {

namespace {

const wchar_t kUnnamedSegment[] = L"(unnamed)";

// The C library's lower-case mapping in the default ("C") locale: only the
// ASCII capitals change, so names compare the same whatever locale the
// process runs in.
wchar_t LowerCaseCharacter(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

String LowerCaseName(const String& name)
{
    String lowered(name);
    for (wchar_t& c : lowered)
        c = LowerCaseCharacter(c);
    return lowered;
}

// The first child whose name is LowerCaseName of the given characters,
// compared without making the lowered copy.
Actor::ActorPtr FindChildNamed(const Actor::ChildList& children, const wchar_t* name, size_t length)
{
    for (const Actor::ActorPtr& child : children) {
        const String& own = child->GetName();
        if (own.size() != length)
            continue;
        size_t i = 0;
        while (i < length && own[i] == LowerCaseCharacter(name[i]))
            ++i;
        if (i == length)
            return child;
    }
    return Actor::ActorPtr();
}

}  // namespace

Actor::Actor() : Actor(String()) {}

Actor::Actor(const String& name)
    : m_Name(LowerCaseName(name)),
      m_Scene(nullptr),
      m_Parent(nullptr),
      m_MeshComponent(nullptr),
      m_GroupComponent(nullptr),
      m_NodeComponent(nullptr),
      m_TransformComponent(nullptr),
      m_Enabled(true),
      m_ParentEnabled(true)
{
}

Actor::~Actor()
{
    // Each child subtree is retired with every notification of RemoveChild;
    // the children's own destructors repeat this one level further down, so
    // components deep in a tree hear of destruction more than once. Their
    // hooks are written to tolerate that.
    while (!m_Children.empty()) {
        ActorPtr child = m_Children.front();
        RemoveChild(child);
        // A child that a hook put straight back must not keep this loop going.
        if (!m_Children.empty() && m_Children.front() == child)
            m_Children.erase(m_Children.begin());
    }
    // Components go in list order and are told nothing more. The list and
    // the caches are emptied first, so a component whose destructor asks
    // this actor for a sibling finds none instead of a released entry.
    ComponentList components(std::move(m_Components));
    m_Components.clear();
    m_MeshComponent = nullptr;
    m_GroupComponent = nullptr;
    m_NodeComponent = nullptr;
    m_TransformComponent = nullptr;
    for (owner_component_ptr& entry : components)
        entry.component.reset();
}

// ---------------------------------------------------------------------------
// Tree

bool Actor::InternalIsSelfOrAncestor(const Actor* actor) const
{
    for (const Actor* a = this; a; a = a->m_Parent) {
        if (a == actor)
            return true;
    }
    return false;
}

void Actor::AddChild(const ActorPtr& child)
{
    // The caller's pointer may live in the old parent's child list, which
    // InternalAddChild changes.
    const ActorPtr keep = child;
    if (!InternalLinkChild(keep))
        return;
    keep->SetParentEnabled(IsEnabled());
    keep->NotifyComponentsParentChanged();
}

void Actor::InternalAddChild(const ActorPtr& child)
{
    InternalLinkChild(child);
}

bool Actor::InternalLinkChild(const ActorPtr& child)
{
    if (!child) {
        QX_LOG(qx::log::warn) << "Actor: cannot add a null child to " << GetPath() << "\n";
        return false;
    }
    // An actor below itself would own itself: the tree would never be freed
    // and every walk over it would loop.
    if (InternalIsSelfOrAncestor(child.get())) {
        QX_LOG(qx::log::warn) << "Actor: " << child->GetPath() << " cannot become a child of " << GetPath()
                              << ", which it contains\n";
        return false;
    }
    const ActorPtr keep = child;
    if (keep->m_Parent)
        keep->m_Parent->RemoveChild(keep);
    m_Children.push_back(keep);
    keep->m_Parent = this;
    if (m_Scene)
        keep->OnAddedToScene(m_Scene);
    return true;
}

void Actor::RemoveChild(const ActorPtr& child)
{
    if (!child)
        return;
    // Held here so the child lives through its notifications even when the
    // caller's pointer is the entry erased below.
    const ActorPtr keep = child;
    if (std::find(m_Children.begin(), m_Children.end(), keep) == m_Children.end())
        return;

    if (keep->m_Scene)
        keep->OnRemovingFromScene(keep->m_Scene);
    keep->m_ParentEnabled = true;
    keep->m_Parent = nullptr;
    keep->NotifyComponentsParentChanged();
    keep->OnDestroying();

    // Looked up again: the hooks above may have changed the list.
    ChildList::iterator it = std::find(m_Children.begin(), m_Children.end(), keep);
    if (it != m_Children.end())
        m_Children.erase(it);
}

Actor::ActorPtr Actor::FindChild(const String& name) const
{
    return FindChildNamed(m_Children, name.data(), name.size());
}

Actor::ActorPtr Actor::FindRelativeActor(const String& path) const
{
    // Walked segment by segment rather than recursively, so that a long
    // path of "." segments cannot exhaust the stack.
    ActorPtr current;
    const Actor* at = this;
    String::size_type start = 0;
    for (;;) {
        const String::size_type slash = path.find(L'/', start);
        const size_t length = (slash == String::npos ? path.size() : slash) - start;
        const wchar_t* head = path.data() + start;
        if (length == 2 && head[0] == L'.' && head[1] == L'.') {
            current = at->m_Parent ? at->m_Parent->weak_from_this().lock() : ActorPtr();
        } else if (length == 1 && head[0] == L'.') {
            current = boost::const_pointer_cast<Actor>(at->weak_from_this().lock());
        } else {
            current = FindChildNamed(at->m_Children, head, length);
        }
        if (!current || slash == String::npos)
            return current;
        at = current.get();
        start = slash + 1;
    }
}

String Actor::GetPath() const
{
    String segment = m_Name.empty() ? String(kUnnamedSegment) : m_Name;
    String path = m_Parent ? m_Parent->GetPath() : String();
    path += L'/';
    path += segment;
    return path;
}

void Actor::ForEachActor(const boost::function<void(const ActorPtr&)>& fn)
{
    const ActorPtr self = weak_from_this().lock();
    QX_FAIL_COND(!self, qx::log::warn, "no shared pointer holds the actor " << GetPath());
    fn(self);
    // A callback may add, remove or move actors; walking a copy keeps the
    // iteration valid and keeps the visited children alive.
    const ChildList children = m_Children;
    for (const ActorPtr& child : children)
        child->ForEachActor(fn);
}

// ---------------------------------------------------------------------------
// Components

void Actor::AddComponent(const component_ptr<Component>& component)
{
    if (!InternalAttachComponent(component))
        return;
    component->AddRequiredComponents(this);
}

void Actor::InternalAddComponent(const component_ptr<Component>& component)
{
    InternalAttachComponent(component);
}

bool Actor::InternalAttachComponent(const component_ptr<Component>& component)
{
    if (!component) {
        QX_LOG(qx::log::warn) << "Actor: cannot add a null component to " << GetPath() << "\n";
        return false;
    }
    // Taken before anything changes: an actor that is not held by a shared
    // pointer cannot hand out handles to its components.
    const ActorPtr self = weak_from_this().lock();
    QX_FAIL_COND_V(!self, qx::log::warn, false, "no shared pointer holds the actor " << GetPath());
    // A component that already has an actor is owned by that actor's entry;
    // a second owning entry would delete it twice.
    if (component->GetActorPointer() || component->m_Owned) {
        const ComponentType* type = component->GetType();
        // The other actor may be gone already, so it is not asked for its path.
        QX_LOG(qx::log::warn) << "Actor: a " << (type ? type->GetName() : String())
                              << " that already belongs to an actor is not added to " << GetPath() << "\n";
        return false;
    }
    for (const owner_component_ptr& entry : m_Components) {
        if (entry.component.get() == component.get()) {
            QX_LOG(qx::log::warn) << "Actor: component added twice to " << GetPath() << "\n";
            return false;
        }
    }

    InternalUpdateComponentCaches(component.get());

    owner_component_ptr entry;
    entry.component = boost::shared_ptr<Component>(component.get());
    component->m_Owned = true;
    entry.actor = self;
    m_Components.push_back(entry);
    component->OnAddedToActor(this);
    return true;
}

void Actor::InternalUpdateComponentCaches(Component* component)
{
    const ComponentType* type = component->GetType();
    // Meshes by type family, transforms and groups by exact type; node
    // components (a group or mesh among them) by class, whatever their type.
    if (type && type->IsOfType(m3g::MeshComponent::Type())) {
        m_MeshComponent = dynamic_cast<m3g::MeshComponent*>(component);
    } else if (type && type == transforms::TransformComponent::Type()) {
        m_TransformComponent = dynamic_cast<transforms::TransformComponent*>(component);
    } else if (type && type == m3g::GroupComponent::Type()) {
        m_GroupComponent = dynamic_cast<m3g::GroupComponent*>(component);
        m_NodeComponent = m_GroupComponent;
    }
    if (m3g::NodeComponent* node = dynamic_cast<m3g::NodeComponent*>(component))
        m_NodeComponent = node;
}

void Actor::InternalClearComponentCaches(const Component* component)
{
    if (m_TransformComponent && static_cast<Component*>(m_TransformComponent) == component)
        m_TransformComponent = nullptr;
    if (m_MeshComponent && static_cast<Component*>(m_MeshComponent) == component)
        m_MeshComponent = nullptr;
    if (m_GroupComponent && static_cast<Component*>(m_GroupComponent) == component)
        m_GroupComponent = nullptr;
    if (m_NodeComponent && static_cast<Component*>(m_NodeComponent) == component)
        m_NodeComponent = nullptr;
}

bool Actor::RemoveComponent(Component* component)
{
    if (!component)
        return false;
    ComponentList::iterator it = std::find_if(m_Components.begin(), m_Components.end(),
                                              [component](const owner_component_ptr& entry) {
                                                  return entry.component.get() == component;
                                              });
    if (it == m_Components.end())
        return false;

    // Held through its hooks and until the entry is gone.
    const boost::shared_ptr<Component> keep = it->component;
    if (m_Scene)
        keep->OnRemovedFromScene(m_Scene);
    keep->OnRemovedFromActor();
    InternalClearComponentCaches(component);

    it = std::find_if(m_Components.begin(), m_Components.end(), [component](const owner_component_ptr& entry) {
        return entry.component.get() == component;
    });
    if (it != m_Components.end())
        m_Components.erase(it);
    return true;
}

component_ptr<Component> Actor::GetComponent(const ComponentType* type) const
{
    for (const owner_component_ptr& entry : m_Components) {
        const ComponentType* own = entry.component->GetType();
        if (own && own->IsOfType(type))
            return component_ptr<Component>(entry.component.get(), entry.actor);
    }
    return component_ptr<Component>();
}

// Notifications walk a copy of the list: a hook may add or remove
// components and children, which must neither invalidate the walk nor free
// the object whose hook is running. What a hook has taken off the list is
// not told any more; what it has added is told by the operation that added
// it, not by this walk.
//
// Most actors have a few components and children: their copy is kept on
// the stack, and only a longer list is copied to the heap. Either copy lets
// its entries go in list order once the walk is done.

namespace {

constexpr size_t kActorWalkStackEntries = 8;

}  // namespace

template <class Fn>
void Actor::InternalForEachComponent(Fn fn)
{
    const size_t n = m_Components.size();
    if (n == 0)
        return;
    if (n > kActorWalkStackEntries) {
        orvostl::vector<boost::shared_ptr<Component>> snapshot;
        snapshot.reserve(n);
        for (const owner_component_ptr& entry : m_Components)
            snapshot.push_back(entry.component);
        for (const boost::shared_ptr<Component>& component : snapshot) {
            if (InternalHoldsComponent(component.get()))
                fn(*component);
        }
        return;
    }
    boost::shared_ptr<Component> snapshot[kActorWalkStackEntries];
    for (size_t i = 0; i < n; ++i)
        snapshot[i] = m_Components[i].component;
    for (size_t i = 0; i < n; ++i) {
        if (InternalHoldsComponent(snapshot[i].get()))
            fn(*snapshot[i]);
    }
    for (size_t i = 0; i < n; ++i)
        snapshot[i].reset();
}

template <class Fn>
void Actor::InternalForEachChild(Fn fn)
{
    const size_t n = m_Children.size();
    if (n == 0)
        return;
    if (n > kActorWalkStackEntries) {
        const ChildList snapshot = m_Children;
        for (const ActorPtr& child : snapshot) {
            if (child->m_Parent == this)
                fn(*child);
        }
        return;
    }
    ActorPtr snapshot[kActorWalkStackEntries];
    for (size_t i = 0; i < n; ++i)
        snapshot[i] = m_Children[i];
    for (size_t i = 0; i < n; ++i) {
        if (snapshot[i]->m_Parent == this)
            fn(*snapshot[i]);
    }
    for (size_t i = 0; i < n; ++i)
        snapshot[i].reset();
}

bool Actor::InternalHoldsComponent(const Component* component) const
{
    for (const owner_component_ptr& entry : m_Components) {
        if (entry.component.get() == component)
            return true;
    }
    return false;
}

void Actor::NotifyComponentsParentChanged()
{
    InternalForEachComponent([](Component& component) { component.OnActorParentChanged(); });
}

// ---------------------------------------------------------------------------
// Enabled state

void Actor::InternalNotifyActiveChanged(bool active)
{
    if (active)
        InternalForEachComponent([](Component& component) { component.OnActorEnabled(); });
    else
        InternalForEachComponent([](Component& component) { component.OnActorDisabled(); });
    InternalForEachChild([active](Actor& child) { child.SetParentEnabled(active); });
}

void Actor::SetEnabled(bool enabled)
{
    const bool wasActive = IsEnabled();
    m_Enabled = enabled;
    if (IsEnabled() != wasActive)
        InternalNotifyActiveChanged(IsEnabled());
}

void Actor::SetParentEnabled(bool parentEnabled)
{
    const bool wasActive = IsEnabled();
    m_ParentEnabled = parentEnabled;
    if (IsEnabled() != wasActive)
        InternalNotifyActiveChanged(IsEnabled());
}

// ---------------------------------------------------------------------------
// Tree-wide notifications: depth first, parents before children.

void Actor::OnAddedToScene(Scene* scene)
{
    m_Scene = scene;
    InternalForEachComponent([scene](Component& component) { component.OnActorAddedToScene(scene); });
    InternalForEachChild([scene](Actor& child) { child.OnAddedToScene(scene); });
}

void Actor::OnRemovingFromScene(Scene* scene)
{
    InternalForEachComponent([scene](Component& component) { component.OnRemovedFromScene(scene); });
    InternalForEachChild([scene](Actor& child) { child.OnRemovingFromScene(scene); });
    // Cleared last, so the whole subtree is told while every actor still
    // knows its scene.
    m_Scene = nullptr;
}

void Actor::OnReset()
{
    InternalForEachComponent([](Component& component) { component.OnActorReset(); });
    InternalForEachChild([](Actor& child) { child.OnReset(); });
}

void Actor::OnDestroying()
{
    InternalForEachComponent([](Component& component) { component.OnActorDestroyed(); });
    InternalForEachChild([](Actor& child) { child.OnDestroying(); });
}

}  // namespace componentsold
}  // namespace qx

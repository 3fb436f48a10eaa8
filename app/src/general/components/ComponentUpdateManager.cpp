#include "general/components/ComponentUpdateManager.h"

#include <algorithm>

#include "general/components/UpdateComponent.h"
#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace general {
namespace components {

using qx::componentsold::Actor;
using qx::componentsold::component_ptr;
using UpdateHandle = component_ptr<UpdateComponent>;

namespace {

qx::log::LogBuffer g_Warn("ComponentUpdateManager/warn", &qx::log::warn, true, false);

// Same component, and actor references that lead to the same actor or both
// to none.
bool SameEntry(const UpdateHandle& a, const UpdateHandle& b)
{
    return a.get() == b.get() && a.GetActorReference().lock() == b.GetActorReference().lock();
}

// The actor's own update components, then its children's and theirs,
// depth first.
orvostl::vector<UpdateHandle> CollectUpdateComponents(const boost::shared_ptr<Actor>& actor)
{
    orvostl::vector<UpdateHandle> found;
    if (actor)
        actor->GetComponentsInChildren<UpdateComponent>(actor, found);
    return found;
}

}  // namespace

// --- layer ------------------------------------------------------------------

void ComponentUpdateManager::ComponentLayer::RemoveComponent(const UpdateHandle& component)
{
    if (!component)
        return;
    for (size_t k = 0; k < m_Components.size(); ++k) {
        if (SameEntry(m_Components[k], component))
            InternalClearEntry(k);
    }
    InternalDropHoles();
}

void ComponentUpdateManager::ComponentLayer::InternalClearEntry(size_t index)
{
    UpdateHandle& entry = m_Components[index];
    if (!entry)
        return;
    if (m_Manager)
        m_Manager->InternalUnlink(entry.get());
    entry.reset();
    m_HasHoles = true;
}

void ComponentUpdateManager::ComponentLayer::InternalDropHoles()
{
    if (!m_HasHoles || (m_Manager && m_Manager->IsWalking()))
        return;
    m_Components.erase(std::remove(m_Components.begin(), m_Components.end(), nullptr), m_Components.end());
    m_HasHoles = false;
}

// --- manager ----------------------------------------------------------------

ComponentUpdateManager::ComponentUpdateManager()
{
    AddLayer(UpdateComponent::kDefaultLayerName, 0, kPerFrame);
}

ComponentUpdateManager::~ComponentUpdateManager()
{
    // The components stay as they are (no OnDeactivated); they only stop
    // pointing back here. Both lists, not the map: they hold every layer.
    for (const orvostl::vector<ComponentLayer*>* list : {&m_FixedLayers, &m_FrameLayers}) {
        for (ComponentLayer* layer : *list) {
            for (const UpdateHandle& entry : layer->m_Components) {
                if (entry)
                    InternalUnlink(entry.get());
            }
            delete layer;
        }
    }
    m_FixedLayers.clear();
    m_FrameLayers.clear();
    m_Layers.clear();
}

void ComponentUpdateManager::AddLayer(const qx::String& name, int32_t orderNumber, UpdateType kind)
{
    // A second layer of one name would take the name from the first while
    // the first went on ticking the components already in it.
    QX_FAIL_COND(m_Layers.count(name) != 0, g_Warn, "a layer named " << qx::StringToStdString(name) << " exists");
    ComponentLayer* layer = new ComponentLayer(orderNumber);
    layer->m_Manager = this;
    m_Layers[name] = layer;
    orvostl::vector<ComponentLayer*>& list = kind == kFixedStep ? m_FixedLayers : m_FrameLayers;
    const auto before = std::find_if(list.begin(), list.end(), [orderNumber](const ComponentLayer* other) {
        return other->m_OrderNumber < orderNumber;
    });
    list.insert(before, layer);
    ++m_LayerChanges;
}

void ComponentUpdateManager::AddActor(const boost::shared_ptr<Actor>& actor)
{
    for (const UpdateHandle& component : CollectUpdateComponents(actor)) {
        ComponentLayer* layer = GetLayer(component->GetLayerName());
        if (!layer) {
            QX_LOG(g_Warn) << "AddActor: " << qx::StringToStdString(component->GetDebugID())
                           << " names the layer \"" << qx::StringToStdString(component->GetLayerName())
                           << "\", which this manager does not have; it is not ticked\n";
            continue;
        }
        layer->m_Components.push_back(component);
        component->m_Managers.push_back(this);
    }
}

void ComponentUpdateManager::RemoveActor(const boost::shared_ptr<Actor>& actor)
{
    for (const UpdateHandle& component : CollectUpdateComponents(actor)) {
        if (ComponentLayer* layer = GetLayer(component->GetLayerName()))
            layer->RemoveComponent(component);
        // A component whose layer name changed since it was added still
        // stands in its old layer: find it there, or it would go on being
        // ticked after its actor left.
        if (std::find(component->m_Managers.begin(), component->m_Managers.end(), this) ==
            component->m_Managers.end())
            continue;
        for (const orvostl::vector<ComponentLayer*>* list : {&m_FixedLayers, &m_FrameLayers}) {
            for (ComponentLayer* layer : *list)
                layer->RemoveComponent(component);
        }
    }
}

void ComponentUpdateManager::Activate()
{
    const auto activate = [](const UpdateHandle& entry) {
        // The entry's actor reference, not the plain pointer alone: a
        // component may outlive the actor it was added with.
        const boost::shared_ptr<Actor> actor = entry.GetActorReference().lock();
        UpdateComponent* component = entry.get();
        if (actor && actor.get() == component->GetActorPointer() && actor->IsEnabled())
            component->Activate();
    };
    InternalWalk(m_FixedLayers, activate);
    InternalWalk(m_FrameLayers, activate);
}

void ComponentUpdateManager::FrameUpdate(const qx::Timestep& step)
{
    InternalWalk(m_FrameLayers, [&step](const UpdateHandle& entry) {
        UpdateComponent* component = entry.get();
        if (component->m_Active)
            component->Update(step);
    });
}

void ComponentUpdateManager::FixedUpdate(const qx::Timestep& step)
{
    InternalWalk(m_FixedLayers, [&step](const UpdateHandle& entry) {
        UpdateComponent* component = entry.get();
        if (component->m_Active)
            component->Update(step);
    });
}

ComponentUpdateManager::ComponentLayer* ComponentUpdateManager::GetLayer(const qx::String& name) const
{
    const auto found = m_Layers.find(name);
    return found == m_Layers.end() ? nullptr : found->second;
}

void ComponentUpdateManager::InternalForget(UpdateComponent* component)
{
    for (const orvostl::vector<ComponentLayer*>* list : {&m_FixedLayers, &m_FrameLayers}) {
        for (ComponentLayer* layer : *list) {
            for (size_t k = 0; k < layer->m_Components.size(); ++k) {
                if (layer->m_Components[k].get() == component)
                    layer->InternalClearEntry(k);
            }
            layer->InternalDropHoles();
        }
    }
}

template <class Visit>
void ComponentUpdateManager::InternalWalk(const orvostl::vector<ComponentLayer*>& layers, Visit visit)
{
    // Positions and lengths are read again after every call: a call may
    // append components, add layers or remove entries (which only leaves
    // holes while a walk runs). A new layer may land before the one being
    // walked, so the walk then starts over and passes the stamped layers by.
    const uint32_t stamp = ++m_WalkSerial;
    ++m_WalkDepth;
    uint32_t layerChanges = m_LayerChanges;
    size_t i = 0;
    while (i < layers.size()) {
        ComponentLayer* layer = layers[i];
        if (layer->m_WalkStamp != stamp) {
            layer->m_WalkStamp = stamp;
            // The entry is handed over by reference, not copied (no reference
            // counting per component and frame): the visitor reads what it
            // needs before its call, which may grow the list and move it.
            for (size_t k = 0; k < layer->m_Components.size(); ++k) {
                if (layer->m_Components[k])
                    visit(layer->m_Components[k]);
            }
        }
        if (layerChanges != m_LayerChanges) {
            layerChanges = m_LayerChanges;
            i = 0;
        } else {
            ++i;
        }
    }
    if (--m_WalkDepth == 0)
        InternalCompact();
}

void ComponentUpdateManager::InternalCompact()
{
    for (const orvostl::vector<ComponentLayer*>* list : {&m_FixedLayers, &m_FrameLayers}) {
        for (ComponentLayer* layer : *list)
            layer->InternalDropHoles();
    }
}

void ComponentUpdateManager::InternalUnlink(UpdateComponent* component)
{
    orvostl::vector<ComponentUpdateManager*>& managers = component->m_Managers;
    const auto found = std::find(managers.begin(), managers.end(), this);
    if (found != managers.end())
        managers.erase(found);
}

}  // namespace components
}  // namespace general

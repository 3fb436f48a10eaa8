#include "qx/componentsold/SceneDeserializer.h"

#include <algorithm>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneLookup.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Struct.h"

namespace qx {
namespace componentsold {

namespace {

// The record type a scene file's root "asset" object must have; prefab
// files are not checked.
const wchar_t kSceneAssetType[] = L"Asset";

String ReadString(const serialization::Object& record, const wchar_t* key)
{
    return record.Get<String>(key, String());
}

String RecordTypeName(const serialization::Object& record)
{
    return record.IsNull() ? String() : record.GetStruct().GetName();
}

}  // namespace

bool CompareComponents(const SceneDeserializer::DeferredComponent& a, const SceneDeserializer::DeferredComponent& b)
{
    return a.priority < b.priority;
}

SceneDeserializer* SceneDeserializer::NewInstance(const String& path, qx::m3g::ObjectCache& cache)
{
    DatabasePtr database(new serialization::Database(path, false));
    // The database has said why already.
    if (!database->IsValid())
        return nullptr;
    const serialization::Object asset = database->GetRoot().Get<serialization::Object>(L"asset");
    const String type = RecordTypeName(asset);
    if (type != kSceneAssetType) {
        QX_LOG(qx::log::warn) << "SceneDeserializer: " << path << " is not a scene (asset record type \"" << type
                              << "\")\n";
        return nullptr;
    }
    return new SceneDeserializer(database, cache);
}

SceneDeserializer::SceneDeserializer(DatabasePtr database, qx::m3g::ObjectCache& cache)
    : m_Database(database), m_AssetCollection(cache), m_Scene(new Scene())
{
    if (m_Database)
        m_Asset = m_Database->GetRoot().Get<serialization::Object>(L"asset");
}

SceneDeserializer::SceneDeserializer(const serialization::Object& asset, qx::m3g::ObjectCache& cache)
    : m_AssetCollection(cache), m_Asset(asset)
{
}

SceneDeserializer::~SceneDeserializer()
{
    // Components were told everything they will be told; what is left is
    // plain ownership, released entries first and the file's bytes last.
    m_DeferredComponents.clear();
    m_RootActors.clear();
    m_Scene.reset();
    m_CurrentActor.reset();
}

boost::shared_ptr<Scene> SceneDeserializer::Deserialize()
{
    DeserializeRootActors();
    InternalDeserializeDeferred();
    for (const ActorPtr& root : m_RootActors)
        NotifyActorComponents(root);
    // The actors enter the scene only now, so that every component hears of
    // the scene with its data loaded and its required components in place.
    if (m_Scene) {
        for (const ActorPtr& root : m_RootActors)
            m_Scene->AddRootActor(root);
    }
    return m_Scene;
}

SceneDeserializer::ActorPtr SceneDeserializer::DeserializePrefab(const String& path, const String& prefabName,
                                                                 qx::m3g::ObjectCache& cache,
                                                                 const AssetCollection::AssetFilter& filter)
{
    return InternalDeserializePrefab(path, prefabName, PrefabTarget{nullptr, nullptr}, cache, filter);
}

SceneDeserializer::ActorPtr SceneDeserializer::DeserializePrefab(const String& path, const String& prefabName,
                                                                 const ActorPtr& parent, qx::m3g::ObjectCache& cache,
                                                                 const AssetCollection::AssetFilter& filter)
{
    return InternalDeserializePrefab(path, prefabName, PrefabTarget{parent.get(), nullptr}, cache, filter);
}

SceneDeserializer::ActorPtr SceneDeserializer::DeserializePrefab(const String& path, const String& prefabName,
                                                                 const boost::shared_ptr<Scene>& scene,
                                                                 qx::m3g::ObjectCache& cache,
                                                                 const AssetCollection::AssetFilter& filter)
{
    return InternalDeserializePrefab(path, prefabName, PrefabTarget{nullptr, scene.get()}, cache, filter);
}

SceneDeserializer::ActorPtr SceneDeserializer::InternalDeserializePrefab(const String& path, const String& prefabName,
                                                                         const PrefabTarget& target,
                                                                         qx::m3g::ObjectCache& cache,
                                                                         const AssetCollection::AssetFilter& filter)
{
    // The database lives for this call only: components copy what they need
    // from their records while they load. Declared before the loader so that
    // it outlives it.
    serialization::Database database(path, false);
    if (!database.IsValid())
        return ActorPtr();
    SceneDeserializer loader(database.GetRoot().Get<serialization::Object>(L"asset"), cache);
    if (filter)
        loader.m_AssetCollection.SetAssetFilter(filter);

    const ActorPtr instance = loader.DeserializePrefabActor(prefabName);
    if (!instance)
        return ActorPtr();
    loader.InternalDeserializeDeferred();
    loader.NotifyActorComponents(instance);
    // Attached last: until now the instance was the loader's only root, so
    // no path of the prefab could reach the actors it joins.
    if (target.parent)
        target.parent->AddChild(instance);
    else if (target.scene)
        target.scene->AddRootActor(instance);
    return instance;
}

AssetCollection& SceneDeserializer::GetAssetCollection()
{
    return m_AssetCollection;
}

component_ptr<Component> SceneDeserializer::FindComponent(const String& path, const ComponentType* type)
{
    const ActorPtr actor = SceneLookup::FindActor(path, m_RootActors, m_CurrentActor);
    if (!actor)
        return component_ptr<Component>();
    return actor->GetComponent(type);
}

void SceneDeserializer::DeserializeRootActors()
{
    const serialization::Array actors =
        m_Asset.Get<serialization::Object>(L"data").Get<serialization::Array>(L"actors");
    const int count = actors.Size();
    for (int i = 0; i < count; ++i)
        m_RootActors.push_back(DeserializeActor(actors.Get<serialization::Object>(i)));
}

SceneDeserializer::ActorPtr SceneDeserializer::DeserializeActor(const serialization::Object& record)
{
    return InternalDeserializeActor(record, 0);
}

SceneDeserializer::ActorPtr SceneDeserializer::InternalDeserializeActor(const serialization::Object& record, int depth)
{
    m_RecordChain.push_back(record);
    const String name = ReadString(record, L"name");
    // "prefab" names the template the actor was made from; loading does
    // not depend on it.
    const ActorPtr actor(new Actor(name));

    // Children first: their components are deferred before their parent's.
    const serialization::Array children = record.Get<serialization::Array>(L"children");
    const int childCount = children.Size();
    for (int i = 0; i < childCount; ++i) {
        const serialization::Object child = children.Get<serialization::Object>(i);
        if (InternalEnterRecord(child, depth + 1))
            actor->InternalAddChild(InternalDeserializeActor(child, depth + 1));
    }

    const serialization::Array components = record.Get<serialization::Array>(L"components");
    // The count comes from the file: the list grows as components are
    // made rather than being reserved by it.
    const int componentCount = components.Size();
    const boost::weak_ptr<Actor> owner(actor);
    for (int i = 0; i < componentCount; ++i) {
        const serialization::Object data = components.Get<serialization::Object>(i);
        const component_ptr<Component> created = CreateComponent(data);
        if (!created)
            continue;
        actor->InternalAddComponent(created);
        DeferredComponent entry;
        entry.actor = actor;
        entry.component = component_ptr<Component>(created.get(), owner);
        entry.data = data;
        entry.priority = created->GetDeserializePriority();
        m_DeferredComponents.push_back(entry);
    }
    InternalLeaveRecord();
    return actor;
}

SceneDeserializer::ActorPtr SceneDeserializer::DeserializePrefabActor(const String& prefabName)
{
    // Only the top-level prefabs are candidates; nested prefab records are
    // parts of their prefab.
    const serialization::Array prefabs = m_Asset.Get<serialization::Array>(L"children");
    const int count = prefabs.Size();
    for (int i = 0; i < count; ++i) {
        const serialization::Object prefab = prefabs.Get<serialization::Object>(i);
        if (ReadString(prefab, L"name") != prefabName)
            continue;
        const ActorPtr instance = DeserializePrefabActorAsset(prefab);
        m_RootActors.push_back(instance);
        return instance;
    }
    return ActorPtr();
}

SceneDeserializer::ActorPtr SceneDeserializer::DeserializePrefabActorAsset(const serialization::Object& prefab)
{
    return InternalDeserializePrefabActorAsset(prefab, 0);
}

SceneDeserializer::ActorPtr SceneDeserializer::InternalDeserializePrefabActorAsset(const serialization::Object& prefab,
                                                                                   int depth)
{
    m_RecordChain.push_back(prefab);
    const serialization::Object data = prefab.Get<serialization::Object>(L"data");
    const ActorPtr actor =
        InternalEnterRecord(data, depth + 1) ? InternalDeserializeActor(data, depth + 1) : ActorPtr(new Actor());

    const serialization::Array nested = prefab.Get<serialization::Array>(L"children");
    const int count = nested.Size();
    for (int i = 0; i < count; ++i) {
        const serialization::Object child = nested.Get<serialization::Object>(i);
        if (InternalEnterRecord(child, depth + 1))
            actor->AddChild(InternalDeserializePrefabActorAsset(child, depth + 1));
    }
    InternalLeaveRecord();
    return actor;
}

bool SceneDeserializer::InternalEnterRecord(const serialization::Object& record, int depth)
{
    // Records refer to each other by index, so damaged data can nest without
    // end; such levels are left out rather than followed into the stack's end.
    if (depth > kMaxActorDepth) {
        QX_LOG(qx::log::warn) << "SceneDeserializer: actors nested deeper than " << kMaxActorDepth
                              << " levels; the deeper ones are left out\n";
        return false;
    }
    if (!record.IsNull() && std::find(m_RecordChain.begin(), m_RecordChain.end(), record) != m_RecordChain.end()) {
        QX_LOG(qx::log::warn) << "SceneDeserializer: actor record " << record.GetObjectIndex()
                              << " contains itself; the repeat is left out\n";
        return false;
    }
    return true;
}

component_ptr<Component> SceneDeserializer::CreateComponent(const serialization::Object& record)
{
    const ComponentType* type = ComponentType::GetComponentType(RecordTypeName(record));
    if (!type)
        return component_ptr<Component>();
    return type->Create();
}

bool SceneDeserializer::DeserializeComponent(const component_ptr<Component>& component, const ActorPtr& actor,
                                             const serialization::Object& record)
{
    const ComponentType* type = ComponentType::GetComponentType(RecordTypeName(record));
    m_CurrentActor = actor;
    if (type)
        type->Deserialize(component, record, *this);
    return true;
}

void SceneDeserializer::InternalDeserializeDeferred()
{
    // Equal priorities keep their creation order (post-order, file order
    // among siblings), which makes loads repeatable.
    std::stable_sort(m_DeferredComponents.begin(), m_DeferredComponents.end(), CompareComponents);
    for (size_t i = 0; i < m_DeferredComponents.size(); ++i) {
        const DeferredComponent entry = m_DeferredComponents[i];
        DeserializeComponent(entry.component, entry.actor, entry.data);
    }
}

void SceneDeserializer::NotifyActorComponents(const ActorPtr& actor)
{
    if (!actor)
        return;
    // A copy: a component's AddRequiredComponents may change the children.
    const Actor::ChildList children = actor->GetChildren();
    for (const ActorPtr& child : children)
        NotifyActorComponents(child);

    // Each component, including those added by these very calls, is offered
    // exactly once. The list may grow (and move) during a call, so it is
    // scanned afresh from the start each time.
    orvostl::vector<Component*> offered;
    offered.reserve(actor->GetComponents().size());
    for (;;) {
        Component* next = nullptr;
        for (const owner_component_ptr& entry : actor->GetComponents()) {
            Component* candidate = entry.component.get();
            if (std::find(offered.begin(), offered.end(), candidate) == offered.end()) {
                next = candidate;
                break;
            }
        }
        if (!next)
            break;
        offered.push_back(next);
        next->AddRequiredComponents(actor.get());
    }
    actor->NotifyComponentsParentChanged();
}

}  // namespace componentsold
}  // namespace qx

#pragma once
// Turns a scene or prefab database (".sb") into trees of actors carrying
// components. Loading runs in passes so that components can refer to each
// other by actor path while they load:
//   1. every actor and component of the file is created and attached;
//   2. each component loads its record, lower deserialize priority first;
//   3. each actor, children before parents, offers its components
//      AddRequiredComponents and announces its parent change;
//   4. only then are the actors handed to a scene or a parent.
// During pass 2 the deserializer is the components' scene lookup: paths
// resolve against the actors of the file being loaded (for a prefab, the
// instance alone) and the actor whose component is loading.
//
// One thread uses a deserializer and what it builds until the result is
// handed over; 3D objects come through the shared object cache, which locks
// for itself.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"

namespace qx {

namespace m3g {
class ObjectCache;
}
namespace serialization {
class Database;
}

namespace componentsold {

class Scene;

class SceneDeserializer : public ISceneLookup {
public:
    using ActorPtr = boost::shared_ptr<Actor>;
    using ActorList = orvostl::vector<ActorPtr>;
    using DatabasePtr = boost::shared_ptr<serialization::Database>;

    // One created component waiting for its data.
    struct DeferredComponent {
        ActorPtr actor;
        component_ptr<Component> component;
        serialization::Object data;
        // GetDeserializePriority when the entry was made.
        int32_t priority;
    };

    // Actor records nest no deeper than this; deeper data is damaged (or a
    // record that contains itself) and its lower levels are left out.
    static constexpr int kMaxActorDepth = 256;

    // The scene database at the path, or null when it does not load or its
    // root "asset" record is not of type "Asset". Owned by the caller.
    static SceneDeserializer* NewInstance(const String& path, qx::m3g::ObjectCache& cache);

    // Keeps the database alive for as long as the deserializer lives and
    // makes a new empty scene for Deserialize to fill.
    SceneDeserializer(DatabasePtr database, qx::m3g::ObjectCache& cache);
    ~SceneDeserializer();

    SceneDeserializer(const SceneDeserializer&) = delete;
    SceneDeserializer& operator=(const SceneDeserializer&) = delete;

    // Builds the whole scene; call once. The deserializer keeps the scene,
    // the root list and the current actor for later lookups.
    boost::shared_ptr<Scene> Deserialize();

    // One instance of the named prefab of the file (names compared exactly),
    // attached to nothing, under parent, or as a root of scene. Null, and
    // nothing attached, when the file does not load or has no such prefab.
    // The filter, when not empty, redirects the file's 3D object requests.
    static ActorPtr DeserializePrefab(const String& path, const String& prefabName, qx::m3g::ObjectCache& cache,
                                      const AssetCollection::AssetFilter& filter);
    static ActorPtr DeserializePrefab(const String& path, const String& prefabName, const ActorPtr& parent,
                                      qx::m3g::ObjectCache& cache, const AssetCollection::AssetFilter& filter);
    static ActorPtr DeserializePrefab(const String& path, const String& prefabName,
                                      const boost::shared_ptr<Scene>& scene, qx::m3g::ObjectCache& cache,
                                      const AssetCollection::AssetFilter& filter);

    AssetCollection& GetAssetCollection() override;
    component_ptr<Component> FindComponent(const String& path, const ComponentType* type) override;
    using ISceneLookup::FindComponent;

    const boost::shared_ptr<Scene>& GetScene() const { return m_Scene; }
    const ActorList& GetRootActors() const { return m_RootActors; }
    const ActorPtr& GetCurrentActor() const { return m_CurrentActor; }
    const orvostl::vector<DeferredComponent>& GetDeferredComponents() const { return m_DeferredComponents; }

    // The passes, public so that each can be driven alone.
    void DeserializeRootActors();
    ActorPtr DeserializeActor(const serialization::Object& record);
    ActorPtr DeserializePrefabActor(const String& prefabName);
    ActorPtr DeserializePrefabActorAsset(const serialization::Object& prefab);
    component_ptr<Component> CreateComponent(const serialization::Object& record);
    bool DeserializeComponent(const component_ptr<Component>& component, const ActorPtr& actor,
                              const serialization::Object& record);
    void NotifyActorComponents(const ActorPtr& actor);

private:
    // The temporary deserializer of a prefab load: over the file's "asset"
    // object, without a scene and without holding the database.
    SceneDeserializer(const serialization::Object& asset, qx::m3g::ObjectCache& cache);

    // Where a prefab instance goes once it is built.
    struct PrefabTarget {
        Actor* parent;
        Scene* scene;
    };
    static ActorPtr InternalDeserializePrefab(const String& path, const String& prefabName, const PrefabTarget& target,
                                              qx::m3g::ObjectCache& cache, const AssetCollection::AssetFilter& filter);
    // Pass 2: sorts the deferred entries and loads each one's data.
    void InternalDeserializeDeferred();
    ActorPtr InternalDeserializeActor(const serialization::Object& record, int depth);
    ActorPtr InternalDeserializePrefabActorAsset(const serialization::Object& prefab, int depth);
    // False (with a log line) when the record is too deep or is one of its
    // own ancestors; otherwise it is pushed on the ancestor chain.
    bool InternalEnterRecord(const serialization::Object& record, int depth);
    void InternalLeaveRecord() { m_RecordChain.pop_back(); }

    // First, so that it goes last: the destructor releases everything else
    // before the database.
    DatabasePtr m_Database;
    orvostl::vector<DeferredComponent> m_DeferredComponents;
    AssetCollection m_AssetCollection;
    boost::shared_ptr<Scene> m_Scene;
    serialization::Object m_Asset;
    ActorList m_RootActors;
    ActorPtr m_CurrentActor;
    // The records being built, outermost first.
    orvostl::vector<serialization::Object> m_RecordChain;
};

// Orders deferred components by ascending deserialize priority.
bool CompareComponents(const SceneDeserializer::DeferredComponent& a, const SceneDeserializer::DeferredComponent& b);

}  // namespace componentsold
}  // namespace qx

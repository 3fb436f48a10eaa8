/*
 * Turns the names in a content list into loaded description prefabs. A name becomes a path,
 * LoadContentPrefab instantiates the file's "root" actor and picks the wanted component from it,
 * and LoadEventContent also writes the path and id into an event. Loading nests, since a loaded
 * description may load its own children through here, so a chain kept per thread records the files
 * in progress and refuses one that is already on it.
 */
#include "zarn/gamedata/ContentPrefab.h"

#include <algorithm>

#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/description/RaceDescriptionComponent.h"

namespace zarn {
namespace gamedata {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

// The files whose prefab this thread is instantiating, outermost first.
thread_local orvostl::vector<qx::String> t_LoadChain;

// Keeps a path on the chain for exactly as long as the object lives, so every way out of the load,
// an exception included, takes it off again. The same file can therefore be loaded again later;
// only a nested load of it is refused.
class ChainEntry {
public:
    explicit ChainEntry(const qx::String& path) { t_LoadChain.push_back(path); }
    ~ChainEntry() { t_LoadChain.pop_back(); }
    // A copy would pop the chain a second time and remove an outer file's entry.
    ChainEntry(const ChainEntry&) = delete;
    ChainEntry& operator=(const ChainEntry&) = delete;
};

cs::SceneDeserializer::ActorPtr InstantiateRoot(const qx::String& path)
{
    // The shared cache is used when there is one; otherwise a cache made for this single call
    // serves and is destroyed on return.
    if (qx::m3g::ObjectCache* cache = m3g::Loader::GetDefaultObjectCache())
        return cs::SceneDeserializer::DeserializePrefab(path, L"root", *cache, cs::AssetCollection::AssetFilter());
    qx::m3g::ObjectCache temporary;
    return cs::SceneDeserializer::DeserializePrefab(path, L"root", temporary, cs::AssetCollection::AssetFilter());
}

}  // namespace

qx::log::LogBuffer& ContentWarn()
{
    static qx::log::LogBuffer channel("gamedata/warn", &qx::log::warn, true, false);
    return channel;
}

orvostl::vector<qx::String> ReadContentFilenames(const sb::Array& list)
{
    orvostl::vector<qx::String> names;
    const int count = list.Size();
    // A negative count must not reach the cast, which would turn it into an enormous size.
    names.reserve(count > 0 ? static_cast<size_t>(count) : 0u);
    for (int i = 0; i < count; ++i)
        names.push_back(list.Get<sb::Object>(i).Get<qx::String>(L"Filename", qx::String()));
    return names;
}

qx::String ContentPrefabPath(const wchar_t* folder, const qx::String& name)
{
    qx::String path(L"/published/");
    path += folder;
    path += L"/";
    path += name;
    path += L".prefabs.sb";
    return path;
}

LoadedContent LoadContentPrefab(const qx::String& path, const cs::ComponentType* type)
{
    // Must run before the path is put on the chain, or every file would find itself there. If A
    // lists B and B lists A, the chain is {A, B} when A comes up again, and the line logged says 2
    // files.
    if (std::find(t_LoadChain.begin(), t_LoadChain.end(), path) != t_LoadChain.end()) {
        QX_LOG(ContentWarn()) << "content: " << path << " lists itself (through " << t_LoadChain.size()
                              << " files); left out\n";
        return LoadedContent();
    }
    // The start-up task asked to stop (the run ends) reads no further
    // file: the content it would complete is never shown.
    const qx::m3g::ObjectCache* cache = m3g::Loader::GetDefaultObjectCache();
    if (cache && cache->IsLoadStopRequested())
        return LoadedContent();
    // Has to be in place before InstantiateRoot, because the children are loaded while that call
    // runs.
    ChainEntry entry(path);
    LoadedContent loaded;
    loaded.actor = InstantiateRoot(path);
    if (!loaded.actor) {
        QX_LOG(ContentWarn()) << "content: " << path << " has no prefab \"root\"; left out\n";
        return LoadedContent();
    }
    loaded.component = loaded.actor->GetComponent(type);
    if (!loaded.component) {
        QX_LOG(ContentWarn()) << "content: the root actor of " << path << " carries no " << type->GetName()
                              << "; left out\n";
        // A fresh empty result is returned instead of loaded, so the actor is let go and no caller
        // sees an actor without its description.
        return LoadedContent();
    }
    return loaded;
}

ContentItem<event::description::RaceDescriptionComponent> LoadEventContent(const qx::String& name)
{
    using event::description::RaceDescriptionComponent;
    const qx::String path = ContentPrefabPath(L"event", name);
    const LoadedContent loaded = LoadContentPrefab(path, RaceDescriptionComponent::Type());
    const ContentItem<RaceDescriptionComponent> item{loaded.actor,
                                                     cs::component_ptr_cast<RaceDescriptionComponent>(loaded.component)};
    // The item counts as true only if the cast gave a description, so the setters never run on
    // null. The event keeps the full path as its file name, but the bare list name as its id.
    if (item) {
        item.description->SetEventPrefabFilename(path);
        item.description->SetEventID(name);
    }
    return item;
}

}  // namespace gamedata
}  // namespace zarn

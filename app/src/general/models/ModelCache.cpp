// Where a model's node tree comes from: a reusable instance of the model
// cache, or a private copy of the file's first root made afresh.

#include <algorithm>

#include "general/models/Model.h"
#include "general/models/ModelInternal.h"
#include "general/nodetree/M3GVisitor.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Mesh.h"

orvostl::hash_map<qx::String, boost::shared_ptr<Model::CacheNodeEntry>, qx::StringHash> Model::s_CachedModels;

namespace {

midp::ReferenceCountedPointer<m3g::Node> DuplicateNode(const m3g::Object3D& source)
{
    // Held as an object first: a copy that is no node must still be freed.
    midp::ReferenceCountedPointer<m3g::Object3D> copy(source.Duplicate(nullptr));
    return midp::ReferenceCountedPointer<m3g::Node>(dynamic_cast<m3g::Node*>(copy.get()));
}

m3g::Mesh* FindMergedMesh(m3g::Node& node)
{
    M3GVisitorFindNode visitor(Model::kMergedMeshName);
    M3GVisitor::Apply(visitor, node, false, false);
    return dynamic_cast<m3g::Mesh*>(visitor.GetFound());
}

// The copy shares its animation tracks and controllers with its source and
// with every other copy: one model's player would set the weights and
// positions of all of them. (Its appearances are its own already: a
// submesh's copy copies its appearance.)
void OwnAnimation(m3g::Node& node)
{
    Model::DuplicateAnimationTracks(node);
}

}  // namespace

midp::ReferenceCountedPointer<m3g::Node> Model::LoadNodeCached(const qx::String& fullPath, bool reserve)
{
    qx::ThreadLockGuard guard(modelinternal::StaticsLock());
    const boost::shared_ptr<CachedNode> instance = LoadNodeFromCache(fullPath, reserve);
    if (!instance || !instance->node)
        return midp::ReferenceCountedPointer<m3g::Node>();
    if (!reserve)
        return DuplicateNode(*instance->node);
    // A reserved instance is this model's alone until Unload frees it, so
    // its node is used as it is.
    m_Reserved = instance;
    instance->inUse = true;
    m_Names = instance->names;
    return instance->node;
}

midp::ReferenceCountedPointer<m3g::Node> Model::LoadNodeUncached(const qx::String& fullPath)
{
    // Read without the statics lock (see StaticsLock).
    const qx::m3g::ObjectCache::ObjectList objects = modelinternal::GetFileObjects(fullPath);
    if (objects.empty() || !objects[0]) {
        QX_LOG(modellog::perfHi) << "Model: no objects in " << fullPath << "\n";
        return midp::ReferenceCountedPointer<m3g::Node>();
    }
    qx::ThreadLockGuard guard(modelinternal::StaticsLock());
    midp::ReferenceCountedPointer<m3g::Node> node = DuplicateNode(*objects[0]);
    if (!node) {
        QX_LOG(modellog::perfHi) << "Model: the first object of " << fullPath << " is not a node\n";
        return node;
    }
    CleanNode(node.get());
    OwnAnimation(*node);
    return node;
}

boost::shared_ptr<Model::CachedNode> Model::LoadNodeFromCache(const qx::String& fullPath, bool reserve)
{
    qx::ThreadLockGuard guard(modelinternal::StaticsLock());
    if (s_CachedModels.empty())
        return boost::shared_ptr<CachedNode>();
    const auto found = s_CachedModels.find(fullPath);
    if (found == s_CachedModels.end() || !found->second)
        return boost::shared_ptr<CachedNode>();
    const boost::shared_ptr<CacheNodeEntry>& entry = found->second;
    if (!reserve)
        return entry->master;
    for (const boost::shared_ptr<CachedNode>& instance : entry->instances) {
        if (instance && !instance->inUse) {
            CacheRestore(entry, instance);
            return instance;
        }
    }
    const boost::shared_ptr<CachedNode> created = CacheCreateNode(entry);
    if (created)
        entry->instances.push_back(created);
    return created;
}

void Model::CacheRestore(const boost::shared_ptr<CacheNodeEntry>& entry, const boost::shared_ptr<CachedNode>& instance)
{
    if (!entry || !instance || !instance->node)
        return;
    if ((entry->flags & kCacheKeepAppearances) != 0 || !entry->mergedAppearance)
        return;
    qx::ThreadLockGuard guard(modelinternal::StaticsLock());
    m3g::Mesh* merged = FindMergedMesh(*instance->node);
    if (!merged)
        return;
    for (int i = 0; i < merged->GetSubmeshCount(); ++i)
        merged->SetAppearance(i, entry->mergedAppearance.get());
}

boost::shared_ptr<Model::CachedNode> Model::CacheCreateNode(const boost::shared_ptr<CacheNodeEntry>& entry)
{
    if (!entry || !entry->master || !entry->master->node) {
        QX_LOG(modellog::perfHi) << "Model: a cache entry without a master node gives no instance\n";
        return boost::shared_ptr<CachedNode>();
    }
    qx::ThreadLockGuard guard(modelinternal::StaticsLock());
    midp::ReferenceCountedPointer<m3g::Node> node = DuplicateNode(*entry->master->node);
    if (!node)
        return boost::shared_ptr<CachedNode>();
    if ((entry->flags & kCacheMergeSkinnedMeshes) != 0) {
        orvostl::vector<qx::String> names = MergeSkinnedMeshes(*node);
        if (entry->names.empty())
            entry->names = names;
        if ((entry->flags & kCacheKeepAppearances) == 0) {
            m3g::Mesh* merged = FindMergedMesh(*node);
            if (merged && merged->GetSubmeshCount() > 0 && merged->GetAppearance(0) != entry->mergedAppearance.get())
                entry->mergedAppearance = dynamic_cast<m3g::Appearance*>(merged->GetAppearance(0));
        }
    }
    OwnAnimation(*node);
    boost::shared_ptr<CachedNode> instance(new CachedNode());
    instance->inUse = false;
    instance->node = node;
    instance->names = entry->names;
    return instance;
}

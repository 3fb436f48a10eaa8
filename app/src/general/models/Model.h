#pragma once
// One 3D model loaded from a ".m3g" file and owned by a piece of game code:
// a root group of its own under which a private copy of the file's node
// tree hangs, cleaned of the authoring tool's cameras and joint parents and
// with its skinned meshes' positions as plain floats; the model's clip table
// when one lies beside the file (same name, ".bin"); and an animation player
// bound to the tree. The owner adds the root group to its scene, shows,
// hides and fades it and plays clips on the player.
//
// Files come through the application's 3D object cache (the default cache
// of m3g::Loader), which guards its own table; a model itself is used by one
// thread at a time.
//
//     boost::shared_ptr<Model> model(new Model());
//     model->Load(L"/published/models/cars/fx_emp.m3g", 0);
//     scene->AddChild(model->rootGroup.get());
//     if (model->animPlayer) model->animPlayer->SetAnim(L"idle", 0);

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Node.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

class AnimData3D;
class AnimPlayer3D;

namespace m3g {
class AnimationController;
class Appearance;
class Object3D;
class SkinnedMesh;
}  // namespace m3g

class Model {
public:
    // Flags of Load.
    enum LoadFlag {
        kMergeSkinnedMeshes = 1,
        kNoCommit = 2,
        kOwnAppearances = 4,
        kUnboundPlayer = 8,
    };
    // Flags of a cache entry.
    enum CacheFlag {
        kCacheMergeSkinnedMeshes = 1,
        kCacheKeepAppearances = 0x10,
    };
    static const wchar_t* const kMergedMeshName;  // "MESH_merged"

    struct CachedNode {
        bool inUse = false;
        midp::ReferenceCountedPointer<m3g::Node> node;
        orvostl::vector<qx::String> names;
    };
    struct CacheNodeEntry {
        boost::shared_ptr<CachedNode> master;
        int flags = 0;
        orvostl::vector<qx::String> names;
        orvostl::vector<boost::shared_ptr<CachedNode>> instances;
        midp::ReferenceCountedPointer<m3g::Appearance> mergedAppearance;
    };

    Model();
    virtual ~Model();

    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Replaces the content with the model at s_ModelsRoot + path. A file
    // that cannot be read leaves the model empty.
    void Load(const qx::String& path, int flags);
    // Empties the root group and drops the clip table and the player; the
    // path, the name list and the hidden flag stay.
    void Unload();
    void SetHidden(bool hidden);
    bool IsHidden() const { return m_Hidden; }
    // Skeletons and appearances included; meshes without vertices are left.
    void SetAlphaFactor(float factor);

    midp::ReferenceCountedPointer<m3g::Node> LoadNodeCached(const qx::String& fullPath, bool reserve);

    const qx::String& GetPath() const { return m_Path; }
    const orvostl::vector<qx::String>& GetNames() const { return m_Names; }

    // Owners read these directly.
    midp::ReferenceCountedPointer<m3g::Group> rootGroup;
    boost::shared_ptr<AnimData3D> animData;
    boost::shared_ptr<AnimPlayer3D> animPlayer;

    // Tree operations shared with the animation player and scene code.
    static m3g::AnimationController* FindAnimationController(const qx::String& name, m3g::Node& tree,
                                                             bool visitSkeletons);
    static m3g::Object3D* FindLocatorNode(const qx::String& name, m3g::Node& tree, bool visitSkeletons);
    static midp::ReferenceCountedPointer<m3g::Node> LoadNodeUncached(const qx::String& fullPath);
    static void CleanNode(m3g::Node* node);
    static boost::shared_ptr<CachedNode> LoadNodeFromCache(const qx::String& fullPath, bool reserve);
    static void CacheRestore(const boost::shared_ptr<CacheNodeEntry>& entry,
                             const boost::shared_ptr<CachedNode>& instance);
    static boost::shared_ptr<CachedNode> CacheCreateNode(const boost::shared_ptr<CacheNodeEntry>& entry);
    static midp::ReferenceCountedPointer<m3g::Image2D> LoadImage2D(const qx::String& name);
    static midp::ReferenceCountedPointer<m3g::Image2D> LoadImage2DUncached(const qx::String& name);
    static void DuplicateAppearances(m3g::Node& node);
    static void DuplicateAnimationTracks(m3g::Node& node);
    static void OptimizeSkinnedMesh(m3g::SkinnedMesh& mesh);
    static orvostl::vector<qx::String> MergeSkinnedMeshes(m3g::Node& node);

    // Removed from every loaded tree, first match of each name only.
    static const wchar_t* const garbageNodeNames[8];

    // Game thread, before models load: put in front of every model path
    // (empty: callers pass full paths), and the two texture folders the
    // image loaders try in order.
    static qx::String s_ModelsRoot;
    static qx::String s_TextureRoots[2];
    static orvostl::hash_map<qx::String, boost::shared_ptr<CacheNodeEntry>, qx::StringHash> s_CachedModels;
    static orvostl::hash_map<qx::String, midp::ReferenceCountedPointer<m3g::Image2D>, qx::StringHash>
        s_CachedTextures;

private:
    qx::String m_Path;
    orvostl::vector<qx::String> m_Names;
    bool m_Hidden = false;
    boost::shared_ptr<CachedNode> m_Reserved;
};

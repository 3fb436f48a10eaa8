// Images of models and effects: ".m3g" files holding one image each, looked
// for under the two texture folders in order.

#include "general/models/Model.h"
#include "general/models/ModelInternal.h"

qx::String Model::s_TextureRoots[2];
orvostl::hash_map<qx::String, midp::ReferenceCountedPointer<m3g::Image2D>, qx::StringHash> Model::s_CachedTextures;

namespace {

midp::ReferenceCountedPointer<m3g::Image2D> FindCachedTexture(const qx::String& path)
{
    qx::ThreadLockGuard guard(modelinternal::StaticsLock());
    const auto found = Model::s_CachedTextures.find(path);
    if (found == Model::s_CachedTextures.end())
        return midp::ReferenceCountedPointer<m3g::Image2D>();
    return found->second;
}

}  // namespace

midp::ReferenceCountedPointer<m3g::Image2D> Model::LoadImage2DUncached(const qx::String& name)
{
    for (const qx::String& root : s_TextureRoots) {
        const qx::String path = root + name;
        const qx::m3g::ObjectCache::ObjectList objects = modelinternal::GetFileObjects(path);
        if (objects.size() != 1)
            continue;
        // A file that is there decides: the other folder is not tried.
        qx::ThreadLockGuard guard(modelinternal::StaticsLock());
        midp::ReferenceCountedPointer<m3g::Image2D> image(dynamic_cast<m3g::Image2D*>(objects[0].get()));
        if (!image)
            QX_LOG(modellog::perfHi) << "Model: " << path << " holds no image\n";
        return image;
    }
    QX_LOG(modellog::perfHi) << "Model: image " << name << " is in neither texture folder\n";
    return midp::ReferenceCountedPointer<m3g::Image2D>();
}

midp::ReferenceCountedPointer<m3g::Image2D> Model::LoadImage2D(const qx::String& name)
{
    midp::ReferenceCountedPointer<m3g::Image2D> image = FindCachedTexture(s_TextureRoots[0] + name);
    if (image)
        return image;
    image = LoadImage2DUncached(name);
    if (image)
        return image;
    // Both folders were read above; only the second folder's cache entry
    // is left to ask.
    return FindCachedTexture(s_TextureRoots[1] + name);
}

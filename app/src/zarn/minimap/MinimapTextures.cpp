/*
 * Finds an object cache, takes the first object of a file from it and wraps that in a new texture,
 * giving a null pointer with a warning if either step fails.
 */
#include "zarn/minimap/MinimapTextures.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "zarn/Application.h"
#include "zarn/minimap/MinimapLog.h"

namespace zarn {
namespace minimap {

namespace {

// Not owned: whoever sets it must keep the cache alive until it is replaced or reset to null.
qx::m3g::ObjectCache* g_Cache = nullptr;

}  // namespace

void SetMinimapObjectCache(qx::m3g::ObjectCache* cache)
{
    g_Cache = cache;
}

midp::ReferenceCountedPointer<m3g::Texture2D> LoadMinimapTexture(const qx::String& file, bool clamp,
                                                                  qx::m3g::ObjectCache* cache)
{
    if (!cache)
        cache = g_Cache;
    // Last resort after the argument and the override; there may be no application either, which
    // leaves the cache null.
    if (!cache) {
        qx::app::Application* application = qx::app::Application::GetApplication();
        cache = application ? &application->GetObjectCache() : nullptr;
    }
    if (!cache) {
        QX_LOG(g_MinimapWarn) << "minimap: no object cache for \"" << file << "\"\n";
        return midp::ReferenceCountedPointer<m3g::Texture2D>();
    }
    const qx::m3g::ObjectCache::ObjectList objects = cache->GetObjects(file);
    // An empty list, a first object of another class and an image without area all end in the same
    // warning below.
    m3g::Image2D* image = objects.empty() ? nullptr : dynamic_cast<m3g::Image2D*>(objects.front().get());
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
        QX_LOG(g_MinimapWarn) << "minimap: no image in \"" << file << "\"; drawn without it\n";
        return midp::ReferenceCountedPointer<m3g::Texture2D>();
    }
    midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(image));
    texture->SetFiltering(texture->GetLevelFilter(), m3g::Texture2D::FILTER_LINEAR);
    if (clamp)
        texture->SetWrapping(m3g::Texture2D::WRAP_CLAMP, m3g::Texture2D::WRAP_CLAMP);
    return texture;
}

}  // namespace minimap
}  // namespace zarn

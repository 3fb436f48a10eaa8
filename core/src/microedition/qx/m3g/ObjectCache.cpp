#include "microedition/qx/m3g/ObjectCache.h"

#include <thread>

#include <boost/bind/bind.hpp>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "microedition/qx/m3g/Loader.h"
#include "qx/Path.h"
#include "qx/Task.h"

namespace qx {
namespace m3g {

struct ObjectCacheImpl {
    // The thread that registered the loader task (no thread until then).
    std::thread::id loaderThread;
};

ObjectCache::ObjectCache() : m_LoaderTask(nullptr), m_Impl(new ObjectCacheImpl) {}

ObjectCache::~ObjectCache()
{
    delete m_Impl;
}

ObjectCache::ObjectList ObjectCache::GetObjects(const String& path)
{
    const String key = Path::Normalize(path);
    {
        ThreadLockGuard guard(m_Lock);
        FileMap::const_iterator found = m_Files.find(key);
        if (found != m_Files.end())
            return found->second;
    }

    // Read without the lock: other files can be served meanwhile. The
    // loader (and its own references) is gone before the objects are
    // published in the map.
    ObjectList loaded;
    {
        Loader loader(*this);
        loaded = loader.Load(key, true);
    }

    const bool isTextureFile =
        !loaded.empty() &&
        (dynamic_cast<::m3g::Texture2D*>(loaded[0].get()) || dynamic_cast<::m3g::Image2D*>(loaded[0].get()));
    {
        ThreadLockGuard guard(m_Lock);
        // When another thread read the same file meanwhile, its entry stays
        // and everyone shares its objects. The loaded list is moved in so
        // that no count of a published object changes outside the lock.
        m_Files.emplace(key, std::move(loaded));
    }

    Task* task = isTextureFile ? InternalUploadTaskForThisThread() : nullptr;
    if (task) {
        task->RunWithRenderer(boost::bind(&ObjectCache::UploadTextures, this, boost::placeholders::_1));
    }

    ThreadLockGuard guard(m_Lock);
    FileMap::const_iterator found = m_Files.find(key);
    return found != m_Files.end() ? found->second : ObjectList();
}

ObjectCache::ObjectList ObjectCache::GetExternalTextureObjects(const String& path)
{
    const PathHook hook = GetExternalTexturePathHook();
    if (!hook)
        return GetObjects(path);
    String rewritten = path;
    hook(rewritten);
    return GetObjects(rewritten);
}

void ObjectCache::UploadTextures(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (!renderer)
        return;
    ThreadLockGuard guard(m_Lock);
    for (const FileMap::value_type& file : m_Files) {
        for (const boost::intrusive_ptr<::m3g::Object3D>& object : file.second) {
            if (::m3g::Image2D* image = dynamic_cast<::m3g::Image2D*>(object.get())) {
                if (image->HasMipMapData()) {
                    // A bare image is uploaded through a texture made for
                    // the occasion.
                    boost::intrusive_ptr<::m3g::Texture2D> texture(new ::m3g::Texture2D(image));
                    renderer->ValidateTexture(texture);
                }
            } else if (::m3g::Texture2D* texture = dynamic_cast<::m3g::Texture2D*>(object.get())) {
                ::m3g::Image2D* textureImage = texture->GetImage();
                if (textureImage && textureImage->HasMipMapData())
                    renderer->ValidateTexture(boost::intrusive_ptr<::m3g::Texture2D>(texture));
            }
        }
    }
}

void ObjectCache::Reset()
{
    FileMap emptied;
    {
        ThreadLockGuard guard(m_Lock);
        m_Files.swap(emptied);
    }
    // The objects are released here, outside the lock.
}

void ObjectCache::SetExternalTexturePathHook(const PathHook& hook)
{
    ThreadLockGuard guard(m_Lock);
    m_ExternalTexturePathHook = hook;
}

ObjectCache::PathHook ObjectCache::GetExternalTexturePathHook() const
{
    ThreadLockGuard guard(m_Lock);
    return m_ExternalTexturePathHook;
}

void ObjectCache::SetLoaderTask(Task* task)
{
    ThreadLockGuard guard(m_Lock);
    m_LoaderTask = task;
    m_Impl->loaderThread = std::this_thread::get_id();
}

Task* ObjectCache::GetLoaderTask() const
{
    ThreadLockGuard guard(m_Lock);
    return m_LoaderTask;
}

bool ObjectCache::IsLoadStopRequested() const
{
    // The task is registered for as long as its body runs on this thread,
    // so it outlives the call.
    const Task* task = InternalUploadTaskForThisThread();
    return task && task->IsCancelRequested();
}

Task* ObjectCache::InternalUploadTaskForThisThread() const
{
    ThreadLockGuard guard(m_Lock);
    return m_LoaderTask && m_Impl->loaderThread == std::this_thread::get_id() ? m_LoaderTask : nullptr;
}

size_t ObjectCache::GetFileCount() const
{
    ThreadLockGuard guard(m_Lock);
    return m_Files.size();
}

}  // namespace m3g
}  // namespace qx

#pragma once
// The root objects of every ".m3g" file loaded so far, by normalised path,
// so that a model, texture or texture pack asked for many times is read
// once and its objects are shared by everyone who asks.
//
// While a loader task is registered, each newly loaded texture file makes
// the task run UploadTextures on the render thread, so that textures read
// on the worker reach the driver before the task ends.
//
// GetObjects may run on the game thread and on loader tasks' workers at
// once. The lock guards the map, the hook and the task; it is let go while a file is
// read and while the render thread uploads, so a long load blocks no other
// reader and the upload can take the lock without deadlock. It is
// recursive because a file's external textures are fetched through the
// cache on the same thread while that file is being read.

#include <vector>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include "microedition/m3g/Object3D.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"
// Before qx::m3g exists: Task.h names the renderer as m3g::Renderer from
// inside namespace qx, which would otherwise find qx::m3g.
#include "qx/Task.h"

namespace qx {
namespace m3g {

struct ObjectCacheImpl;

class ObjectCache {
public:
    using ObjectList = std::vector<boost::intrusive_ptr<::m3g::Object3D>>;
    // Rewrites an external texture's path in place (the environment
    // variants of a track swap texture files this way).
    using PathHook = boost::function<void(String&)>;

    ObjectCache();
    ~ObjectCache();
    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;

    // A copy of the file's roots, read on first request. A file that cannot
    // be read is remembered as empty and not tried again.
    ObjectList GetObjects(const String& path);
    // GetObjects of the path as the hook rewrites it; without a hook,
    // exactly GetObjects.
    ObjectList GetExternalTextureObjects(const String& path);
    // Render thread: has the renderer validate the texture of every image
    // in the cache that has pixels. Images already on the driver are passed
    // over by the renderer, so repeating this after each file is cheap.
    void UploadTextures(const boost::intrusive_ptr<::m3g::Renderer>& renderer);

    // Forgets every file (the objects live on in their other holders). The
    // application empties the cache this way when a loading screen starts.
    void Reset();

    void SetExternalTexturePathHook(const PathHook& hook);
    PathHook GetExternalTexturePathHook() const;

    // A loader task registers itself when it starts and clears this when it
    // finishes, on its own worker thread. Only loads on that thread hand the
    // upload to the task: any other thread (the game thread above all, which
    // runs the task's render jobs) would wait for itself.
    void SetLoaderTask(Task* task);
    Task* GetLoaderTask() const;
    // True on the registered task's own thread once that task was asked to
    // stop (the run ends): a long load looks between its parts (each file,
    // car or asset) and leaves the rest undone. False on any other thread
    // and without a task.
    bool IsLoadStopRequested() const;

    // Files held, empty ones included.
    size_t GetFileCount() const;

private:
    using FileMap = orvostl::hash_map<String, ObjectList, qx::StringHash>;

    // The task for uploads made by the thread that registered it; null
    // on every other thread.
    Task* InternalUploadTaskForThisThread() const;

    FileMap m_Files;
    PathHook m_ExternalTexturePathHook;
    Task* m_LoaderTask;
    // The id of the thread that registered the task, kept in the .cpp's
    // private implementation so that this header needs no thread header.
    ObjectCacheImpl* m_Impl;
    mutable ThreadLock m_Lock;
};

}  // namespace m3g
}  // namespace qx

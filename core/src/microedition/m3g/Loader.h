#pragma once
// The 3D model's own way in from a ".m3g" path to its objects. With a
// default cache (the application sets one at start-up) files are shared
// through it; without one each call reads the file afresh through a cache
// of its own that is thrown away afterwards.

#include <atomic>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "microedition/m3g/Object3D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/QXString.h"

namespace m3g {

class Loader {
public:
    using ObjectList = std::vector<boost::intrusive_ptr<Object3D>>;

    // The file's top-level objects; empty when it cannot be opened or read.
    // Images naming an external texture file (user data 900) are read from
    // that file.
    static ObjectList Load(const qx::String& path);

    // Kept (not owned) for the rest of the run; null goes back to loading
    // without a cache.
    static void SetDefaultObjectCache(qx::m3g::ObjectCache* cache);
    static qx::m3g::ObjectCache* GetDefaultObjectCache();

    Loader() = delete;

private:
    // Set at start-up, read by loads on any thread.
    static std::atomic<qx::m3g::ObjectCache*> s_DefaultObjectCache;
};

}  // namespace m3g

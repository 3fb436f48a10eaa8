/*
 * Passes a model path on to the qx::m3g reader, together with either the shared default cache or a
 * temporary one.
 */
#include "microedition/m3g/Loader.h"

#include "microedition/qx/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"

namespace m3g {

std::atomic<qx::m3g::ObjectCache*> Loader::s_DefaultObjectCache(nullptr);

Loader::ObjectList Loader::Load(const qx::String& path)
{
    // Read once into a local, so that another thread clearing the default between the test and the
    // use cannot yield a null cache.
    qx::m3g::ObjectCache* cache = s_DefaultObjectCache.load();
    if (cache) {
        qx::m3g::Loader loader(*cache);
        return loader.Load(path, true);
    }
    // Nothing may stay cached: the temporary cache goes with the loader.
    qx::m3g::ObjectCache temporary;
    qx::m3g::Loader loader(temporary);
    return loader.Load(path, true);
}

void Loader::SetDefaultObjectCache(qx::m3g::ObjectCache* cache)
{
    s_DefaultObjectCache.store(cache);
}

qx::m3g::ObjectCache* Loader::GetDefaultObjectCache()
{
    return s_DefaultObjectCache.load();
}

}  // namespace m3g

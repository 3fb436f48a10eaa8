#include "general/models/ModelInternal.h"

#include "microedition/m3g/Loader.h"

namespace modellog {

qx::log::LogBuffer perfLo("Model-perf-lo", &qx::log::trace, false, false);
// On: a model or image that loads as nothing is otherwise silent, and the
// effect it belongs to simply does not show.
qx::log::LogBuffer perfHi("Model-perf-hi", &qx::log::trace, true, false);

}  // namespace modellog

namespace modelinternal {

qx::ThreadLock& StaticsLock()
{
    // Made on first use, so that a model loaded during static
    // initialisation finds it ready.
    static qx::ThreadLock lock;
    return lock;
}

qx::m3g::ObjectCache::ObjectList GetFileObjects(const qx::String& path)
{
    if (qx::m3g::ObjectCache* cache = m3g::Loader::GetDefaultObjectCache())
        return cache->GetObjects(path);
    qx::m3g::ObjectCache temporary;
    return temporary.GetObjects(path);
}

}  // namespace modelinternal

#pragma once
// What the model's files share: the module's log channels, the lock of the
// model statics, the way to a file's root objects and the visitor that
// rewrites skinned meshes' positions (the one visitor that goes through
// Model, so it is kept here rather than with the walk in general/nodetree).
//
// Both channels pass their lines to the trace channel, with a switch each
// under "Core/Logs/". "Model-perf-hi" carries what went wrong while loading
// (a file that gave nothing, an image found under neither folder) and is
// on; "Model-perf-lo" carries the smaller notes and is off until switched on.

#include "general/nodetree/M3GVisitor.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"
#include "qx/log/LogBuffer.h"

namespace modellog {

extern qx::log::LogBuffer perfLo;
extern qx::log::LogBuffer perfHi;

}  // namespace modellog

// Rewrites the positions of every skinned mesh as plain floats
// (Model::OptimizeSkinnedMesh).
class M3GVisitorOptimizeSkinnedMeshes final : public M3GVisitor {
public:
    int Visit(m3g::Object3D& object) override;
};

namespace modelinternal {

// Models load on loader tasks' workers as well as on the game thread, and
// the objects of a cached file are shared by every copy made of them, with
// counts that are not atomic. This lock is held while a model copies or
// rewrites shared objects and while the static maps of Model are read or
// changed. It is never held while a file is read: the object cache may
// wait there for the render thread, which may itself be loading a model.
qx::ThreadLock& StaticsLock();

// The root objects of the file through the application's 3D object cache
// (the default cache of m3g::Loader); without one, read afresh through a
// cache of its own that goes with the call.
qx::m3g::ObjectCache::ObjectList GetFileObjects(const qx::String& path);

}  // namespace modelinternal

#pragma once
// Makes the GL context current on the drawing thread and defers deletion of
// texture names released on other threads until the context is current
// again (GL names may only be deleted with their context current).

#include <cstdint>
#include <vector>

#include "qx/ThreadLock.h"

namespace qx {
namespace gles {

class ContextBinder {
public:
    ContextBinder() = default;
    virtual ~ContextBinder() = default;

    ContextBinder(const ContextBinder&) = delete;
    ContextBinder& operator=(const ContextBinder&) = delete;

    // Makes this binder's context current on the calling thread.
    virtual void Bind() = 0;
    // Leaves the calling thread without this binder's context when it is
    // current there, so that another thread can take it (the game thread
    // hands the context to the main thread for the tear-down).
    virtual void Unbind() {}

    // Any thread: queues a texture name for deletion; makes no GL call.
    void DeleteTexture(int name);
    // GL thread, after Bind: deletes every queued name in one call.
    void CollectGarbage();

    size_t GetPendingCount();

private:
    ThreadLock m_Lock;
    std::vector<uint32_t> m_Pending;
};

}  // namespace gles
}  // namespace qx

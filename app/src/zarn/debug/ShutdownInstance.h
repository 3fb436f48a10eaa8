#pragma once
// The one instance of a debug record (the cheats, the debug options, the
// editor registry): made on first use, from whichever thread asks first
// (the event loader's worker may), and deleted by the engine's ordered
// shutdown (qx::SystemShutdownPointer, with no name, so nothing is
// printed). A caller after the shutdown gets a fresh instance, registered
// for the next one, rather than none.

#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"

namespace zarn {
namespace debug {

template <class T>
T* GetShutdownInstance()
{
    static qx::ThreadLock* const makeLock = new qx::ThreadLock;
    static qx::SystemShutdownPointer<T>* holder = nullptr;
    qx::ThreadLockGuard guard(*makeLock);
    if (!holder || !holder->Get()) {
        // An emptied holder is off the shutdown list already.
        delete holder;
        holder = new qx::SystemShutdownPointer<T>(new T);
    }
    return holder->Get();
}

}  // namespace debug
}  // namespace zarn

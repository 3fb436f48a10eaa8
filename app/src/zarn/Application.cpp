// The program's application object, made on the first call from any thread
// and deleted by the engine's ordered shutdown (newest first, so before the
// platform and the file system it uses).

#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"
#include "zarn/DemoApplication.h"

namespace qx {

IApplication* IApplication::GetApplication()
{
    // Never destroyed: late callers from static destructors still lock it.
    static ThreadLock* makeLock = new ThreadLock;
    static SystemShutdownPointer<zarn::DemoApplication>* holder = nullptr;
    ThreadLockGuard guard(*makeLock);
    if (!holder)
        holder = new SystemShutdownPointer<zarn::DemoApplication>(new zarn::DemoApplication);
    // Null once shut down: late callers find no application.
    return holder->Get();
}

}  // namespace qx

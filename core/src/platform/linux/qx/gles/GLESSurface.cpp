#include "platform/linux/qx/gles/GLESSurface.h"

#include <mutex>

#include "qx/log/LogBuffer.h"

namespace qx {
namespace gles {

namespace {

// The host installs the factory on its main thread; the view is made on the
// game thread.
std::mutex& FactoryLock()
{
    static std::mutex lock;
    return lock;
}

GLESSurfaceFactory::Factory& InstalledFactory()
{
    static GLESSurfaceFactory::Factory factory;
    return factory;
}

}  // namespace

void GLESSurfaceFactory::Set(const Factory& factory)
{
    std::lock_guard<std::mutex> guard(FactoryLock());
    InstalledFactory() = factory;
}

void GLESSurfaceFactory::Clear()
{
    std::lock_guard<std::mutex> guard(FactoryLock());
    InstalledFactory().clear();
}

std::unique_ptr<GLESSurface> GLESSurfaceFactory::Create()
{
    Factory factory;
    {
        std::lock_guard<std::mutex> guard(FactoryLock());
        factory = InstalledFactory();
    }
    // Called outside the lock: a host's factory may itself install another.
    if (factory.empty()) {
        QX_LOG(qx::log::error) << "GLESSurfaceFactory: no host has installed a surface factory\n";
        return nullptr;
    }
    std::unique_ptr<GLESSurface> surface = factory();
    if (!surface)
        QX_LOG(qx::log::error) << "GLESSurfaceFactory: the host made no surface\n";
    return surface;
}

}  // namespace gles
}  // namespace qx

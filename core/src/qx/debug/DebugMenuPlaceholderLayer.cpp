/*
 * Holds the menu's overlay layer, the factory that makes it, the activation region and the gesture
 * flag for the whole process. The layer is made on the first GetDebugMenuLayer and kept until
 * released, so a factory set later takes effect only after a release. One lock guards layer,
 * factory and region, while the flag is atomic and needs none.
 */
#include "qx/debug/DebugMenuPlaceholderLayer.h"

#include <atomic>

#include "qx/ThreadLock.h"
#include "qx/debug/DebugMenu.h"

namespace qx {
namespace debug {

namespace {

// Made on the game thread by the application's creation step, released on
// the main thread by its tear-down.
ThreadLock& LayerLock()
{
    // Made on first use and not deleted, so it stays usable while other statics are destroyed at
    // exit.
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

boost::shared_ptr<Layer>& TheLayer()
{
    static boost::shared_ptr<Layer>* layer = new boost::shared_ptr<Layer>;
    return *layer;
}

DebugMenu::LayerFactory& TheFactory()
{
    static DebugMenu::LayerFactory* factory = new DebugMenu::LayerFactory;
    return *factory;
}

BaseRectangle<int>& TheActivationRegion()
{
    static BaseRectangle<int>* region = new BaseRectangle<int>(-1, -1, -1, -1);
    return *region;
}

}  // namespace

DebugMenuPlaceholderLayer::DebugMenuPlaceholderLayer() : Layer("DebugMenu") {}

void DebugMenuPlaceholderLayer::OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) {}

bool DebugMenuPlaceholderLayer::ReceivesEvents() const
{
    return false;
}

boost::shared_ptr<Layer> DebugMenu::GetDebugMenuLayer()
{
    ThreadLockGuard guard(LayerLock());
    if (!TheLayer()) {
        // A factory that makes nothing leaves the placeholder.
        if (TheFactory())
            TheLayer() = TheFactory()();
        if (!TheLayer())
            TheLayer().reset(new DebugMenuPlaceholderLayer);
    }
    return TheLayer();
}

void DebugMenu::SetDebugMenuLayerFactory(const LayerFactory& factory)
{
    ThreadLockGuard guard(LayerLock());
    TheFactory() = factory;
}

void DebugMenu::SetActivationRegion(const BaseRectangle<int>& region)
{
    {
        // The inner scope drops the lock before GetDebugMenuLayer, which takes the same one.
        ThreadLockGuard guard(LayerLock());
        TheActivationRegion() = region;
    }
    GetDebugMenuLayer();
}

namespace {

std::atomic<bool>& TheGestureEnabled()
{
    static std::atomic<bool> enabled{false};
    return enabled;
}

}  // namespace

void DebugMenu::SetGestureEnabled(bool enabled)
{
    TheGestureEnabled().store(enabled);
}

bool DebugMenu::IsGestureEnabled()
{
    return TheGestureEnabled().load();
}

BaseRectangle<int> DebugMenu::GetActivationRegion()
{
    ThreadLockGuard guard(LayerLock());
    return TheActivationRegion();
}

void DebugMenu::ReleaseDebugMenuLayer()
{
    // Declared outside the locked scope, so if this is the last reference the layer is destroyed
    // after the lock is released.
    boost::shared_ptr<Layer> released;
    {
        ThreadLockGuard guard(LayerLock());
        released.swap(TheLayer());
    }
}

}  // namespace debug
}  // namespace qx

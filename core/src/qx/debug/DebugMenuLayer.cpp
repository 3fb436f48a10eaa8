#include "qx/debug/DebugMenuLayer.h"

#include "qx/ThreadLock.h"
#include "qx/debug/DebugMenu.h"

namespace qx {
namespace debug {

namespace {

// Made on the game thread by the application's creation step, released on
// the main thread by its tear-down.
ThreadLock& LayerLock()
{
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

boost::shared_ptr<Layer>& TheLayer()
{
    static boost::shared_ptr<Layer>* layer = new boost::shared_ptr<Layer>;
    return *layer;
}

}  // namespace

DebugMenuLayer::DebugMenuLayer() : Layer("DebugMenu") {}

void DebugMenuLayer::OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) {}

bool DebugMenuLayer::ReceivesEvents() const
{
    return false;
}

boost::shared_ptr<Layer> DebugMenu::GetDebugMenuLayer()
{
    ThreadLockGuard guard(LayerLock());
    if (!TheLayer())
        TheLayer().reset(new DebugMenuLayer);
    return TheLayer();
}

void DebugMenu::ReleaseDebugMenuLayer()
{
    boost::shared_ptr<Layer> released;
    {
        ThreadLockGuard guard(LayerLock());
        released.swap(TheLayer());
    }
}

}  // namespace debug
}  // namespace qx

#pragma once
// Native views the engine shows, and the view that 3D rendering targets.

#include <boost/shared_ptr.hpp>

namespace qx {

class IEventListener;
class Orientation;
namespace gles {
class ContextBinder;
}
namespace m3g {
class IRenderBuffer;
}

struct ViewHandle {
    void* view = nullptr;  // the native view object
    // Bit 0: show the status bar while on top; bit 1: animate push and pop.
    int flags = 0;
};

class IView {
public:
    virtual ~IView() {}
    virtual ViewHandle GetViewHandle() = 0;
    virtual int GetUntransformedWidth() = 0;
    virtual int GetUntransformedHeight() = 0;
    virtual int GetContentScale() { return 1; }
    virtual void ClearInput() = 0;
    virtual const boost::shared_ptr<Orientation>& GetOrientation() = 0;
    // True when the view took the orientation for itself, so no view below
    // is offered it.
    virtual bool SetOrientation(const boost::shared_ptr<Orientation>& orientation) = 0;
    virtual IEventListener* GetListener() = 0;
    // The binder that makes the view's GL context current, owned by the view
    // and living as long as it does; null for a view that draws no GL, so
    // the application frame reaches the context without knowing the view's
    // kind.
    virtual gles::ContextBinder* GetContextBinder() { return nullptr; }
};

class IViewM3G : public IView {
public:
    virtual const boost::shared_ptr<m3g::IRenderBuffer>& GetRenderBuffer() = 0;
    virtual void Present(const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer) = 0;

    // Game thread, in safe mode, when a finished frame is to be presented
    // on the main thread. A view whose drawing context can be current on
    // one thread only lets it go here, so that the main thread can take it
    // for the present, and answers true; the run loop then holds the game
    // thread until the frame is presented (or presenting is called off)
    // and calls TakeBackFromPresent before the game thread draws again. A
    // view whose present needs nothing of the game thread answers false.
    virtual bool HandOverForPresent() { return false; }
    virtual void TakeBackFromPresent() {}
};

}  // namespace qx

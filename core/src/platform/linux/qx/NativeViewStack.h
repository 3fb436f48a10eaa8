#pragma once
// The native views over the host's window, the GL view at the bottom once
// the application frame has pushed it. Pushing shows a view on top of the
// window, popping takes it off, either with a flip when the view asks for
// it, and the status bar follows the top view. The window work runs on the
// main thread while the calling thread waits. The stack also hands out the
// device's orientation and offers the current view orientation to the
// views, top first, until one takes it.

#include <mutex>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IView.h"

namespace qx {

class DeviceOrientation;
class HostWindow;
class MainThreadQueue;
class Orientation;

class NativeViewStack {
public:
    // View handle flags.
    static constexpr int kShowStatusBar = 1;
    static constexpr int kAnimate = 2;
    static constexpr double kTransitionSeconds = 1.0;
    // Views held inside the stack before it moves to the heap.
    static constexpr size_t kInlineViews = 8;

    // None is owned; all must outlive the stack.
    NativeViewStack(HostWindow& window, MainThreadQueue& mainThread, DeviceOrientation& device);
    ~NativeViewStack();

    NativeViewStack(const NativeViewStack&) = delete;
    NativeViewStack& operator=(const NativeViewStack&) = delete;

    // A new orientation from the device's current position.
    boost::shared_ptr<Orientation> GetOrientation();
    // The view orientation if set, else GetOrientation.
    boost::shared_ptr<Orientation> GetViewOrientation();
    // Stores the orientation and offers it to the views, top first; an empty
    // one is refused with a log line.
    void SetViewOrientation(const boost::shared_ptr<Orientation>& orientation);

    // False (with a log line) for an empty view or when the main thread did
    // not take it; the stack is then as before.
    bool PushView(const boost::shared_ptr<IView>& view);
    // False (with a log line) on an empty stack.
    bool PopView();
    // Takes off the view whose native view this is, wherever it lies, so a
    // view that ends itself never takes another with it; false (with a log
    // line) when it is not on the stack.
    bool PopView(const void* nativeView);
    // Pops every view, top first (the platform's shutdown).
    void PopAllViews();

    // The top view; empty (with a log line) when the stack is empty.
    boost::shared_ptr<IView> GetView() const;
    // The view below the top; empty with fewer than two views.
    boost::shared_ptr<IView> GetPreviousView() const;
    size_t GetViewCount() const;
    // The views, top first, as they stand now.
    std::vector<boost::shared_ptr<IView>> GetViewsTopFirst() const;
    // Where the views' work runs: the host's main thread.
    MainThreadQueue& GetMainThreadQueue() { return m_MainThread; }
    // True while the views sit inside the stack's own storage.
    bool IsInline() const;

private:
    typedef boost::container::small_vector<boost::shared_ptr<IView>, kInlineViews> ViewList;

    void InternalOffer(const boost::shared_ptr<Orientation>& orientation);
    void ImplPushView(const boost::shared_ptr<IView>& view);
    void ImplPopView(const boost::shared_ptr<IView>& view, const boost::shared_ptr<IView>& below);
    bool InternalPop(boost::shared_ptr<IView> view, const boost::shared_ptr<IView>& below);
    void InternalBeginTransition(int flags);
    void InternalEndTransition(int flags);

    HostWindow& m_Window;
    MainThreadQueue& m_MainThread;
    DeviceOrientation& m_Device;
    // Pushes and pops may come from the game thread and the main thread;
    // the lock keeps the list and the orientation whole. It is never held
    // while the main thread works or a view is called.
    mutable std::mutex m_Lock;
    ViewList m_Views;
    boost::shared_ptr<Orientation> m_ViewOrientation;
};

}  // namespace qx

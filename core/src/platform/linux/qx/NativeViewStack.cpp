/*
 * Keeps the stack of native views, bottom first, and puts them on and off the host window. Push
 * and pop change the list on the calling thread under m_Lock, while the window work runs in
 * ImplPushView and ImplPopView through the main thread queue, which the caller waits for. After a
 * push the new view is told the orientation; after a pop the views left are offered it from the
 * top down. The lock is released before the main thread is waited for and before SetOrientation is
 * called, so that code may use the stack itself.
 */
#include "platform/linux/qx/NativeViewStack.h"

#include <algorithm>

#include <boost/bind/bind.hpp>

#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/log/LogBuffer.h"

namespace qx {

NativeViewStack::NativeViewStack(HostWindow& window, MainThreadQueue& mainThread, DeviceOrientation& device)
    : m_Window(window), m_MainThread(mainThread), m_Device(device)
{
}

NativeViewStack::~NativeViewStack() {}

boost::shared_ptr<Orientation> NativeViewStack::GetOrientation()
{
    return m_Device.CreateCurrentOrientation();
}

// Falls back to the device's current orientation while none has been stored, and does not store
// what it found, so the answer follows the device until SetViewOrientation or a pop fixes one.
boost::shared_ptr<Orientation> NativeViewStack::GetViewOrientation()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_ViewOrientation)
            return m_ViewOrientation;
    }
    return GetOrientation();
}

void NativeViewStack::SetViewOrientation(const boost::shared_ptr<Orientation>& orientation)
{
    if (!orientation) {
        QX_LOG(log::warn) << "NativeViewStack: empty view orientation refused\n";
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_ViewOrientation = orientation;
    }
    // Outside the lock, because InternalOffer takes m_Lock itself and a std::mutex cannot be
    // locked twice by one thread.
    InternalOffer(orientation);
}

void NativeViewStack::InternalOffer(const boost::shared_ptr<Orientation>& orientation)
{
    // A copy, so a view that pushes or pops while it is offered the
    // orientation cannot pull the list from under the walk.
    ViewList views;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        views = m_Views;
    }
    // Top view first; the first one that returns true has taken the orientation, and the views
    // below it are not asked.
    for (ViewList::reverse_iterator i = views.rbegin(); i != views.rend(); ++i) {
        if ((*i)->SetOrientation(orientation))
            break;
    }
}

bool NativeViewStack::PushView(const boost::shared_ptr<IView>& view)
{
    if (!view) {
        QX_LOG(log::warn) << "NativeViewStack: empty view not pushed\n";
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Listed before it is shown, so the stack already counts the view while the main thread
        // lays it on the window. A failed show has to take it out again.
        m_Views.push_back(view);
    }
    if (!m_MainThread.PerformAndWait(boost::bind(&NativeViewStack::ImplPushView, this, view))) {
        QX_LOG(log::warn) << "NativeViewStack: the main thread did not show the view; not pushed\n";
        std::lock_guard<std::mutex> guard(m_Lock);
        // Searched for by pointer and not simply popped off the back: the lock was open during the
        // wait, so another view may have been pushed on top or this one already removed.
        ViewList::iterator i = std::find(m_Views.begin(), m_Views.end(), view);
        if (i != m_Views.end())
            m_Views.erase(i);
        return false;
    }
    // The new view learns the orientation; nothing is stored.
    view->SetOrientation(GetViewOrientation());
    return true;
}

bool NativeViewStack::PopView()
{
    boost::shared_ptr<IView> top, below;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Views.empty()) {
            QX_LOG(log::warn) << "NativeViewStack: pop on an empty stack refused\n";
            return false;
        }
        top = m_Views.back();
        // With a single view below stays empty, and ImplPopView then leaves the status bar as it
        // is.
        if (m_Views.size() >= 2)
            below = m_Views[m_Views.size() - 2];
    }
    return InternalPop(top, below);
}

bool NativeViewStack::PopView(const void* nativeView)
{
    boost::shared_ptr<IView> view, below;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Counts down from the top without letting the unsigned index wrap; the topmost match
        // wins. With three views, a match at index 2 gets index 1 as below, while a match at index
        // 1 gets none, since it was covered.
        for (size_t i = m_Views.size(); i-- > 0;) {
            if (m_Views[i]->GetViewHandle().view == nativeView) {
                view = m_Views[i];
                // Only the top view's going uncovers another.
                if (i + 1 == m_Views.size() && i >= 1)
                    below = m_Views[i - 1];
                break;
            }
        }
    }
    if (!view) {
        QX_LOG(log::warn) << "NativeViewStack: the view to pop is not on the stack\n";
        return false;
    }
    return InternalPop(view, below);
}

// Shared end of both PopView forms; called without the lock. The view stays on the list until the
// main thread has dealt with it.
bool NativeViewStack::InternalPop(boost::shared_ptr<IView> view, const boost::shared_ptr<IView>& below)
{
    // The view leaves the window and the stack even when the main thread
    // has gone: nobody could show it any more.
    if (!m_MainThread.PerformAndWait(boost::bind(&NativeViewStack::ImplPopView, this, view, below)))
        QX_LOG(log::warn) << "NativeViewStack: the main thread did not hide the view\n";
    boost::shared_ptr<Orientation> orientation;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        ViewList::iterator i = std::find(m_Views.begin(), m_Views.end(), view);
        if (i != m_Views.end())
            m_Views.erase(i);
        orientation = m_ViewOrientation;
    }
    view.reset();
    // When no orientation was ever set, the first pop stores the device's current one, and
    // GetViewOrientation returns that from then on until SetViewOrientation replaces it.
    if (!orientation)
        orientation = GetOrientation();
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_ViewOrientation = orientation;
    }
    InternalOffer(orientation);
    return true;
}

void NativeViewStack::PopAllViews()
{
    // Comes to an end even when the main thread is gone, because InternalPop erases the view
    // whether or not it was hidden.
    while (GetViewCount() > 0)
        PopView();
}

boost::shared_ptr<IView> NativeViewStack::GetView() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Views.empty()) {
        QX_LOG(log::warn) << "NativeViewStack: no view on the stack\n";
        return boost::shared_ptr<IView>();
    }
    return m_Views.back();
}

boost::shared_ptr<IView> NativeViewStack::GetPreviousView() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Views.size() < 2)
        return boost::shared_ptr<IView>();
    return m_Views[m_Views.size() - 2];
}

size_t NativeViewStack::GetViewCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Views.size();
}

std::vector<boost::shared_ptr<IView>> NativeViewStack::GetViewsTopFirst() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return std::vector<boost::shared_ptr<IView>>(m_Views.rbegin(), m_Views.rend());
}

bool NativeViewStack::IsInline() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Judged by the list's capacity, not by the number of views on it now.
    return m_Views.capacity() <= kInlineViews;
}

void NativeViewStack::InternalBeginTransition(int flags)
{
    if (flags & kAnimate)
        m_Window.BeginTransition(kTransitionSeconds);
}

void NativeViewStack::InternalEndTransition(int flags)
{
    if (flags & kAnimate)
        m_Window.CommitTransition();
}

// Main thread.
void NativeViewStack::ImplPushView(const boost::shared_ptr<IView>& view)
{
    // The handle is read once, so begin and end see the same flags and a transition that was begun
    // is also committed.
    const ViewHandle handle = view->GetViewHandle();
    InternalBeginTransition(handle.flags);
    m_Window.ShowView(handle);
    InternalEndTransition(handle.flags);
    // A view without this flag leaves the status bar as it was; pushing never hides it.
    if (handle.flags & kShowStatusBar) {
        m_Window.SetStatusBarStyle(0, false);
        m_Window.SetStatusBarHidden(false);
    }
}

// Main thread.
void NativeViewStack::ImplPopView(const boost::shared_ptr<IView>& view, const boost::shared_ptr<IView>& below)
{
    const ViewHandle handle = view->GetViewHandle();
    InternalBeginTransition(handle.flags);
    m_Window.HideView(handle);
    InternalEndTransition(handle.flags);
    // The bar is hidden only when the uncovered view does not want it. If that view does, the bar
    // is left alone and not shown anew.
    if (below && !(below->GetViewHandle().flags & kShowStatusBar))
        m_Window.SetStatusBarHidden(true);
}

}  // namespace qx

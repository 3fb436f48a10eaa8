/*
 * Passes work on a view to the main thread's queue and puts the view's picture into its window's
 * compositor. Posted work carries a weak reference to the view's token, and waited-for work does
 * not need one. Without a queue, both kinds run directly on the calling thread.
 */
#include "platform/linux/qx/DrawnNativeView.h"

#include <boost/bind/bind.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "platform/linux/qx/ViewCompositor.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// The weak pointer does not prolong the token's life, so it expires with the view.
void RunIfAlive(const boost::weak_ptr<int>& token, const boost::function<void()>& work)
{
    if (!token.expired())
        work();
}

}  // namespace

DrawnNativeView::DrawnNativeView(MainThreadQueue* mainThread, const char* name)
    : m_Name(name), m_MainThread(mainThread), m_Token(new int(0))
{
}

void DrawnNativeView::Perform(const boost::function<void()>& work)
{
    if (!m_MainThread) {
        work();
        return;
    }
    if (!m_MainThread->Post(boost::bind(&RunIfAlive, boost::weak_ptr<int>(m_Token), work)))
        QX_LOG(log::warn) << m_Name << ": the main thread takes no more work; a change of the view is lost\n";
}

void DrawnNativeView::InternalPerformAndWait(const boost::function<void()>& work)
{
    // A false result means the queue did not take the work, so it falls through and runs here.
    if (m_MainThread && m_MainThread->PerformAndWait(work))
        return;
    // No main thread (any more): nothing else touches the view now.
    work();
}

void DrawnNativeView::InternalShowOn(HostWindow* window) const
{
    if (!window)
        return;
    boost::shared_ptr<ViewPicture> picture = Draw(window->GetPixelsPerPoint());
    // The key is the address of the NativeView base, the same pointer type InternalLeave gives the
    // window.
    const void* key = static_cast<const NativeView*>(this);
    if (picture)
        window->GetCompositor().Show(key, picture);
    else
        window->GetCompositor().Hide(key);
}

void DrawnNativeView::InternalLeave(HostWindow* window)
{
    if (window)
        window->ForgetView(static_cast<NativeView*>(this));
}

}  // namespace qx

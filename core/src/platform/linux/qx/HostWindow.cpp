/*
 * Keeps the window's list of views and the compositor in step: attaching, detaching or forgetting
 * a view also hides its old picture. Attaching and detaching tell the view which window it lies
 * on, while forgetting only drops the pointer. The edited field is kept apart from the list, and
 * its changes reach the host through the OnTextInput hooks.
 */
#include "platform/linux/qx/HostWindow.h"

#include <algorithm>

#include "platform/linux/qx/NativeView.h"
#include "qx/log/LogBuffer.h"

namespace qx {

void HostWindow::SetScreen(float widthPoints, float heightPoints, float pixelsPerPoint)
{
    // Written as negated comparisons so that NaN is refused too; the former screen then stays
    // whole.
    if (!(widthPoints > 0.0f) || !(heightPoints > 0.0f) || !(pixelsPerPoint > 0.0f)) {
        QX_LOG(log::warn) << "HostWindow: screen of " << widthPoints << " x " << heightPoints << " points at "
                          << pixelsPerPoint << " pixels per point refused\n";
        return;
    }
    m_ScreenWidth = widthPoints;
    m_ScreenHeight = heightPoints;
    m_PixelsPerPoint = pixelsPerPoint;
}

void HostWindow::SetFirstResponder(TextInput* field)
{
    if (field == m_FirstResponder)
        return;
    const bool was = m_FirstResponder != nullptr;
    m_FirstResponder = field;
    // Going straight from one field to another calls neither hook, since editing goes on.
    if (field && !was)
        OnTextInputStarted();
    else if (!field && was)
        OnTextInputStopped();
}

void HostWindow::MoveTextInputArea(float x, float y, float width, float height)
{
    OnTextInputArea(x, y, width, height);
}

void HostWindow::ForgetView(const void* view)
{
    m_Views.erase(std::remove(m_Views.begin(), m_Views.end(), view), m_Views.end());
    m_Compositor.Hide(view);
}

void HostWindow::InternalAttachView(const ViewHandle& view)
{
    // With views A, B, C, attaching A again gives B, C, A.
    m_Views.erase(std::remove(m_Views.begin(), m_Views.end(), view.view), m_Views.end());
    m_Views.push_back(view.view);
    // A view shown again draws in front: its picture is handed over anew.
    m_Compositor.Hide(view.view);
    if (NativeView* native = static_cast<NativeView*>(view.view)) {
        native->LayoutSubviews();
        native->DidMoveToWindow(this);
    }
}

bool HostWindow::InternalDetachView(const ViewHandle& view)
{
    // An unchanged size means the view was not listed, and it is then told nothing.
    const size_t before = m_Views.size();
    m_Views.erase(std::remove(m_Views.begin(), m_Views.end(), view.view), m_Views.end());
    if (m_Views.size() == before)
        return false;
    if (NativeView* native = static_cast<NativeView*>(view.view))
        native->DidMoveToWindow(nullptr);
    m_Compositor.Hide(view.view);
    return true;
}

}  // namespace qx

/*
 * Carries the engine's web view calls over to a native view. SetURL checks the address and sets
 * the view's flags itself, then leaves the loading to a call handed to Perform; the two queries
 * just read the view, and answer false when there is none.
 */
#include "platform/linux/qx/WebViewBridge.h"

#include <boost/bind/bind.hpp>

#include "platform/linux/qx/NativeViewStack.h"
#include "platform/linux/qx/PlatformConversion.h"
#include "platform/linux/qx/URLOpener.h"
#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"

namespace qx {

WebViewBridge::WebViewBridge(std::unique_ptr<QXWebView> view) : ViewUIViewBridge(std::move(view)) {}

WebViewBridge::~WebViewBridge()
{
    if (QXWebView* view = GetNativeView())
        view->Close();
}

bool WebViewBridge::SetURL(const String& address)
{
    const std::string bytes = StringToStdString(address);
    if (!URLOpener::IsWebAddress(bytes)) {
        QX_LOG(log::warn) << "WebViewBridge: refusing the address \"" << bytes.substr(0, 80)
                          << "\": only http and https addresses are shown\n";
        return false;
    }
    QXWebView* view = GetNativeView();
    if (!view)
        return false;
    // Both flags change before the load is handed over. Done afterwards, ClearDone could wipe out
    // the done mark of the very load it belongs to.
    view->SetLoadRequested();
    view->ClearDone();
    // The bound call holds its own copy of the address but only a bare pointer to the view, so the
    // view must live until the call has run.
    view->Perform(boost::bind(&QXWebView::SetURL, view, bytes));
    return true;
}

bool WebViewBridge::IsDone()
{
    QXWebView* view = GetNativeView();
    return view && view->Done();
}

bool WebViewBridge::IsLoading()
{
    QXWebView* view = GetNativeView();
    return view && view->IsLoading();
}

boost::shared_ptr<IWebView> IWebView::CreateWebView(const BaseRectangle<int>& frame)
{
    if (frame.width <= 0 || frame.height <= 0) {
        QX_LOG(log::error) << "WebViewBridge: no web view for the frame (" << frame.x << ", " << frame.y << ", "
                           << frame.width << ", " << frame.height << ")\n";
        return boost::shared_ptr<IWebView>();
    }
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    // Without a view stack the view is still made, with a null queue.
    std::unique_ptr<QXWebView> view(
        new QXWebView(stack ? &stack->GetMainThreadQueue() : nullptr, RectangleToCGRect(frame)));
    return boost::shared_ptr<IWebView>(new WebViewBridge(std::move(view)));
}

}  // namespace qx

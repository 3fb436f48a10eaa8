/*
 * Checks addresses on the calling thread and queues only web addresses for the page. A refusal
 * lives in m_Refused on this side, while load errors live in the view; DidFailToLoad joins the
 * two. That query also does the popping, so the owner has to keep asking.
 */
#include "general/views/ViewWebViewBridge.h"

#include <boost/bind/bind.hpp>

#include "general/views/ViewStackAccess.h"
#include "platform/linux/qx/NativeViewStack.h"
#include "platform/linux/qx/URLOpener.h"
#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

log::LogBuffer g_Warn("web/ViewWebViewBridge/warn", &log::warn, true, false);

}  // namespace

ViewWebViewBridge::ViewWebViewBridge(std::unique_ptr<QXWebView> view) : ViewUIViewBridge(std::move(view)) {}

ViewWebViewBridge::~ViewWebViewBridge()
{
    if (QXWebView* view = GetNativeView())
        view->Close();
}

void ViewWebViewBridge::LoadURL(const String& address)
{
    QXWebView* view = GetNativeView();
    if (!view)
        return;
    const std::string bytes = StringToStdString(address);
    if (!URLOpener::IsWebAddress(bytes)) {
        // At most the first 80 bytes are logged, which bounds the line for a long address.
        QX_LOG(g_Warn) << "ViewWebViewBridge: refusing the address \"" << bytes.substr(0, 80)
                       << "\": only http and https addresses are shown\n";
        m_Refused.store(true);
        // The page is not told, so whatever it showed before stays.
        return;
    }
    m_Refused.store(false);
    view->SetLoadRequested();
    // Cleared before the load is queued: a done press left from the previous page would otherwise
    // pop the new one at the next query.
    view->ClearDone();
    view->Perform(boost::bind(&QXWebView::SetURL, view, bytes));
}

bool ViewWebViewBridge::DidFailToLoad()
{
    QXWebView* view = GetNativeView();
    if (!view)
        return true;
    // Done pressed: the page leaves the stack here, on the game thread,
    // where popping may offer the orientation to the game's own view.
    if (view->Done())
        PopOwnView(*this);
    return m_Refused.load() || view->DidFailToLoad();
}

boost::shared_ptr<IViewWebView> IViewWebView::CreateViewWebView()
{
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    std::unique_ptr<QXWebView> view(
        new QXWebView(stack ? &stack->GetMainThreadQueue() : nullptr, GetLandscapeScreenFrame()));
    return boost::shared_ptr<IViewWebView>(new ViewWebViewBridge(std::move(view)));
}

}  // namespace qx

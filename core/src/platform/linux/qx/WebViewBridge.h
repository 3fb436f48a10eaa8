#pragma once
// The engine's hold on a native web view (qx::IWebView): the only owner of
// the view. SetURL refuses anything but a web address on the calling
// thread, marks the page loading and clears the done flag at once, and
// hands the address to the view on the main thread; IsDone and IsLoading
// read the view's flags. Destroying the bridge takes the view off its
// window on the main thread first, waited for.

#include <memory>

#include "platform/linux/qx/QXWebView.h"
#include "platform/linux/qx/ViewUIViewBridge.h"
#include "qx/IWebView.h"

namespace qx {

class WebViewBridge : public ViewUIViewBridge<QXWebView, IWebView> {
public:
    explicit WebViewBridge(std::unique_ptr<QXWebView> view);
    ~WebViewBridge() override;

    bool SetURL(const String& address) override;
    bool IsDone() override;
    bool IsLoading() override;
};

}  // namespace qx

#pragma once
// The game's hold on the platform's native web view (QXWebView, the page
// with its 40-point bar): the only owner of the view. Destroying the
// bridge takes the view off its window on the main thread first, waited
// for.

#include <atomic>
#include <memory>

#include "general/views/IViewWebView.h"
#include "platform/linux/qx/QXWebView.h"
#include "platform/linux/qx/ViewUIViewBridge.h"

namespace qx {

class ViewWebViewBridge : public ViewUIViewBridge<QXWebView, IViewWebView> {
public:
    explicit ViewWebViewBridge(std::unique_ptr<QXWebView> view);
    ~ViewWebViewBridge() override;

    void LoadURL(const String& address) override;
    bool DidFailToLoad() override;

private:
    // The last address was refused before it reached the page.
    std::atomic<bool> m_Refused{false};
};

}  // namespace qx

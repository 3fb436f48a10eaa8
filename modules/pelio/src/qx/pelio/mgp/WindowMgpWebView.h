#pragma once
// The more-games web view of the game's window: this build draws no page,
// so the page's address goes to the desktop's browser (qx::URLOpener, only
// when the machine's open_urls setting allows it), as the game's other web
// views do. A page given as text (the offline copy) cannot be handed over: it is
// logged and not shown. No script is answered.
//
// Nothing of the page stays on the game's screen to close it with: once the
// page has gone to the browser, or could not be shown, the view follows the
// page's own close link ("javascript:back()") at the next step, so the page
// closes and the game comes back.

#include <string>

#include "qx/pelio/mgp/IMgpWebView.h"

namespace qx {
namespace pelio {

class WindowMgpWebView : public IMgpWebView {
public:
    void SetDelegate(IMgpWebViewDelegate* delegate) override { m_Delegate = delegate; }
    void LoadURL(const std::string& url) override;
    void LoadHTML(const std::string& html, const std::string& baseFolder) override;
    void StopLoading() override {}
    std::string EvaluateScript(const std::string& script) override;
    void Update() override;

    static constexpr const char* kCloseLink = "javascript:back()";

private:
    IMgpWebViewDelegate* m_Delegate = nullptr;
    bool m_CloseAtNextStep = false;
};

}  // namespace pelio
}  // namespace qx

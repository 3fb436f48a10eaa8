#include "qx/pelio/mgp/WindowMgpWebView.h"

#include "platform/linux/qx/URLOpener.h"
#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

void WindowMgpWebView::LoadURL(const std::string& url)
{
    if (m_Delegate && !m_Delegate->ShouldStartLoad(url, IMgpWebViewDelegate::kOther))
        return;
    if (m_Delegate)
        m_Delegate->DidStartLoad();
    const URLOpener::Result result = URLOpener::Open(url);
    if (!m_Delegate)
        return;
    // The browser shows the page; this view has nothing to read from it.
    if (result == URLOpener::kOpened) {
        m_CloseAtNextStep = true;
        m_Delegate->DidFinishLoad();
    } else {
        m_Delegate->DidFailLoad();
    }
}

void WindowMgpWebView::LoadHTML(const std::string& html, const std::string& baseFolder)
{
    (void)baseFolder;
    QX_LOG(g_PELIOWarn) << "MGP: a page of " << html.size() << " bytes cannot be shown in this build\n";
    m_CloseAtNextStep = true;
}

void WindowMgpWebView::Update()
{
    if (!m_CloseAtNextStep || !m_Delegate)
        return;
    m_CloseAtNextStep = false;
    QX_LOG(g_PELIOTrace) << "MGP: nothing of the page on screen; closing it\n";
    // The delegate may close the page and retire this view inside the call.
    m_Delegate->ShouldStartLoad(kCloseLink, IMgpWebViewDelegate::kLinkClicked);
}

std::string WindowMgpWebView::EvaluateScript(const std::string& script)
{
    (void)script;
    return std::string();
}

}  // namespace pelio
}  // namespace qx

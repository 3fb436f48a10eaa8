/*
 * Loads a page either from an address, through m_Transfer, or from a given text, and keeps the
 * parsed result in m_Document. LoadURL starts a transfer that Update must then be called to move
 * on, while LoadHTML parses and reports before it returns. The delegate hears of both in the same
 * way, and EvaluateScript answers from the parsed page while m_HasDocument is set.
 */
#include "qx/pelio/mgp/HeadlessMgpWebView.h"

#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

void HeadlessMgpWebView::LoadURL(const std::string& url)
{
    // Asked before anything changes, so a refusal leaves the running transfer and the current
    // document as they were.
    if (m_Delegate && !m_Delegate->ShouldStartLoad(url, IMgpWebViewDelegate::kOther))
        return;
    m_Transfer.Cancel();
    m_URL = url;
    m_BaseFolder.clear();
    m_HasDocument = false;
    if (m_Delegate)
        m_Delegate->DidStartLoad();
    if (!m_Transfer.Start(url, nullptr, m_CAFile)) {
        if (m_Delegate)
            m_Delegate->DidFailLoad();
        return;
    }
}

void HeadlessMgpWebView::Update()
{
    if (m_Transfer.GetState() != MgpTransfer::State::Running)
        return;
    const MgpTransfer::State state = m_Transfer.Poll();
    if (state == MgpTransfer::State::Running)
        return;
    if (state == MgpTransfer::State::Succeeded && ReadMgpDocument(m_Transfer.GetBody(), m_URL, m_Document)) {
        // Set before the delegate is told, so that it can already run the page's scripts from
        // DidFinishLoad.
        m_HasDocument = true;
        if (m_Delegate)
            m_Delegate->DidFinishLoad();
        return;
    }
    m_HasDocument = false;
    if (m_Delegate)
        m_Delegate->DidFailLoad();
}

void HeadlessMgpWebView::LoadHTML(const std::string& html, const std::string& baseFolder)
{
    m_Transfer.Cancel();
    m_URL.clear();
    m_BaseFolder = baseFolder;
    InternalShow(html);
}

void HeadlessMgpWebView::InternalShow(const std::string& html)
{
    m_HasDocument = ReadMgpDocument(html, "file://" + m_BaseFolder, m_Document);
    if (!m_Delegate)
        return;
    m_Delegate->DidStartLoad();
    if (m_HasDocument)
        m_Delegate->DidFinishLoad();
    else
        m_Delegate->DidFailLoad();
}

// The delegate is not told, and a document already read stays available.
void HeadlessMgpWebView::StopLoading()
{
    m_Transfer.Cancel();
}

std::string HeadlessMgpWebView::EvaluateScript(const std::string& script)
{
    if (!m_HasDocument)
        return std::string();
    if (script == kOuterHTMLScript)
        return m_Document.outerHTML;
    // Answers as the script would, with the sources joined by commas: "a.png" and "b.png" give
    // "a.png,b.png".
    if (script == kImageSourcesScript) {
        std::string joined;
        for (size_t i = 0; i < m_Document.imageSources.size(); ++i)
            joined += (i ? "," : "") + m_Document.imageSources[i];
        return joined;
    }
    QX_LOG(g_PELIOWarn) << "MGP: the web view runs no scripts; one of " << script.size() << " bytes refused\n";
    return std::string();
}

// The delegate is asked twice, here as a clicked link and again by LoadURL as kOther. True reports
// the first answer, not that the load succeeded.
bool HeadlessMgpWebView::Tap(const std::string& url)
{
    if (m_Delegate && !m_Delegate->ShouldStartLoad(url, IMgpWebViewDelegate::kLinkClicked))
        return false;
    LoadURL(url);
    return true;
}

}  // namespace pelio
}  // namespace qx

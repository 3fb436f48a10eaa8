#pragma once
// The more-games web view without a window: it fetches the page over https
// (MgpTransfer), reads it with libxml2's HTML parser without network access
// and answers the page's two scripts from that reading; nothing of the page
// runs. A tapped link is simulated with Tap (the delegate decides).

#include <string>

#include "qx/pelio/mgp/IMgpWebView.h"
#include "qx/pelio/mgp/MgpPage.h"
#include "qx/pelio/mgp/MgpTransfer.h"

namespace qx {
namespace pelio {

class HeadlessMgpWebView : public IMgpWebView {
public:
    explicit HeadlessMgpWebView(const std::string& caFile) : m_CAFile(caFile) {}

    void SetDelegate(IMgpWebViewDelegate* delegate) override { m_Delegate = delegate; }
    void LoadURL(const std::string& url) override;
    void LoadHTML(const std::string& html, const std::string& baseFolder) override;
    void StopLoading() override;
    std::string EvaluateScript(const std::string& script) override;
    void Update() override;

    // A tap on a link of the page: the delegate is asked; true when it let
    // the view load the link.
    bool Tap(const std::string& url);

    bool IsLoading() const { return m_Transfer.GetState() == MgpTransfer::State::Running; }
    const std::string& GetURL() const { return m_URL; }
    const std::string& GetBaseFolder() const { return m_BaseFolder; }
    bool HasDocument() const { return m_HasDocument; }

private:
    void InternalShow(const std::string& html);

    std::string m_CAFile;
    IMgpWebViewDelegate* m_Delegate = nullptr;
    MgpTransfer m_Transfer;
    std::string m_URL;
    std::string m_BaseFolder;
    MgpDocument m_Document;
    bool m_HasDocument = false;
};

}  // namespace pelio
}  // namespace qx

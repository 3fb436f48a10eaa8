#pragma once
// The web view of the more-games page. Its owner (the page's view
// controller) is its delegate: it hears when a load starts, finishes or
// fails, and is asked before every navigation whether to load it.
//
// Two kinds: HeadlessMgpWebView fetches and reads the page itself and
// answers the page's two scripts; WindowMgpWebView hands the page to the
// desktop's browser, as the game's other web views do, and answers no
// script. Neither runs the page's scripts. Main thread only.

#include <memory>
#include <string>

namespace qx {
namespace pelio {

class IMgpWebViewDelegate {
public:
    // The kinds of navigation the view asks about.
    enum NavigationType {
        kLinkClicked = 0,
        kFormSubmitted = 1,
        kBackForward = 2,
        kReload = 3,
        kFormResubmitted = 4,
        kOther = 5,
    };
    virtual ~IMgpWebViewDelegate() {}
    virtual bool ShouldStartLoad(const std::string& url, NavigationType type) = 0;
    virtual void DidStartLoad() = 0;
    virtual void DidFinishLoad() = 0;
    virtual void DidFailLoad() = 0;
};

class IMgpWebView {
public:
    // The two scripts the page's controller runs.
    static constexpr const char* kOuterHTMLScript = "document.documentElement.outerHTML";
    static constexpr const char* kImageSourcesScript =
        "var n = document.images.length; var names = [];for (var i = 0; i < n; i++) { "
        "names.push(document.images[i].src);} String(names);";

    virtual ~IMgpWebView() {}
    virtual void SetDelegate(IMgpWebViewDelegate* delegate) = 0;
    // Loads an address (asks the delegate with kOther first).
    virtual void LoadURL(const std::string& url) = 0;
    // Shows the text as the page, its relative references below `baseFolder`.
    virtual void LoadHTML(const std::string& html, const std::string& baseFolder) = 0;
    virtual void StopLoading() = 0;
    // The answer of a script: the two above are answered, any other is
    // refused with a log line and answers "".
    virtual std::string EvaluateScript(const std::string& script) = 0;
    // Moves a running load on (the main thread's ticks).
    virtual void Update() {}
};

typedef std::unique_ptr<IMgpWebView> MgpWebViewPtr;

}  // namespace pelio
}  // namespace qx

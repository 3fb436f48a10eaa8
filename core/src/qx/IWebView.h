#pragma once
// A self-contained web page over the game view: a bar with a done button
// and an activity indicator above the page. The caller makes it, gives it
// an address, pushes it on the platform's view stack and polls IsDone; once
// the user has pressed done it pops the view. The page turns to the
// screen's orientation at the first orientation it is given after it was
// built for its first address, so the address comes before the push (which
// hands the view the orientation).
//
// Any thread: the work goes to the platform's main thread; the answers are
// kept where the caller can read them at once.

#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/IView.h"
#include "qx/QXString.h"

namespace qx {

class IWebView : public IView {
public:
    // Loads the address into the page and clears the done flag. Only web
    // addresses (http and https) are taken: anything else is refused with a
    // log line and false, and nothing changes.
    virtual bool SetURL(const String& address) = 0;
    // True from the done button until the next SetURL.
    virtual bool IsDone() = 0;
    // True from a SetURL until its page has finished loading.
    virtual bool IsLoading() = 0;

    // A web view covering the frame (points; the screen as the engine turns
    // it). Defined by the platform layer; null, with a log line, when the
    // platform cannot make one.
    static boost::shared_ptr<IWebView> CreateWebView(const BaseRectangle<int>& frame);
};

}  // namespace qx

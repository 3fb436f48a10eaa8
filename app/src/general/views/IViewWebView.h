#pragma once
// A web page over the game (help and legal pages, account screens): a
// platform view that loads an address under a bar with a done button and
// an activity indicator, and says whether loading failed.
//
// The owner (on the game thread): CreateViewWebView; LoadURL with the
// page's address; SetOrientation with the game view's orientation; then
// qx::Platform::PushView. It keeps the view and asks DidFailToLoad from
// time to time: the first question after the player pressed done takes the
// page off the view stack (only the page).
//
// Game thread: LoadURL goes to the platform's main thread without waiting;
// the answers are given at once.

#include <boost/shared_ptr.hpp>

#include "qx/IView.h"
#include "qx/QXString.h"

namespace qx {

class IViewWebView : public IView {
public:
    // Only web addresses (http and https) are loaded: any other is refused
    // with a log line, and the view then reports that it failed to load.
    virtual void LoadURL(const String& address) = 0;
    virtual bool DidFailToLoad() = 0;

    // A page over the landscape screen; nothing is loaded yet.
    static boost::shared_ptr<IViewWebView> CreateViewWebView();
};

}  // namespace qx

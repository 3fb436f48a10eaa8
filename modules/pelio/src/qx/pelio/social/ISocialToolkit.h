#pragma once
// The social network's client toolkit as the social module uses it: a
// session (authorise with permissions, sign out, validity, access token and
// its expiry, the hand-over of an address that ends a sign-in), requests
// (a method name with parameters) and dialogs, and the login button's
// state. Answers come back through the delegate, possibly during the call
// that asked. Main thread only.
//
// OfflineSocialToolkit is the one this game ships: it never signs in and
// makes no connection.

#include <map>
#include <string>
#include <vector>

#include "qx/pelio/social/SocialUser.h"

namespace qx {
namespace pelio {
namespace socialnet {

typedef std::map<std::string, std::string> SocialParams;
typedef std::vector<SocialRow> SocialRows;

class ISocialToolkitDelegate {
public:
    virtual ~ISocialToolkitDelegate() {}
    // Session.
    virtual void DidLogin() = 0;
    virtual void DidNotLogin(bool cancelled) = 0;
    virtual void DidLogout() = 0;
    // Requests: the rows of an answer, or a failure.
    virtual void RequestDidLoad(const SocialRows& rows) = 0;
    virtual void RequestDidFail(const std::string& error) = 0;
    virtual void RequestWasCancelled() = 0;
    // Dialogs.
    virtual void DialogCompleteWithUrl(const std::string& url) = 0;
    virtual void DialogDidNotCompleteWithUrl(const std::string& url) = 0;
    virtual void DialogDidFail(const std::string& error) = 0;
    virtual void DialogWillAppear() = 0;
    virtual void DialogWillDisappear() = 0;
};

class ISocialToolkit {
public:
    virtual ~ISocialToolkit() {}

    virtual void Authorize(const std::vector<std::string>& permissions, ISocialToolkitDelegate* delegate) = 0;
    virtual void Logout(ISocialToolkitDelegate* delegate) = 0;
    virtual bool IsSessionValid() const = 0;
    // "" without a session.
    virtual std::string AccessToken() const = 0;
    // When the access token expires, on the module's clock (0: none).
    virtual double ExpirationDate() const = 0;
    virtual bool HandleOpenURL(const std::string& url) = 0;

    virtual void Request(const std::string& method, const SocialParams& params, const std::string& httpMethod,
                         ISocialToolkitDelegate* delegate) = 0;
    virtual void Dialog(const std::string& name, const SocialParams& params, ISocialToolkitDelegate* delegate) = 0;

    // The login button.
    virtual void SetButtonSignedIn(bool signedIn) = 0;
    virtual bool IsButtonSignedIn() const = 0;
    virtual void SetButtonType(int type) = 0;
    virtual void RefreshButtonImage() = 0;
};

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx

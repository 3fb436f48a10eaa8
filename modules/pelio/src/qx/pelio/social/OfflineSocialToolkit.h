#pragma once
// The social toolkit of this game: there is no social network to reach, so
// it holds no network code at all. Authorising answers "did not log in",
// every request and dialog fails, the session is never valid and the token
// is empty. Signing out is reported as done.

#include "qx/pelio/social/ISocialToolkit.h"

namespace qx {
namespace pelio {
namespace socialnet {

class OfflineSocialToolkit : public ISocialToolkit {
public:
    static constexpr const char* kOfflineError = "The social network is not available in this build";

    void Authorize(const std::vector<std::string>& permissions, ISocialToolkitDelegate* delegate) override;
    void Logout(ISocialToolkitDelegate* delegate) override;
    bool IsSessionValid() const override { return false; }
    std::string AccessToken() const override { return std::string(); }
    double ExpirationDate() const override { return 0.0; }
    bool HandleOpenURL(const std::string& url) override;

    void Request(const std::string& method, const SocialParams& params, const std::string& httpMethod,
                 ISocialToolkitDelegate* delegate) override;
    void Dialog(const std::string& name, const SocialParams& params, ISocialToolkitDelegate* delegate) override;

    void SetButtonSignedIn(bool signedIn) override { m_SignedIn = signedIn; }
    bool IsButtonSignedIn() const override { return m_SignedIn; }
    void SetButtonType(int type) override { m_ButtonType = type; }
    void RefreshButtonImage() override {}

private:
    bool m_SignedIn = false;
    int m_ButtonType = 0;
};

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx

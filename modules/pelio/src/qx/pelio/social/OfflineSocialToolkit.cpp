/*
 * Answers sign-in, requests and dialogs with a failure and sign-out with success, without
 * connecting anywhere. The delegate is called inside the call itself, so a caller must have its
 * own state ready before asking. A null delegate is accepted and simply hears nothing.
 */
#include "qx/pelio/social/OfflineSocialToolkit.h"

#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {
namespace socialnet {

void OfflineSocialToolkit::Authorize(const std::vector<std::string>& permissions, ISocialToolkitDelegate* delegate)
{
    QX_LOG(g_PELIOTrace) << "Socialnet: offline; a sign-in asking " << permissions.size()
                         << " permissions did not log in\n";
    // False tells the delegate that the sign-in failed and was not cancelled by the user.
    if (delegate)
        delegate->DidNotLogin(false);
}

void OfflineSocialToolkit::Logout(ISocialToolkitDelegate* delegate)
{
    // Cleared before the callback, so a delegate that asks IsButtonSignedIn from DidLogout already
    // gets false.
    m_SignedIn = false;
    if (delegate)
        delegate->DidLogout();
}

bool OfflineSocialToolkit::HandleOpenURL(const std::string& url)
{
    (void)url;
    return false;
}

void OfflineSocialToolkit::Request(const std::string& method, const SocialParams& params,
                                   const std::string& httpMethod, ISocialToolkitDelegate* delegate)
{
    (void)params;
    QX_LOG(g_PELIOTrace) << "Socialnet: offline; request " << method << " (" << httpMethod << ") failed\n";
    if (delegate)
        delegate->RequestDidFail(kOfflineError);
}

void OfflineSocialToolkit::Dialog(const std::string& name, const SocialParams& params, ISocialToolkitDelegate* delegate)
{
    (void)params;
    QX_LOG(g_PELIOTrace) << "Socialnet: offline; dialog " << name << " failed\n";
    if (delegate)
        delegate->DialogDidFail(kOfflineError);
}

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx

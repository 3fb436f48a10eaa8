// The delegate's real services, apart from the delegate itself: the game
// defines IApplication::GetApplication, so only programs that link the game
// pull this in, and tests of the delegate build without it.

#include <boost/bind/bind.hpp>

#include "platform/linux/qx/ApplicationDelegate.h"
#include "qx/IApplication.h"
#include "qx/Platform.h"
#include "qx/System.h"

namespace qx {

namespace {

void RestoreScreenDim()
{
    Platform& platform = Platform::GetPlatform();
    platform.SetScreenDimEnabled(platform.GetScreenDimEnabled());
}

void SetDeviceToken(const std::string& token)
{
    Platform::GetPlatform().SetDeviceToken(token);
}

}  // namespace

ApplicationDelegate::Services ApplicationDelegate::Services::Defaults()
{
    Services services;
    services.getApplication = &IApplication::GetApplication;
    services.systemInit = &System::Init;
    services.systemShutdown = &System::Shutdown;
    services.restoreScreenDim = &RestoreScreenDim;
    services.setDeviceToken = &SetDeviceToken;
    return services;
}

}  // namespace qx

/*
 * Answers whether there is a usable network link: a forced online or offline setting decides at
 * once, and only the automatic setting examines the links, taken from the installed source or else
 * from qx::NetworkReachability.
 */
#include "zarn/multiplayer/wifi/Interface.h"

namespace multiplayer {
namespace wifi {

namespace {

Interface::LinkSource& Source()
{
    static Interface::LinkSource source;
    return source;
}

}  // namespace

bool Interface::TestWifi3g()
{
    switch (qx::NetworkReachability::GetSetting()) {
    case qx::NetworkReachability::kOnline:
        return true;
    case qx::NetworkReachability::kOffline:
        return false;
    case qx::NetworkReachability::kAuto:
        break;
    }
    const LinkSource& source = Source();
    return qx::NetworkReachability::HasUsableLink(source ? source() : qx::NetworkReachability::GetLinks());
}

void Interface::SetLinkSource(const LinkSource& source)
{
    Source() = source;
}

}  // namespace wifi
}  // namespace multiplayer

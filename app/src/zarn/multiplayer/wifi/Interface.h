#pragma once
// The local network as the menus see it before any two-player session:
// whether a link is there to reach the friends service and the promotion
// pages. The machine setting "reachability" decides (qx::NetworkReachability):
// online and offline answer so; auto asks the machine's interfaces, where
// one up and running, not the loopback, with an address, counts.
//
// Any thread; no side effects. Tests replace the interface list.

#include <boost/function.hpp>

#include "qx/NetworkReachability.h"

namespace multiplayer {
namespace wifi {

class Interface {
public:
    typedef boost::function<qx::NetworkReachability::LinkList()> LinkSource;

    // True when a Wi-Fi or cellular link is reachable.
    static bool TestWifi3g();

    // Where auto reads the interfaces from; an empty function restores the
    // machine's own. Not for use while another thread tests.
    static void SetLinkSource(const LinkSource& source);
};

}  // namespace wifi
}  // namespace multiplayer

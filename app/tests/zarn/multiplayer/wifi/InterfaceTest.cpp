/*
 * Checks how the wifi test decides whether a network is reachable. A forced online or offline
 * setting gives the answer alone, while the auto setting asks a replaceable link source and wants
 * a link that is not loopback. The source and the setting are static and outlive a test, so the
 * fixture sets both again after each one.
 */
#include "zarn/multiplayer/wifi/Interface.h"

#include <gtest/gtest.h>

namespace {

using qx::NetworkReachability;

NetworkReachability::Link MakeLink(const char* name, bool loopback)
{
    NetworkReachability::Link link;
    link.name = name;
    // With all three flags set, loopback is the only flag that can tell two of these links apart.
    link.up = link.running = link.hasAddress = true;
    link.loopback = loopback;
    return link;
}

class InterfaceTest : public testing::Test {
protected:
    void TearDown() override
    {
        // One test installs a lambda that refers to its own local counter, so the source has to be
        // replaced before another test can call it.
        multiplayer::wifi::Interface::SetLinkSource(multiplayer::wifi::Interface::LinkSource());
        NetworkReachability::SetSetting(NetworkReachability::kAuto);
    }
};

TEST_F(InterfaceTest, TheTestFollowsTheSettingAndWithAutoTheInterfaces)
{
    const NetworkReachability::LinkList loopbackOnly = {MakeLink("lo", true)};
    const NetworkReachability::LinkList withWifi = {MakeLink("lo", true), MakeLink("wlan0", false)};
    const struct {
        NetworkReachability::Setting setting;
        const NetworkReachability::LinkList* links;
        bool reachable;
    } cases[] = {
        {NetworkReachability::kAuto, &loopbackOnly, false}, {NetworkReachability::kAuto, &withWifi, true},
        {NetworkReachability::kOnline, &loopbackOnly, true}, {NetworkReachability::kOffline, &withWifi, false},
    };
    for (const auto& e : cases) {
        // The lambda captures this copy by value and so keeps its own list after the loop turn
        // ends.
        const NetworkReachability::LinkList links = *e.links;
        multiplayer::wifi::Interface::SetLinkSource([links] { return links; });
        NetworkReachability::SetSetting(e.setting);
        EXPECT_EQ(multiplayer::wifi::Interface::TestWifi3g(), e.reachable)
            << NetworkReachability::SettingName(e.setting) << " " << links.size();
    }
}

TEST_F(InterfaceTest, OnlineAndOfflineNeverAskTheInterfaces)
{
    int asked = 0;
    multiplayer::wifi::Interface::SetLinkSource([&asked] {
        ++asked;
        return NetworkReachability::LinkList();
    });
    NetworkReachability::SetSetting(NetworkReachability::kOffline);
    EXPECT_FALSE(multiplayer::wifi::Interface::TestWifi3g());
    NetworkReachability::SetSetting(NetworkReachability::kOnline);
    EXPECT_TRUE(multiplayer::wifi::Interface::TestWifi3g());
    EXPECT_EQ(asked, 0);
    // The same empty list now counts as unreachable, and the source is asked once for one test.
    NetworkReachability::SetSetting(NetworkReachability::kAuto);
    EXPECT_FALSE(multiplayer::wifi::Interface::TestWifi3g());
    EXPECT_EQ(asked, 1);
}

}  // namespace

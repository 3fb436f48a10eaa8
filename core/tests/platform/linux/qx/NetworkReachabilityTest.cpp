/*
 * Checks how network links and a setting are judged. IsUsableLink looks at one link's flags and
 * HasUsableLink at a list of them. The setting of auto, online or offline is read from text, both
 * directly and through PlatformConfig. It is shared by the whole process, so the test that changes
 * it puts kAuto back at the end.
 */
#include "qx/NetworkReachability.h"

#include <gtest/gtest.h>

#include "platform/linux/qx/PlatformConfig.h"

namespace {

using qx::NetworkReachability;

TEST(NetworkReachabilityTest, OnlyAnUpRunningNonLoopbackLinkWithAnAddressCounts)
{
    const struct {
        // Usable means up, running and addressed, and not loopback; four of the refused cases
        // break just one of these.
        bool up, running, loopback, hasAddress, usable;
    } cases[] = {
        {true, true, false, true, true},   {false, true, false, true, false}, {true, false, false, true, false},
        {true, true, true, true, false},   {true, true, false, false, false}, {false, false, false, false, false},
    };
    for (const auto& e : cases) {
        NetworkReachability::Link link;
        link.name = "eth0";
        link.up = e.up;
        link.running = e.running;
        link.loopback = e.loopback;
        link.hasAddress = e.hasAddress;
        EXPECT_EQ(NetworkReachability::IsUsableLink(link), e.usable)
            << e.up << e.running << e.loopback << e.hasAddress;
        // One such link among loopbacks decides the list.
        NetworkReachability::Link lo;
        lo.name = "lo";
        lo.up = lo.running = lo.loopback = lo.hasAddress = true;
        // With a loopback on either side, the search must get past the first entry and must not
        // let the last one undo a match.
        EXPECT_EQ(NetworkReachability::HasUsableLink({lo, link, lo}), e.usable);
    }
    EXPECT_FALSE(NetworkReachability::HasUsableLink({}));
}

TEST(NetworkReachabilityTest, TheMachinesListMarksItsLoopbackAsSuch)
{
    // The list is the real one of the machine running the test, so with no links the loop checks
    // nothing.
    for (const NetworkReachability::Link& link : NetworkReachability::GetLinks()) {
        if (link.name == "lo") {
            EXPECT_TRUE(link.loopback);
        }
        if (link.loopback) {
            EXPECT_FALSE(NetworkReachability::IsUsableLink(link));
        }
    }
}

TEST(NetworkReachabilityTest, TheSettingIsReadFromItsNamesAndTheMachineSettings)
{
    const struct {
        const char* text;
        bool accepted;
        NetworkReachability::Setting setting;
    } cases[] = {
        {"auto", true, NetworkReachability::kAuto},       {"online", true, NetworkReachability::kOnline},
        {"offline", true, NetworkReachability::kOffline}, {"OFFLINE", false, NetworkReachability::kAuto},
        {"", false, NetworkReachability::kAuto},          {"1", false, NetworkReachability::kAuto},
    };
    for (const auto& e : cases) {
        // Starts as kAuto, which is also what the refused texts expect: a refusal leaves the value
        // alone. Names must match in case, so "OFFLINE" is refused.
        NetworkReachability::Setting setting = NetworkReachability::kAuto;
        EXPECT_EQ(NetworkReachability::ParseSetting(e.text, setting), e.accepted) << e.text;
        EXPECT_EQ(setting, e.setting) << e.text;
        qx::PlatformConfig c = qx::PlatformConfig::Defaults();
        EXPECT_EQ(c.reachability, NetworkReachability::kAuto);
        EXPECT_EQ(c.Set("reachability", e.text), e.accepted) << e.text;
        EXPECT_EQ(c.reachability, e.setting) << e.text;
    }
    qx::PlatformConfig c = qx::PlatformConfig::Defaults();
    // The recognised option is consumed, and the other arguments come back for the caller.
    EXPECT_EQ(c.ApplyArguments({"--reachability=offline", "game.sb"}), std::vector<std::string>{"game.sb"});
    EXPECT_EQ(c.reachability, NetworkReachability::kOffline);
    EXPECT_STREQ(NetworkReachability::SettingName(NetworkReachability::kOnline), "online");

    // Out of range is refused and the setting kept.
    NetworkReachability::SetSetting(NetworkReachability::kOnline);
    // 7 is no value of the enum; the kOnline set just before must survive it.
    NetworkReachability::SetSetting(static_cast<NetworkReachability::Setting>(7));
    EXPECT_EQ(NetworkReachability::GetSetting(), NetworkReachability::kOnline);
    NetworkReachability::SetSetting(NetworkReachability::kAuto);
}

}  // namespace

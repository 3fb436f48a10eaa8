#pragma once
// Whether the machine has a network link the online features can use: the
// machine setting "reachability" (auto, online or offline; auto unless set)
// decides, and with auto the machine's own interfaces do: one that is up
// and running, is not the loopback and has an address counts.
//
// Any thread: the setting is an atomic, the interface list is read anew on
// every call.

#include <string>
#include <vector>

namespace qx {

class NetworkReachability {
public:
    enum Setting : int {
        kAuto = 0,     // ask the interfaces
        kOnline = 1,   // always reachable
        kOffline = 2,  // never reachable
    };
    // One interface address as the system lists it.
    struct Link {
        std::string name;
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool hasAddress = false;  // an IPv4 or IPv6 address
    };
    typedef std::vector<Link> LinkList;

    // "auto", "online" or "offline"; false for anything else (out is kept).
    static bool ParseSetting(const std::string& text, Setting& out);
    static const char* SettingName(Setting setting);
    static void SetSetting(Setting setting);
    static Setting GetSetting();

    // The machine's interface addresses; empty (with a log line) when the
    // system cannot list them.
    static LinkList GetLinks();
    static bool IsUsableLink(const Link& link);
    static bool HasUsableLink(const LinkList& links);
};

}  // namespace qx

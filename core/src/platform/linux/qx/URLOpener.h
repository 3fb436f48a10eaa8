#pragma once
// Hands a web address to the desktop's opener (xdg-open), which shows it in
// the user's browser: what a web view does with a page on this build, which
// has no page engine of its own. It opens nothing unless the platform
// setting "open_urls" turns it on (off by default), and then only http and
// https addresses; the address is passed as the opener's one argument,
// through posix_spawn with an argument vector, never through a shell.
// Everything refused gets a log line.
//
// Any thread. The opener runs on its own; a thread of ours waits for it to
// end so that it leaves nothing behind, and the caller never waits.

#include <cstddef>
#include <string>

namespace qx {

class URLOpener {
public:
    enum Result {
        kOpened,    // the opener was started with the address
        kOff,       // opening is off: nothing was started
        kRefused,   // not an http or https address
        kFailed,    // the opener could not be started
    };

    static constexpr const char* kDesktopOpener = "xdg-open";
    // Longer than any address a page links to.
    static constexpr size_t kMaxAddressBytes = 2048;

    // http:// or https:// (either case), a host, and nothing but printable
    // ASCII without spaces, at most kMaxAddressBytes.
    static bool IsWebAddress(const std::string& address);
    // The address as a log line may carry it: scheme, host and path kept,
    // each query value (an install or device id among them) written "*",
    // the fragment dropped, cut to 200 bytes.
    static std::string MaskForLog(const std::string& address);

    // Whether addresses are opened at all (the platform setting).
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // The program started with the address: the desktop's opener, or a
    // stand-in of a test. An empty name restores the desktop's opener.
    static void SetProgram(const std::string& program);
    static std::string GetProgram();

    static Result Open(const std::string& address);
};

}  // namespace qx

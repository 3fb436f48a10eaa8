#pragma once
// The shared easy handle of the web requests and the settings they run
// under. StartUp makes it, and the multi handle, once on the main thread
// before any query exists (libcurl's global set-up is not thread-safe);
// until then GetInstance is empty and requests fail.

#include "microedition/CurlEasy.h"
#include "microedition/HTTPSettings.h"
#include "microedition/SafeReferenceCountedPointer.h"

namespace general {
namespace http {

class CurlEasySingleton {
public:
    // libcurl's global set-up, SIGPIPE ignored (a server that hangs up
    // must not end the game), both handles made, the settings stored. Later
    // calls change nothing. False, with a log line, when libcurl fails.
    static bool StartUp(const midp::HTTPSettings& settings);
    // Empty before StartUp.
    static midp::SafeReferenceCountedPointer<midp::CurlEasy> GetInstance();
    // The settings the next request is configured with (any thread).
    static midp::HTTPSettings GetSettings();
    static void SetSettings(const midp::HTTPSettings& settings);
};

}  // namespace http
}  // namespace general

/*
 * Checks a web address, masks it for the log and starts a separate program on it. Open tests the
 * address first and the on/off switch second, so a bad address is refused even while opening is
 * off. The switch and the program name live in one mutex-guarded settings object that the setters
 * and getters share with Open. Once started, the child is left to a detached thread that reaps it,
 * so kOpened says only that the program was started, not how it ended.
 */
#include "platform/linux/qx/URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "qx/log/LogBuffer.h"

extern char** environ;

namespace qx {

namespace {

// The lock guards both other fields; callers take it themselves, since SettingsOf only hands out
// the reference.
struct Settings {
    std::mutex lock;
    bool enabled = false;
    std::string program = URLOpener::kDesktopOpener;
};

Settings& SettingsOf()
{
    // Built once on first use and never deleted, so a thread still running while the process exits
    // can't meet a destroyed mutex.
    static Settings* settings = new Settings;
    return *settings;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool URLOpener::IsWebAddress(const std::string& address)
{
    if (address.empty() || address.size() > kMaxAddressBytes)
        return false;
    size_t rest = 0;
    if (StartsWithNoCase(address, "https://"))
        rest = 8;
    else if (StartsWithNoCase(address, "http://"))
        rest = 7;
    else
        return false;
    // A host must follow.
    if (rest >= address.size() || address[rest] == '/' || address[rest] == '?' || address[rest] == '#')
        return false;
    for (char c : address) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F)
            return false;
    }
    return true;
}

void URLOpener::SetEnabled(bool enabled)
{
    std::lock_guard<std::mutex> guard(SettingsOf().lock);
    SettingsOf().enabled = enabled;
}

bool URLOpener::IsEnabled()
{
    std::lock_guard<std::mutex> guard(SettingsOf().lock);
    return SettingsOf().enabled;
}

void URLOpener::SetProgram(const std::string& program)
{
    std::lock_guard<std::mutex> guard(SettingsOf().lock);
    SettingsOf().program = program.empty() ? std::string(kDesktopOpener) : program;
}

std::string URLOpener::GetProgram()
{
    std::lock_guard<std::mutex> guard(SettingsOf().lock);
    return SettingsOf().program;
}

std::string URLOpener::MaskForLog(const std::string& address)
{
    constexpr size_t kMaxLogBytes = 200;
    const size_t fragment = address.find('#');
    const std::string whole = address.substr(0, fragment);
    const size_t query = whole.find('?');
    std::string masked = whole.substr(0, query);
    if (query != std::string::npos) {
        masked += '?';
        // key=value pairs joined by '&': every value goes.
        size_t start = query + 1;
        // For "k=1&id=7" this appends "k=*&id=*". The last pair moves start one past the size,
        // which ends the loop.
        while (start <= whole.size()) {
            size_t end = whole.find('&', start);
            if (end == std::string::npos)
                end = whole.size();
            const std::string pair = whole.substr(start, end - start);
            const size_t eq = pair.find('=');
            masked += eq == std::string::npos ? pair : pair.substr(0, eq) + "=*";
            if (end < whole.size())
                masked += '&';
            start = end + 1;
        }
    }
    // Bytes a terminal would act on are shown as '?'.
    for (char& c : masked)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    // Cut after masking, so the limit counts the masked text; with the dots a result can reach 203
    // bytes.
    if (masked.size() > kMaxLogBytes)
        masked = masked.substr(0, kMaxLogBytes) + "...";
    return masked;
}

URLOpener::Result URLOpener::Open(const std::string& address)
{
    if (!IsWebAddress(address)) {
        QX_LOG(log::warn) << "URLOpener: refusing \"" << MaskForLog(address)
                          << "\": only http and https addresses are opened\n";
        return kRefused;
    }
    bool enabled;
    std::string program;
    {
        // Both settings are copied under one lock, so they belong together and the spawn and the
        // logging run without holding it.
        std::lock_guard<std::mutex> guard(SettingsOf().lock);
        enabled = SettingsOf().enabled;
        program = SettingsOf().program;
    }
    if (!enabled) {
        QX_LOG(log::info) << "URLOpener: " << MaskForLog(address)
                          << " not opened: opening addresses is off (the setting open_urls=1 turns it on)\n";
        return kOff;
    }
    // The address is one argument of its own: nothing in it is read by a
    // shell, whatever characters it holds.
    std::string programArgument = program;
    std::string addressArgument = address;
    char* const argv[] = {&programArgument[0], &addressArgument[0], nullptr};
    pid_t child = 0;
    // The error number is the return value, not errno; the p variant looks a bare program name up
    // in PATH.
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        QX_LOG(log::error) << "URLOpener: cannot start " << program << ": " << std::strerror(error) << "\n";
        return kFailed;
    }
    // The opener may run as long as the browser it starts: nobody waits
    // for it but this thread, which only collects its end.
    std::thread([child] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR tries again; any other failure ends the
        // thread.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    QX_LOG(log::info) << "URLOpener: " << MaskForLog(address) << " handed to " << program << "\n";
    return kOpened;
}

}  // namespace qx

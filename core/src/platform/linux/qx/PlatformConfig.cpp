/*
 * Collects the start-up settings from defaults, a text file and command-line arguments. LoadFile
 * and ApplyArguments both split their input into key and value and hand it to Set, which holds the
 * checks, so the rules are the same for both. Later calls overwrite earlier ones, so the order of
 * the calls decides which source wins. The result matters only if it reaches Platform::Configure
 * before the first GetPlatform.
 */
#include "platform/linux/qx/PlatformConfig.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/linux/qx/URLOpener.h"
#include "qx/NetworkReachability.h"
#include "qx/log/LogBuffer.h"

#ifndef QX_DEFAULT_RESOURCE_PATH
// The build may define both folders; these relative ones are resolved against the working
// directory.
#define QX_DEFAULT_RESOURCE_PATH "content"
#endif
#ifndef QX_DEFAULT_DOCUMENT_PATH
#define QX_DEFAULT_DOCUMENT_PATH "documents"
#endif

namespace qx {

namespace {

std::string TrimConfigText(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Takes a whole decimal number within low and high. out is written only on success, which is why
// Set can pass its fields directly and a refused value leaves the old one in place.
bool ParseInt(const std::string& text, int low, int high, int& out)
{
    if (text.empty())
        return false;
    // strtol reports overflow only through errno and never clears it, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // end stops at the first unread character, so "12x" is refused. The range is tested on the
    // long, before the cast could cut it.
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The same contract as ParseInt, for real numbers.
bool ParseReal(const std::string& text, double low, double high, double& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "nan" and "inf". NaN would pass both range tests, since its comparisons
    // are false, so isfinite has to catch it.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < low || v > high)
        return false;
    out = v;
    return true;
}

// The online services' settings of the bundle information.
const char* const kServiceAddressKeys[] = {"DuelnetServiceURL", "CorvidServiceURL", "CorvidAccountSiteURL"};
const char* const kRegistrationSourceKey = "CorvidRegistrationSource";

bool IsServiceAddressKey(const std::string& key)
{
    for (const char* k : kServiceAddressKeys)
        if (key == k)
            return true;
    return false;
}

}  // namespace

// Only the folders are set here; the other fields keep the initial values of the struct.
PlatformConfig PlatformConfig::Defaults()
{
    PlatformConfig c;
    c.resourcePath = QX_DEFAULT_RESOURCE_PATH;
    c.documentPath = QX_DEFAULT_DOCUMENT_PATH;
    return c;
}

// Checks one setting and stores it. A refused value or an unknown key gives false with a log line
// and changes nothing, so one bad setting does not spoil the rest.
bool PlatformConfig::Set(const std::string& key, const std::string& value)
{
    if (key == "resources" || key == "documents") {
        // An embedded zero byte is refused because the system's file calls would end the path
        // there.
        if (value.empty() || value.find('\0') != std::string::npos) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing an empty folder for " << key << "\n";
            return false;
        }
        (key == "resources" ? resourcePath : documentPath) = value;
        return true;
    }
    if (key == "machine") {
        machine = value;
        return true;
    }
    if (key == "system_version") {
        systemVersion = value;
        return true;
    }
    if (key == "device_type") {
        // Negative numbers are refused, so the "not given" state that makes Platform use the
        // machine name cannot be set through this key.
        if (!ParseInt(value, 0, 16, deviceType)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing device_type \"" << value << "\" (0 to 16)\n";
            return false;
        }
        return true;
    }
    if (key == "content_scale") {
        if (!ParseInt(value, 1, 4, contentScale)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing content_scale \"" << value << "\" (1 to 4)\n";
            return false;
        }
        return true;
    }
    if (key == "open_urls") {
        int on = 0;
        if (!ParseInt(value, 0, 1, on)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing open_urls \"" << value << "\" (0 or 1)\n";
            return false;
        }
        openURLs = on == 1;
        return true;
    }
    if (key == "debug_gesture") {
        int on = 0;
        if (!ParseInt(value, 0, 1, on)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing debug_gesture \"" << value << "\" (0 or 1)\n";
            return false;
        }
        debugGesture = on == 1;
        return true;
    }
    if (key == "legal_url") {
        std::string address = value;
        // Platform::SetLegalURL treats its address the same way; keep the two in step.
        if (!address.empty() && address.back() != '/')
            address += '/';
        if (!URLOpener::IsWebAddress(address)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing legal_url \"" << value
                                  << "\" (an http or https address)\n";
            return false;
        }
        legalURL = address;
        return true;
    }
    if (key == "reachability") {
        // Parsed into a local first and stored only once the name is known.
        NetworkReachability::Setting setting = NetworkReachability::kAuto;
        if (!NetworkReachability::ParseSetting(value, setting)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing reachability \"" << value
                                  << "\" (auto, online or offline)\n";
            return false;
        }
        reachability = setting;
        return true;
    }
    if (key == "device_name") {
        if (value.empty()) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing an empty device_name\n";
            return false;
        }
        deviceName = value;
        return true;
    }
    if (key == "ca_file") {
        // Empty: the system's bundle. Otherwise a file that can be read now,
        // so that a mistyped path is named at start-up rather than as a
        // failed request later.
        if (!value.empty() && !std::ifstream(value).good()) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing ca_file \"" << value << "\" (cannot be read)\n";
            return false;
        }
        caFile = value;
        return true;
    }
    if (key == "net_interface") {
        // An interface name: at most 15 bytes, letters, digits and ".-_:".
        bool fit = !value.empty() && value.size() <= 15;
        for (char ch : value)
            fit = fit && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_' ||
                          ch == ':');
        // The loop can only clear the flag, so a value must pass the length test and every
        // character test. The cast to unsigned char matters: isalnum is undefined for negative
        // values, which bytes above 127 are where char is signed.
        if (!fit) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing net_interface \"" << value
                                  << "\" (an interface name of 1 to 15 letters, digits and .-_:)\n";
            return false;
        }
        netInterface = value;
        return true;
    }
    if (key == "net_discovery_port") {
        if (!ParseInt(value, 1, 65535, netDiscoveryPort)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing net_discovery_port \"" << value
                                  << "\" (1 to 65535)\n";
            return false;
        }
        return true;
    }
    if (key == "net_impair") {
        // Terms of letters and digits with ":", "," and "." between: the
        // backend reads them; anything else is refused here whole.
        bool fit = value.size() <= 256;
        for (char ch : value)
            fit = fit && (std::isalnum(static_cast<unsigned char>(ch)) || ch == ':' || ch == ',' || ch == '.');
        // An empty value passes, unlike for net_interface.
        if (!fit) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing net_impair \"" << value
                                  << "\" (terms such as loss:20,latency:100,seed:7)\n";
            return false;
        }
        netImpair = value;
        return true;
    }
    if (key == "key_lean_degrees" || key == "key_lean_rate") {
        const bool degrees = key == "key_lean_degrees";
        const double high = degrees ? KeyLean::kMaxFullDegrees : KeyLean::kMaxDegreesPerSecond;
        // The conditional picks the field itself, not a copy, so ParseReal writes straight into
        // keyLean.
        if (!ParseReal(value, 0.0, high, degrees ? keyLean.fullDegrees : keyLean.degreesPerSecond)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing " << key << " \"" << value << "\" (0 to " << high
                                  << ")\n";
            return false;
        }
        return true;
    }
    if (key == "pad_dead_zone" || key == "pad_curve") {
        const bool zone = key == "pad_dead_zone";
        // The limits are those of PadStick::IsValid. A setting outside them would make
        // PadStick::Share return 0 for every stick position, so it is stopped here with a message.
        const double low = zone ? 0.0 : PadStick::kMinCurve;
        const double high = zone ? PadStick::kMaxDeadZone : PadStick::kMaxCurve;
        if (!ParseReal(value, low, high, zone ? padStick.deadZone : padStick.curve)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing " << key << " \"" << value << "\" (" << low << " to "
                                  << high << ")\n";
            return false;
        }
        return true;
    }
    if (IsServiceAddressKey(key)) {
        // Empty: the service is reached nowhere.
        if (!value.empty() && !URLOpener::IsWebAddress(value)) {
            QX_LOG(qx::log::warn) << "PlatformConfig: refusing " << key << " \"" << value
                                  << "\" (empty, or an http or https address)\n";
            return false;
        }
        // Appended without looking for an earlier entry. Platform's constructor applies the list
        // in order, so the last one given for a key wins.
        bundleInfo.emplace_back(key, value);
        return true;
    }
    if (key == kRegistrationSourceKey) {
        // An empty value has no character to refuse and is accepted.
        for (char c : value) {
            const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
            if (!plain) {
                QX_LOG(qx::log::warn) << "PlatformConfig: refusing " << key << " \"" << value
                                      << "\" (letters, digits, _, - and .)\n";
                return false;
            }
        }
        bundleInfo.emplace_back(key, value);
        return true;
    }
    QX_LOG(qx::log::warn) << "PlatformConfig: unknown key \"" << key << "\"\n";
    return false;
}

// A bad line is logged and skipped while the good ones still take effect, so false does not mean
// that nothing was loaded. Only an unreadable file leaves the settings untouched.
bool PlatformConfig::LoadFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        QX_LOG(qx::log::warn) << "PlatformConfig: cannot read " << path << "\n";
        return false;
    }
    bool allGood = true;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A "#" anywhere starts a comment, so no value in the file can contain one; an argument
        // can. "pad_curve = 2.0 # soft" is cut, then split into "pad_curve" and "2.0".
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = TrimConfigText(line);
        if (line.empty())
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            QX_LOG(qx::log::warn) << "PlatformConfig: " << path << ":" << number << ": no \"=\"\n";
            allGood = false;
            continue;
        }
        // Split at the first "=", so a value may contain more of them.
        if (!Set(TrimConfigText(line.substr(0, eq)), TrimConfigText(line.substr(eq + 1))))
            allGood = false;
    }
    return allGood;
}

// Applies the "--key=value" arguments it knows and returns the others, in order, for the caller. A
// known key is used up even when its value is missing or refused; the log line is then the only
// sign.
std::vector<std::string> PlatformConfig::ApplyArguments(const std::vector<std::string>& arguments)
{
    // Must be kept in step with the keys in Set: one that is absent here is not applied but
    // returned among the rest.
    static const char* const kKeys[] = {"resources",     "documents",      "machine",  "device_type",
                                        "content_scale", "system_version", "open_urls",     "debug_gesture", "legal_url",
                                        "reachability",  "device_name",    "ca_file",
                                        "net_interface", "net_discovery_port", "net_impair",
                                        "key_lean_degrees", "key_lean_rate", "pad_dead_zone", "pad_curve",
                                        "DuelnetServiceURL", "CorvidServiceURL", "CorvidAccountSiteURL",
                                        "CorvidRegistrationSource"};
    std::vector<std::string> rest;
    for (const std::string& a : arguments) {
        bool used = false;
        if (a.compare(0, 2, "--") == 0) {
            const size_t eq = a.find('=');
            // The count leaves out the two dashes: in "--open-urls=1" the "=" is at 11, so 9
            // characters from position 2 give "open-urls".
            const std::string key = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            for (const char* k : kKeys) {
                std::string dashed = k;
                for (char& ch : dashed)
                    if (ch == '_')
                        ch = '-';
                // Both spellings work, "--open_urls" and "--open-urls", and Set receives the one
                // with underscores. A mixture such as "--net-discovery_port" matches neither.
                if (key == k || key == dashed) {
                    used = true;
                    if (eq == std::string::npos)
                        QX_LOG(qx::log::warn) << "PlatformConfig: " << a << " needs a value\n";
                    else
                        Set(k, a.substr(eq + 1));
                }
            }
        }
        if (!used)
            rest.push_back(a);
    }
    return rest;
}

}  // namespace qx

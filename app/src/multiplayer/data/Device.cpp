/*
 * Asks the platform object afresh on each call and keeps nothing; the version number goes through
 * a hand-written integer reader that gives an int for whatever text it gets.
 */
#include "multiplayer/data/Device.h"

#include <cstdint>
#include <limits>

#include "qx/Platform.h"

namespace multiplayer {
namespace data {

int Device::GetMultiplayerVersion()
{
    return ReadInteger(qx::Platform::GetPlatform().GetBundleInfo("MultiplayerVersion"));
}

qx::String Device::GetBundleVersion()
{
    return qx::Platform::GetPlatform().GetBundleInfo("CFBundleVersion");
}

qx::String Device::GetName()
{
    return qx::Platform::GetPlatform().GetDeviceName();
}

int Device::ReadInteger(const qx::String& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == L' ' || text[at] == L'\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
        negative = text[at++] == L'-';
    // Held in 64 bits because the magnitude of the lowest int, 2147483648, is one more than an int
    // can hold.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int>::min())
                                   : static_cast<int64_t>(std::numeric_limits<int>::max());
    int64_t value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        value = value * 10 + (text[at] - L'0');
        // Clamping after each digit keeps the next multiplication by ten far inside 64 bits, so
        // "99999999999" reads 2147483647.
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace data
}  // namespace multiplayer

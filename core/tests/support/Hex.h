#pragma once
// Bytes written as hexadecimal text, two digits a byte: how files found by
// fuzzing are kept in tests when no builder can say what they hold.

#include <cstdint>
#include <string>
#include <vector>

namespace qx {
namespace testsupport {

// Any character that is not a hexadecimal digit ends the bytes there.
inline std::vector<uint8_t> BytesFromHex(const std::string& hex)
{
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

}  // namespace testsupport
}  // namespace qx

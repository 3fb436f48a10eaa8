/*
 * Converts IPv4 addresses between host-order fields, the "a.b.c.d:port" text and the 16-byte
 * record, and gives them an order. The qx::String parser narrows its input and defers to the
 * std::string one, and ToString widens what ToText makes, so the text form is defined in one place
 * each way. The readers build their result in locals and assign it last, which is how a refusal
 * leaves the output as it was.
 */
#include "multiplayer/wifi/SocketAddress.h"

#include <cstring>

#include "multiplayer/wifi/WifiLog.h"

namespace multiplayer {
namespace wifi {

namespace {

// Reverses the four bytes: 0x7F000001 becomes 0x0100007F.
uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint16_t Swap16(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

// Digits only, at most `maxDigits`, value at most `high`.
bool ReadNumber(const std::string& text, size_t& at, size_t maxDigits, uint32_t high, uint32_t& value)
{
    size_t digits = 0;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < maxDigits) {
        value = value * 10 + static_cast<uint32_t>(text[at] - '0');
        ++at;
        ++digits;
    }
    // A digit left over after maxDigits is a refusal, not the start of the next field: "1234" with
    // a limit of 3 stops at 123 and fails. Leading zeros pass, so "007" is 7. The limits in use, 3
    // and 5 digits, keep the value far from overflowing.
    return digits > 0 && value <= high && !(at < text.size() && text[at] >= '0' && text[at] <= '9');
}

}  // namespace

bool SocketAddress::operator<(const SocketAddress& other) const
{
    if (address != other.address)
        return Swap32(address) < Swap32(other.address);
    if (port != other.port)
        return Swap16(port) < Swap16(other.port);
    return family < other.family;
}

bool Equal(const SocketAddress& a, const SocketAddress& b)
{
    return a.family == b.family && a.address == b.address;
}

std::string ToText(const SocketAddress& address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((address.address >> shift) & 0xFFu);
        text += shift ? '.' : ':';
    }
    text += std::to_string(address.port);
    return text;
}

qx::String ToString(const SocketAddress& address)
{
    const std::string text = ToText(address);
    return qx::String(text.begin(), text.end());
}

bool ParseAddressText(const std::string& text, SocketAddress& out)
{
    size_t at = 0;
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        uint32_t value = 0;
        if (!ReadNumber(text, at, 3, 255, value))
            return false;
        address = (address << 8) | value;
        const char separator = part < 3 ? '.' : ':';
        if (at >= text.size() || text[at] != separator)
            return false;
        ++at;
    }
    uint32_t port = 0;
    if (!ReadNumber(text, at, 5, 65535, port) || at != text.size())
        return false;
    out = SocketAddress(address, static_cast<uint16_t>(port));
    return true;
}

bool ParseAddressText(const qx::String& text, SocketAddress& out)
{
    std::string narrow;
    for (wchar_t ch : text) {
        // Checked before the cast, which would cut a wide character to its low byte: 0x131 would
        // turn into 0x31, the digit 1.
        if (ch < 0 || ch > 0x7F)
            return false;
        narrow += static_cast<char>(ch);
    }
    return ParseAddressText(narrow, out);
}

void WriteAddressRecord(const SocketAddress& address, uint8_t* out)
{
    std::memset(out, 0, SocketAddress::kRecordSize);
    out[0] = static_cast<uint8_t>(SocketAddress::kRecordSize);
    out[1] = address.family;
    // High byte first: port 5000 is 0x1388 and is written as 0x13, 0x88.
    out[2] = static_cast<uint8_t>(address.port >> 8);
    out[3] = static_cast<uint8_t>(address.port);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(address.address >> (24 - 8 * i));
}

bool ReadAddressRecord(const uint8_t* bytes, size_t size, SocketAddress& out)
{
    if (!bytes || size < SocketAddress::kRecordSize) {
        QX_LOG(g_LogWarn) << "wifi: an address record of " << size << " bytes (16 needed)\n";
        return false;
    }
    if (bytes[0] != SocketAddress::kRecordSize || bytes[1] != SocketAddress::kFamilyIPv4) {
        QX_LOG(g_LogWarn) << "wifi: an address record of length " << int(bytes[0]) << ", family " << int(bytes[1])
                          << " (16 and 2 expected)\n";
        return false;
    }
    SocketAddress address;
    address.port = static_cast<uint16_t>((bytes[2] << 8) | bytes[3]);
    // The bytes are widened before the shift, because a first byte of 128 or more shifted by 24 as
    // an int would run into the sign bit.
    address.address = (uint32_t(bytes[4]) << 24) | (uint32_t(bytes[5]) << 16) | (uint32_t(bytes[6]) << 8) | bytes[7];
    out = address;
    return true;
}

}  // namespace wifi
}  // namespace multiplayer

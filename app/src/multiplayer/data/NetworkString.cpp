/*
 * Converts between wide text and the fixed wire form. Incoming bytes go through FromBytes, which
 * checks only their size, and then ToString, which bounds the count and replaces unfit units.
 * ToStruct goes the other way, cutting long text.
 */
#include "multiplayer/data/NetworkString.h"

#include <cstring>

#include "qx/log/Guard.h"

namespace multiplayer {
namespace data {

namespace {

qx::log::LogBuffer g_WireStringWarn("Multiplayer/NetworkString/warn", &qx::log::warn, true, false);

}  // namespace

NetworkString::NetworkString(const qx::String& text) : m_Text(text)
{
    ToStruct(m_Text, m_Struct);
}

NetworkString::NetworkString(const NetworkStringStruct& wire) : m_Text(ToString(wire))
{
    // Made from the cleaned text, not copied from the input, so an oversized count or an unfit
    // unit doesn't survive in the struct.
    ToStruct(m_Text, m_Struct);
}

NetworkString::~NetworkString() {}

void NetworkString::ToStruct(const qx::String& text, NetworkStringStruct& wire)
{
    // Clears what an earlier use left, so the units past the count are zero.
    wire = NetworkStringStruct();
    const size_t n = text.size();
    if (n <= NetworkStringStruct::kMaxLength) {
        wire.length = static_cast<uint32_t>(n);
        for (size_t i = 0; i < n; ++i)
            wire.units[i] = static_cast<uint32_t>(text[i]);
        return;
    }
    wire.length = NetworkStringStruct::kMaxLength;
    // Stops after 31 units to leave the last place for the ellipsis: of 33 characters, indexes 0
    // to 30 are copied and unit 31 becomes U+2026.
    for (size_t i = 0; i + 1 < NetworkStringStruct::kMaxLength; ++i)
        wire.units[i] = static_cast<uint32_t>(text[i]);
    wire.units[NetworkStringStruct::kMaxLength - 1] = static_cast<uint32_t>(kEllipsis);
}

bool NetworkString::IsSafeUnit(uint32_t unit)
{
    if (unit < 0x20)
        return false;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return false;
    return unit <= 0x10FFFF;
}

qx::String NetworkString::ToString(const NetworkStringStruct& wire)
{
    uint32_t length = wire.length;
    if (length > NetworkStringStruct::kMaxLength) {
        QX_LOG(g_WireStringWarn) << "NetworkString: a length of " << length << " reads as "
                                 << NetworkStringStruct::kMaxLength << "\n";
        length = NetworkStringStruct::kMaxLength;
    }
    // Filled with the replacement beforehand, so the loop writes just the fit units and merely
    // counts the others.
    qx::String text(length, qx::kReplacementCharacter);
    int replaced = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (IsSafeUnit(wire.units[i]))
            text[i] = static_cast<wchar_t>(wire.units[i]);
        else
            ++replaced;
    }
    if (replaced)
        QX_LOG(g_WireStringWarn) << "NetworkString: " << replaced << " unit(s) no character, read as U+FFFD\n";
    return text;
}

bool NetworkString::FromBytes(const uint8_t* bytes, size_t size, NetworkStringStruct& wire)
{
    QX_FAIL_COND_V(!bytes || size != kWireSize, g_WireStringWarn, false, size << " bytes");
    std::memcpy(&wire, bytes, kWireSize);
    return true;
}

}  // namespace data
}  // namespace multiplayer

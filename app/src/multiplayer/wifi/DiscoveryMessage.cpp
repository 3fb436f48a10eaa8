/*
 * Turns discovery messages into bytes and back, and builds the instance names they carry. Write
 * and Parse share one rule set, IsValid: Write checks before it emits a byte, Parse after it has
 * read every field, so neither passes on a message that breaks the rules. The layout is a fixed
 * head with numbers low byte first, then three texts, each behind a one-byte length. Messages that
 * Parse refuses are logged through one rate-limited warning.
 */
#include "multiplayer/wifi/DiscoveryMessage.h"

#include <cstring>
#include <sstream>

#include "multiplayer/data/LogLimiter.h"
#include "multiplayer/wifi/WifiLog.h"

namespace multiplayer {
namespace wifi {

namespace {

const uint8_t kMagic[4] = {'Q', 'X', 'S', 'D'};

// One line about a dropped message, written only when the limiter lets it
// through: anyone on the network can send them.
class DroppedWarning {
public:
    DroppedWarning() : m_Write(Limiter().Allow(data::LogLimiter::SteadyNow(), m_Left)) {}
    ~DroppedWarning()
    {
        // Runs when the temporary dies at the end of the logging statement, so the pieces streamed
        // into it come out as one line.
        if (m_Write)
            QX_LOG(g_LogWarn) << "DiscoveryMessage: " << m_Text.str() << data::LogLimiter::Suppressed(m_Left) << "\n";
    }
    template <typename T>
    DroppedWarning& operator<<(const T& value)
    {
        if (m_Write)
            m_Text << value;
        return *this;
    }

private:
    static data::LogLimiter& Limiter()
    {
        // One limiter for every reason to drop, so a flood of one kind also uses up the allowance
        // of the others.
        static data::LogLimiter limiter;
        return limiter;
    }

    // Must stay declared before m_Write: members initialise in this order, so it is 0 before Allow
    // receives it and is not reset afterwards.
    uint64_t m_Left = 0;
    bool m_Write;
    std::ostringstream m_Text;
};

bool IsPrintableAscii(const std::string& text)
{
    // Space is refused too. Bytes from 0x80 up fail whether char is signed (negative, below 0x21)
    // or unsigned (above 0x7E). An empty text passes, so IsValid tests for that itself.
    for (char ch : text)
        if (ch < 0x21 || ch > 0x7E)
            return false;
    return true;
}

// Length of the UTF-8 sequence at `at`, 0 when it is not a valid one.
size_t SequenceLength(const std::string& text, size_t at)
{
    const uint8_t b = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    uint32_t value = 0, minimum = 0;
    if (b < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values past
    // 0x10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        value = b & 0x1F;
        minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        value = b & 0x0F;
        minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        value = b & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[at + i]);
        if ((c & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC, which is above
        // the three-byte minimum 0x800, so the length is 3.
        value = (value << 6) | (c & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 decodes to 0) and surrogates (ED A0 80 decodes to 0xD800).
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    // The length has one byte, so a text must not exceed 255 bytes: 256 would be written as length
    // 0.
    out.push_back(static_cast<uint8_t>(text.size()));
    for (char ch : text)
        out.push_back(static_cast<uint8_t>(ch));
}

bool TakeText(const uint8_t* bytes, size_t size, size_t& at, std::string& text)
{
    if (at >= size)
        return false;
    const size_t length = bytes[at++];
    // Compared with what is left rather than by adding to the position, so nothing is read past
    // the end. On failure the position has already moved past the length byte.
    if (length > size - at)
        return false;
    text.assign(reinterpret_cast<const char*>(bytes + at), length);
    at += length;
    return true;
}

}  // namespace

bool IsCleanUtf8(const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length == 0)
            return false;
        const uint8_t b = static_cast<uint8_t>(text[at]);
        if (length == 1 && (b < 0x20 || b == 0x7F))
            return false;
        at += length;
    }
    return true;
}

std::string CutUtf8(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // text[end] is the first byte cut off; a continuation byte there means the cut splits a
    // character. "aé" (61 C3 A9) cut to 2 steps back from A9 to C3 and leaves "a".
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string InstanceNameForAttempt(const std::string& base, int attempt)
{
    if (attempt <= 1)
        return CutUtf8(base, DiscoveryMessage::kMaxInstanceBytes);
    const std::string suffix = " (" + std::to_string(attempt) + ")";
    // Only the base is shortened, so the number survives: attempt 2 reserves four bytes for "
    // (2)".
    return CutUtf8(base, DiscoveryMessage::kMaxInstanceBytes - suffix.size()) + suffix;
}

bool DiscoveryMessage::IsValid() const
{
    if (kind != kQuery && kind != kAnnounce && kind != kGoodbye)
        return false;
    if (serviceType.empty() || serviceType.size() > kMaxServiceTypeBytes || !IsPrintableAscii(serviceType))
        return false;
    if (domain.empty() || domain.size() > kMaxDomainBytes || !IsPrintableAscii(domain))
        return false;
    if (instance.size() > kMaxInstanceBytes || !IsCleanUtf8(instance))
        return false;
    if (kind == kQuery)
        return instance.empty() && port == 0 && ttl == 0 && age == 0;
    if (instance.empty() || port == 0)
        return false;
    // Only an announcement has its ttl bounded; a goodbye may carry any.
    return kind != kAnnounce || (ttl >= kMinTTL && ttl <= kMaxTTL);
}

std::vector<uint8_t> DiscoveryMessage::Write() const
{
    std::vector<uint8_t> out;
    if (!IsValid()) {
        QX_LOG(g_LogWarn) << "DiscoveryMessage: not writing a message that breaks the layout (kind " << int(kind)
                          << ", name of " << instance.size() << " bytes)\n";
        return out;
    }
    // The 3 is one length byte for each text.
    out.reserve(kFixedSize + 3 + serviceType.size() + domain.size() + instance.size());
    for (uint8_t byte : kMagic)
        out.push_back(byte);
    out.push_back(kVersion);
    out.push_back(kind);
    PutU16(out, port);
    PutU32(out, ttl);
    PutU32(out, age);
    PutText(out, serviceType);
    PutText(out, domain);
    PutText(out, instance);
    return out;
}

bool DiscoveryMessage::Parse(const uint8_t* bytes, size_t size, DiscoveryMessage& out)
{
    // The size test comes first, because the reads up to bytes[15] below rely on it.
    if (!bytes || size < kFixedSize + 3 || std::memcmp(bytes, kMagic, 4) != 0) {
        DroppedWarning() << "dropped " << size << " bytes that are no discovery message";
        return false;
    }
    if (bytes[4] != kVersion) {
        DroppedWarning() << "dropped a message of version " << int(bytes[4]);
        return false;
    }
    DiscoveryMessage message;
    message.kind = static_cast<Kind>(bytes[5]);
    message.port = static_cast<uint16_t>(bytes[6] | (bytes[7] << 8));
    // Widened before shifting: a byte promotes to int, where a high byte shifted by 24 would reach
    // the sign bit.
    message.ttl = uint32_t(bytes[8]) | (uint32_t(bytes[9]) << 8) | (uint32_t(bytes[10]) << 16) |
                  (uint32_t(bytes[11]) << 24);
    message.age = uint32_t(bytes[12]) | (uint32_t(bytes[13]) << 8) | (uint32_t(bytes[14]) << 16) |
                  (uint32_t(bytes[15]) << 24);
    size_t at = kFixedSize;
    // Evaluated left to right, so the texts are taken in the order Write puts them; bytes left
    // over after the third also refuse the message.
    if (!TakeText(bytes, size, at, message.serviceType) || !TakeText(bytes, size, at, message.domain) ||
        !TakeText(bytes, size, at, message.instance) || at != size) {
        DroppedWarning() << "dropped a message whose lengths do not match its " << size << " bytes";
        return false;
    }
    if (!message.IsValid()) {
        DroppedWarning() << "dropped a malformed message (kind " << int(bytes[5]) << ")";
        return false;
    }
    // Assigned only here, so a refused message leaves the caller's object unchanged.
    out = message;
    return true;
}

}  // namespace wifi
}  // namespace multiplayer

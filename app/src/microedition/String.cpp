/*
 * Turns ASCII, UTF-8 and numbers into counted UTF-16 text objects, and carries that text back out
 * as UTF-8, integers or URL form. Byte output rests on UTF16ToUTF8: ToUTF8 calls it, and
 * CopyCString and UrlEncode start from ToUTF8's result. The narrower integer parsers range-check
 * what ToInt64 read, and the shorter Substring and StartsWith forward to the longer ones. Beside
 * the text sit a has-text flag and a lazily filled hash cache, which Wipe resets together with it.
 * Input that can't be used yields a string without text, false, -1 or 0.
 */
#include "microedition/String.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "microedition/WebLog.h"
#include "platform/linux/qx/ImageConversion.h"
#include "qx/QXString.h"
#include "qx/log/Guard.h"

namespace midp {

namespace {

// ASCII bytes as UTF-16 units; false for a byte above 0x7F.
bool InternalAsciiToUnits(const char* ascii, std::u16string& out)
{
    out.clear();
    for (const char* p = ascii; *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        // On failure `out` keeps the units before the bad byte, so callers must clear or ignore
        // it.
        if (byte > 0x7F)
            return false;
        out.push_back(static_cast<char16_t>(byte));
    }
    return true;
}

// Expects a code point up to U+10FFFF that is not a surrogate; the caller joins or replaces those
// first. U+20AC takes the three-byte branch and gives E2 82 AC.
void InternalAppendUTF8(uint32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

String::String() : m_HasText(false), m_HashComputed(false), m_Hash(0) {}

String::String(const char* ascii) : m_HasText(false), m_HashComputed(false), m_Hash(0)
{
    if (ascii == nullptr)
        return;
    if (!InternalAsciiToUnits(ascii, m_Text)) {
        // Drops the ASCII part already copied, so a refused string is empty and not cut short.
        m_Text.clear();
        QX_LOG(g_WebWarn) << "String: refused a C string with a byte above 0x7F (read as ASCII)\n";
        return;
    }
    m_HasText = true;
}

// The flag is set even for empty input, so HasText can be true while Length is 0.
String::String(std::u16string text)
    : m_Text(std::move(text)), m_HasText(true), m_HashComputed(false), m_Hash(0)
{
}

String::~String() = default;

void String::Wipe()
{
    // The writes go through a volatile pointer because the compiler could otherwise drop them as
    // dead stores ahead of the clear.
    volatile char16_t* units = m_Text.empty() ? nullptr : &m_Text[0];
    for (std::size_t i = 0; i < m_Text.size(); ++i)
        units[i] = 0;
    m_Text.clear();
    m_HasText = false;
    // Forces HashCode to compute again, giving the empty text's 0 instead of the old text's value.
    m_HashComputed = false;
}

SafeReferenceCountedPointer<String> String::FromUTF8(const char* bytes, std::size_t size)
{
    if (bytes == nullptr)
        return SafeReferenceCountedPointer<String>(new String());
    // The converter takes a 32-bit length, so a larger size is refused before the cast could
    // change it.
    QX_FAIL_COND_V(size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()), g_WebWarn,
                   SafeReferenceCountedPointer<String>(new String()), "size " << size);
    const qx::String wide = qx::StringFromUTF8(bytes, static_cast<int32_t>(size));
    return SafeReferenceCountedPointer<String>(new String(qx::StringToUTF16(wide)));
}

SafeReferenceCountedPointer<String> String::FromUTF8(const std::string& bytes)
{
    return FromUTF8(bytes.data(), bytes.size());
}

SafeReferenceCountedPointer<String> String::ValueOf(int value)
{
    // The longest 32-bit value, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%i", value);
    return SafeReferenceCountedPointer<String>(new String(text));
}

SafeReferenceCountedPointer<String> String::ValueOf(long long value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%lld", value);
    return SafeReferenceCountedPointer<String>(new String(text));
}

uint16_t String::CharAt(int index) const
{
    QX_FAIL_COND_V(index < 0 || index >= Length(), g_WebWarn, 0, "index " << index << " of " << Length());
    return static_cast<uint16_t>(m_Text[static_cast<std::size_t>(index)]);
}

std::string String::UTF16ToUTF8(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size());
    const std::size_t n = units.size();
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t u = units[i];
        // The bound on i + 1 comes before the read of the next unit, so a high surrogate at the
        // very end falls through to the U+FFFD branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            const uint32_t low = units[i + 1];
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // extra increment then skips the low half.
            InternalAppendUTF8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            InternalAppendUTF8(0xFFFD, out);
        } else {
            InternalAppendUTF8(u, out);
        }
    }
    return out;
}

std::string String::ToUTF8() const
{
    return UTF16ToUTF8(m_Text);
}

bool String::CopyCString(char* buffer, int size) const
{
    QX_FAIL_COND_V(buffer == nullptr || size <= 0, g_WebWarn, false);
    const std::string bytes = ToUTF8();
    // The terminator counts: "abc" needs a size of 4, and with 3 the buffer gets only the zero
    // byte.
    if (bytes.size() + 1 > static_cast<std::size_t>(size)) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    return true;
}

bool String::Equals(const Object* other) const
{
    const String* text = dynamic_cast<const String*>(other);
    // Only the units are compared, so a string without text equals one holding empty text.
    return text != nullptr && text->m_Text == m_Text;
}

bool String::Equals(String* other) const
{
    // Taken ahead of the early returns, so an argument nobody else holds is released on every
    // path.
    const SafeReferenceCountedPointer<String> hold(other);
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    if (other->Length() != Length())
        return false;
    return other->m_Text == m_Text;
}

bool String::Equals(const char* ascii) const
{
    if (ascii == nullptr)
        return false;
    std::u16string units;
    return InternalAsciiToUnits(ascii, units) && units == m_Text;
}

int32_t String::HashCode() const
{
    if (!m_HashComputed) {
        // Unsigned arithmetic makes the wrap well defined, where signed overflow would not be.
        // "ab" gives 31 * 97 + 98 = 3105.
        uint32_t h = 0;
        for (const char16_t unit : m_Text)
            h = 31u * h + static_cast<uint32_t>(unit);
        m_Hash = static_cast<int32_t>(h);
        m_HashComputed = true;
    }
    return m_Hash;
}

int String::IndexOf(uint16_t unit, int from) const
{
    if (from < 0 || from >= Length())
        return -1;
    const std::size_t at = m_Text.find(static_cast<char16_t>(unit), static_cast<std::size_t>(from));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

SafeReferenceCountedPointer<String> String::Substring(int from) const
{
    return Substring(from, Length());
}

SafeReferenceCountedPointer<String> String::Substring(int from, int to) const
{
    // Comes before the range check, so a start at or past the end gives no text without a log
    // line, whatever `to` is. With length 5, (5, 9) is quiet while (2, 9) is refused and logged.
    if (from >= 0 && from >= Length())
        return SafeReferenceCountedPointer<String>(new String());
    QX_FAIL_COND_V(from < 0 || to < from || to > Length(), g_WebWarn,
                   SafeReferenceCountedPointer<String>(new String()),
                   "range " << from << " to " << to << " of " << Length());
    if (to == from)
        return SafeReferenceCountedPointer<String>(new String());
    return SafeReferenceCountedPointer<String>(
        new String(m_Text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))));
}

bool String::StartsWith(String* prefix) const
{
    return StartsWith(prefix, 0);
}

bool String::StartsWith(String* prefix, int from) const
{
    const SafeReferenceCountedPointer<String> hold(prefix);
    if (prefix == nullptr || from < 0 || from >= Length())
        return false;
    // Subtracting from the length, with `from` already in range, avoids the overflow that adding
    // `from` to the prefix length could cause. An empty prefix matches at any valid `from`, but
    // never in an empty string.
    if (prefix->Length() > Length() - from)
        return false;
    return m_Text.compare(static_cast<std::size_t>(from), prefix->m_Text.size(), prefix->m_Text) == 0;
}

bool String::ToInt64(long long& out) const
{
    const std::size_t n = m_Text.size();
    std::size_t i = 0;
    const bool negative = n > 0 && m_Text[0] == u'-';
    if (negative)
        i = 1;
    // Refuses both the empty text and a lone "-".
    if (i >= n)
        return false;
    // Accumulated as a magnitude in unsigned 64 bits: the most negative
    // value has no positive counterpart.
    const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    unsigned long long magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = m_Text[i];
        if (c < u'0' || c > u'9')
            return false;
        const unsigned digit = static_cast<unsigned>(c - u'0');
        // Tests before multiplying, so the magnitude never passes the limit. After
        // 922337203685477580 a final 7 is accepted; an 8 is accepted only behind a minus sign.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        out = magnitude == 9223372036854775808ull ? std::numeric_limits<long long>::min()
                                                  : -static_cast<long long>(magnitude);
    else
        out = static_cast<long long>(magnitude);
    return true;
}

bool String::ToInt32(int& out) const
{
    long long value = 0;
    // `out` is written only on success, so a caller's earlier value survives a failed parse.
    if (!ToInt64(value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(value);
    return true;
}

bool String::ToUInt32(unsigned int& out) const
{
    long long value = 0;
    // The unsigned view also rejects negatives: -1 has its upper 32 bits set. 4294967295 passes,
    // 4294967296 does not, and "-0" reads as 0.
    if (!ToInt64(value) || (static_cast<unsigned long long>(value) >> 32) != 0)
        return false;
    out = static_cast<unsigned int>(value);
    return true;
}

SafeReferenceCountedPointer<String> String::UrlEncode() const
{
    static const char kHex[] = "0123456789ABCDEF";
    const std::string bytes = ToUTF8();
    std::u16string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Made unsigned so that bytes from 0x80 up index kHex with 0 to 15 and not with a negative
        // number. U+00E9 is the bytes C3 A9 and comes out as "%C3%A9".
        const unsigned char b = static_cast<unsigned char>(ch);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                           b == '.' || b == '_' || b == '~';
        if (plain) {
            out.push_back(static_cast<char16_t>(b));
        } else {
            out.push_back(u'%');
            out.push_back(static_cast<char16_t>(kHex[b >> 4]));
            out.push_back(static_cast<char16_t>(kHex[b & 0x0F]));
        }
    }
    return SafeReferenceCountedPointer<String>(new String(std::move(out)));
}

}  // namespace midp

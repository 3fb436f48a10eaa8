#pragma once
// The engine's text: wide strings of 32-bit characters, one code point per
// element, and their conversions to and from UTF-8 bytes. Bytes enter and
// leave the engine only through these functions.

#include <cstdarg>
#include <cstdint>
#include <ostream>
#include <string>

#include "qx/OrvoSTLAllocator.h"

namespace qx {

using String = std::basic_string<wchar_t, std::char_traits<wchar_t>, StdStringAllocator<wchar_t>>;

static_assert(sizeof(wchar_t) == 4, "the engine's wide strings hold 32-bit characters");

// The character that replaces malformed UTF-8 input.
constexpr wchar_t kReplacementCharacter = 0xFFFD;

namespace detail {
inline int Utf8Length(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    if (u < 0x80) return 1;
    if (u < 0x800) return 2;
    if (u < 0x10000) return 3;
    return 4;
}
}  // namespace detail

// Bytes needed for the UTF-8 form of the string.
int32_t StringGetSizeUTF8(const String& s);

// Encodes [first, last) into out; returns the position after the last byte.
// Always writes exactly the bytes StringGetSizeUTF8 counts. Values outside
// U+0000..U+10FFFF (never produced by the decoder) are written as U+FFFD.
template <class InIt, class OutIt>
OutIt WcharToUTF8(InIt first, InIt last, OutIt out)
{
    for (; first != last; ++first) {
        uint32_t c = static_cast<uint32_t>(static_cast<wchar_t>(*first));
        if (c > 0x10FFFF)
            c = static_cast<uint32_t>(kReplacementCharacter);
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Decodes exactly `count` bytes. Malformed input never fails:
// - a stray continuation byte or a byte 0xF8..0xFF is skipped;
// - a sequence interrupted by a byte that is not a continuation is dropped,
//   and the interrupting byte is decoded afresh (nothing after it is lost);
// - a sequence still open at the end is dropped;
// - overlong forms, surrogates and values above U+10FFFF decode to U+FFFD,
//   so no NUL can be smuggled in by an overlong encoding.
template <class ByteIt>
String StringFromUTF8(ByteIt first, int32_t count)
{
    String out;
    if (count <= 0)
        return out;
    // No byte makes more than one character: the text is sized once for
    // the most it can hold and cut to what was decoded.
    out.resize(static_cast<size_t>(count));
    wchar_t* const begin = &out[0];
    wchar_t* next = begin;
    int expected = 0;
    uint32_t value = 0;
    int shift = 0;
    uint32_t minimum = 0;
    for (int32_t i = 0; i < count; ++i, ++first) {
        const uint32_t b = static_cast<uint8_t>(*first);
        if (expected > 0) {
            if (b >= 0x80 && b <= 0xBF) {
                shift -= 6;
                value |= (b & 0x3F) << shift;
                if (--expected == 0) {
                    const bool bad = value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF);
                    *next++ = bad ? kReplacementCharacter : static_cast<wchar_t>(value);
                }
                continue;
            }
            expected = 0;  // abandoned; decode b as a new start below
        }
        if (b < 0x80) {
            *next++ = static_cast<wchar_t>(b);
        } else if (b <= 0xBF) {
            // stray continuation byte
        } else if (b <= 0xDF) {
            expected = 1; shift = 6; value = (b & 0x1F) << 6; minimum = 0x80;
        } else if (b <= 0xEF) {
            expected = 2; shift = 12; value = (b & 0x0F) << 12; minimum = 0x800;
        } else if (b <= 0xF7) {
            expected = 3; shift = 18; value = (b & 0x07) << 18; minimum = 0x10000;
        }
        // 0xF8..0xFF: skipped
    }
    out.resize(static_cast<size_t>(next - begin));
    return out;
}

std::string StringToStdString(const String& s);
String StringFromStdString(const std::string& s);
// A null pointer is logged and read as the empty text.
String StringFromCString(const char* s);

// Writes the string as UTF-8; a field width larger than the character count
// puts that many spaces first. The width is left as it was.
std::ostream& operator<<(std::ostream& os, const String& s);

// Appends the text the wide format makes of the arguments; a format the C
// library cannot render (a bad conversion, a character it cannot encode)
// or a result longer than kMaxFormattedLength appends nothing, with a log
// line, and returns false.
constexpr size_t kMaxFormattedLength = 1 << 20;
bool append_sprintf_va_list(String& s, const wchar_t* format, va_list arguments);
bool append_sprintf(String& s, const wchar_t* format, ...);

// Hash of a wide string for the engine's hash maps keyed by paths and
// names: FNV-1a over the characters, since paths share long prefixes and
// differ near their ends.
struct StringHash {
    size_t operator()(const String& s) const;
};

}  // namespace qx

// The wide formatting hook of the containers: vswprintf of the C library.
// Returns the character count written without the terminator, or a negative
// value when the text did not fit or could not be made.
int Vsnprintf32(wchar_t* buffer, size_t size, const wchar_t* format, va_list arguments);

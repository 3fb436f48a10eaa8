#pragma once
// The web toolkit's immutable text: a sequence of UTF-16 code units (code
// points above U+FFFF as surrogate pairs), shared through counted holders.
// A string may have no text at all (made from a null C string, an empty
// substring, an out-of-range request); it then behaves as the empty text
// everywhere. Every operation that makes text returns a new string; none
// changes an existing one, so the cached hash never goes stale.
//
// Used by one thread at a time (the query's thread, then its owner).

#include <cstddef>
#include <cstdint>
#include <string>

#include "microedition/Object.h"
#include "microedition/SafeReferenceCountedPointer.h"

namespace midp {

class String : public Object {
public:
    // No text.
    String();
    // The C string read as ASCII; a null pointer, or a byte above 0x7F
    // (refused with a log line), gives no text.
    explicit String(const char* ascii);
    // Takes over UTF-16 text.
    explicit String(std::u16string text);
    ~String() override;

    // UTF-8 bytes as text. Malformed sequences become U+FFFD.
    static SafeReferenceCountedPointer<String> FromUTF8(const char* bytes, std::size_t size);
    static SafeReferenceCountedPointer<String> FromUTF8(const std::string& bytes);
    // The decimal text of a number ("%i", "%lld").
    static SafeReferenceCountedPointer<String> ValueOf(int value);
    static SafeReferenceCountedPointer<String> ValueOf(long long value);

    bool HasText() const { return m_HasText; }
    const std::u16string& GetText() const { return m_Text; }
    // UTF-16 code units; 0 without text.
    int Length() const { return static_cast<int>(m_Text.size()); }
    // The unit at an index below Length; 0 (with a log line) outside.
    uint16_t CharAt(int index) const;

    // The text as UTF-8 (a lone surrogate as U+FFFD).
    std::string ToUTF8() const;
    // Writes the UTF-8 text and a terminating zero; true when it fitted in
    // `size` bytes, terminator included. When it does not fit the buffer
    // gets the empty text, never a cut one.
    bool CopyCString(char* buffer, int size) const;

    // True when `other` is a String of identical text.
    bool Equals(const Object* other) const override;
    // Holds `other` for the call, so a new string nobody holds yet may be
    // passed and is deleted afterwards. False for null.
    bool Equals(String* other) const;
    // Zeroes the text of a secret (a password's form body) in place once it
    // is no longer needed, leaving no text: the one change a string ever
    // sees, made by the only holder left that reads it.
    void Wipe();
    // Compares with the C string read as ASCII; false for null.
    bool Equals(const char* ascii) const;
    // h = 31 * h + unit over the units, wrapping in 32 bits; computed once.
    int32_t HashCode() const override;

    // The first index at or after `from` holding `unit`; -1 when there is
    // none or `from` is not below the length.
    int IndexOf(uint16_t unit, int from) const;
    // The units from `from` to the end, or from `from` up to `to`. No text
    // when `from` is not below the length or the range is empty; a range
    // outside 0 <= from <= to <= length is refused with a log line (no
    // text).
    SafeReferenceCountedPointer<String> Substring(int from) const;
    SafeReferenceCountedPointer<String> Substring(int from, int to) const;
    // Whether the prefix's units stand at `from` (held for the call like
    // Equals' argument). False when `from` is not below the length or the
    // prefix runs past the end.
    bool StartsWith(String* prefix) const;
    bool StartsWith(String* prefix, int from) const;

    // A decimal integer: an optional '-' and one or more digits, nothing
    // else (no space, no '+', no fraction). True, and the value stored,
    // only when the number fits the type; the unsigned form parses a
    // 64-bit value and fails unless its upper 32 bits are zero.
    bool ToInt32(int& out) const;
    bool ToUInt32(unsigned int& out) const;
    bool ToInt64(long long& out) const;

    // The UTF-8 text with every byte except ASCII letters, digits and
    // "-._~" written as '%' and two upper-case hex digits (a space is
    // "%20").
    SafeReferenceCountedPointer<String> UrlEncode() const;

    // The UTF-8 form of UTF-16 units (a lone surrogate as U+FFFD), the
    // conversion behind ToUTF8 and UrlEncode.
    static std::string UTF16ToUTF8(const std::u16string& units);

private:
    std::u16string m_Text;
    bool m_HasText;
    mutable bool m_HashComputed;
    mutable int32_t m_Hash;
};

}  // namespace midp

// The toolkit strings' conversions: UTF-8 in, UTF-16 units, UTF-8 and C
// strings out, percent-encoding, the integer parsers and the wide-string
// bridge. The first byte picks offsets for the substring searches.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "microedition/CppObjCInterop.h"
#include "microedition/String.h"
#include "microedition/StringBuffer.h"

namespace {

using midp::SafeReferenceCountedPointer;
using midp::String;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "toolkitstring: %s\n", what);
    std::abort();
}

qx::fuzz::Seeds StringSeeds()
{
    return {
        qx::fuzz::ToSeed("a b&c=d/\xC3\xA9"),
        qx::fuzz::ToSeed("-._~"),
        qx::fuzz::ToSeed("4294967295"),
        qx::fuzz::ToSeed("-2147483648"),
        qx::fuzz::ToSeed("\xF0\x9D\x84\x9E clef and \xE2\x82\xAC"),
        qx::fuzz::ToSeed("HTTP/1.1 200 OK"),
    };
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void CheckParsers(const String& s, const std::string& utf8)
{
    // What strtoll takes of a plain decimal text, as a reference.
    bool plain = !utf8.empty() && utf8 != "-";
    for (size_t i = 0; i < utf8.size() && plain; ++i)
        plain = (utf8[i] >= '0' && utf8[i] <= '9') || (i == 0 && utf8[i] == '-');
    errno = 0;
    const long long reference = plain ? std::strtoll(utf8.c_str(), nullptr, 10) : 0;
    const bool fits = plain && errno != ERANGE;
    long long i64 = 0;
    Require(s.ToInt64(i64) == fits, "ToInt64 disagrees on whether the text is a number");
    if (!fits)
        return;
    Require(i64 == reference, "ToInt64 gave another value");
    int i32 = 0;
    Require(s.ToInt32(i32) == (reference >= -2147483648ll && reference <= 2147483647ll), "ToInt32's range");
    unsigned u32 = 0;
    Require(s.ToUInt32(u32) == (reference >= 0 && reference <= 4294967295ll), "ToUInt32's range");
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const std::string bytes = qx::fuzz::ToText(data, size);
    const SafeReferenceCountedPointer<String> s = String::FromUTF8(bytes);
    Require(s && s->HasText(), "UTF-8 gave no text");

    // UTF-8 out and back in: the same units (malformed input already
    // became U+FFFD on the way in).
    const std::string utf8 = s->ToUTF8();
    Require(String::FromUTF8(utf8)->Equals(s.get()), "UTF-8 does not round-trip");
    Require(String::FromUTF8(utf8)->HashCode() == s->HashCode(), "equal texts hash apart");

    // C strings: fit exactly with the terminator, or nothing is written.
    std::vector<char> exact(utf8.size() + 1, 'x');
    Require(s->CopyCString(exact.data(), static_cast<int>(exact.size())), "the text does not fit its own size");
    Require(std::string(exact.data()) == utf8.substr(0, utf8.find('\0')), "CopyCString wrote another text");
    if (!utf8.empty()) {
        std::vector<char> short1(utf8.size(), 'x');
        Require(!s->CopyCString(short1.data(), static_cast<int>(short1.size())) && short1[0] == '\0',
                "a cut C string");
    }

    // Percent-encoding: only the unreserved set and "%XX", decoding back to
    // the UTF-8 text.
    const std::string encoded = s->UrlEncode()->ToUTF8();
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            Require(i + 2 < encoded.size(), "a cut escape");
            const int high = HexValue(encoded[i + 1]);
            const int low = HexValue(encoded[i + 2]);
            Require(high >= 0 && low >= 0, "an escape that is not upper-case hex");
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
            continue;
        }
        Require((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                    c == '_' || c == '~',
                "a reserved byte left unescaped");
        decoded.push_back(c);
    }
    Require(decoded == utf8, "the escapes do not decode to the text");

    CheckParsers(*s, utf8);

    // Searches and pieces at offsets the first byte picks.
    const int length = s->Length();
    const int from = size > 0 ? data[0] % (length + 2) - 1 : 0;
    const int to = size > 1 ? data[1] % (length + 2) - 1 : length;
    const int found = s->IndexOf(size > 2 ? data[2] : 'a', from);
    Require(found == -1 || (found >= from && found < length), "IndexOf outside the text");
    const SafeReferenceCountedPointer<String> piece = s->Substring(from, to);
    Require(piece && piece->Length() <= length, "a piece longer than the text");
    if (piece->Length() > 0)
        Require(s->StartsWith(piece.get(), from), "a piece that does not stand where it was cut");
    midp::StringBuffer joined;
    joined.Append(s->Substring(0, from < 0 ? 0 : from));
    joined.Append(s->Substring(from < 0 ? 0 : from));
    Require(from >= length || joined.ToString()->Equals(s.get()), "the two halves do not make the text");

    // The wide-string bridge keeps every code point.
    const qx::String wide = midp::CppObjCInterop::StringFromMIDP(s);
    Require(midp::CppObjCInterop::StringToMIDP(wide)->Equals(s.get()), "the wide bridge lost units");

    // The same bytes as an ASCII C string: text only when they are ASCII.
    const std::string cut = bytes.substr(0, bytes.find('\0'));
    bool ascii = true;
    for (const char c : cut)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    const String asAscii(cut.c_str());
    Require(asAscii.HasText() == ascii, "an ASCII read that took other bytes");
    Require(!ascii || asAscii.ToUTF8() == cut, "an ASCII read that changed the text");
    return true;
}

}  // namespace

QX_FUZZ_TARGET("toolkitstring", ReadInput, StringSeeds);

// Mending text that should be UTF-8 (qx::RepairUTF8), as the upload body
// and the web toolkit's strings do with what they are handed. Whatever the
// bytes say: the result is well-formed UTF-8 by the table of the Unicode
// standard (checked here apart from the mender), mending it again changes
// nothing, well-formed input comes back as it is with no replacement, and
// every replacement stands for at least one byte.
//
// The input is the text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzTarget.h"
#include "qx/UTF8Repair.h"

namespace {

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "utf8repair: %s\n", what);
    std::abort();
}

// Well-formed UTF-8: decoded to code points, each in its shortest form,
// none a surrogate or past U+10FFFF.
bool WellFormed(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const uint32_t b = static_cast<uint8_t>(s[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b >> 5) == 0x6) {
            n = 1;
            cp = b & 0x1F;
        } else if ((b >> 4) == 0xE) {
            n = 2;
            cp = b & 0x0F;
        } else if ((b >> 3) == 0x1E) {
            n = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size())
            return false;
        for (size_t k = 1; k <= n; ++k) {
            const uint32_t c = static_cast<uint8_t>(s[i + k]);
            if ((c >> 6) != 0x2)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const uint32_t shortest = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
        if (cp < shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const std::string text = qx::fuzz::ToText(data, size);
    size_t replaced = 0;
    const std::string mended = qx::RepairUTF8(text, &replaced);
    Require(WellFormed(mended), "mended text that is not UTF-8");
    Require(qx::RepairUTF8(mended) == mended, "mending twice changes the text");
    const bool wellFormed = WellFormed(text);
    Require(wellFormed == (replaced == 0), "replacements where the text was well formed, or none where not");
    Require(!wellFormed || mended == text, "well-formed text changed");
    Require(replaced <= size, "more replacements than bytes");
    Require(mended.size() <= 3 * size, "mended text more than three times the bytes");
    return true;
}

qx::fuzz::Seeds RepairSeeds()
{
    return {qx::fuzz::ToSeed("plain"), qx::fuzz::ToSeed("caf\xC3\xA9 \xF0\x9F\x98\x80"),
            qx::fuzz::ToSeed("a\x80" "b\xC3(\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80\xFF"),
            qx::fuzz::ToSeed("cut \xF0\x9F\x98")};
}

}  // namespace

QX_FUZZ_TARGET("utf8repair", ReadInput, RepairSeeds);

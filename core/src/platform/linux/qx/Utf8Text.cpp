/*
 * Decodes UTF-8 one character at a time to check, measure, split and filter strings. IsValid,
 * FitLength and SplitCharacters walk forward by CharacterLength and differ in what they do at a
 * malformed byte: fail, stop, or take it as one piece. PreviousCharacterStart and
 * WithoutControlCharacters look only at byte ranges and check nothing.
 */
#include "platform/linux/qx/Utf8Text.h"

#include <cstdint>

namespace qx {
namespace utf8 {

namespace {

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed character at text[i], or 0 when none
// starts there.
size_t CharacterLength(const std::string& text, size_t i)
{
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t length;
    uint32_t value;
    uint32_t minimum;
    if (b < 0x80)
        return 1;
    // C0 and C1 are left out because they could only begin overlong forms.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2; value = b & 0x1F; minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3; value = b & 0x0F; minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4; value = b & 0x07; minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(c))
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (c & 0x3F);
    }
    // E0 80 80 decodes to 0, below the three-byte minimum 0x800, and is refused as overlong.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

bool IsValid(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharacterLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// With "a" and a three-byte character, a limit of 3 gives 1.
size_t FitLength(const std::string& text, size_t maxBytes)
{
    size_t fit = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = CharacterLength(text, i);
        if (length == 0 || i + length > maxBytes)
            break;
        i += length;
        fit = i;
    }
    return fit;
}

size_t PreviousCharacterStart(const std::string& text, size_t end)
{
    if (end > text.size())
        end = text.size();
    if (end == 0)
        return 0;
    // Steps back over continuation bytes to the lead byte, at most four bytes before end even in
    // malformed text.
    size_t start = end - 1;
    // At most three continuation bytes belong to one character.
    while (start > 0 && end - start < 4 && IsContinuation(static_cast<unsigned char>(text[start])))
        --start;
    return start;
}

std::vector<std::string> SplitCharacters(const std::string& text)
{
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        size_t length = CharacterLength(text, i);
        if (length == 0)
            length = 1;  // not text: each stray byte on its own
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

std::string WithoutControlCharacters(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Multi-byte characters consist of bytes from 0x80 up, so filtering single bytes can't
        // split one.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F)
            out.push_back(c);
    }
    return out;
}

}  // namespace utf8
}  // namespace qx

#include "qx/UTF8Repair.h"

#include <cstdint>

namespace qx {

namespace {

// The continuation bytes a lead byte takes, and the range of its first
// continuation (the later ones are 80..BF); 0 for a byte that begins no
// sequence of more than one byte.
int Continuations(uint8_t lead, uint8_t& low, uint8_t& high)
{
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0)
            low = 0xA0;  // no overlong three-byte forms
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0)
            low = 0x90;  // no overlong four-byte forms
        else if (lead == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
        return 3;
    }
    return 0;
}

}  // namespace

std::string RepairUTF8(const char* bytes, size_t size, size_t* replaced)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(size);
    size_t count = 0;
    size_t i = 0;
    while (i < size) {
        const uint8_t lead = static_cast<uint8_t>(bytes[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        uint8_t low = 0, high = 0;
        const int needed = Continuations(lead, low, high);
        size_t taken = 1;
        bool whole = needed > 0;
        for (int k = 0; k < needed; ++k) {
            if (i + taken >= size) {
                whole = false;
                break;
            }
            const uint8_t next = static_cast<uint8_t>(bytes[i + taken]);
            if (next < low || next > high) {
                whole = false;
                break;
            }
            ++taken;
            low = 0x80;
            high = 0xBF;
        }
        if (whole) {
            out.append(bytes + i, taken);
        } else {
            // The lead and the continuations that fitted: one replacement;
            // the byte that did not fit starts the next round.
            out.append(kReplacement, 3);
            ++count;
        }
        i += taken;
    }
    if (replaced)
        *replaced = count;
    return out;
}

std::string RepairUTF8(const std::string& bytes, size_t* replaced)
{
    return RepairUTF8(bytes.data(), bytes.size(), replaced);
}

}  // namespace qx

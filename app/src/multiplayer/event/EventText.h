#pragma once
// Numbers in the events' text forms, in decimal without separators.

#include <cstdint>

#include "qx/QXString.h"

namespace multiplayer {
namespace event {

inline void AppendUnsigned(qx::String& text, uint64_t value)
{
    wchar_t digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    while (count)
        text.push_back(digits[--count]);
}

inline void AppendSigned(qx::String& text, int32_t value)
{
    if (value < 0)
        text.push_back(L'-');
    AppendUnsigned(text, value < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(value)) : value);
}

}  // namespace event
}  // namespace multiplayer

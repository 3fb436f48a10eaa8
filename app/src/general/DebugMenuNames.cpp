/*
 * Joins two path pieces, inspecting only first for a slash.
 */
#include "general/DebugMenuNames.h"

namespace general {

qx::String CombineDebugMenuItemNames(const qx::String& first, const qx::String& second)
{
    // Short-circuiting keeps back() from running on an empty string.
    if (first.empty() || first.back() == L'/')
        return first + second;
    qx::String combined = first;
    combined += L'/';
    combined += second;
    return combined;
}

}  // namespace general

#include "qx/IFont.h"

#include <atomic>

namespace qx {

namespace {
// Starts at 0 so that the first font gets 1.
std::atomic<int> s_LastFontID(0);
}  // namespace

int IFont::CreateID()
{
    return s_LastFontID.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace qx

#include "platform/linux/qx/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qx {

bool KeepFreedMemory()
{
#if defined(__GLIBC__)
    // Both or neither: a kept heap top is of little use while big blocks
    // are still mapped on their own. mallopt answers 1 when it took a value.
    if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockBytes)) == 1 &&
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeBytes)) == 1)
        return true;
#endif
    // Nothing to report: an allocator that takes no settings (a sanitizer's)
    // keeps its own rules, and every platform made would say so again.
    return false;
}

}  // namespace qx

#include "platform/linux/qx/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "qx/log/LogBuffer.h"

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
    QX_LOG(log::info) << "ProcessMemory: the allocator takes no settings; freed memory goes back as it decides\n";
    return false;
}

}  // namespace qx

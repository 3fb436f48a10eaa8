#pragma once
// One record of the allocation statistics: a live block, or a summary of
// several blocks that agree on the fields a report groups by.

#include <cstdint>

namespace qx {
namespace debug {

class AllocationGroup;

struct Allocation {
    // Flags that select report columns, grouping and sort keys.
    enum Field {
        kId = 1,
        kGroup = 2,
        kContext = 4,
        kAddress = 8,
        kName = 16,
        kSize = 32,
        kFilename = 64,
        kLine = 128,
        kBytes = 256,
        kCount = 512,
    };

    void* address = nullptr;
    int32_t size = 0;
    const char* name = nullptr;
    const char* file = nullptr;
    int32_t line = 0;
    AllocationGroup* group = nullptr;
    const char* context = nullptr;
    // In a summary: the sum of the merged records' sizes.
    int32_t bytes = 0;
    // In a table record the block's serial id; in a summary the number of
    // merged records.
    int32_t count = 0;
};

}  // namespace debug
}  // namespace qx

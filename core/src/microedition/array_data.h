#pragma once
// The counted storage block that copies of one midp::array share.

#include <cstdint>

#include "microedition/ReferenceCounted.h"

namespace midp {

class array_data : public ReferenceCounted {
public:
    array_data(void* storage, int32_t elementSize, int32_t elementCount, bool ownsStorage)
        : m_Storage(storage), m_ElementSize(elementSize), m_ElementCount(elementCount),
          m_OwnsStorage(ownsStorage)
    {
    }
    // Never frees the storage: only the typed array that drops the last
    // reference knows how (see array_base::Discard).
    ~array_data() override {}

    void* m_Storage;
    int32_t m_ElementSize;
    int32_t m_ElementCount;
    // False when the block only wraps storage the caller keeps, such as a
    // fixed buffer on the caller's stack.
    bool m_OwnsStorage;
};

}  // namespace midp

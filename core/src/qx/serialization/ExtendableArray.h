#pragma once
// One table of fixed-size records: a loaded part that lies in the file image
// (used in place, never moved) followed by an appended part that the table
// owns. Indices run on across both parts, so an index written before a save
// is still right after the reload.

#include <cstdint>
#include <cstring>

#include "qx/OrvoSTL.h"

namespace qx {
namespace serialization {

template <class T>
class ExtendableArray {
public:
    // Fresh space is filled with this byte so that reads of unset space are
    // recognisable in a dump.
    static constexpr uint8_t kFreshByte = 0xCD;

    ExtendableArray() : m_Loaded(nullptr), m_LoadedCount(0) {}

    // The loaded part becomes `count` records at `records` (inside the image);
    // the appended part is emptied.
    void SetLoaded(T* records, int count)
    {
        m_Loaded = records;
        m_LoadedCount = count;
        m_Appended.clear();
    }
    void Clear() { SetLoaded(nullptr, 0); }

    int GetSize() const { return m_LoadedCount + static_cast<int>(m_Appended.size()); }
    int GetLoadedCount() const { return m_LoadedCount; }
    int GetAppendedCount() const { return static_cast<int>(m_Appended.size()); }
    const T* GetLoaded() const { return m_Loaded; }
    const T* GetAppended() const { return m_Appended.data(); }

    // Record i, or null outside the table.
    T* Get(int i)
    {
        if (i < 0)
            return nullptr;
        if (i < m_LoadedCount)
            return m_Loaded + i;
        const int a = i - m_LoadedCount;
        return a < static_cast<int>(m_Appended.size()) ? &m_Appended[static_cast<size_t>(a)] : nullptr;
    }
    const T* Get(int i) const { return const_cast<ExtendableArray*>(this)->Get(i); }

    // How many records from i onwards lie in the same part as i (contiguous
    // memory); 0 outside the table.
    int GetContiguousCount(int i) const
    {
        if (i < 0)
            return 0;
        if (i < m_LoadedCount)
            return m_LoadedCount - i;
        const int end = GetSize();
        return i < end ? end - i : 0;
    }

    // Appends a block of `count` records starting at the first index p at or
    // after the end for which p + headerLength is a multiple of alignment;
    // the gap and the block are fresh bytes. Returns p, or -1 when the table
    // would grow past maxSize records (nothing changes then).
    int Alloc(int count, int alignment, int headerLength, int64_t maxSize = INT32_MAX)
    {
        if (count < 0 || alignment < 1)
            return -1;
        int64_t p = GetSize();
        const int64_t misfit = (p + headerLength) % alignment;
        if (misfit != 0)
            p += alignment - misfit;
        if (p + count > maxSize)
            return -1;
        InternalGrowTo(p + count);
        return static_cast<int>(p);
    }

    // Grows the block [offset, offset + oldSize) to newSize records: in place
    // when it is the last block of the appended part and suitably aligned,
    // else by copying it to a fresh block (the old records stay behind).
    // Returns the block's offset, or -1 when it cannot grow.
    int Realloc(int offset, int oldSize, int newSize, int alignment, int headerLength = 0,
                int64_t maxSize = INT32_MAX)
    {
        if (newSize <= oldSize)
            return offset;
        const int64_t end = GetSize();
        const bool last = offset + static_cast<int64_t>(oldSize) == end;
        const bool appended = offset >= m_LoadedCount;
        if (last && appended && (offset + static_cast<int64_t>(headerLength)) % alignment == 0) {
            if (offset + static_cast<int64_t>(newSize) > maxSize)
                return -1;
            InternalGrowTo(offset + static_cast<int64_t>(newSize));
            return offset;
        }
        const int p = Alloc(newSize, alignment, headerLength, maxSize);
        if (p < 0)
            return -1;
        // The old block may lie in either part; Alloc never moves the loaded
        // part, but it may move the appended one, so resolve after growing.
        if (oldSize > 0)
            std::memmove(Get(p), Get(offset), static_cast<size_t>(oldSize) * sizeof(T));
        return p;
    }

private:
    void InternalGrowTo(int64_t size)
    {
        const size_t appended = static_cast<size_t>(size - m_LoadedCount);
        const size_t old = m_Appended.size();
        if (appended <= old)
            return;
        m_Appended.resize(appended);
        std::memset(static_cast<void*>(m_Appended.data() + old), kFreshByte, (appended - old) * sizeof(T));
    }

    T* m_Loaded;
    int m_LoadedCount;
    orvostl::vector<T> m_Appended;
};

}  // namespace serialization
}  // namespace qx

#pragma once
// A shared handle to one growable byte vector. The handles that share a
// vector form a ring (next/previous links); copying a handle joins the ring
// just before the source, destroying the last handle of a ring frees the
// vector. Reference linking instead of a counter keeps each handle free of a
// separate count allocation; nothing is atomic, so all handles of one ring
// must stay on one thread at a time.
//
// A default-made buffer has no storage: its size is 0 and its data null.
// That is what a 3D object hands out for missing user data.

#include <cstddef>
#include <cstdint>

#include "qx/OrvoSTL.h"

namespace qx {

class MemoryBuffer {
public:
    using Bytes = orvostl::vector<uint8_t>;

    // No storage.
    MemoryBuffer();
    // Fresh storage of `size` zero bytes (0 gives storage that is empty but
    // present, which a stream can grow).
    explicit MemoryBuffer(size_t size);
    // Fresh storage holding a copy of the bytes; a null pointer copies none.
    MemoryBuffer(const void* bytes, size_t count);
    MemoryBuffer(const MemoryBuffer& other);
    MemoryBuffer& operator=(const MemoryBuffer& other);
    ~MemoryBuffer();

    bool HasStorage() const { return m_Storage != nullptr; }
    // Null without storage.
    Bytes* GetStorage() const { return m_Storage; }
    size_t GetSize() const { return m_Storage ? m_Storage->size() : 0; }
    // Null without storage or when empty.
    uint8_t* GetData() const;
    // Grows or shrinks the shared storage (new bytes zero); creates storage
    // when there is none, which the other handles of the ring do not see
    // (they had none to share).
    void Resize(size_t size);

    // Handles in this ring, this one included.
    int GetShareCount() const;
    bool IsShared() const { return m_Next != this; }
    // True when both handles share one storage.
    bool SharesStorageWith(const MemoryBuffer& other) const;

private:
    void InternalJoin(const MemoryBuffer& source);
    void InternalLeave();

    mutable const MemoryBuffer* m_Next;
    mutable const MemoryBuffer* m_Prev;
    Bytes* m_Storage;
};

}  // namespace qx

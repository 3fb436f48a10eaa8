/*
 * Maintains the circular links that let several handles own one vector. A constructor starts a
 * ring of one, with both links pointing at the handle itself; copying and assigning go through
 * InternalJoin, while assigning, destroying and a Resize without storage go through InternalLeave.
 * Ring membership decides who deletes the vector, so m_Storage must be the same pointer throughout
 * a ring.
 */
#include "qx/MemoryBuffer.h"

#include <cstring>
#include <new>

namespace qx {

MemoryBuffer::MemoryBuffer() : m_Next(this), m_Prev(this), m_Storage(nullptr) {}

MemoryBuffer::MemoryBuffer(size_t size) : m_Next(this), m_Prev(this), m_Storage(new Bytes(size, 0)) {}

MemoryBuffer::MemoryBuffer(const void* bytes, size_t count) : m_Next(this), m_Prev(this), m_Storage(new Bytes())
{
    if (bytes && count > 0) {
        const uint8_t* first = static_cast<const uint8_t*>(bytes);
        m_Storage->assign(first, first + count);
    }
}

MemoryBuffer::MemoryBuffer(const MemoryBuffer& other) : m_Next(this), m_Prev(this), m_Storage(nullptr)
{
    InternalJoin(other);
}

MemoryBuffer& MemoryBuffer::operator=(const MemoryBuffer& other)
{
    // Without this test, assigning a lone handle to itself would free its vector before joining
    // again.
    if (this == &other || SharesStorageWith(other))
        return *this;
    InternalLeave();
    InternalJoin(other);
    return *this;
}

MemoryBuffer::~MemoryBuffer()
{
    InternalLeave();
}

uint8_t* MemoryBuffer::GetData() const
{
    if (!m_Storage || m_Storage->empty())
        return nullptr;
    return m_Storage->data();
}

void MemoryBuffer::Resize(size_t size)
{
    if (!m_Storage) {
        // The ring shared "no storage"; this handle now owns a fresh vector,
        // so it leaves the ring rather than pretend the others see it.
        InternalLeave();
        m_Storage = new Bytes(size, 0);
        return;
    }
    m_Storage->resize(size, 0);
}

int MemoryBuffer::GetShareCount() const
{
    int count = 1;
    for (const MemoryBuffer* h = m_Next; h != this; h = h->m_Next)
        ++count;
    return count;
}

bool MemoryBuffer::SharesStorageWith(const MemoryBuffer& other) const
{
    if (m_Storage)
        return m_Storage == other.m_Storage;
    // Unrelated handles without storage hold equal null pointers, so the ring is walked instead of
    // comparing them.
    for (const MemoryBuffer* h = m_Next; h != this; h = h->m_Next)
        if (h == &other)
            return true;
    return false;
}

void MemoryBuffer::InternalJoin(const MemoryBuffer& source)
{
    // Insert just before the source.
    m_Storage = source.m_Storage;
    m_Next = &source;
    m_Prev = source.m_Prev;
    // The source's old m_Prev is still needed here, so it is overwritten last: joining A in the
    // ring A, B turns B to A into B to this to A.
    source.m_Prev->m_Next = this;
    source.m_Prev = this;
}

void MemoryBuffer::InternalLeave()
{
    // A handle linked to itself is the last owner; deleting null storage does nothing.
    if (m_Next == this) {
        delete m_Storage;
    } else {
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
    }
    m_Next = this;
    m_Prev = this;
    m_Storage = nullptr;
}

}  // namespace qx

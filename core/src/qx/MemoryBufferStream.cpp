/*
 * Moves bytes between a caller and the vector behind m_Buffer. Read clips to the bytes left, Write
 * enlarges the vector first, and both SetPosition overloads end in InternalSeek. The size is taken
 * from the buffer again on every call that needs it, since another handle may resize the vector in
 * between.
 */
#include "qx/MemoryBufferStream.h"

#include <climits>
#include <cstring>

#include "qx/log/LogBuffer.h"

namespace qx {

MemoryBufferStream::MemoryBufferStream(const MemoryBuffer& buffer) : m_Buffer(buffer), m_Position(0) {}

int MemoryBufferStream::GetSize() const
{
    const size_t size = m_Buffer.GetSize();
    return size <= static_cast<size_t>(INT_MAX) ? static_cast<int>(size) : -1;
}

int MemoryBufferStream::Read(void* buffer, int count)
{
    const size_t size = m_Buffer.GetSize();
    if (count <= 0 || !buffer || m_Position >= size)
        return 0;
    size_t n = static_cast<size_t>(count);
    // The test above ensures that m_Position is below size, so the subtraction cannot wrap.
    if (n > size - m_Position)
        n = size - m_Position;
    std::memcpy(buffer, m_Buffer.GetData() + m_Position, n);
    m_Position += n;
    return static_cast<int>(n);
}

int MemoryBufferStream::Write(const void* bytes, int count)
{
    if (count <= 0 || !bytes)
        return 0;
    MemoryBuffer::Bytes* storage = m_Buffer.GetStorage();
    if (!storage) {
        QX_LOG(log::warn) << "MemoryBufferStream: write refused, the buffer has no storage\n";
        return 0;
    }
    const size_t n = static_cast<size_t>(count);
    // Subtracting from INT_MAX avoids a sum that could overflow; n comes from a positive int, so
    // the difference cannot go below zero.
    if (m_Position > static_cast<size_t>(INT_MAX) - n) {
        QX_LOG(log::warn) << "MemoryBufferStream: write of " << count << " bytes at " << m_Position
                          << " would pass the stream's 2 GiB limit\n";
        return 0;
    }
    if (m_Position + n > storage->size())
        storage->resize(m_Position + n, 0);
    // The data pointer is fetched after the resize because growth may move the vector's block.
    std::memcpy(storage->data() + m_Position, bytes, n);
    m_Position += n;
    return count;
}

bool MemoryBufferStream::Flush()
{
    // Write copies straight into the vector, so nothing waits to be flushed.
    return true;
}

int MemoryBufferStream::GetPosition() const
{
    return m_Position <= static_cast<size_t>(INT_MAX) ? static_cast<int>(m_Position) : -1;
}

bool MemoryBufferStream::SetPosition(int offset, IInputStream::SeekOffset origin)
{
    return InternalSeek(offset, origin);
}

bool MemoryBufferStream::SetPosition(int offset, IOutputStream::SeekOffset origin)
{
    return InternalSeek(offset, origin);
}

// Takes the origin as an int so that both streams' enums fit: 0 counts from the start, 1 from the
// position, 2 from the current end. With 10 bytes and position 4, origin 2 and offset 5 give 15,
// while origin 1 and offset -5 give -1 and leave the position at 4.
bool MemoryBufferStream::InternalSeek(int offset, int origin)
{
    long long target = 0;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<long long>(m_Position) + offset; break;
    case 2: target = static_cast<long long>(m_Buffer.GetSize()) + offset; break;
    default:
        QX_LOG(log::warn) << "MemoryBufferStream: unknown seek origin " << origin << "\n";
        return false;
    }
    if (target < 0 || target > INT_MAX) {
        QX_LOG(log::warn) << "MemoryBufferStream: seek to " << target << " refused\n";
        return false;
    }
    m_Position = static_cast<size_t>(target);
    return true;
}

}  // namespace qx

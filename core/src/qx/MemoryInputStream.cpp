/*
 * Walks through a borrowed block, either copying with Read or handing out pointers with Commit.
 * SetBuffer sets block, size and position together, and the constructor goes through it.
 * Afterwards Read, Commit and SetPosition keep m_Position at or below m_Size, which the unsigned
 * subtractions for the bytes left depend on.
 */
#include "qx/MemoryInputStream.h"

#include <climits>
#include <cstring>

#include "qx/log/LogBuffer.h"

namespace qx {

MemoryInputStream::MemoryInputStream(const void* bytes, unsigned long size) : m_Bytes(nullptr), m_Size(0), m_Position(0)
{
    SetBuffer(bytes, size);
}

int MemoryInputStream::GetSize() const
{
    // Streams measure in int; a larger block is reported as unknown so that
    // the read-all helper falls back to chunked reads instead of overflowing.
    return m_Size <= static_cast<unsigned long>(INT_MAX) ? static_cast<int>(m_Size) : -1;
}

int MemoryInputStream::Read(void* buffer, int count)
{
    if (count <= 0 || !buffer || m_Position >= m_Size)
        return 0;
    unsigned long n = static_cast<unsigned long>(count);
    if (n > m_Size - m_Position)
        n = m_Size - m_Position;
    std::memcpy(buffer, m_Bytes + m_Position, n);
    m_Position += n;
    return static_cast<int>(n);
}

int MemoryInputStream::GetPosition() const
{
    return m_Position <= static_cast<unsigned long>(INT_MAX) ? static_cast<int>(m_Position) : -1;
}

bool MemoryInputStream::SetPosition(int offset, SeekOffset origin)
{
    long long target = 0;
    switch (origin) {
    case SeekStart:
        target = offset;
        break;
    case SeekCurrent: {
        // A negative offset becomes a large unsigned number and the sum wraps: with size 10 and
        // position 4, offset -1 gives 3, while -5 gives a huge value and lands at 10.
        const unsigned long sum = m_Position + static_cast<unsigned long>(static_cast<long>(offset));
        m_Position = sum < m_Size ? sum : m_Size;
        return true;
    }
    case SeekEnd:
        target = static_cast<long long>(m_Size) + offset;
        break;
    default:
        QX_LOG(log::warn) << "MemoryInputStream: unknown seek origin " << static_cast<int>(origin) << "\n";
        return false;
    }
    // Negative targets go to 0 before the unsigned comparison below, which would otherwise take
    // them for huge values and move to the end.
    if (target < 0)
        target = 0;
    if (static_cast<unsigned long long>(target) > m_Size)
        target = static_cast<long long>(m_Size);
    m_Position = static_cast<unsigned long>(target);
    return true;
}

const uint8_t* MemoryInputStream::GetBuffer() const
{
    return m_Bytes;
}

const uint8_t* MemoryInputStream::GetReadPointer() const
{
    return m_Bytes ? m_Bytes + m_Position : nullptr;
}

void MemoryInputStream::SetBuffer(const void* bytes, unsigned long size)
{
    m_Bytes = static_cast<const uint8_t*>(bytes);
    m_Size = m_Bytes ? size : 0;
    m_Position = 0;
}

const uint8_t* MemoryInputStream::Commit(unsigned int count)
{
    // The pointer is taken before the advance: with size 10 and position 8, Commit(4) returns the
    // address of byte 8 and stops at 10, so two bytes are usable.
    const uint8_t* at = GetReadPointer();
    const unsigned long remaining = m_Size - m_Position;
    m_Position += count < remaining ? count : remaining;
    return at;
}

}  // namespace qx

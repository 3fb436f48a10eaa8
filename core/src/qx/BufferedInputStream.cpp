#include "qx/BufferedInputStream.h"

#include <cstring>

#include "qx/log/LogBuffer.h"

namespace qx {

BufferedInputStream::BufferedInputStream(InputStreamPtr source, int bufferBytes)
    : m_Source(std::move(source)), m_Cursor(0), m_Valid(0), m_Base(0)
{
    if (bufferBytes < 1) {
        QX_LOG(log::warn) << "BufferedInputStream: buffer size " << bufferBytes << " refused, using "
                          << kDefaultBufferBytes << "\n";
        bufferBytes = kDefaultBufferBytes;
    }
    m_Buffer.assign(static_cast<size_t>(bufferBytes), 0);
}

int BufferedInputStream::GetSize() const
{
    return m_Source ? m_Source->GetSize() : 0;
}

int BufferedInputStream::Read(void* buffer, int count)
{
    if (count <= 0 || !buffer || !m_Source)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int total = 0;
    while (total < count) {
        if (m_Cursor >= m_Valid) {
            m_Base = m_Source->GetPosition();
            int got = m_Source->Read(m_Buffer.data(), static_cast<int>(m_Buffer.size()));
            // A misbehaving source must not push the cursor outside the buffer.
            if (got < 0)
                got = 0;
            if (got > static_cast<int>(m_Buffer.size()))
                got = static_cast<int>(m_Buffer.size());
            m_Valid = got;
            m_Cursor = 0;
        }
        const int left = m_Valid - m_Cursor;
        const int take = count - total < left ? count - total : left;
        if (take == 0)
            break;
        std::memcpy(out + total, m_Buffer.data() + m_Cursor, static_cast<size_t>(take));
        m_Cursor += take;
        total += take;
    }
    return total;
}

int BufferedInputStream::GetPosition() const
{
    if (!m_Source)
        return 0;
    const int sourcePosition = m_Source->GetPosition();
    if (sourcePosition < 0)
        return -1;
    return sourcePosition + m_Cursor - m_Valid;
}

bool BufferedInputStream::SetPosition(int offset, SeekOffset origin)
{
    if (!m_Source)
        return false;
    if (origin == SeekCurrent) {
        const long long target = static_cast<long long>(m_Cursor) + offset;
        if (target > 0 && target < m_Valid) {
            m_Cursor = static_cast<int>(target);
            return true;
        }
        if (m_Base != -1) {
            const long long absolute = target + m_Base;
            m_Cursor = 0;
            m_Valid = 0;
            if (absolute < 0 || absolute > 0x7FFFFFFF) {
                QX_LOG(log::warn) << "BufferedInputStream: seek to " << absolute << " refused\n";
                m_Base = m_Source->GetPosition();
                return false;
            }
            const bool moved = m_Source->SetPosition(static_cast<int>(absolute), SeekStart);
            m_Base = m_Source->GetPosition();
            return moved;
        }
        // The source cannot tell where it is, so move it relative to itself;
        // it stands ahead of our position by the unread buffered bytes.
        const int unread = m_Valid - m_Cursor;
        m_Cursor = 0;
        m_Valid = 0;
        const bool moved = m_Source->SetPosition(offset - unread, SeekCurrent);
        m_Base = m_Source->GetPosition();
        return moved;
    }
    m_Cursor = 0;
    m_Valid = 0;
    const bool moved = m_Source->SetPosition(offset, origin);
    m_Base = m_Source->GetPosition();
    return moved;
}

}  // namespace qx

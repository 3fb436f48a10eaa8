/*
 * Serves reads from a block fetched ahead from the source, and passes long reads straight through.
 * m_Cursor and m_Valid delimit the unread bytes, m_Base is the source position of the buffer's
 * first byte, and m_Position counts what the caller has consumed. The source normally stands ahead
 * of the caller by the unread bytes, so seeks and position queries must allow for that gap. A seek
 * that leaves the buffer empties it and takes the position anew from the source.
 */
#include "qx/BufferedInputStream.h"

#include <cstring>

#include "qx/log/LogBuffer.h"

namespace qx {

BufferedInputStream::BufferedInputStream(InputStreamPtr source, int bufferBytes)
    : m_Source(std::move(source)), m_Cursor(0), m_Valid(0), m_Base(0), m_Position(0), m_PositionKnown(false)
{
    // A negative size would become a huge size_t in the assign below.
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
    const int bufferBytes = static_cast<int>(m_Buffer.size());
    int total = 0;
    while (total < count) {
        if (m_Cursor >= m_Valid) {
            // With the buffer used up, the source stands where we do.
            const bool known = m_PositionKnown;
            m_Base = known ? static_cast<int>(m_Position) : m_Source->GetPosition();
            const int wanted = count - total;
            // Dividing avoids the overflow that multiplying the buffer size could cause. With 4096
            // bytes, 16384 wanted gives 4096 and goes direct; 16383 gives 4095 and is buffered.
            const bool direct = wanted / kDirectReadBuffers >= bufferBytes;
            const int room = direct ? wanted : bufferBytes;
            int got = m_Source->Read(direct ? out + total : m_Buffer.data(), room);
            // A misbehaving source must not push the cursor outside the
            // buffer; after one, its own position is asked again.
            const bool sane = got >= 0 && got <= room;
            if (!sane)
                got = got < 0 ? 0 : room;
            m_Cursor = 0;
            // A direct read leaves nothing in the buffer, so the next pass asks the source again
            // instead of copying stale bytes.
            m_Valid = direct ? 0 : got;
            if (!sane) {
                InternalForgetPosition();
            } else if (!known && m_Base >= 0) {
                m_Position = m_Base;
                m_PositionKnown = true;
            }
            if (direct) {
                if (got == 0)
                    break;
                total += got;
                m_Position += got;
                InternalCheckPosition();
                m_Base = m_PositionKnown ? static_cast<int>(m_Position) : m_Source->GetPosition();
                continue;
            }
        }
        const int left = m_Valid - m_Cursor;
        const int take = count - total < left ? count - total : left;
        // Nothing is left even after a refill, so the source has ended or failed; the caller gets
        // the short count.
        if (take == 0)
            break;
        std::memcpy(out + total, m_Buffer.data() + m_Cursor, static_cast<size_t>(take));
        m_Cursor += take;
        total += take;
        m_Position += take;
    }
    InternalCheckPosition();
    return total;
}

int BufferedInputStream::GetPosition() const
{
    if (!m_Source)
        return 0;
    if (m_PositionKnown)
        return static_cast<int>(m_Position);
    const int sourcePosition = m_Source->GetPosition();
    if (sourcePosition < 0)
        return -1;
    // The source is ahead by the unread bytes: at 4096 with cursor 10 of 4096 valid, the caller
    // stands at 10.
    m_Position = static_cast<int64_t>(sourcePosition) + m_Cursor - m_Valid;
    m_PositionKnown = true;
    InternalCheckPosition();
    return sourcePosition + m_Cursor - m_Valid;
}

void BufferedInputStream::InternalCheckPosition() const
{
    // The 64-bit count can pass the int limit without wrapping; forgetting it there keeps the
    // casts to int in range.
    if (m_Position < 0 || m_Position > 0x7FFFFFFF)
        m_PositionKnown = false;
}

void BufferedInputStream::InternalRestartAtSource()
{
    // The source is asked even after a failed seek, so the count follows where it really stands. A
    // negative answer leaves the position unknown.
    m_Base = m_Source->GetPosition();
    m_Position = m_Base;
    m_PositionKnown = m_Base >= 0;
}

bool BufferedInputStream::SetPosition(int offset, SeekOffset origin)
{
    if (!m_Source)
        return false;
    if (origin == SeekCurrent) {
        const long long target = static_cast<long long>(m_Cursor) + offset;
        if (target > 0 && target < m_Valid) {
            m_Position += target - m_Cursor;
            m_Cursor = static_cast<int>(target);
            return true;
        }
        if (m_Base != -1) {
            // The target counts from the start of the buffer, so m_Base makes it absolute: base
            // 4096, cursor 100 and offset 5000 give 9196.
            const long long absolute = target + m_Base;
            m_Cursor = 0;
            m_Valid = 0;
            if (absolute < 0 || absolute > 0x7FFFFFFF) {
                QX_LOG(log::warn) << "BufferedInputStream: seek to " << absolute << " refused\n";
                InternalRestartAtSource();
                return false;
            }
            const bool moved = m_Source->SetPosition(static_cast<int>(absolute), SeekStart);
            InternalRestartAtSource();
            return moved;
        }
        // The source cannot tell where it is, so move it relative to itself;
        // it stands ahead of our position by the unread buffered bytes.
        const int unread = m_Valid - m_Cursor;
        m_Cursor = 0;
        m_Valid = 0;
        // With cursor 100 of 4096 valid, 3996 bytes are unread, so a move by 10 sends the source
        // back by 3986.
        const bool moved = m_Source->SetPosition(offset - unread, SeekCurrent);
        InternalRestartAtSource();
        return moved;
    }
    m_Cursor = 0;
    m_Valid = 0;
    const bool moved = m_Source->SetPosition(offset, origin);
    InternalRestartAtSource();
    return moved;
}

}  // namespace qx

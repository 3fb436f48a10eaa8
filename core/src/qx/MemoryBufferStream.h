#pragma once
// A read-write stream over a shared growable buffer. The stream holds its own
// handle on the caller's storage, so the bytes it writes are visible through
// every handle of the buffer and stay alive while any handle does. Reading
// and writing share one position.
//
// Over a buffer without storage the stream is empty (size 0, reads give 0)
// and refuses writes with a log line: there is no storage it could share
// with the caller.

#include "qx/IInputStream.h"
#include "qx/IOutputStream.h"
#include "qx/MemoryBuffer.h"

namespace qx {

class MemoryBufferStream : public virtual IInputStream, public virtual IOutputStream {
public:
    using IInputStream::Read;

    explicit MemoryBufferStream(const MemoryBuffer& buffer);

    int GetSize() const override;
    int Read(void* buffer, int count) override;
    // Grows the storage to position + count when needed (a gap left by a
    // seek past the end is zero-filled), copies, advances.
    int Write(const void* bytes, int count) override;
    bool Flush() override;
    int GetPosition() const override;
    // Both sides move the one position. A target past the end is allowed (a
    // later write fills the gap with zeros); a negative target is refused
    // and leaves the position where it was.
    bool SetPosition(int offset, IInputStream::SeekOffset origin) override;
    bool SetPosition(int offset, IOutputStream::SeekOffset origin) override;

    const MemoryBuffer& GetBuffer() const { return m_Buffer; }

private:
    bool InternalSeek(int offset, int origin);

    MemoryBuffer m_Buffer;
    size_t m_Position;
};

}  // namespace qx

#pragma once
// A read buffer in front of another input stream, which it owns. Binary
// loaders make many 2- and 4-byte reads; through this buffer each costs a
// memory copy instead of a call into the source (a C library call for
// files). The engine uses kDefaultBufferBytes for the IFF reader and the 3D
// model loader.
//
// The stream keeps count of its own position once it has learned it from
// the source, so that readers which check their position on every record do
// not turn each check into a call into the source (an lseek for files). A
// read several buffers long goes straight into the caller's memory.

#include <cstdint>

#include "qx/IInputStream.h"
#include "qx/OrvoSTL.h"

namespace qx {

class BufferedInputStream : public IInputStream {
public:
    using IInputStream::Read;

    static constexpr int kDefaultBufferBytes = 4096;

    // A buffer size below 1 is refused with a log line and replaced by
    // kDefaultBufferBytes. A null source gives an empty stream.
    BufferedInputStream(InputStreamPtr source, int bufferBytes);

    int GetSize() const override;
    int Read(void* buffer, int count) override;
    // Source position minus the buffered bytes still unread; -1 when the
    // source cannot tell its position.
    int GetPosition() const override;
    // A relative move that stays strictly inside the buffered bytes only
    // moves the cursor; every other move re-seeks the source and refills on
    // the next read.
    bool SetPosition(int offset, SeekOffset origin) override;

    IInputStream* GetSource() const { return m_Source.get(); }

private:
    // Reads of at least this many buffers skip the buffer.
    static constexpr int kDirectReadBuffers = 4;

    // Stops trusting the counted position; the next GetPosition asks the
    // source again.
    void InternalForgetPosition() { m_PositionKnown = false; }
    // Forgets a counted position that left the stream's int range.
    void InternalCheckPosition() const;
    // After a seek of the source: the buffer is empty and we stand where
    // the source says it does.
    void InternalRestartAtSource();

    InputStreamPtr m_Source;
    orvostl::vector<uint8_t> m_Buffer;
    int m_Cursor;
    int m_Valid;
    int m_Base;
    // Our position as counted since the source last told it; valid while
    // m_PositionKnown.
    mutable int64_t m_Position;
    mutable bool m_PositionKnown;
};

}  // namespace qx

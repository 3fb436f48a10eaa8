#pragma once
// An input stream over borrowed bytes: the caller keeps them alive for the
// stream's life and frees them itself. Commit lets readers take values
// straight out of memory without a copy.

#include "qx/IInputStream.h"

namespace qx {

class MemoryInputStream : public IInputStream {
public:
    using IInputStream::Read;

    // A null pointer gives an empty stream.
    MemoryInputStream(const void* bytes, unsigned long size);

    int GetSize() const override;
    int Read(void* buffer, int count) override;
    int GetPosition() const override;
    // Origins 0 and 2 land inside [0, size], clamped at either end. A relative
    // move keeps its long-standing rule: a target that is not below the size,
    // taken as an unsigned number, lands at the end, so a move before the
    // start also ends at the end. An unknown origin is refused.
    bool SetPosition(int offset, SeekOffset origin) override;

    virtual const uint8_t* GetBuffer() const;
    // Bytes plus position.
    virtual const uint8_t* GetReadPointer() const;
    // Replaces the bytes and rewinds; a null pointer gives size 0.
    virtual void SetBuffer(const void* bytes, unsigned long size);
    // Returns the read pointer, then advances by count or by what remains
    // when fewer bytes are left. The caller may use only the bytes that were
    // left (check GetPosition or the remaining count first).
    virtual const uint8_t* Commit(unsigned int count);

    unsigned long GetRemaining() const { return m_Size - m_Position; }

private:
    const uint8_t* m_Bytes;
    unsigned long m_Size;
    unsigned long m_Position;
};

}  // namespace qx

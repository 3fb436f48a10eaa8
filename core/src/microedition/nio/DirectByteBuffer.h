#pragma once

#include "microedition/nio/ByteBuffer.h"

namespace nio {

// A byte buffer that owns a block of native memory, so that a float view of
// it can be handed to the graphics library without copying.
class DirectByteBuffer : public ByteBuffer {
public:
    // A negative capacity makes an empty buffer (capacity 0).
    explicit DirectByteBuffer(int capacity);
    ~DirectByteBuffer() override;

    DirectByteBuffer(const DirectByteBuffer&) = delete;
    DirectByteBuffer& operator=(const DirectByteBuffer&) = delete;

    bool IsReadOnly() const override { return false; }
    // A view only in the native order, which is the one the graphics
    // library reads; null otherwise.
    FloatBuffer* AsFloatBuffer() override;
    // Byte transfers at the position, which then moves on past the bytes
    // moved. A transfer that would reach outside the block, a negative
    // count or missing memory is refused with a log line, and nothing
    // changes; a count of 0 moves nothing.
    void Put(signed char const* src, int count) override;
    // The integer at the position in the buffer's order, then the position
    // moves on by 4; refused with a log line (nothing written, position
    // unchanged) when the four bytes are not all inside the buffer.
    void PutInt(int value) override;
    void Get(signed char* dst, int count) override;
    // The integer at the position in the buffer's order, then the position
    // moves on by 4; 0 (position unchanged) when the four bytes are not all
    // inside the buffer.
    int GetInt() override;

    signed char* GetData() const { return m_Data; }

private:
    // Whether `count` (>= 0) bytes from the position lie inside the block.
    bool InternalFits(int count) const { return m_Position >= 0 && m_Position <= m_Capacity - count; }
    // InternalFits for a byte transfer, which also needs memory and a count
    // of at least 0; false with a log line naming the call.
    bool InternalCheckTransfer(const char* call, const void* memory, int count) const;

    signed char* m_Data;
};

}  // namespace nio

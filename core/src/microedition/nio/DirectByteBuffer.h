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
    // Byte transfers are not used by the engine and change nothing.
    void Put(signed char const* src, int count) override;
    void PutInt(int value) override;
    void Get(signed char* dst, int count) override;
    // The integer at the position in the buffer's order, then the position
    // moves on by 4; 0 (position unchanged) when the four bytes are not all
    // inside the buffer.
    int GetInt() override;

    signed char* GetData() const { return m_Data; }

private:
    signed char* m_Data;
};

}  // namespace nio

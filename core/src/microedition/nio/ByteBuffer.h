#pragma once

#include "microedition/nio/Buffer.h"
#include "microedition/nio/ByteOrder.h"

namespace nio {

class DirectByteBuffer;
class FloatBuffer;

class ByteBuffer : public Buffer {
public:
    // The whole capacity is usable at first, read and written big-endian.
    explicit ByteBuffer(int capacity);

    // A new buffer owning `capacity` bytes of native memory, at count 0;
    // null (with a log line) for a negative capacity.
    static DirectByteBuffer* AllocateDirect(int capacity);

    // A float view of this buffer's memory from the current position, or
    // null when the view cannot be made in the current order.
    virtual FloatBuffer* AsFloatBuffer() = 0;
    virtual void Put(signed char const* src, int count) = 0;
    virtual void PutInt(int value) = 0;
    virtual void Get(signed char* dst, int count) = 0;
    virtual int GetInt() = 0;

    void Order(ByteOrder const* order) { m_Order = order; }
    ByteOrder const* Order() const { return m_Order; }

protected:
    ByteOrder const* m_Order;
};

}  // namespace nio

#pragma once

#include "microedition/nio/Buffer.h"
#include "microedition/nio/ByteOrder.h"

namespace nio {

class FloatBuffer : public Buffer {
public:
    explicit FloatBuffer(int capacity) : Buffer(capacity) {}

    virtual ByteOrder const* Order() const = 0;
    virtual void Put(float value) = 0;
    virtual void Put(int index, float value) = 0;
    virtual void Put(float const* src, int offset, int count) = 0;
    // The address of the first float, for handing to the graphics library.
    virtual float* LockBuffer() = 0;
    virtual void Unlock() = 0;
};

}  // namespace nio

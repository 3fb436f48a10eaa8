#pragma once

#include "microedition/nio/FloatBuffer.h"

namespace nio {

class DirectByteBuffer;

// Floats in the processor's order over the memory of a direct byte buffer;
// the view holds the byte buffer so the memory lives as long as the view.
class NativeDirectFloatBuffer : public FloatBuffer {
public:
    // The view starts at the source's position (rounded down to a whole
    // float) and holds the floats up to the source's limit, never more than
    // the source's memory holds.
    explicit NativeDirectFloatBuffer(DirectByteBuffer* source);
    ~NativeDirectFloatBuffer() override;

    NativeDirectFloatBuffer(const NativeDirectFloatBuffer&) = delete;
    NativeDirectFloatBuffer& operator=(const NativeDirectFloatBuffer&) = delete;

    bool IsReadOnly() const override { return false; }
    ByteOrder const* Order() const override { return ByteOrder::NATIVE; }
    // Writes at the position and moves it on; refused outside the capacity.
    void Put(float value) override;
    // Writes at index, position unchanged; refused outside the capacity.
    void Put(int index, float value) override;
    // Copies count floats from src[offset] to the position onward and moves
    // the position on; refused whole when any of them would fall outside.
    void Put(float const* src, int offset, int count) override;
    float* LockBuffer() override;
    void Unlock() override;

    int GetLockCount() const { return m_LockCount; }
    DirectByteBuffer* GetSource() const { return m_Source; }

private:
    bool InternalInside(int index) const { return index >= 0 && index < m_Capacity; }

    DirectByteBuffer* m_Source;
    float* m_Data;
    int m_LockCount;
};

}  // namespace nio

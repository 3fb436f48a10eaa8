#include "microedition/nio/NativeDirectFloatBuffer.h"

#include <algorithm>
#include <cstring>

#include "microedition/nio/DirectByteBuffer.h"
#include "qx/log/LogBuffer.h"

namespace nio {

namespace {
constexpr int kFloatBytes = 4;

// Division rounding toward minus infinity, so that a position past the limit
// gives no floats instead of a count rounded up toward zero.
int FloorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
}  // namespace

NativeDirectFloatBuffer::NativeDirectFloatBuffer(DirectByteBuffer* source)
    : FloatBuffer(0), m_Source(nullptr), m_Data(nullptr), m_LockCount(0)
{
    if (!source) {
        QX_LOG(qx::log::warn) << "NativeDirectFloatBuffer: no byte buffer to view\n";
        return;
    }
    midp::AssignCounted(m_Source, source);
    const int position = source->Position();
    // Rounded down to a whole float, never before the block nor past it.
    int start = FloorDiv(position, kFloatBytes) * kFloatBytes;
    start = std::max(0, std::min(start, source->Capacity()));
    int capacity = FloorDiv(source->Limit() - position, kFloatBytes);
    // A limit set past the block would otherwise give a view that reaches
    // beyond the memory it stands on.
    capacity = std::min(capacity, (source->Capacity() - start) / kFloatBytes);
    m_Capacity = std::max(0, capacity);
    m_Data = reinterpret_cast<float*>(source->GetData() + start);
}

NativeDirectFloatBuffer::~NativeDirectFloatBuffer()
{
    midp::AssignCounted(m_Source, static_cast<DirectByteBuffer*>(nullptr));
}

void NativeDirectFloatBuffer::Put(float value)
{
    if (!InternalInside(m_Position)) {
        QX_LOG(qx::log::warn) << "NativeDirectFloatBuffer: Put at " << m_Position << " outside " << m_Capacity
                              << " floats\n";
        return;
    }
    m_Data[m_Position] = value;
    ++m_Position;
}

void NativeDirectFloatBuffer::Put(int index, float value)
{
    if (!InternalInside(index)) {
        QX_LOG(qx::log::warn) << "NativeDirectFloatBuffer: Put at " << index << " outside " << m_Capacity
                              << " floats\n";
        return;
    }
    m_Data[index] = value;
}

void NativeDirectFloatBuffer::Put(float const* src, int offset, int count)
{
    if (count <= 0)
        return;
    if (!src || offset < 0 || m_Position < 0 || count > m_Capacity - m_Position) {
        QX_LOG(qx::log::warn) << "NativeDirectFloatBuffer: refused " << count << " floats at " << m_Position
                              << " of " << m_Capacity << "\n";
        return;
    }
    std::memcpy(m_Data + m_Position, src + offset, static_cast<size_t>(count) * sizeof(float));
    m_Position += count;
}

float* NativeDirectFloatBuffer::LockBuffer()
{
    ++m_LockCount;
    return m_Data;
}

void NativeDirectFloatBuffer::Unlock()
{
    --m_LockCount;
}

}  // namespace nio

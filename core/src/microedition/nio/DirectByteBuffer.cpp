/*
 * Moves bytes and ints between callers and one owned block of memory. Each transfer is checked
 * against the capacity, not the limit, then copied at the position, which moves on only on
 * success. Ints go through the current byte order; raw bytes are copied as they are. Reads and
 * writes share the position, so reading back what was written needs a Rewind first.
 */
#include "microedition/nio/DirectByteBuffer.h"

#include <cstring>

#include "microedition/nio/NativeDirectFloatBuffer.h"
#include "qx/log/LogBuffer.h"

namespace nio {

namespace {
constexpr int kIntBytes = 4;
}

DirectByteBuffer::DirectByteBuffer(int capacity)
    : ByteBuffer(capacity < 0 ? 0 : capacity), m_Data(new signed char[capacity < 0 ? 0 : capacity])
{
}

DirectByteBuffer::~DirectByteBuffer()
{
    delete[] m_Data;
}

FloatBuffer* DirectByteBuffer::AsFloatBuffer()
{
    // Compares the order object, not its effect, and buffers start big-endian, so
    // Order(ByteOrder::NATIVE) has to come first.
    if (m_Order != ByteOrder::NATIVE)
        return nullptr;
    return new NativeDirectFloatBuffer(this);
}

bool DirectByteBuffer::InternalCheckTransfer(const char* call, const void* memory, int count) const
{
    if (count < 0) {
        QX_LOG(qx::log::warn) << "DirectByteBuffer: " << call << " of a negative count " << count << "\n";
        return false;
    }
    if (count > 0 && !memory) {
        QX_LOG(qx::log::warn) << "DirectByteBuffer: " << call << " of " << count << " bytes with no memory\n";
        return false;
    }
    // Comes after the sign check because a negative count would raise the bound: with capacity 8,
    // a count of -4 would accept position 12.
    if (!InternalFits(count)) {
        QX_LOG(qx::log::warn) << "DirectByteBuffer: " << call << " of " << count << " bytes at " << m_Position
                              << " outside " << m_Capacity << " bytes\n";
        return false;
    }
    return true;
}

void DirectByteBuffer::Put(signed char const* src, int count)
{
    if (!InternalCheckTransfer("Put", src, count) || count == 0)
        return;
    std::memcpy(m_Data + m_Position, src, static_cast<size_t>(count));
    m_Position += count;
}

void DirectByteBuffer::PutInt(int value)
{
    // With 8 bytes, position 4 still fits (4 <= 8 - 4) and 5 is refused.
    if (!InternalFits(kIntBytes)) {
        QX_LOG(qx::log::warn) << "DirectByteBuffer: PutInt at " << m_Position << " outside " << m_Capacity
                              << " bytes\n";
        return;
    }
    m_Order->PutInt(m_Data + m_Position, value);
    m_Position += kIntBytes;
}

void DirectByteBuffer::Get(signed char* dst, int count)
{
    if (!InternalCheckTransfer("Get", dst, count) || count == 0)
        return;
    std::memcpy(dst, m_Data + m_Position, static_cast<size_t>(count));
    m_Position += count;
}

int DirectByteBuffer::GetInt()
{
    if (!InternalFits(kIntBytes)) {
        QX_LOG(qx::log::warn) << "DirectByteBuffer: GetInt at " << m_Position << " outside " << m_Capacity
                              << " bytes\n";
        // A stored 0 reads the same; only the unmoved position tells them apart.
        return 0;
    }
    const int value = m_Order->GetInt(m_Data + m_Position);
    m_Position += kIntBytes;
    return value;
}

}  // namespace nio

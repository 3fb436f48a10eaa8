#include "microedition/nio/DirectByteBuffer.h"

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
    if (m_Order != ByteOrder::NATIVE)
        return nullptr;
    return new NativeDirectFloatBuffer(this);
}

void DirectByteBuffer::Put(signed char const*, int) {}

void DirectByteBuffer::PutInt(int) {}

void DirectByteBuffer::Get(signed char*, int) {}

int DirectByteBuffer::GetInt()
{
    if (m_Position < 0 || m_Position > m_Capacity - kIntBytes) {
        QX_LOG(qx::log::warn) << "DirectByteBuffer: GetInt at " << m_Position << " outside " << m_Capacity
                              << " bytes\n";
        return 0;
    }
    const int value = m_Order->GetInt(m_Data + m_Position);
    m_Position += kIntBytes;
    return value;
}

}  // namespace nio

/*
 * Sets the starting state of byte buffers and creates the native-memory kind.
 */
#include "microedition/nio/ByteBuffer.h"

#include "microedition/nio/DirectByteBuffer.h"
#include "qx/log/LogBuffer.h"

namespace nio {

ByteBuffer::ByteBuffer(int capacity) : Buffer(capacity), m_Order(ByteOrder::BIG_ENDIAN)
{
    m_Limit = capacity;
}

DirectByteBuffer* ByteBuffer::AllocateDirect(int capacity)
{
    // Checked here because the constructor would turn a negative capacity into an empty buffer.
    if (capacity < 0) {
        QX_LOG(qx::log::warn) << "ByteBuffer: refused a direct buffer of " << capacity << " bytes\n";
        return nullptr;
    }
    return new DirectByteBuffer(capacity);
}

}  // namespace nio

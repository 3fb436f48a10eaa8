/*
 * Starts a buffer with nothing usable: limit 0, mark unset (-1).
 */
#include "microedition/nio/Buffer.h"

namespace nio {

Buffer::Buffer(int capacity) : m_Capacity(capacity), m_Limit(0), m_Position(0), m_Mark(-1) {}

}  // namespace nio

/*
 * Copies an int's bytes as the machine holds them; memcpy allows a buffer address without int
 * alignment.
 */
#include "microedition/nio/NativeByteOrder.h"

#include <cstring>

namespace nio {

void NativeByteOrder::PutInt(signed char* dst, int value) const
{
    std::memcpy(dst, &value, sizeof value);
}

int NativeByteOrder::GetInt(signed char const* src) const
{
    int value;
    std::memcpy(&value, src, sizeof value);
    return value;
}

}  // namespace nio

#pragma once

#include "microedition/nio/ByteOrder.h"

namespace nio {

// However the processor stores a 32-bit integer; the float views of direct
// buffers use this order so the graphics library can read them as they are.
class NativeByteOrder : public ByteOrder {
public:
    void PutInt(signed char* dst, int value) const override;
    int GetInt(signed char const* src) const override;
};

}  // namespace nio

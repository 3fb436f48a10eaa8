#pragma once

#include "microedition/nio/ByteOrder.h"

namespace nio {

// Least significant byte first.
class LittleEndianByteOrder : public ByteOrder {
public:
    void PutInt(signed char* dst, int value) const override;
    int GetInt(signed char const* src) const override;
};

}  // namespace nio

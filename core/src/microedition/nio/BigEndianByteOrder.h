#pragma once

#include "microedition/nio/ByteOrder.h"

namespace nio {

// Most significant byte first.
class BigEndianByteOrder : public ByteOrder {
public:
    void PutInt(signed char* dst, int value) const override;
    int GetInt(signed char const* src) const override;
};

}  // namespace nio

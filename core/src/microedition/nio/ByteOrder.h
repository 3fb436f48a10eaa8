#pragma once
// Byte order of the integers a byte buffer reads and writes. The instances
// live for the whole run and are never counted or deleted by their users.

// The C library defines BIG_ENDIAN as a macro for its own byte-order tests,
// in a header that <cstdlib> brings in. Pull it in here through the standard
// header and drop the macro, so that our constant of the same name reads as
// written wherever this header is included; the C library's include guards
// keep later includes from bringing the macro back.
#include <cstdlib>
#ifdef BIG_ENDIAN
#undef BIG_ENDIAN
#endif

namespace nio {

class ByteOrder {
public:
    // Writes the four bytes of value at dst in this order.
    virtual void PutInt(signed char* dst, int value) const = 0;
    // Reads four bytes at src in this order; GetInt of what PutInt wrote is
    // the value written.
    virtual int GetInt(signed char const* src) const = 0;
    virtual ~ByteOrder() {}

    static ByteOrder const* const BIG_ENDIAN;
    static ByteOrder const* const NATIVE;
};

}  // namespace nio

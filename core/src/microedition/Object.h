#pragma once
// A counted object with identity equality and an identity hash.

#include <cstdint>

#include "microedition/ReferenceCounted.h"

namespace midp {

class Object : public ReferenceCounted {
public:
    virtual bool Equals(const Object* other) const { return other == this; }
    // The address cut to 32 bits: only ever used to spread objects over
    // buckets, never to find them again.
    virtual int32_t HashCode() const
    {
        return static_cast<int32_t>(reinterpret_cast<uintptr_t>(this));
    }
};

}  // namespace midp

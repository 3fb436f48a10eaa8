#pragma once
// A counted integer array of the 3D object model from a list, for index and
// strip data in tests.

#include <initializer_list>

#include "microedition/array.h"

namespace qx {
namespace testsupport {

inline midp::array<int> Ints(std::initializer_list<int> values)
{
    midp::array<int> out(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values)
        out[i++] = v;
    return out;
}

}  // namespace testsupport
}  // namespace qx

#pragma once
// Whether a transform mirrors: the sign of the determinant of its upper-left
// 3x3 block. Meshes drawn or merged through a mirroring transform turn
// their front faces into back faces, so their users swap culling or
// reverse the winding when it is negative.

#include "vectormath/Matrix4.h"

namespace Vectormath {
namespace Aos {

inline float determinant3x3(const Matrix4& m)
{
    // getElem takes (column, row).
    const float a = m.getElem(0, 0), b = m.getElem(1, 0), c = m.getElem(2, 0);
    const float d = m.getElem(0, 1), e = m.getElem(1, 1), f = m.getElem(2, 1);
    const float g = m.getElem(0, 2), h = m.getElem(1, 2), i = m.getElem(2, 2);
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

}  // namespace Aos
}  // namespace Vectormath

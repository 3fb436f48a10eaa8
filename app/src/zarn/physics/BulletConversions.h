#pragma once
// Between the engine's vector maths and the physics library's: vectors copy
// x, y and z; a matrix's rotation columns are the basis columns and its
// fourth column the origin (and back, with the w of the last column 1 and
// the others 0).

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "qx/log/Guard.h"
#include "vectormath/Vectormath.h"

namespace zarn {
namespace physics {

inline btVector3 ToBullet(const Vectormath::Aos::Vector3& v)
{
    return btVector3(v.getX(), v.getY(), v.getZ());
}

inline Vectormath::Aos::Vector3 FromBullet(const btVector3& v)
{
    return Vectormath::Aos::Vector3(v.x(), v.y(), v.z());
}

inline btTransform ToBullet(const Vectormath::Aos::Matrix4& m)
{
    // btMatrix3x3 takes rows; the engine's matrix is column-major.
    const btMatrix3x3 basis(m.getElem(0, 0), m.getElem(1, 0), m.getElem(2, 0), m.getElem(0, 1), m.getElem(1, 1),
                            m.getElem(2, 1), m.getElem(0, 2), m.getElem(1, 2), m.getElem(2, 2));
    return btTransform(basis, ToBullet(m.getTranslation()));
}

inline Vectormath::Aos::Matrix4 FromBullet(const btTransform& t)
{
    const btMatrix3x3& b = t.getBasis();
    const btVector3& o = t.getOrigin();
    using Vectormath::Aos::Vector4;
    return Vectormath::Aos::Matrix4(Vector4(b[0][0], b[1][0], b[2][0], 0.0f), Vector4(b[0][1], b[1][1], b[2][1], 0.0f),
                                    Vector4(b[0][2], b[1][2], b[2][2], 0.0f), Vector4(o.x(), o.y(), o.z(), 1.0f));
}

// True when all sixteen elements are finite.
inline bool IsFiniteMatrix(const Vectormath::Aos::Matrix4& m)
{
    return qx::IsFinite(m.data(), 16);
}

}  // namespace physics
}  // namespace zarn

#pragma once
// The six clip planes of a camera, as the track culler tests boxes against
// them. Normals point into the frustum: a point x is inside a plane when
// dot(normal, x) + distance is not negative.

#include "vectormath/Vector3.h"

namespace general {
namespace math {

struct CullingPlane {
    Vectormath::Aos::Vector3 normal;
    float distance;
};

struct CullingFrustum {
    enum PlaneIndex { kNear, kFar, kLeft, kRight, kTop, kBottom, kPlaneCount };

    // Every plane lets everything through.
    CullingFrustum()
    {
        for (CullingPlane& plane : planes) {
            plane.normal = Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f);
            plane.distance = 0.0f;
        }
    }

    CullingPlane planes[kPlaneCount];
};

}  // namespace math
}  // namespace general

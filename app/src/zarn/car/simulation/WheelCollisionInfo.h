#pragma once
// Where a wheel's ground ray last hit: the point and normal of the hit, the
// suspension length that left (hit distance minus wheel radius), the rest
// length it is measured against, and the ground it landed on.

#include "vectormath/Vectormath.h"
#include "zarn/physics/GroundMaterial.h"

namespace zarn {
namespace car {

struct WheelCollisionInfo {
    // The empty record: zeros, no material, road.
    WheelCollisionInfo()
        : collisionPoint(0.0f),
          collisionNormal(0.0f),
          suspensionLength(0.0f),
          restLength(0.0f),
          groundMaterial(physics::kGroundNoMaterial),
          groundMaterialType(physics::kGroundRoad)
    {
    }

    float GetSuspensionCompression() const { return restLength - suspensionLength; }

    Vectormath::Aos::Vector3 collisionPoint;
    Vectormath::Aos::Vector3 collisionNormal;
    float suspensionLength;
    float restLength;
    physics::GroundMaterial groundMaterial;
    physics::GroundMaterialType groundMaterialType;
};

}  // namespace car
}  // namespace zarn

#pragma once
// Reading of small vector values from scene and prefab data.

#include "qx/serialization/Object.h"
#include "vectormath/Vector3.h"

namespace general {
namespace math {

class MathUtilities {
public:
    // The object's float fields "X", "Y" and "Z" (any numeric kind,
    // converted). A component is 0 when the handle is null, the field is
    // absent or not numeric, or the stored value is a NaN or an infinity
    // (which is logged: it would carry into every transform built on it).
    static Vectormath::Aos::Vector3 DeserializeVector(const qx::serialization::Object& object);

    MathUtilities() = delete;
};

}  // namespace math
}  // namespace general

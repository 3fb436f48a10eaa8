#pragma once
// What a marker over a car behind the player calls while it draws (the
// HUD answers): the car's place in the race camera's frame (x to the right,
// metres) in; the marker's colour, turn (radians), opacity (0 to 1) and
// whether to hold the indicator where it is, out.
//
// Game thread only.

#include "qx/Color.h"
#include "vectormath/Vector3.h"

namespace zarn {
namespace carmarkers {

class IBehindCarMarkerHook {
public:
    virtual void OnBehindCarMarkerDrawn(const Vectormath::Aos::Vector3& position, qx::Color& colour, float& angle,
                                        float& alpha, bool& hold) = 0;

protected:
    ~IBehindCarMarkerHook() = default;
};

}  // namespace carmarkers
}  // namespace zarn

#pragma once
// The light at one point of the track: a colour, and how strongly the
// environment's tint applies there (0 not at all, 1 fully). Made by the
// path from the light nodes that bracket the point.

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace lighting {

class AmbientLightingNodeComponent;

struct AmbientLightingPointInfo {
    AmbientLightingPointInfo(const qx::Color& light, float tintWeight) : colour(light), tint(tintWeight) {}
    // The node's colour, with tint 0 where the node refuses the
    // environment's tint and 1 elsewhere.
    explicit AmbientLightingPointInfo(const AmbientLightingNodeComponent* node);

    // Colour and tint weight blended from a to b by t (not clamped).
    static AmbientLightingPointInfo Lerp(const qx::componentsold::component_ptr<AmbientLightingNodeComponent>& a,
                                         const qx::componentsold::component_ptr<AmbientLightingNodeComponent>& b,
                                         float t);

    // The colour moved towards itself multiplied by the tint colour, as far
    // as the tint weight says.
    qx::Color ApplyEnvironmentTint(const qx::Color& environmentTint) const;
    // "R %d G %d B %d T %f".
    qx::String ToDebugString() const;

    qx::Color colour;
    float tint;
};

}  // namespace lighting
}  // namespace zarn

/*
 * Turns light nodes into a colour with a tint weight, either from one node or blended between two,
 * and then applies an environment tint by that weight. Both ways of building it share TintWeight,
 * and node pointers are dereferenced at once, so they must not be null.
 */
#include "zarn/track/AmbientLightingPointInfo.h"

#include <cwchar>

#include "zarn/track/AmbientLightingNodeComponent.h"

namespace zarn {
namespace lighting {

namespace {

float TintWeight(const AmbientLightingNodeComponent& node)
{
    return node.noEnvironmentTint ? 0.0f : 1.0f;
}

}  // namespace

AmbientLightingPointInfo::AmbientLightingPointInfo(const AmbientLightingNodeComponent* node)
    : colour(node->colour), tint(TintWeight(*node))
{
}

AmbientLightingPointInfo AmbientLightingPointInfo::Lerp(
    const qx::componentsold::component_ptr<AmbientLightingNodeComponent>& a,
    const qx::componentsold::component_ptr<AmbientLightingNodeComponent>& b, float t)
{
    const float from = TintWeight(*a);
    const float to = TintWeight(*b);
    // From a refusing node (0) to an accepting one (1), t 0.25 gives tint 0.25.
    return AmbientLightingPointInfo(qx::Color::Interpolate(a->colour, b->colour, t), from + (to - from) * t);
}

qx::Color AmbientLightingPointInfo::ApplyEnvironmentTint(const qx::Color& environmentTint) const
{
    return qx::Color::Interpolate(colour, qx::Color::Modulate(colour, environmentTint), tint);
}

qx::String AmbientLightingPointInfo::ToDebugString() const
{
    unsigned char alpha = 0;
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    colour.GetARGB(alpha, red, green, blue);
    wchar_t text[96];
    // The size counts wide characters, here 96, not bytes.
    std::swprintf(text, sizeof text / sizeof text[0], L"R %d G %d B %d T %f", red, green, blue,
                  static_cast<double>(tint));
    return qx::String(text);
}

}  // namespace lighting
}  // namespace zarn

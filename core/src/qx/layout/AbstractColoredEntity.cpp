#include "qx/layout/AbstractColoredEntity.h"

#include <cmath>

#include "qx/log/Guard.h"
#include "qx/layout/LayoutLog.h"

namespace qx {
namespace layout {

namespace {

// The float nearest 1/255, a hair above it: 255 * 255 * k is 255, not 254.
constexpr float kInverse255 = 0.003921569f;

uint8_t ModulatedChannel(uint8_t base, uint8_t tint)
{
    return static_cast<uint8_t>(static_cast<float>(base * tint) * kInverse255);
}

}  // namespace

void AbstractColoredEntity::SetRGB(uint8_t red, uint8_t green, uint8_t blue)
{
    uint8_t a, r, g, b;
    color.GetARGB(a, r, g, b);
    color = Color(red, green, blue, a);
}

void AbstractColoredEntity::SetAlpha(uint8_t alpha)
{
    uint8_t a, r, g, b;
    color.GetARGB(a, r, g, b);
    color = Color(r, g, b, alpha);
}

void AbstractColoredEntity::SetAlphaFactor(float factor)
{
    QX_FAIL_COND(std::isnan(factor), traceLayout, "entity " << id);
    alphaFactor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
}

Color AbstractColoredEntity::GetColor() const
{
    uint8_t a, r, g, b;
    color.GetARGB(a, r, g, b);
    uint8_t ta, tr, tg, tb;
    modulationColor.GetARGB(ta, tr, tg, tb);
    // The field is public: keep a factor written past the setter to 0..1 as
    // well (NaN fails both tests and counts as 0).
    float factor = alphaFactor > 1.0f ? 1.0f : alphaFactor;
    if (!(factor >= 0.0f))
        factor = 0.0f;
    return Color(ModulatedChannel(r, tr), ModulatedChannel(g, tg), ModulatedChannel(b, tb),
                 static_cast<uint8_t>(static_cast<float>(a) * factor));
}

void AbstractColoredEntity::DuplicateTo(const boost::shared_ptr<AbstractColoredEntity>& target) const
{
    Entity::DuplicateTo(target);
    if (!target)
        return;
    target->blendMode = blendMode;
    target->color = color;
    target->alphaFactor = alphaFactor;
}

}  // namespace layout
}  // namespace qx

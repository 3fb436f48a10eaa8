#include "qx/ui/DefaultDecorator.h"

#include <cmath>
#include <cstdint>

#include <boost/core/null_deleter.hpp>

#include "qx/SpriteGraphics.h"
#include "qx/ui/UILog.h"

namespace qx::ui {

namespace {

// How far the knob can move: the slider's height less the knob's. None (0
// or less) when the slider is no taller than its knob.
int64_t Travel(const Slider& slider, const DefaultDecorator& decorator)
{
    return static_cast<int64_t>(slider.bounds.height) - decorator.knobHeight;
}

// A value far outside its range would put the knob past any screen; it
// stops this far off instead, so that the rectangle's integer sums in the
// renderer cannot overflow.
constexpr float kFarOffPoints = 16777216.0f;

}  // namespace

DefaultDecorator::DefaultDecorator()
    : trackColor(Color::WHITE), knobBorderColor(Color::DARK_GRAY), knobWidth(40), knobHeight(30)
{
}

DefaultDecorator::~DefaultDecorator() = default;

float DefaultDecorator::SliderPointToValue(const Slider& slider, int /*x*/, int y)
{
    // A slider no taller than its knob has no travel to choose along, and
    // the division below would be by zero (or flip the direction): a finger
    // then selects the value the slider already has.
    const int64_t travel = Travel(slider, *this);
    if (travel <= 0)
        return slider.GetValue();
    // The knob's centre follows the finger, so the travel starts half a
    // knob below the top. The top of the travel is the maximum.
    const int half = knobHeight / 2;
    const float t = static_cast<float>((static_cast<int64_t>(y) - slider.bounds.y) - half) / static_cast<float>(travel);
    return slider.GetMinimum() + (1.0f - t) * (slider.GetMaximum() - slider.GetMinimum());
}

void DefaultDecorator::SliderDraw(const Slider& slider, SpriteGraphics& graphics)
{
    const BaseRectangle<int>& b = slider.bounds;
    graphics.SetColor(trackColor);
    const int cx = b.x + b.width / 2;
    graphics.DrawLine(static_cast<float>(cx), static_cast<float>(b.y), static_cast<float>(cx),
                      static_cast<float>(b.y + b.height));

    // The knob's place along the travel, 0 at the top (the maximum). With
    // no travel, or no range to place the value in (a division by zero),
    // the knob sits at the top; so it does for a value that is not a
    // number.
    const int half = knobHeight / 2;
    const int64_t travel = Travel(slider, *this);
    const float minimum = slider.GetMinimum();
    const float maximum = slider.GetMaximum();
    float along = 0.0f;
    if (travel > 0 && minimum != maximum) {
        along = 1.0f + (slider.GetValue() - minimum) / (minimum - maximum);
        if (!std::isfinite(along))
            along = 0.0f;
    }
    float cy = static_cast<float>(half) + static_cast<float>(b.y) + along * static_cast<float>(travel);
    cy = std::fmax(-kFarOffPoints, std::fmin(cy, kFarOffPoints));
    const BaseRectangle<int> knob(b.x, TruncateToInt(cy) - half, knobWidth, knobHeight);

    // Filled in the track colour, still current, then outlined.
    graphics.FillRect(knob);
    graphics.SetColor(knobBorderColor);
    graphics.DrawRect(knob);
}

void DefaultDecorator::SliderUpdateSizeConstraints(Slider& slider)
{
    // A fixed width, and a height of one knob plus a share of spare room.
    slider.widthConstraint = Constraint(static_cast<uint16_t>(knobWidth), 0);
    slider.heightConstraint = Constraint(static_cast<uint16_t>(knobHeight), 1);
}

boost::shared_ptr<Slider::IDecorator> DefaultDecorator::GetDefaultDecorator()
{
    static DefaultDecorator decorator;
    static const boost::shared_ptr<Slider::IDecorator> shared(&decorator, boost::null_deleter());
    return shared;
}

}  // namespace qx::ui

#pragma once
// The slider's default look: a vertical track whose top is the maximum,
// with a rectangular knob.

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/ui/Slider.h"

namespace qx::ui {

class DefaultDecorator : public Slider::IDecorator {
public:
    DefaultDecorator();
    virtual ~DefaultDecorator();

    float SliderPointToValue(const Slider& slider, int x, int y) override;
    void SliderDraw(const Slider& slider, SpriteGraphics& graphics) override;
    // Width {knobWidth, 0}, height {knobHeight, 1}.
    void SliderUpdateSizeConstraints(Slider& slider) override;

    // The one shared instance; its deleter does nothing.
    static boost::shared_ptr<Slider::IDecorator> GetDefaultDecorator();

    Color trackColor;
    Color knobBorderColor;
    int knobWidth;
    int knobHeight;
};

}  // namespace qx::ui

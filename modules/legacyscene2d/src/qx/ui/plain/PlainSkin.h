#pragma once
// The plain look: buttons as filled, outlined rectangles with a centred
// label in one font; panels as a flat light-grey background under their
// children. The skin outlives the widgets it makes.

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/ui/Skin.h"

namespace qx {
class IFont;
}

namespace qx::ui::plain {

class PlainSkin : public Skin {
public:
    PlainSkin();
    ~PlainSkin() override;

    boost::shared_ptr<ui::Button> Button(const String& name) override;
    boost::shared_ptr<ui::Panel> Panel(const boost::shared_ptr<ILayoutAlgorithm>& layout, const String& name) override;

    // The platform's default font at size 18.
    boost::shared_ptr<IFont> font;
    // Added to a label's measured width and height.
    int labelSpace;
    Color textColor;
    Color fillColor;
    Color borderColor;
    Color pressedTextColor;
    Color pressedFillColor;
    Color pressedBorderColor;
    Color panelColor;
};

}  // namespace qx::ui::plain

#pragma once
// The radial menu of the sample content: its geometry on the 1024 x 768
// screen, the images of "UI_RADIAL_MENU", "UI_RADIAL_BUTTON" and the six
// sample items (in the packs "main_menu" and "in_game", white shapes that
// the menu tints, below the packs' other pictures), and the items' labels.
//
//   UI_RADIAL_MENU    POS_BTN_ROT_AXIS (1100, 384), POS_BTN_CNTR (800, 384),
//                     POS_BTN_CNTR_NEXT (852, 553) below the centre;
//                     RADIAL_BG (a dark disc of radius 340 about the axis),
//                     RADIAL_LINE1..3 (arcs of radius 190, 175, 160 about
//                     it), ARROW_GLOW1 / ARROW_UP above the item after the
//                     centre (852, 215), ARROW_GLOW2 / ARROW_DOWN below the
//                     one before it, STRING_BTN_RADIAL under the centre
//   UI_RADIAL_BUTTON  BTN_GLOW (STRETCH, 16 round the box), BTN_RADIAL_RING
//                     and BTN_RADIAL_FILL (IMAGEs 200 x 200), with the
//                     layout button's BTN_RADIAL and BTN_RADIAL_RING2
//   SAMPLE_RADIAL_ICONS ICON_1..ICON_6, 96 x 96 at (52, 52) of the button's
//                     box: stars of 3 to 8 points

#include <string>
#include <vector>

#include "SampleLoadingStrings.h"
#include "TexturePackFile.h"

namespace samplecontent {

constexpr float kRadialAxisX = 1100.0f;
constexpr float kRadialAxisY = 384.0f;
constexpr float kRadialCentreX = 800.0f;
constexpr float kRadialCentreY = 384.0f;
constexpr float kRadialNextX = 852.0f;
constexpr float kRadialNextY = 553.0f;
constexpr int kRadialButtonSize = 200;
constexpr int kRadialItemCount = 6;
// The packs' square page, and the row the menu's pictures start from.
constexpr int kRadialPageSize = 1024;
constexpr int kRadialPicturesTop = 256;

// One image of the menu: its name, and where the layout puts its top left
// corner (screen points; for the button's parts, points of its box).
struct RadialImage {
    std::string name;
    int width = 0;
    int height = 0;
    float x = 0.0f;
    float y = 0.0f;
};
// The backdrop, the three lines (LINE1 first), the arrows up and down, the
// arrow glow (up, then down), the fill, the ring, the glow (stretched over
// the box and 16 round it) and the six icons.
struct RadialImages {
    RadialImage backdrop;
    RadialImage lines[3];
    RadialImage arrowUp, arrowDown;
    RadialImage glowUp, glowDown;
    RadialImage fill, ring, glow;
    std::vector<RadialImage> icons;
};
const RadialImages& GetSampleRadialImages();

// The pictures, laid out on the page from the row `top` down; empty when
// they do not fit.
std::vector<PackPicture> MakeSampleRadialPictures(int top);

// The labels of the six items, in a fixed order ("SAMPLE_RADIAL_1" ...).
const std::vector<SampleString>& GetSampleRadialStrings();

}  // namespace samplecontent

/*
 * Makes the tutorial popup of the sample HUD: a prompt panel along the bottom, a steering wheel, a
 * brake pedal and two swipe gestures. AddSampleHUDTutorialLayouts adds the colours, then the panel
 * and gesture layouts, then the popup that places them by id. MakeSampleHUDTutorialPictures draws
 * the five pictures in one row on the in-game page. Both use the same name and size constants, so
 * a picture and the entity showing it agree.
 */
#include "SampleHUDTutorial.h"

#include <utility>

#include "Canvas.h"
#include "LayoutRecords.h"
#include "SampleHUDGadgets.h"

namespace samplecontent {

namespace {

using layoutrecords::Box;
using layoutrecords::Boxed;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Picture;
using layoutrecords::Sub;

// These four ids belong to the popup; AddSampleHUDTutorialLayouts gives each its value, and the
// entities refer to them by these constants.
const wchar_t kPanelColour[] = L"SAMPLE_TUTORIAL_PANEL";
const wchar_t kGestureColour[] = L"SAMPLE_TUTORIAL_GESTURE";
const wchar_t kRingColour[] = L"SAMPLE_TUTORIAL_RING";
const wchar_t kButtonColour[] = L"SAMPLE_TUTORIAL_BUTTON";

// The pictures and their sizes.
const char kTutorialWheel[] = "hud/tutorial_wheel";
const char kTutorialPedal[] = "hud/tutorial_pedal";
const char kTutorialRing[] = "hud/tutorial_ring";
const char kTutorialFingertip[] = "hud/tutorial_fingertip";
const char kTutorialButton[] = "hud/tutorial_button";
// The sizes set both the canvas a picture is drawn on and the box the layout shows it in, so
// changing one here changes both and nothing gets stretched.
constexpr int kTutorialWheelSize = 100;
constexpr int kTutorialPedalWidth = 160;
constexpr int kTutorialPedalHeight = 140;
constexpr int kTutorialRingSize = 56;
constexpr int kTutorialFingertipSize = 28;
constexpr int kTutorialButtonWidth = 64;
constexpr int kTutorialButtonHeight = 24;
constexpr int kTutorialGutter = 4;

const qx::Color kTutorialWhite(255, 255, 255, 255);
// A dark edge round the white shapes, so that they read over the road.
const qx::Color kTutorialEdge(16, 16, 16, 150);

// Returns the entity it was given, so that it can be wrapped round a call inside a layout's list.
sb::Object TutorialHidden(LayoutFile& file, const sb::Object& entity)
{
    file.Int(entity, L"isVisible", 0);
    return entity;
}

sb::Object TutorialSized(LayoutFile& file, const wchar_t* name, const char* image, float x, float y, int width, int height,
                 const wchar_t* colour)
{
    return Picture(file, name, image, x, y, static_cast<float>(width), static_cast<float>(height), colour);
}

// The fingertip, its ring and the button it swipes: up from the bottom of
// the gesture's box (nitro), or down from its top (hand brake). The ring
// and the fingertip share the centre (50, y + 10).
sb::Object TutorialGesture(LayoutFile& file, const wchar_t* id, const wchar_t* icon, bool down)
{
    // The gesture's box is 100 x 180. For down, the centre is at y 30, the ring covers 2 to 58 and
    // the button 52 to 76; for up, the centre is at 130, the ring covers 102 to 158 and the button
    // 152 to 176. Both stay inside the box.
    const float y = down ? 20.0f : 120.0f;
    const float centreY = y + 10.0f;
    // The fingertip comes last in the list, after the ring and the button. The button is named
    // "BTN_NITRO" in both gestures, the hand brake's too; just the fingertip's name differs.
    return Layout(
        file, id,
        {TutorialSized(file, L"RING", kTutorialRing, 50.0f - kTutorialRingSize * 0.5f, centreY - kTutorialRingSize * 0.5f, kTutorialRingSize, kTutorialRingSize,
               kRingColour),
         TutorialSized(file, L"BTN_NITRO", kTutorialButton, 50.0f - kTutorialButtonWidth * 0.5f, y + 32.0f, kTutorialButtonWidth, kTutorialButtonHeight,
               kButtonColour),
         TutorialSized(file, icon, kTutorialFingertip, 50.0f - kTutorialFingertipSize * 0.5f, centreY - kTutorialFingertipSize * 0.5f, kTutorialFingertipSize,
               kTutorialFingertipSize, kGestureColour)});
}

// White over a dark edge.
void TutorialEdged(Canvas& canvas, const Canvas::Distance& shape)
{
    // A negative inset grows the shape by 2 pixels. It has to be filled first, as the white then
    // covers all of it but the rim.
    canvas.Fill(shapes::Inset(shape, -2.0f), kTutorialEdge);
    canvas.Fill(shape, kTutorialWhite);
}

// Joins two shapes: distances are negative inside, so the smaller one is negative wherever either
// shape is. The lambda holds copies of both, which lets a caller assign the result back to a
// variable it passed in.
Canvas::Distance TutorialEither(const Canvas::Distance& a, const Canvas::Distance& b)
{
    return [a, b](float x, float y) {
        const float da = a(x, y), db = b(x, y);
        return da < db ? da : db;
    };
}

// A steering wheel: the rim, the hub and three spokes.
Canvas TutorialDrawWheel()
{
    Canvas canvas(kTutorialWheelSize, kTutorialWheelSize, ClearColour(kTutorialWhite));
    const float c = kTutorialWheelSize * 0.5f;
    // The rim lies between radii 38 and 47. The dark edge brings it to 49, one pixel short of the
    // canvas's edge at 50.
    Canvas::Distance wheel = shapes::Ring(c, c, c - 12.0f, c - 3.0f);
    wheel = TutorialEither(wheel, shapes::Ring(c, c, 0.0f, 10.0f));
    // One bar from x 8 to 92 makes the left and right spokes. Its ends lie within the rim, so no
    // gap shows; the next bar, from the centre down to y 92, is the third spoke.
    wheel = TutorialEither(wheel, shapes::RoundedRectangle(8.0f, c - 4.0f, kTutorialWheelSize - 16.0f, 8.0f, 4.0f));
    wheel = TutorialEither(wheel, shapes::RoundedRectangle(c - 4.0f, c, 8.0f, c - 8.0f, 4.0f));
    // The parts are joined before they are edged. Edged one at a time, each part's dark border
    // would cut across the white drawn before it.
    TutorialEdged(canvas, wheel);
    return canvas;
}

// The brake pedal: a pad with grooves across it.
Canvas TutorialDrawPedal()
{
    Canvas canvas(kTutorialPedalWidth, kTutorialPedalHeight, ClearColour(kTutorialWhite));
    const Canvas::Distance pad =
        shapes::RoundedRectangle(4.0f, 4.0f, kTutorialPedalWidth - 8.0f, kTutorialPedalHeight - 8.0f, 22.0f);
    // A faint fill for the pad's face, under the solid outline and the grooves that follow.
    canvas.Fill(pad, qx::Color(255, 255, 255, 90));
    TutorialEdged(canvas, shapes::Border(pad, 5.0f));
    // The grooves start at y 32, 54, 76 and 98 and are 8 high, so the last ends at 106, well
    // inside the pad's bottom at 136.
    for (int k = 0; k < 4; ++k)
        TutorialEdged(canvas, shapes::RoundedRectangle(30.0f, 32.0f + 22.0f * static_cast<float>(k), kTutorialPedalWidth - 60.0f,
                                               8.0f, 4.0f));
    return canvas;
}

Canvas TutorialDrawRing()
{
    Canvas canvas(kTutorialRingSize, kTutorialRingSize, ClearColour(kTutorialWhite));
    const float c = kTutorialRingSize * 0.5f;
    // The ring's inner radius is 21 and the fingertip reaches 13 with its edge, so 8 pixels stay
    // open between them.
    canvas.Fill(shapes::Ring(c, c, c - 7.0f, c - 2.0f), kTutorialWhite);
    return canvas;
}

Canvas TutorialDrawFingertip()
{
    Canvas canvas(kTutorialFingertipSize, kTutorialFingertipSize, ClearColour(kTutorialWhite));
    const float c = kTutorialFingertipSize * 0.5f;
    TutorialEdged(canvas, shapes::Ring(c, c, 0.0f, c - 3.0f));
    return canvas;
}

Canvas TutorialDrawButton()
{
    Canvas canvas(kTutorialButtonWidth, kTutorialButtonHeight, ClearColour(kTutorialWhite));
    const Canvas::Distance face = shapes::RoundedRectangle(2.0f, 2.0f, kTutorialButtonWidth - 4.0f, kTutorialButtonHeight - 4.0f, 9.0f);
    canvas.Fill(face, qx::Color(255, 255, 255, 170));
    canvas.Fill(shapes::Border(face, 2.5f), kTutorialWhite);
    return canvas;
}

}  // namespace

void AddSampleHUDTutorialLayouts(LayoutFile& file, LayoutLists& lists)
{
    // The values are alpha, red, green and blue. The panel at 0xE0 lets a little of the road
    // through, and the ring at 0x80 is about half transparent.
    lists.colours.push_back(Colour(file, kPanelColour, 0xE0141C26u));
    lists.colours.push_back(Colour(file, kGestureColour, 0xFFFFFFFFu));
    lists.colours.push_back(Colour(file, kRingColour, 0x80FFD21Eu));
    lists.colours.push_back(Colour(file, kButtonColour, 0xFFF08020u));

    // The prompt right of the speedometer and its nitro gauge, which stand
    // over the panel's middle, so that no gauge covers a word.
    const sb::Object text = Boxed(file, L"MUTABLETEXT", L"TXT_TUTORIAL", {648, 8, -24, -8, 1, 1});
    // The box runs from (648, 8) to 24 and 8 short of the panel's bottom right corner. In the
    // popup's 1024 x 120 panel that is x 648 to 1000 and y 8 to 112.
    file.Text(text, L"font", L"SAMPLE_UI_LABEL")
        .Text(text, L"colorId", L"SAMPLE_UI_WHITE")
        .Text(text, L"align", L"HCENTER|VCENTER");
    lists.layouts.push_back(
        Layout(file, L"HUD_TUTORIAL_PANEL", {Fill(file, L"PANEL_BG", kPanelColour, {0, 0, 0, 0, 1, 1}, 0), text}));
    lists.layouts.push_back(TutorialGesture(file, L"HUD_TUTORIAL_NITRO", L"ICON_NITRO", false));
    lists.layouts.push_back(TutorialGesture(file, L"HUD_TUTORIAL_HAND_BRAKE", L"ICON_HAND_BRAKE", true));
    // The popup is laid out on 1024 x 768. The panel takes the bottom 120 and is the one entity
    // not hidden here. The wheel is centred on x 512, and the gestures' boxes are 100 x 180, the
    // size TutorialGesture counts on; they end 48 above the panel.
    lists.layouts.push_back(Layout(
        file, L"HUD_TUTORIAL_POPUP",
        {Sub(file, L"HUD_TUTORIAL", L"HUD_TUTORIAL_PANEL", {0, 648, 1024, 768}),
         TutorialHidden(file, TutorialSized(file, L"STEERING", kTutorialWheel, 462, 420, kTutorialWheelSize, kTutorialWheelSize, kGestureColour)),
         TutorialHidden(file, TutorialSized(file, L"BTN_BRAKE", kTutorialPedal, 40, 480, kTutorialPedalWidth, kTutorialPedalHeight, kButtonColour)),
         TutorialHidden(file, Sub(file, L"HUD_TUTORIAL_NITRO", L"HUD_TUTORIAL_NITRO", {824, 420, 924, 600})),
         TutorialHidden(file, Sub(file, L"HUD_TUTORIAL_HAND_BRAKE", L"HUD_TUTORIAL_HAND_BRAKE", {624, 420, 724, 600}))}));
}

std::vector<PackPicture> MakeSampleHUDTutorialPictures()
{
    const int y = kSampleHUDTutorialPicturesTop;
    int x = kSampleHUDTutorialPicturesLeft;
    std::vector<PackPicture> pictures;
    // Puts a picture at the current x and moves x past it. The width is read first because the
    // canvas is moved on the next line.
    const auto place = [&](const char* name, Canvas canvas) {
        const int width = canvas.GetWidth();
        pictures.push_back(PlaceSampleHUDPicture(name, std::move(canvas), x, y));
        x += width + kTutorialGutter;
    };
    // The widths add up to 408, and with four gaps of 4 the row is 424 wide. Its height is the
    // pedal's 140, so that much of the page has to be free from the starting point.
    place(kTutorialWheel, TutorialDrawWheel());
    place(kTutorialPedal, TutorialDrawPedal());
    place(kTutorialRing, TutorialDrawRing());
    place(kTutorialFingertip, TutorialDrawFingertip());
    place(kTutorialButton, TutorialDrawButton());
    return pictures;
}

}  // namespace samplecontent

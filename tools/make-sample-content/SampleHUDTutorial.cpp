#include "SampleHUDTutorial.h"

#include "LayoutRecords.h"

namespace samplecontent {

namespace {

using layoutrecords::Box;
using layoutrecords::Boxed;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

const wchar_t kPanelColour[] = L"SAMPLE_TUTORIAL_PANEL";
const wchar_t kGestureColour[] = L"SAMPLE_TUTORIAL_GESTURE";
const wchar_t kRingColour[] = L"SAMPLE_TUTORIAL_RING";
const wchar_t kButtonColour[] = L"SAMPLE_TUTORIAL_BUTTON";

sb::Object Hidden(LayoutFile& file, const sb::Object& entity)
{
    file.Int(entity, L"isVisible", 0);
    return entity;
}

// The finger, its ring and the button it swipes: up from the bottom of the
// gesture's box (nitro), or down from its top (hand brake).
sb::Object Gesture(LayoutFile& file, const wchar_t* id, const wchar_t* icon, bool down)
{
    const float y = down ? 20.0f : 120.0f;
    return Layout(file, id,
                  {Fill(file, L"RING", kRingColour, {30, y - 10, 70, y + 30}, 0),
                   Fill(file, L"BTN_NITRO", kButtonColour, {20, y + 30, 80, y + 50}, 0),
                   Fill(file, icon, kGestureColour, {40, y, 60, y + 20}, 0)});
}

}  // namespace

void AddSampleHUDTutorialLayouts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(Colour(file, kPanelColour, 0xE0141C26u));
    lists.colours.push_back(Colour(file, kGestureColour, 0xFFFFFFFFu));
    lists.colours.push_back(Colour(file, kRingColour, 0x80FFD21Eu));
    lists.colours.push_back(Colour(file, kButtonColour, 0xFFF08020u));

    const sb::Object text = Boxed(file, L"MUTABLETEXT", L"TXT_TUTORIAL", {40, 20, -40, -20, 1, 1});
    file.Text(text, L"font", L"SAMPLE_UI_LABEL")
        .Text(text, L"colorId", L"SAMPLE_UI_WHITE")
        .Text(text, L"align", L"HCENTER|VCENTER");
    lists.layouts.push_back(
        Layout(file, L"HUD_TUTORIAL_PANEL", {Fill(file, L"PANEL_BG", kPanelColour, {0, 0, 0, 0, 1, 1}, 0), text}));
    lists.layouts.push_back(Gesture(file, L"HUD_TUTORIAL_NITRO", L"ICON_NITRO", false));
    lists.layouts.push_back(Gesture(file, L"HUD_TUTORIAL_HAND_BRAKE", L"ICON_HAND_BRAKE", true));
    lists.layouts.push_back(Layout(
        file, L"HUD_TUTORIAL_POPUP",
        {Sub(file, L"HUD_TUTORIAL", L"HUD_TUTORIAL_PANEL", {0, 648, 1024, 768}),
         Hidden(file, Fill(file, L"STEERING", kGestureColour, {462, 420, 562, 520}, 0)),
         Hidden(file, Fill(file, L"BTN_BRAKE", kButtonColour, {40, 480, 200, 620}, 0)),
         Hidden(file, Sub(file, L"HUD_TUTORIAL_NITRO", L"HUD_TUTORIAL_NITRO", {824, 420, 924, 600})),
         Hidden(file, Sub(file, L"HUD_TUTORIAL_HAND_BRAKE", L"HUD_TUTORIAL_HAND_BRAKE", {624, 420, 724, 600}))}));
}

}  // namespace samplecontent

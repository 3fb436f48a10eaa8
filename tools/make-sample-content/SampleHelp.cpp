/*
 * Builds the information screens' layouts and supplies their strings, two independent steps.
 * AddSampleHelpLayouts writes records through the LayoutFile and appends colours and finished
 * layouts to the caller's lists, with small helpers for the pieces that screens have in common. A
 * screen's entities are gathered in a vector before Layout wraps them, and they refer to colours,
 * styles and sublayouts by name. GetSampleHelpStrings fills its table on the first call and
 * returns the same one afterwards.
 */
#include "SampleHelp.h"

#include <string>

#include "LayoutRecords.h"
#include "SampleButtonLabels.h"
#include "SampleHelpTexts.h"

namespace samplecontent {

namespace {

using layoutrecords::Caption;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

// Only the backdrop and panel colours are defined below; the white and the two text styles are
// merely named, so the database has to get them elsewhere.
const wchar_t kHelpWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kHelpLabelStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kHelpTextStyle[] = L"SAMPLE_UI_ROW";
const wchar_t kHelpBackdrop[] = L"SAMPLE_HELP_BACKDROP";
const wchar_t kHelpPanel[] = L"SAMPLE_HELP_PANEL";
const wchar_t kHelpTabLayout[] = L"UI_HELP_TAB";
constexpr int32_t kHelpInterfaceColourFlag = 1;

// The text box of the paged screens.
constexpr float kTextLeft = 192, kTextTop = 150, kTextRight = 792, kTextBottom = 450;

// Numbered lines, one a line break apart.
std::string HelpLines(const char* prefix, int count)
{
    // The break goes before each line but the first, so the text ends without one; a count of 0
    // gives an empty string.
    std::string text;
    for (int k = 1; k <= count; ++k) {
        if (k > 1)
            text += "\n";
        text += std::string(prefix) + " " + std::to_string(k) + ": keep to the road and watch the mirrors.";
    }
    return text;
}

sb::Object HelpIcon(LayoutFile& file, const wchar_t* name, const char* image, const wchar_t* colour, float x, float y,
                    int32_t flags)
{
    const sb::Object icon = layoutrecords::Picture(file, name, image, x, y, 48, 48, colour);
    file.Int(icon, L"flags", flags);
    return icon;
}

std::vector<sb::Object> Arrows(LayoutFile& file)
{
    // The 48-point icons sit 4 points inside the 56-point HLP_UP and HLP_DOWN squares of UI_ABOUT:
    // 824 + 4 is 828 and 142 + 4 is 146. Move them together.
    return {HelpIcon(file, L"ARROW_UP", kSampleUpIcon, kHelpWhite, 828, 146, kHelpInterfaceColourFlag),
            HelpIcon(file, L"ARROW_DOWN", kSampleDownIcon, kHelpWhite, 828, 406, kHelpInterfaceColourFlag)};
}

// The back bar of the paged screens: the button and its arrow on it.
std::vector<sb::Object> BackButton(LayoutFile& file)
{
    // The icon is centred on the 160 x 64 bar: 24 + (160 - 48) / 2 is 80 and 680 + (64 - 48) / 2
    // is 688.
    return {Fill(file, L"BTN_BACK", kHelpWhite, {24, 680, 184, 744}, kHelpInterfaceColourFlag),
            HelpIcon(file, L"ICON_BACK", "ui_icon_back", kHelpPanel, 80, 688, 0)};
}

}  // namespace

void AddSampleHelpLayouts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(Colour(file, kHelpBackdrop, 0xA0000000u));
    lists.colours.push_back(Colour(file, kHelpPanel, 0xF0101C26u));
    // The label's 320 x 64 box matches each rectangle that places this layout below, so they have
    // to change together.
    lists.layouts.push_back(
        Layout(file, kHelpTabLayout,
               {Fill(file, L"BACK", kHelpWhite, {0, 0, 0, 0, 1, 1}, kHelpInterfaceColourFlag),
                Caption(file, L"BTN_TEXT", nullptr, kHelpLabelStyle, kHelpBackdrop, L"HCENTER|VCENTER",
                        {0, 0, 320, 64})}));

    // The tab screen: about and help on the left, the legal pages and usage
    // on the right.
    std::vector<sb::Object> info = {Fill(file, L"BACK", kHelpBackdrop, {0, 0, 0, 0, 1, 1}, 0),
                                    Caption(file, L"TXT_HELP", L"UI_HELP", kHelpLabelStyle, kHelpWhite,
                                            L"HCENTER|VCENTER", {112, 120, 432, 160}),
                                    Caption(file, L"TXT_ABOUT", L"UI_ABOUT", kHelpLabelStyle, kHelpWhite,
                                            L"HCENTER|VCENTER", {592, 120, 912, 160})};
    for (int k = 1; k <= 5; ++k) {
        // Rows are 72 high with gaps of 8: k = 1 spans 168 to 240, k = 5 spans 488 to 560.
        const float top = 168.0f + 80.0f * static_cast<float>(k - 1);
        info.push_back(Fill(file, (L"BG_BTN_" + std::to_wstring(k)).c_str(), kHelpPanel, {96, top, 928, top + 72}, 0));
    }
    // A tab starts 4 below the top of its row, 172 against 168, and its height of 64 leaves 4 at
    // the bottom.
    const struct {
        const wchar_t* name;
        float left, top;
    } tabs[] = {{L"BTN_ABOUT", 112, 172}, {L"BTN_HELP", 112, 252},   {L"BTN_USAGE", 112, 332},
                {L"BTN_LICENSE", 592, 172}, {L"BTN_PRIVACY", 592, 252}, {L"BTN_TERMS", 592, 332}};
    for (const auto& tab : tabs)
        info.push_back(Sub(file, tab.name, kHelpTabLayout, {tab.left, tab.top, tab.left + 320, tab.top + 64}));
    for (const sb::Object& arrow : Arrows(file))
        info.push_back(arrow);
    info.push_back(Sub(file, L"UI_BUTTON_BACK", L"UI_BUTTON_BACK", {0, 0, 1024, 768}));
    info.push_back(Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}));
    lists.layouts.push_back(Layout(file, L"UI_INFO", info));

    // The paged text.
    const float height = kTextBottom - kTextTop;
    // The second block spans 450 to 750, so moving both up by the box's height of 300 brings it
    // exactly into the place of the first.
    std::vector<sb::Object> about = {
        Fill(file, L"BACK", kHelpBackdrop, {0, 0, 0, 0, 1, 1}, 0),
        Fill(file, L"BG_TEXT", kHelpPanel, {kTextLeft - 24, kTextTop - 24, kTextRight + 24, kTextBottom + 24}, 0),
        Caption(file, L"ABOUT", nullptr, kHelpTextStyle, kHelpWhite, L"HCENTER|TOP",
                {kTextLeft, kTextTop, kTextRight, kTextBottom}),
        Caption(file, L"ABOUT_PAGE_2", nullptr, kHelpTextStyle, kHelpWhite, L"HCENTER|TOP",
                {kTextLeft, kTextBottom, kTextRight, kTextBottom + height}),
        Fill(file, L"HLP_UP", kHelpPanel, {824, 142, 880, 198}, 0),
        Fill(file, L"HLP_DOWN", kHelpPanel, {824, 402, 880, 458}, 0),
    };
    for (const sb::Object& button : BackButton(file))
        about.push_back(button);
    for (const sb::Object& arrow : Arrows(file))
        about.push_back(arrow);
    about.push_back(Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}));
    lists.layouts.push_back(Layout(file, L"UI_ABOUT", about));

    // Usage sharing.
    std::vector<sb::Object> usage = {
        Fill(file, L"BACK", kHelpBackdrop, {0, 0, 0, 0, 1, 1}, 0),
        Fill(file, L"BG_TEXT", kHelpPanel, {kTextLeft - 24, kTextTop - 24, kTextRight + 24, kTextBottom + 24}, 0),
        Caption(file, L"ABOUT", nullptr, kHelpTextStyle, kHelpWhite, L"HCENTER|TOP",
                {kTextLeft, kTextTop, kTextRight, 360}),
        Fill(file, L"BG_BTN", kHelpPanel, {344, 372, 680, 444}, 0),
        Sub(file, L"BTN_USAGE", kHelpTabLayout, {352, 376, 672, 440}),
    };
    // The usage text ends at 360 instead of 450, which leaves the lower part of the panel to the
    // switch and its background from 372 to 444.
    for (const sb::Object& button : BackButton(file))
        usage.push_back(button);
    for (const sb::Object& arrow : Arrows(file))
        usage.push_back(arrow);
    usage.push_back(Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}));
    lists.layouts.push_back(Layout(file, L"UI_USAGE", usage));
}

const std::vector<SampleString>& GetSampleHelpStrings()
{
    // The generated texts are static because the table is built once from their c_str() pointers,
    // which stay valid for later calls even if an entry keeps only the pointer.
    static const std::string help = HelpLines("Tip", 46);
    static const std::string tablet = HelpLines("Tablet tip", 26);
    // Bound by reference for the same reason: a local copy would be gone after the first call.
    const std::string& credits = SampleCreditsText();
    // Accented letters are UTF-8 bytes in hex escapes. An escape takes in any hex digits that
    // follow it, so a letter from a to f right after one needs a split literal.
    static const std::vector<SampleString> kStrings = {
        {"UI_HELPABOUT", "Help & About", "Aide et infos"},
        {"UI_HELP", "Help", "Aide"},
        {"UI_ABOUT", "About", "\xC3\x80 propos"},
        {"UI_EULA", "Licence", "Licence"},
        {"UI_PRIVACY", "Privacy", "Confidentialit\xC3\xA9"},
        {"UI_TERMSOFSERVICE", "Terms of Service", "Conditions"},
        {"UI_USAGESHARING", "Usage Sharing", "Partage d'usage"},
        {"UI_ENABLEUSAGESHARING", "Turn On", "Activer"},
        {"UI_DISABLEUSAGESHARING", "Turn Off", "D\xC3\xA9sactiver"},
        {"UI_ENABLEUSAGESHARINGTEXT", "Usage sharing is off. Turn it on to send anonymous play statistics.",
         "Le partage d'usage est d\xC3\xA9sactiv\xC3\xA9."},
        {"UI_DISABLEUSAGESHARINGTEXT", "Usage sharing is on: anonymous play statistics are sent.",
         "Le partage d'usage est activ\xC3\xA9."},
        {"UI_ABOUTTEXT_1", "Street racing on the open road.", "Course de rue sur route ouverte."},
        {"UI_ABOUTTEXT_2", "Made with the qx engine.", "Fait avec le moteur qx."},
        {"UI_ABOUTTEXT_3", credits.c_str(), credits.c_str()},
        {"UI_ABOUTTEXT_4", "Version {0}", "Version {0}"},
        {"UI_HELPTEXT", help.c_str(), help.c_str()},
        {"UI_HELPTEXT_IPAD", tablet.c_str(), tablet.c_str()},
    };
    return kStrings;
}

}  // namespace samplecontent

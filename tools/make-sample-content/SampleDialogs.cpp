/*
 * Builds the records of five layouts, a panel and four dialogs that each show it, and packs the
 * pictures they need. AddSampleDialogLayouts adds two colours and the panel, then makes each
 * dialog from PanelAndMessage, with its own parts joined on by With. A dialog refers to the panel
 * and to the buttons by layout id text, so an id has to be spelled the same where it is defined
 * and where it is used. MakeSampleDialogPack works without the layout file; the two halves meet
 * only in the image names.
 */
#include "SampleDialogs.h"

#include <vector>

#include "LayoutRecords.h"
#include "SampleButtonLabels.h"
#include "SampleUI.h"
#include "TexturePackFile.h"

namespace samplecontent {

const char kSampleDialogOKIcon[] = "ui_icon_ok";
const char kSampleDialogOKGreenIcon[] = "ui_icon_ok_green";

namespace {

const wchar_t kPanelLayout[] = L"UI_DIALOG_PANEL";
const wchar_t kPanelColour[] = L"SAMPLE_DIALOG_PANEL";
const wchar_t kPromptBackColour[] = L"SAMPLE_DIALOG_PROMPT";
const wchar_t kTextColour[] = L"SAMPLE_UI_WHITE";
const wchar_t kTextStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kPromptString[] = L"STRING_TAP_TO_CONTINUE";
// The panel's IMAGE record spells this name again as a wide literal, so both have to change
// together.
const char kBadgeImage[] = "dialog_badge";
// SR_BUTTON's ICON_CANCEL.
const char* const kCancelIcon = kSampleCancelIcon;
// UI_BUTTON's own icon, which its copies in the dialogs hide.
const char kNextIcon[] = "sample_ui_next";
constexpr int32_t kInterfaceColourFlag = 1;
constexpr int kBadgeSize = 64;
constexpr int kIconSize = 48;
constexpr int kMarkerSize = 16;
constexpr int kPageSize = 256;
constexpr int kGutter = 4;

using layoutrecords::Box;
using layoutrecords::Boxed;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

// A text in the label style, centred in its box: mutable (the message) or
// of the string table.
sb::Object Caption(LayoutFile& file, const wchar_t* name, const wchar_t* stringId, const Box& box, int32_t flags)
{
    // A null stringId gives a MUTABLETEXT record without a stringId field, as for the message;
    // otherwise the record is a TEXT that names its string.
    const sb::Object text = Boxed(file, stringId ? L"TEXT" : L"MUTABLETEXT", name, box);
    file.Text(text, L"font", kTextStyle)
        .Text(text, L"colorId", kTextColour)
        .Text(text, L"align", L"HCENTER|VCENTER")
        .Int(text, L"flags", flags);
    if (stringId)
        file.Text(text, L"stringId", stringId);
    return text;
}

// The parts every dialog has: the panel and the message.
std::vector<sb::Object> PanelAndMessage(LayoutFile& file, const wchar_t* messageName)
{
    // The message keeps 96 clear at both sides of the panel and ends at 448, which leaves the
    // strip from there to 560 for each dialog's buttons or prompt.
    return {Sub(file, L"BG_TEXT", kPanelLayout, {192, 208, 832, 560}),
            Caption(file, messageName, nullptr, {288, 232, 808, 448}, 0)};
}

std::vector<sb::Object> With(std::vector<sb::Object> parts, const std::vector<sb::Object>& more)
{
    // The parts were taken by value, so this extends the function's own copy; the added records
    // follow the panel and message in the order given.
    parts.insert(parts.end(), more.begin(), more.end());
    return parts;
}

}  // namespace

void AddSampleDialogLayouts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(Colour(file, kPanelColour, 0xF0141C26u));
    lists.colours.push_back(Colour(file, kPromptBackColour, 0xFF0A1016u));

    const sb::Object badge = file.Record();
    file.Text(badge, L"type", L"IMAGE")
        .Text(badge, L"entityName", L"BADGE")
        .Text(badge, L"image", L"dialog_badge")
        .Text(badge, L"blendMode", L"ALPHA")
        .Float(badge, L"width", static_cast<float>(kBadgeSize))
        .Float(badge, L"height", static_cast<float>(kBadgeSize));
    // A single vertex gives the corner (24, 24); the extent comes from the width and height fields
    // above.
    file.List(badge, L"vertices", {file.Vertex(24.0f, 24.0f, 0.0f, 0.0f)});
    // The last two numbers of a six-number box tie it to its container: 1, 1 makes BACK cover the
    // whole panel, while 1, 0 keeps EDGE at full width and 6 high.
    lists.layouts.push_back(Layout(file, kPanelLayout,
                                   {Fill(file, L"BACK", kPanelColour, {0, 0, 0, 0, 1, 1}, 0),
                                    Fill(file, L"EDGE", kTextColour, {0, 0, 0, 6, 1, 0}, kInterfaceColourFlag),
                                    badge}));

    // The bar and its caption share one box, so the text centres on the bar, which lies 16 inside
    // the panel's left, right and bottom edges.
    lists.layouts.push_back(Layout(
        file, L"UI_NOTIFICATION",
        With(PanelAndMessage(file, L"NOTIFICATION"),
             {Fill(file, L"BG_TAP_TO_CONTINUE", kPromptBackColour, {208, 472, 816, 544}, 0),
              Caption(file, L"TAP_TO_CONTINUE", kPromptString, {208, 472, 816, 544}, kInterfaceColourFlag)})));
    lists.layouts.push_back(Layout(file, L"UI_NOTIFICATION_OK",
                                   With(PanelAndMessage(file, L"NOTIFICATION"),
                                        {Sub(file, L"BTN_OK", L"UI_BUTTON", {408, 464, 616, 544}),
                                         SampleButtonLabel(file, L"STRING_BTN_OK", L"LABEL_OK", {408, 464, 616, 544})})));
    lists.layouts.push_back(Layout(file, L"UI_NOTIFICATION_CANCEL",
                                   With(PanelAndMessage(file, L"NOTIFICATION"),
                                        {Sub(file, L"BTN_CANCEL", L"SR_BUTTON", {480, 472, 544, 536})})));
    // Both buttons are centred on y 504 although their heights are 64 and 80; the label repeats
    // the OK button's box and has to move with it.
    lists.layouts.push_back(Layout(file, L"UI_CONFIRMATION",
                                   With(PanelAndMessage(file, L"CONFIRMATION"),
                                        {Sub(file, L"BTN_CANCEL", L"SR_BUTTON", {256, 472, 320, 536}),
                                         Sub(file, L"BTN_OK_GREEN", L"UI_BUTTON", {584, 464, 792, 544}),
                                         SampleButtonLabel(file, L"STRING_BTN_OK", L"LABEL_OK", {584, 464, 792, 544})})));
}

std::string MakeSampleDialogPack(const std::string& marker)
{
    // The badge in the top left, the OK and NEXT icons beside it, the green
    // one, the cancel icon and the marker in a row under them.
    const int row = kBadgeSize + kGutter;
    // With row = 64 + 4 = 68, OK starts at x 68 and NEXT at 68 + 48 + 4 = 120, ending at 168. In
    // the second row, at y 68, the cancel icon starts at 52 and the marker at 104. The lowest
    // picture ends at 116, well inside the 256 page. A new picture must keep the gutter and not
    // overlap these.
    return MakeTexturePackFile(
        kPageSize, {MakeSampleUIPicture(kBadgeImage, kBadgeSize, 0, 0),
                    MakeSampleUIPicture(kSampleDialogOKIcon, kIconSize, row, 0),
                    MakeSampleUIPicture(kNextIcon, kIconSize, row + kIconSize + kGutter, 0),
                    MakeSampleUIPicture(kSampleDialogOKGreenIcon, kIconSize, 0, row),
                    MakeSampleUIPicture(kCancelIcon, kIconSize, kIconSize + kGutter, row),
                    MakeSampleUIPicture(marker.c_str(), kMarkerSize, 2 * (kIconSize + kGutter), row)});
}

}  // namespace samplecontent

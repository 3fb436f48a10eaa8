/*
 * Builds the options pages for the menu and the pause screen, and the widgets and buttons they are
 * made of. AddSampleOptionsLayouts registers two colours, then the widget and button layouts, then
 * four pages from two builders whose race flag picks the pause variant. AddPage1 and AddPage2 get
 * their rows from AddRow and the frame around them from CommonParts, and join the two in one list.
 * Layouts refer to each other by name, so the strings given to Sub and to Layout have to agree.
 */
#include "SampleOptions.h"

#include <string>

#include "SampleButtonLabels.h"
#include "WriterBasics.h"
#include "LayoutRecords.h"

namespace samplecontent {

namespace {

using layoutrecords::Box;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

const wchar_t kOptionsPanelColour[] = L"SAMPLE_OPTIONS_PANEL";
const wchar_t kOptionsRowColour[] = L"SAMPLE_OPTIONS_ROW";
// SampleUI.h's colours and styles.
const wchar_t kOptionsWidgetBack[] = L"SAMPLE_UI_WIDGET_BACK";
const wchar_t kOptionsButtonColour[] = L"SAMPLE_UI_BUTTON";
const wchar_t kOptionsWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kOptionsLabelStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kOptionsRowStyle[] = L"SAMPLE_UI_ROW";
constexpr int32_t kOptionsTintFlag = 1;

// Each name is used both as the id of a widget's layout and as the layout a row asks for; sharing
// the constant keeps the two in step.
const wchar_t kSliderLayout[] = L"SAMPLE_OPTIONS_SLIDER";
const wchar_t kArrowsLayout[] = L"SAMPLE_OPTIONS_ARROWS";
const wchar_t kToggleLayout[] = L"SAMPLE_OPTIONS_TOGGLE";

// An entity from (x0, y0) at the anchor (ax0, ay0) of its area to (x1, y1)
// at (ax1, ay1): the widgets' parts keep to their row's box.
sb::Object Anchored(LayoutFile& file, const wchar_t* type, const wchar_t* name, float x0, float y0, float ax0,
                    float ay0, float x1, float y1, float ax1, float ay1)
{
    // Each corner is an anchor, a fraction of the area, plus an offset in points. In a control's
    // box of 360 x 80, (72, 16) at (0, 0) to (-72, -16) at (1, 1) covers x 72 to 288 and y 16 to
    // 64.
    const sb::Object entity = file.Record();
    file.Text(entity, L"type", type).Text(entity, L"entityName", name);
    file.List(entity, L"vertices", {file.Vertex(x0, y0, ax0, ay0), file.Vertex(x1, y1, ax1, ay1)});
    return entity;
}

sb::Object AnchoredFill(LayoutFile& file, const wchar_t* name, float x0, float y0, float ax0, float ay0, float x1,
                        float y1, float ax1, float ay1)
{
    const sb::Object fill = Anchored(file, L"FILLRECT", name, x0, y0, ax0, ay0, x1, y1, ax1, ay1);
    file.Text(fill, L"colorId", kOptionsWidgetBack);
    return fill;
}

sb::Object AnchoredSub(LayoutFile& file, const wchar_t* name, const wchar_t* layout, float x0, float ax0, float x1,
                       float ax1)
{
    // The caller sets the horizontal span only; anchors 0 and 1 without offsets take the full
    // height of the row. From -64 at 1 to 0 at 1 is the last 64 points.
    const sb::Object sub = Anchored(file, L"SUBLAYOUT", name, x0, 0, ax0, 0, x1, 0, ax1, 1);
    file.Text(sub, L"layout", layout);
    return sub;
}

// A 48-point icon of the interface's (SampleButtonLabels.h) on a widget's
// 64-point button, its left edge x from the row's anchor ax (0 the left
// edge, 1 the right), in white.
sb::Object AnchoredIcon(LayoutFile& file, const wchar_t* name, const char* image, float x, float ax)
{
    // One vertex places the icon, and width and height size it, so it stays 48 points wide in a
    // box of any width. An x of 8 centres it across a 64-point button, (64 - 48) / 2; from the
    // right edge that is -64 + 8 = -56.
    const sb::Object icon = file.Record();
    file.Text(icon, L"type", L"IMAGE")
        .Text(icon, L"entityName", name)
        .Text(icon, L"image", Wide(image).c_str())
        .Text(icon, L"blendMode", L"ALPHA")
        .Text(icon, L"colorId", L"SAMPLE_UI_WHITE")
        .Float(icon, L"width", 48.0f)
        .Float(icon, L"height", 48.0f);
    file.List(icon, L"vertices", {file.Vertex(x, 4.0f, ax, 0.0f)});
    return icon;
}

// The slider's bar, SampleUI.h's, between the two steps.
sb::Object BarFill(LayoutFile& file)
{
    // Same corners as BAR_BACK in the slider layout, so the bar lies exactly on its back; change
    // both together.
    const sb::Object bar = Anchored(file, L"SUBLAYOUT", L"BAR_FILL", 72, 16, 0, 0, -72, -16, 1, 1);
    file.Text(bar, L"layout", L"SAMPLE_BAR");
    return bar;
}

// The arrow box's text between its arrows, in the rows' style.
sb::Object ArrowText(LayoutFile& file)
{
    // The box starts and ends 64 points in, where the arrow buttons stop.
    const sb::Object text = Anchored(file, L"MUTABLETEXT", L"TEXT_LEFT_RIGHT", 64, 0, 0, 0, -64, 0, 1, 1);
    file.Text(text, L"font", kOptionsRowStyle)
        .Text(text, L"colorId", kOptionsWhite)
        .Text(text, L"align", L"HCENTER|VCENTER");
    return text;
}

// A text of the string table in its box.
sb::Object OptionsLabel(LayoutFile& file, const wchar_t* name, const wchar_t* stringId, const Box& box,
                 const wchar_t* style = kOptionsLabelStyle, const wchar_t* align = L"HCENTER|VCENTER")
{
    const sb::Object text = layoutrecords::Boxed(file, L"TEXT", name, box);
    file.Text(text, L"font", style)
        .Text(text, L"stringId", stringId)
        .Text(text, L"colorId", kOptionsWhite)
        .Text(text, L"align", align);
    return text;
}

float RowTop(int row)
{
    // Rows count from 0: tops at 120, 230, 340 and 450, with 30 points free between one row and
    // the next.
    return kSampleOptionsRowTop + kSampleOptionsRowPitch * static_cast<float>(row);
}

Box ControlBox(int row)
{
    return {kSampleOptionsControlLeft, RowTop(row), kSampleOptionsControlRight, RowTop(row) + kSampleOptionsRowHeight};
}

// What a text needs: label is the entity's name, stringId the key of its words in the string
// table. Only pointers are held, so the strings must outlive it, as literals do.
struct RowText {
    const wchar_t* label;
    const wchar_t* stringId;
};

void AddRow(LayoutFile& file, std::vector<sb::Object>& entities, std::vector<sb::Object>& backs, int row,
            const RowText& text, const wchar_t* control, const wchar_t* layout, int backNumber)
{
    // Backs and contents go to separate lists since the page puts them at different places among
    // its entities. Row numbers start at 0, back numbers at 1.
    const std::wstring back = L"BG_BTN_" + std::to_wstring(backNumber);
    // Reaches 8 points above and below the row, and 10 beyond the label on the left and the
    // control on the right. Row 0's back runs from 112 to 208 and row 1's starts at 222, so 14
    // points of panel lie between them.
    backs.push_back(Fill(file, back.c_str(), kOptionsRowColour,
                         {222, RowTop(row) - 8, 802, RowTop(row) + kSampleOptionsRowHeight + 8}, 0));
    entities.push_back(OptionsLabel(file, text.label, text.stringId, {232, RowTop(row), 412, RowTop(row) + kSampleOptionsRowHeight},
                             kOptionsRowStyle, L"LEFT|VCENTER"));
    entities.push_back(Sub(file, control, layout, ControlBox(row)));
}

// A text button of the bottom row: its tinted back and its label.
void TextButton(LayoutFile& file, LayoutLists& lists, const wchar_t* layoutId, const wchar_t* stringId)
{
    // The six-number boxes have zero offsets and their far corner at anchor (1, 1), so back and
    // label stretch to whatever box shows the button: 160 x 72 for the reset, 216 x 72 for OK.
    lists.layouts.push_back(Layout(file, layoutId,
                                   {Fill(file, L"BACK", kOptionsButtonColour, {0, 0, 0, 0, 1, 1}, kOptionsTintFlag),
                                    OptionsLabel(file, L"LABEL", stringId, {0, 0, 0, 0, 1, 1})}));
}

std::vector<sb::Object> CommonParts(LayoutFile& file, bool race, float panelBottom)
{
    // BG has to stay first: the pages insert the row backs right after it. ARROW_LEFT and
    // ARROW_RIGHT mirror each other about x = 512, each inside its helper rectangle with 16 points
    // to spare at the sides and 20 above and below.
    std::vector<sb::Object> parts = {
        Fill(file, L"BG", kOptionsPanelColour, {212, 96, 812, panelBottom}, 0),
        Fill(file, L"ARROW_LEFT", kOptionsWhite, {140, 320, 188, 380}, kOptionsTintFlag),
        Fill(file, L"ARROW_RIGHT", kOptionsWhite, {836, 320, 884, 380}, kOptionsTintFlag),
        layoutrecords::Boxed(file, L"HELPERRECT", L"HLP_LEFT", {124, 300, 204, 400}),
        layoutrecords::Boxed(file, L"HELPERRECT", L"HLP_RIGHT", {820, 300, 900, 400}),
        Sub(file, L"UI_BUTTON_BACK", L"UI_BUTTON_BACK", {0, 0, 1024, 768}),
        Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}),
        Sub(file, race ? L"UI_BUTTON_PAUSE_OPTIONS" : L"UI_BUTTON_OPTIONS",
            race ? L"SAMPLE_OPTIONS_PAUSE_BUTTONS" : L"SAMPLE_OPTIONS_BUTTONS", {0, 0, 1024, 768}),
    };
    return parts;
}

void AddPage1(LayoutFile& file, LayoutLists& lists, const wchar_t* id, bool race)
{
    // A race shows three rows, the menu four. The panel ends 14 points above where the next row
    // would start, at 436 or 546, which is 8 below the last row's back.
    const float panelBottom = race ? RowTop(3) - 14.0f : RowTop(4) - 14.0f;
    std::vector<sb::Object> backs;
    std::vector<sb::Object> entities;
    // row and back move on together, so the sound slider takes row 0 and BG_BTN_1 in a race, but
    // row 1 and BG_BTN_2 in the menu, after the language row.
    int row = 0;
    int back = 1;
    if (!race)
        AddRow(file, entities, backs, row++, {L"TXT_LANGUAGE", L"UI_LANGUAGE"}, L"UI_BUTTON_LEFT_RIGHT", kArrowsLayout,
               back++);
    AddRow(file, entities, backs, row++, {L"TXT_SOUND_FX", L"UI_SOUND_FX"}, L"UI_BUTTON_LEFT_RIGHT_FILL_1",
           kSliderLayout, back++);
    AddRow(file, entities, backs, row++, {L"TXT_MUSIC", L"UI_MUSIC"}, L"UI_BUTTON_LEFT_RIGHT_FILL_2", kSliderLayout,
           back++);
    AddRow(file, entities, backs, row++, {L"TXT_MASTER", L"UI_MASTER"}, L"UI_BUTTON_LEFT_RIGHT_FILL_3", kSliderLayout,
           back++);
    std::vector<sb::Object> all = CommonParts(file, race, panelBottom);
    // The list becomes BG, the row backs, the other common parts, then the labels and controls.
    all.insert(all.begin() + 1, backs.begin(), backs.end());
    all.insert(all.end(), entities.begin(), entities.end());
    lists.layouts.push_back(Layout(file, id, all));
}

void AddPage2(LayoutFile& file, LayoutLists& lists, const wchar_t* id, bool race)
{
    std::vector<sb::Object> backs;
    std::vector<sb::Object> entities;
    // This page has the same four rows in both variants; race matters only to CommonParts.
    AddRow(file, entities, backs, 0, {L"TXT_SENSITIVITY", L"UI_SENSITIVITY"}, L"UI_BUTTON_LEFT_RIGHT_FILL",
           kSliderLayout, 1);
    // left and right are the texts over the toggle's two halves, in the order of its _L and _R
    // entities.
    const struct {
        RowText label;
        const wchar_t* toggle;
        RowText left, right;
    } toggles[] = {
        {{L"TXT_HORIZON_TILT", L"UI_HORIZON_TILT"}, L"UI_BUTTON_ROUNDED_LARGE_1", {L"TEXT_ON", L"UI_ON"},
         {L"TEXT_OFF", L"UI_OFF"}},
        {{L"TXT_ACCELERATION", L"UI_ACCELERATION"}, L"UI_BUTTON_ROUNDED_LARGE_2", {L"TEXT_MANUAL", L"UI_MANUAL"},
         {L"TEXT_AUTO", L"UI_AUTO"}},
        {{L"TXT_SPEED_UNITS", L"UI_SPEED_UNITS"}, L"UI_BUTTON_ROUNDED_LARGE_3", {L"TEXT_MPH", L"UI_MPH"},
         {L"TEXT_KPH", L"UI_KPH"}},
    };
    // Row 0 holds the sensitivity slider, so the toggles take rows 1 to 3 and backs 2 to 4.
    int row = 1;
    for (const auto& t : toggles) {
        AddRow(file, entities, backs, row, t.label, t.toggle, kToggleLayout, row + 1);
        // (432 + 792) / 2 = 612, so each text gets a box 180 points wide.
        const float middle = 0.5f * (kSampleOptionsControlLeft + kSampleOptionsControlRight);
        const float top = RowTop(row), bottom = RowTop(row) + kSampleOptionsRowHeight;
        // Over the halves: the texts the toggle lights.
        entities.push_back(OptionsLabel(file, t.left.label, t.left.stringId, {kSampleOptionsControlLeft, top, middle, bottom},
                                 kOptionsRowStyle));
        entities.push_back(OptionsLabel(file, t.right.label, t.right.stringId,
                                 {middle, top, kSampleOptionsControlRight, bottom}, kOptionsRowStyle));
        ++row;
    }
    std::vector<sb::Object> all = CommonParts(file, race, RowTop(4) - 14.0f);
    all.insert(all.begin() + 1, backs.begin(), backs.end());
    all.insert(all.end(), entities.begin(), entities.end());
    lists.layouts.push_back(Layout(file, id, all));
}

}  // namespace

void AddSampleOptionsLayouts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(Colour(file, kOptionsPanelColour, 0xE0141C26u));
    lists.colours.push_back(Colour(file, kOptionsRowColour, 0xFF1C2834u));

    // The widgets, each in its row's box: SampleUI.h's button faces and bar.
    lists.layouts.push_back(Layout(
        file, kSliderLayout,
        {AnchoredFill(file, L"BAR_BACK", 72, 16, 0, 0, -72, -16, 1, 1),
         AnchoredSub(file, L"BTN_MINUS", L"SAMPLE_STEP_MINUS", 0, 0, 64, 0),
         BarFill(file),
         AnchoredSub(file, L"BTN_PLUS", L"SAMPLE_STEP_PLUS", -64, 1, 0, 1),
         AnchoredIcon(file, L"ICON_MINUS", kSampleMinusIcon, 8, 0), AnchoredIcon(file, L"ICON_PLUS", kSampleAddIcon, -56, 1)}));
    // BTN_SWIPE has no offsets, so its rectangle covers the whole widget, arrow buttons included.
    lists.layouts.push_back(Layout(
        file, kArrowsLayout,
        {AnchoredFill(file, L"BACK", 0, 8, 0, 0, 0, -8, 1, 1),
         AnchoredSub(file, L"BTN_LEFT", L"SAMPLE_ARROW_LEFT", 0, 0, 64, 0),
         ArrowText(file),
         AnchoredSub(file, L"BTN_RIGHT", L"SAMPLE_ARROW_RIGHT", -64, 1, 0, 1),
         AnchoredIcon(file, L"ICON_LEFT", kSampleLeftIcon, 8, 0), AnchoredIcon(file, L"ICON_RIGHT", kSampleRightIcon, -56, 1),
         Anchored(file, L"HELPERRECT", L"BTN_SWIPE", 0, 0, 0, 0, 0, 0, 1, 1)}));
    // The halves stop 4 points short of the middle on each side: in a 360-point control they cover
    // 0 to 176 and 184 to 360.
    lists.layouts.push_back(Layout(file, kToggleLayout,
                                   {AnchoredSub(file, L"UI_BUTTON_ROUNDED_ANGLE_LARGE_L", L"SAMPLE_TOGGLE_HALF", 0, 0,
                                                -4, 0.5f),
                                    AnchoredSub(file, L"UI_BUTTON_ROUNDED_ANGLE_LARGE_R", L"SAMPLE_TOGGLE_HALF", 4,
                                                0.5f, 0, 1)}));

    TextButton(file, lists, L"SAMPLE_OPTIONS_RESET", L"UI_RESET_DATA");
    TextButton(file, lists, L"SAMPLE_OPTIONS_TUTORIAL", L"UI_TUTORIAL");
    TextButton(file, lists, L"SAMPLE_OPTIONS_OK", L"UI_OK");
    // The buttons stand 12 points apart. OK keeps the same box in the pause row below, where the
    // other two are left out.
    lists.layouts.push_back(Layout(file, L"SAMPLE_OPTIONS_BUTTONS",
                                   {Sub(file, L"BTN_RESET_DATA", L"SAMPLE_OPTIONS_RESET", {432, 672, 592, 744}),
                                    Sub(file, L"BTN_TUTORIAL", L"SAMPLE_OPTIONS_TUTORIAL", {604, 672, 764, 744}),
                                    Sub(file, L"BTN_OK", L"SAMPLE_OPTIONS_OK", {776, 672, 992, 744})}));
    lists.layouts.push_back(Layout(file, L"SAMPLE_OPTIONS_PAUSE_BUTTONS",
                                   {Sub(file, L"BTN_OK", L"SAMPLE_OPTIONS_OK", {776, 672, 992, 744})}));

    AddPage1(file, lists, L"UI_OPTIONS_1", false);
    AddPage2(file, lists, L"UI_OPTIONS_2", false);
    AddPage1(file, lists, L"HUD_PAUSE_OPTIONS_1", true);
    AddPage2(file, lists, L"HUD_PAUSE_OPTIONS_2", true);
}

const std::vector<SampleString>& GetSampleOptionsStrings()
{
    // Built on the first call and kept until the program ends, so the reference stays valid. Some
    // literals are cut after a hex escape because it would swallow the hex digits that follow,
    // here the a of "ais" and the e of "en". \xC2\xA0 is the no-break space that French sets
    // before a question mark.
    static const std::vector<SampleString> kStrings = {
        {"UI_ENGLISH", "English", "English"},
        {"UI_FRENCH", "Fran\xC3\xA7" "ais", "Fran\xC3\xA7" "ais"},
        {"UI_GERMAN", "Deutsch", "Deutsch"},
        {"UI_ITALIAN", "Italiano", "Italiano"},
        {"UI_JAPANESE", "Japanese", "Japonais"},
        {"UI_SPANISH", "Espa\xC3\xB1ol", "Espa\xC3\xB1ol"},
        {"UI_CHINESE", "Chinese", "Chinois"},
        {"UI_KOREAN", "Korean", "Cor\xC3\xA9" "en"},
        {"UI_LANGUAGE", "Language", "Langue"},
        {"UI_SOUND_FX", "Sound FX", "Effets sonores"},
        {"UI_MUSIC", "Music", "Musique"},
        {"UI_MASTER", "Master", "G\xC3\xA9n\xC3\xA9ral"},
        {"UI_SENSITIVITY", "Sensitivity", "Sensibilit\xC3\xA9"},
        {"UI_HORIZON_TILT", "Horizon tilt", "Inclinaison"},
        {"UI_ACCELERATION", "Acceleration", "Acc\xC3\xA9l\xC3\xA9ration"},
        {"UI_SPEED_UNITS", "Speed units", "Unit\xC3\xA9s"},
        {"UI_ON", "On", "Oui"},
        {"UI_OFF", "Off", "Non"},
        {"UI_MANUAL", "Manual", "Manuelle"},
        {"UI_AUTO", "Auto", "Auto"},
        {"UI_RESET_DATA", "Reset", "Effacer"},
        {"UI_TUTORIAL", "Tutorial", "Tutoriel"},
        {"UI_OK", "OK", "OK"},
        {"UI_RESET_DATA_PROMPT", "Wipe your career progress and start again from the tutorial?",
         "Effacer votre progression et recommencer au tutoriel\xC2\xA0?"},
        {"UI_TUTORIAL_PROMPT", "Play the tutorial race now?", "Jouer la course du tutoriel maintenant\xC2\xA0?"},
    };
    return kStrings;
}

}  // namespace samplecontent

#include "SampleUI.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "SampleCarSelect.h"
#include "SampleCareerResults.h"
#include "SampleCareerSelect.h"
#include "SampleCareerStats.h"
#include "SampleButtonLabels.h"
#include "SampleDialogs.h"
#include "SampleEventSelect.h"
#include "SampleFonts.h"
#include "SampleHUD.h"
#include "SampleCarMarkers.h"
#include "SampleHUDChase.h"
#include "SampleHUDGadgets.h"
#include "SampleHUDModes.h"
#include "SampleHUDTutorial.h"
#include "SampleMultiplayer.h"
#include "SampleRadialMenu.h"
#include "TexturePackFile.h"
#include "WriterBasics.h"

namespace samplecontent {

const char kSampleUIPackPath[] = "published/texturepacks_ui/sample_ui.m3g";

namespace {

// The manifest: every id the screens are made of.
struct Panel {
    const wchar_t* layout;
    const wchar_t* colour;  // of its BACK
    uint32_t argb;
    const char* icon;  // image of the pack
};
struct Screen {
    const wchar_t* layout;
    Panel a, b;  // PANEL_A and PANEL_B
    bool withBackBar;
};
const Screen kScreens[] = {
    {L"SAMPLE_SCREEN_1",
     {L"SAMPLE_PANEL_1A", L"SAMPLE_UI_PANEL_1A", 0xFF1E3A5Au, "sample_ui_badge_1a"},
     {L"SAMPLE_PANEL_1B", L"SAMPLE_UI_PANEL_1B", 0xFF5A1E3Au, "sample_ui_badge_1b"},
     false},
    {L"SAMPLE_SCREEN_2",
     {L"SAMPLE_PANEL_2A", L"SAMPLE_UI_PANEL_2A", 0xFF1E5A3Au, "sample_ui_badge_2a"},
     {L"SAMPLE_PANEL_2B", L"SAMPLE_UI_PANEL_2B", 0xFF5A4A1Eu, "sample_ui_badge_2b"},
     true},
};
// The sample screens' button is a layout button of the shared kind.
const wchar_t kButtonLayout[] = L"UI_BUTTON";
// The buttons with a label of the string table, and the bar.
const struct {
    const wchar_t* entity;
    const wchar_t* layout;
    const wchar_t* stringId;
    float left, right;
} kTextButtons[] = {
    {L"BTN_BAR", L"SAMPLE_BUTTON_BAR", L"SAMPLE_BAR", 352.0f, 560.0f},
    {L"BTN_LANGUAGE", L"SAMPLE_BUTTON_LANGUAGE", L"SAMPLE_LANGUAGE", 568.0f, 776.0f},
};
// The first screen's button that opens the sample question, top right.
const wchar_t kDialogButton[] = L"BTN_DIALOG";
const wchar_t kDialogButtonLayout[] = L"SAMPLE_BUTTON_DIALOG";
const wchar_t kDialogButtonString[] = L"SAMPLE_DIALOG";
// The screens' bar, over its track.
const wchar_t kScreenBarLayout[] = L"SAMPLE_SCREEN_BAR";
const wchar_t kBarTrackColour[] = L"SAMPLE_UI_BAR_TRACK";
const wchar_t kLabelStyle[] = L"SAMPLE_UI_LABEL";
// The entities that take the screen's interface colour.
constexpr int32_t kInterfaceColourFlag = 1;
const char kButtonIcon[] = "sample_ui_next";
const wchar_t kTitleStyle[] = L"SAMPLE_UI_TITLE";
const wchar_t kBackdropColour[] = L"SAMPLE_UI_BACKDROP";
const wchar_t kWhite[] = L"SAMPLE_UI_WHITE";

// The widget page (SAMPLE_SCREEN_2): an arrow box and a slider box on the
// upper panel, a list of rows on the lower one. Each widget's layout is in
// screen points and placed over the whole screen, as the widgets hit-test
// their pieces in the screen's area.
const wchar_t kArrowBoxLayout[] = L"SAMPLE_ARROW_BOX";
const wchar_t kArrowLeftLayout[] = L"SAMPLE_ARROW_LEFT";
const wchar_t kArrowRightLayout[] = L"SAMPLE_ARROW_RIGHT";
const wchar_t kSliderBoxLayout[] = L"SAMPLE_SLIDER_BOX";
const wchar_t kStepMinusLayout[] = L"SAMPLE_STEP_MINUS";
const wchar_t kStepPlusLayout[] = L"SAMPLE_STEP_PLUS";
const wchar_t kBarLayout[] = L"SAMPLE_BAR";
const wchar_t kToggleLayout[] = L"SAMPLE_TOGGLE";
const wchar_t kToggleHalfLayout[] = L"SAMPLE_TOGGLE_HALF";
const wchar_t kListLayout[] = L"SAMPLE_LIST";
const wchar_t kListRowLayout[] = L"SAMPLE_LIST_ROW";
const wchar_t kRowStyle[] = L"SAMPLE_UI_ROW";
const wchar_t kButtonColour[] = L"SAMPLE_UI_BUTTON";
const wchar_t kWidgetBackColour[] = L"SAMPLE_UI_WIDGET_BACK";
const wchar_t kWidgetFillColour[] = L"SAMPLE_UI_WIDGET_FILL";
const wchar_t kArrowColour[] = L"SAMPLE_UI_ARROW";
const wchar_t kBarColour[] = L"SAMPLE_UI_BAR";
const wchar_t kRowColour[] = L"SAMPLE_UI_ROW";
const wchar_t kRadialIconsLayout[] = L"SAMPLE_RADIAL_ICONS";

// The menus' layouts, as named shells (a full-screen clear fill), one a
// name of the screen table; the dialogs, the quick race, the results and
// the friends-comparison screens have layouts of their own
// (SampleDialogs.h, SampleQuickRace.h, SampleResults.h, SampleHelp.h,
// SampleDuelnet.h).
const wchar_t* const kMenuShells[] = {
    L"UI_EVENT_SELECT_COP", L"UI_EVENT_SELECT_RACER", L"UI_EVENT_DETAILS", L"UI_EVENT_SELECT_COP_1",
    L"UI_EVENT_SELECT_COP_2", L"UI_EVENT_SELECT_COP_3", L"UI_EVENT_SELECT_COP_4", L"UI_EVENT_SELECT_RACER_1",
    L"UI_EVENT_SELECT_RACER_2", L"UI_EVENT_SELECT_RACER_3", L"UI_EVENT_SELECT_RACER_4",
    L"UI_CAREER_SELECT", L"UI_CAREER_SELECT_COP", L"UI_STATS_CAREER", L"UI_STATS_ACHIEVEMENTS",
    L"UI_CONFIRMATION_SHOWROOM", L"UI_OPTIONS_1", L"UI_OPTIONS_2", L"UI_MULTIPLAYER",
    L"UI_MULTIPLAYER_JOIN", L"UI_MULTIPLAYER_HOST", L"HUD_PAUSE",
    L"HUD_PAUSE_OPTIONS_1", L"HUD_PAUSE_OPTIONS_2", L"UI_CREDITS", L"UI_RESULTS_CONGRATULATIONS",
};
const wchar_t kShellColour[] = L"SAMPLE_UI_SHELL";

// The menus' packs: one marker image each, named after the pack.
const char* const kMenuPacks[] = {"main_menu", "in_game", "dialog", "duel_net"};
constexpr int kMarkerSize = 16;
constexpr int kMarkerPageSize = 32;

constexpr int kBadgeSize = 96;
constexpr int kButtonIconSize = 48;
constexpr int kPageSize = 256;
// Between images on the page, so that linear filtering keeps to its own.
constexpr int kGutter = 4;
constexpr int kInGamePageSize = 2 * kRadialPageSize;

class Writer {
public:
    explicit Writer(LayoutFile& file) : m_File(file) {}

    sb::Object Entity(const wchar_t* type, const wchar_t* name)
    {
        const sb::Object entity = m_File.Record();
        m_File.Text(entity, L"type", type).Text(entity, L"entityName", name);
        return entity;
    }
    // From (left, top) to (right, bottom) of the area, both from its top
    // left corner; anchorRight puts the second corner at the area's bottom
    // right instead.
    void Box(const sb::Object& entity, float left, float top, float right, float bottom, bool anchorRight = false)
    {
        const float anchor = anchorRight ? 1.0f : 0.0f;
        m_File.List(entity, L"vertices", {m_File.Vertex(left, top, 0.0f, 0.0f), m_File.Vertex(right, bottom, anchor, anchor)});
    }
    sb::Object Fill(const wchar_t* name, const wchar_t* colour)
    {
        const sb::Object fill = Entity(L"FILLRECT", name);
        m_File.Text(fill, L"colorId", colour);
        Box(fill, 0.0f, 0.0f, 0.0f, 0.0f, true);
        return fill;
    }
    // A fill from the first corner to the second, each from its own anchor
    // of the area (0 top left, 1 bottom right), with layout flags.
    sb::Object FillAt(const wchar_t* name, const wchar_t* colour, float x0, float y0, float ax0, float ay0, float x1,
                      float y1, float ax1, float ay1, int32_t flags)
    {
        const sb::Object fill = Entity(L"FILLRECT", name);
        m_File.Text(fill, L"colorId", colour).Int(fill, L"flags", flags);
        m_File.List(fill, L"vertices", {m_File.Vertex(x0, y0, ax0, ay0), m_File.Vertex(x1, y1, ax1, ay1)});
        return fill;
    }
    sb::Object Flagged(const sb::Object& entity, int32_t flags)
    {
        m_File.Int(entity, L"flags", flags);
        return entity;
    }
    sb::Object Text(const wchar_t* name, const wchar_t* style, float left, float top, float right, float bottom,
                    const wchar_t* align)
    {
        const sb::Object entity = Entity(L"MUTABLETEXT", name);
        m_File.Text(entity, L"font", style).Text(entity, L"colorId", kWhite).Text(entity, L"align", align);
        Box(entity, left, top, right, bottom);
        return entity;
    }
    sb::Object Image(const char* image, float size, float x, float y, const wchar_t* name = L"ICON")
    {
        const sb::Object entity = Entity(L"IMAGE", name);
        m_File.Text(entity, L"image", Wide(image).c_str())
            .Text(entity, L"blendMode", L"ALPHA")
            .Float(entity, L"width", size)
            .Float(entity, L"height", size);
        m_File.List(entity, L"vertices", {m_File.Vertex(x, y, 0.0f, 0.0f)});
        return entity;
    }
    // An image whose hit box is not square.
    sb::Object ImageBox(const wchar_t* name, const std::string& image, float width, float height, float x, float y)
    {
        const sb::Object entity = Entity(L"IMAGE", name);
        m_File.Text(entity, L"image", Wide(image.c_str()).c_str())
            .Text(entity, L"blendMode", L"ALPHA")
            .Float(entity, L"width", width)
            .Float(entity, L"height", height);
        m_File.List(entity, L"vertices", {m_File.Vertex(x, y, 0.0f, 0.0f)});
        return entity;
    }
    // An image stretched from (left, top) to (right, bottom) of the area.
    sb::Object Stretch(const wchar_t* name, const std::string& image, float left, float top, float right,
                       float bottom)
    {
        const sb::Object entity = Entity(L"STRETCH", name);
        m_File.Text(entity, L"image", Wide(image.c_str()).c_str()).Text(entity, L"blendMode", L"ALPHA");
        Box(entity, left, top, right, bottom);
        return entity;
    }
    sb::Object Point(const wchar_t* name, float x, float y)
    {
        const sb::Object entity = Entity(L"HELPERPOINT", name);
        m_File.List(entity, L"vertices", {m_File.Vertex(x, y, 0.0f, 0.0f)});
        return entity;
    }
    // A text of the string table, centred in its box.
    sb::Object Label(const wchar_t* name, const wchar_t* stringId, float left, float top, float right, float bottom)
    {
        const sb::Object entity = Entity(L"TEXT", name);
        m_File.Text(entity, L"font", kLabelStyle)
            .Text(entity, L"stringId", stringId)
            .Text(entity, L"colorId", kWhite)
            .Text(entity, L"align", L"HCENTER|VCENTER");
        Box(entity, left, top, right, bottom);
        return entity;
    }
    // The entity takes the screen's interface colour.
    sb::Object Tinted(const sb::Object& entity)
    {
        m_File.Int(entity, L"flags", kInterfaceColourFlag);
        return entity;
    }
    sb::Object Mutable(const wchar_t* name, float left, float top, float right, float bottom,
                       const wchar_t* style = kTitleStyle, const wchar_t* align = L"HCENTER|VCENTER")
    {
        const sb::Object entity = Entity(L"MUTABLETEXT", name);
        m_File.Text(entity, L"font", style).Text(entity, L"colorId", kWhite).Text(entity, L"align", align);
        Box(entity, left, top, right, bottom);
        return entity;
    }
    // A fill of the box; inset from the area's edges with anchorRight.
    sb::Object FillBox(const wchar_t* name, const wchar_t* colour, float left, float top, float right, float bottom,
                       bool anchorRight = false, bool hidden = false)
    {
        const sb::Object fill = Entity(L"FILLRECT", name);
        m_File.Text(fill, L"colorId", colour);
        Box(fill, left, top, right, bottom, anchorRight);
        if (hidden)
            m_File.Int(fill, L"isVisible", 0);
        return fill;
    }
    sb::Object HelperBox(const wchar_t* name, float left, float top, float right, float bottom)
    {
        const sb::Object entity = Entity(L"HELPERRECT", name);
        Box(entity, left, top, right, bottom);
        return entity;
    }
    sb::Object Hidden(const sb::Object& entity)
    {
        m_File.Int(entity, L"isVisible", 0);
        return entity;
    }
    sb::Object Sub(const wchar_t* name, const wchar_t* layout, float left, float top, float right, float bottom,
                   bool anchorRight = false)
    {
        const sb::Object entity = Entity(L"SUBLAYOUT", name);
        m_File.Text(entity, L"layout", layout);
        Box(entity, left, top, right, bottom, anchorRight);
        return entity;
    }
    sb::Object Layout(const wchar_t* id, const std::vector<sb::Object>& entities)
    {
        const sb::Object layout = m_File.Record();
        m_File.Text(layout, L"layoutId", id).List(layout, L"entities", entities);
        return layout;
    }
    sb::Object Colour(const wchar_t* id, uint32_t argb)
    {
        const sb::Object colour = m_File.Record();
        m_File.Text(colour, L"colorId", id).Int(colour, L"argb", static_cast<int32_t>(argb));
        return colour;
    }

private:
    LayoutFile& m_File;
};

// The parts the menu screens share. The interface colours of the two
// career sides and the rest the screens look up by id.
struct NamedColour {
    const wchar_t* id;
    uint32_t argb;
};
const NamedColour kInterfaceColours[] = {
    {L"COP_BLUE", 0xFF2F6FE0u},  {L"RACER_ORANGE", 0xFFF08020u}, {L"HUD_YELLOW", 0xFFFFD21Eu},
    {L"UI_GREEN", 0xFF3CC850u},  {L"UI_RED", 0xFFE0302Au},       {L"DUELNET_STEEL", 0xFF7890A0u},
};
const wchar_t kSmallTitleStyle[] = L"SAMPLE_UI_TITLE_SMALL";
const wchar_t kTitleBarColour[] = L"SAMPLE_UI_TITLE_BAR";
// The images of the shared parts, 48 x 48 each, in a row under the
// screens' own.
const char* const kPartImages[] = {"ui_icon_home", "ui_icon_back", "ui_icon_car", "ui_disc", "ui_disc_logo"};
constexpr int kPartImageSize = 48;
constexpr int kPartRowY = 2 * (96 + 4);

// A button layout of the white kind (UI_BUTTON and its friends' twin):
// the ring that swells out under everything, the glow, the frame in the
// interface colour, the fill inside it, a ring along the bottom; names as
// the layout button looks them up.
sb::Object WhiteButton(Writer& w, const wchar_t* id, const std::vector<sb::Object>& extra)
{
    std::vector<sb::Object> parts = {
        w.FillAt(L"BTN_WHITE_RING2", kWhite, 0, 0, 0, 0, 0, 0, 1, 1, kInterfaceColourFlag),
        w.FillAt(L"BTN_WHITE_GLOW", L"HUD_YELLOW", -6, -6, 0, 0, 6, 6, 1, 1, 0),
        w.FillAt(L"BTN_WHITE", kWhite, 0, 0, 0, 0, 0, 0, 1, 1, kInterfaceColourFlag),
        w.FillAt(L"BTN_WHITE_FILL", kWhite, 4, 4, 0, 0, -4, -4, 1, 1, 0),
        w.FillAt(L"BTN_WHITE_RING", kWhite, 4, -10, 0, 1, -4, -4, 1, 1, kInterfaceColourFlag),
    };
    parts.insert(parts.end(), extra.begin(), extra.end());
    return w.Layout(id, parts);
}

// A back bar over the whole view: its line along the bottom left and its
// buttons, each an icon, left to right.
sb::Object BackBar(Writer& w, const wchar_t* id, const std::vector<std::pair<const wchar_t*, const char*>>& buttons)
{
    std::vector<sb::Object> parts = {
        w.FillAt(L"LINE", kWhite, 0, 664, 0, 0, 24.0f + 88.0f * buttons.size(), 668, 0, 0, kInterfaceColourFlag)};
    float x = 24.0f;
    for (const auto& button : buttons) {
        parts.push_back(w.Flagged(w.Image(button.second, kPartImageSize, x, 684, button.first), kInterfaceColourFlag));
        x += 88.0f;
    }
    return w.Layout(id, parts);
}

// A title bar over the whole view, at the top right (flipped: top left),
// with the title's text and its smaller form for long titles.
sb::Object TitleBar(Writer& w, const wchar_t* id, bool flipped)
{
    const float left = flipped ? 0.0f : 560.0f;
    // The bar keeps its own dark colour, so the white title reads on it.
    return w.Layout(id, {w.FillAt(L"BAR", kTitleBarColour, left, 24, 0, 0, left + 464, 80, 0, 0, 0),
                         w.Text(L"UI_TITLE", kTitleStyle, left + 16, 24, left + 448, 80, L"HCENTER|VCENTER"),
                         w.Text(L"UI_TITLE_SMALL", kSmallTitleStyle, left + 16, 24, left + 448, 80,
                                L"HCENTER|VCENTER")});
}

// The radial menu's button, as the layout button and the radial menu both
// name its parts (the rings the other way round from the white kind): the
// glow round it, the ring and the fill images of the menu's items, a frame
// and a ring along the bottom for a layout button on it.
void AddRadialButtonLayout(Writer& w, LayoutLists& lists)
{
    const RadialImages& images = GetSampleRadialImages();
    const auto IconBox = [&w](const wchar_t* name, const RadialImage& icon) {
        return w.ImageBox(name, icon.name, static_cast<float>(icon.width), static_cast<float>(icon.height), icon.x,
                          icon.y);
    };
    const float size = static_cast<float>(kRadialButtonSize);
    lists.layouts.push_back(w.Layout(
        L"UI_RADIAL_BUTTON",
        {w.Stretch(L"BTN_GLOW", images.glow.name, images.glow.x, images.glow.y, size - images.glow.x,
                   size - images.glow.y),
         w.Flagged(w.ImageBox(L"BTN_RADIAL_RING", images.ring.name, size, size, 0, 0), kInterfaceColourFlag),
         w.FillAt(L"BTN_RADIAL", kWhite, 0, 0, 0, 0, 0, 0, 1, 1, kInterfaceColourFlag),
         w.ImageBox(L"BTN_RADIAL_FILL", images.fill.name, size, size, 0, 0),
         w.FillAt(L"BTN_RADIAL_RING2", kWhite, 4, -10, 0, 1, -4, -4, 1, 1, kInterfaceColourFlag),
         // The main menu's item icons, the sample's six stars in its order.
         IconBox(L"ICON_CAREER", images.icons[0]),
         IconBox(L"ICON_QUICKRACE", images.icons[1]),
         IconBox(L"ICON_STATS", images.icons[2]),
         IconBox(L"ICON_OPTIONS", images.icons[3]),
         IconBox(L"ICON_HELP", images.icons[4]),
         IconBox(L"ICON_MULTIPLAYER", images.icons[5])}));
}

// The radial menu over the whole screen (SampleRadialMenu.h), and the
// icons of the widget page's six items, laid out in the button's box.
void AddRadialMenuLayouts(Writer& w, LayoutLists& lists)
{
    const RadialImages& images = GetSampleRadialImages();
    const auto image = [&w](const wchar_t* name, const RadialImage& picture) {
        return w.ImageBox(name, picture.name, static_cast<float>(picture.width), static_cast<float>(picture.height),
                          picture.x, picture.y);
    };
    // Under the centre button, clear of the list on its left and of its
    // glow as the text turns up towards it.
    const float labelLeft = kRadialCentreX - 104.0f;
    const float labelTop = kRadialCentreY + 0.5f * kRadialButtonSize + 20.0f;
    lists.layouts.push_back(
        w.Layout(L"UI_RADIAL_MENU",
                 {image(L"RADIAL_BG", images.backdrop), image(L"RADIAL_LINE3", images.lines[2]),
                  image(L"RADIAL_LINE2", images.lines[1]), image(L"RADIAL_LINE1", images.lines[0]),
                  w.Tinted(image(L"ARROW_GLOW1", images.glowUp)), w.Tinted(image(L"ARROW_GLOW2", images.glowDown)),
                  image(L"ARROW_UP", images.arrowUp), image(L"ARROW_DOWN", images.arrowDown),
                  w.Text(L"STRING_BTN_RADIAL", kRowStyle, labelLeft, labelTop, labelLeft + 160.0f, labelTop + 26.0f,
                         L"HCENTER|VCENTER"),
                  w.Point(L"POS_BTN_ROT_AXIS", kRadialAxisX, kRadialAxisY),
                  w.Point(L"POS_BTN_CNTR", kRadialCentreX, kRadialCentreY),
                  w.Point(L"POS_BTN_CNTR_NEXT", kRadialNextX, kRadialNextY)}));
    std::vector<sb::Object> icons;
    for (size_t k = 0; k < images.icons.size(); ++k) {
        const std::wstring name = L"ICON_" + std::to_wstring(k + 1);
        icons.push_back(image(name.c_str(), images.icons[k]));
    }
    lists.layouts.push_back(w.Layout(kRadialIconsLayout, icons));
}

void AddSharedParts(Writer& w, LayoutLists& lists)
{
    for (const NamedColour& colour : kInterfaceColours)
        lists.colours.push_back(w.Colour(colour.id, colour.argb));
    lists.colours.push_back(w.Colour(kTitleBarColour, 0xC0101820u));
    lists.layouts.push_back(WhiteButton(
        w, L"UI_BUTTON",
        {w.Flagged(w.Image(kButtonIcon, kButtonIconSize, 16.0f, 16.0f, L"ICON_NEXT"), kInterfaceColourFlag),
         w.Hidden(w.Flagged(w.Image(kSampleDialogOKIcon, kButtonIconSize, 16.0f, 16.0f, L"ICON_OK"),
                            kInterfaceColourFlag)),
         w.Hidden(w.Image(kSampleDialogOKGreenIcon, kButtonIconSize, 16.0f, 16.0f, L"ICON_OK_GREEN")),
         w.Mutable(L"LABEL", 72.0f, 0.0f, 208.0f, 80.0f)}));
    lists.layouts.push_back(WhiteButton(
        w, L"UI_BUTTON_DUELNET_FRIENDS",
        {w.Flagged(w.Image(kSampleFriendsIcon, kButtonIconSize, 80.0f, 16.0f, L"ICON_FRIENDS"), kInterfaceColourFlag)}));
    AddRadialButtonLayout(w, lists);
    lists.layouts.push_back(
        w.Layout(L"SR_BUTTON", {w.FillAt(L"BTN_RING", kWhite, 0, 0, 0, 0, 0, 0, 1, 1, kInterfaceColourFlag),
                                w.FillAt(L"BTN_OFF", kWhite, 0, 0, 0, 0, 0, 0, 1, 1, kInterfaceColourFlag),
                                w.FillAt(L"BTN_ON", kWhite, 4, 4, 0, 0, -4, -4, 1, 1, 0),
                                w.Flagged(w.Image(kSampleCancelIcon, kPartImageSize, 8, 8, L"ICON_CANCEL"),
                                          kInterfaceColourFlag)}));
    lists.layouts.push_back(BackBar(w, L"UI_BUTTON_BACK_HOME", {{L"BTN_HOME", "ui_icon_home"}, {L"BTN_BACK", "ui_icon_back"}}));
    lists.layouts.push_back(BackBar(w, L"UI_BUTTON_BACK", {{L"BTN_BACK", "ui_icon_back"}}));
    lists.layouts.push_back(BackBar(w, L"UI_BUTTON_BACK_CAR", {{L"BTN_CAR", "ui_icon_car"}, {L"BTN_BACK", "ui_icon_back"}}));
    lists.layouts.push_back(TitleBar(w, L"UI_TITLE", false));
    lists.layouts.push_back(TitleBar(w, L"UI_TITLE_FLIPPED", true));
    // The career discs behind the start countdown, each laid out in its
    // sub-layout's box: plate, face, ring (the cop's stars a sub-layout of
    // their own, the racer's numbers an image), emblem on top.
    lists.layouts.push_back(w.Layout(L"DISC_STARS_HUD", {w.Flagged(w.Image("ui_disc", 24, 0, 0, L"STAR"), kInterfaceColourFlag)}));
    lists.layouts.push_back(w.Layout(
        L"DISC_COP", {w.Image("ui_disc", 128, 0, 0, L"UI_DISC_BG_HUD"),
                      w.Flagged(w.Image("ui_disc", 112, 8, 8, L"DISC_BG"), kInterfaceColourFlag),
                      w.Sub(L"DISC_STARS_HUD", L"DISC_STARS_HUD", 52, 4, 76, 28),
                      w.Image(kSampleCopEmblemIcon, 48, 40, 40, L"DISC_LOGO")}));
    lists.layouts.push_back(w.Layout(
        L"DISC_RACER", {w.Image("ui_disc", 128, 0, 0, L"UI_DISC_BG_HUD"),
                        w.Flagged(w.Image("ui_disc", 112, 8, 8, L"DISC_BG"), kInterfaceColourFlag),
                        w.Image("ui_disc", 96, 16, 16, L"DISC_NUMBERS"),
                        w.Image(kSampleRacerEmblemIcon, 48, 40, 40, L"DISC_LOGO")}));
}

Canvas Solid(const std::string& name, int size)
{
    const qx::Color colour = SampleUIImageColour(name);
    Canvas canvas(size, size, ClearColour(colour));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            canvas.Blend(x, y, colour, 1.0f);
    return canvas;
}

PackPicture Picture(const char* name, int size, int x, int y)
{
    return {{name, 0, size, size, 1, {0, 0, size, size}, {x, y, size, size}}, Solid(name, size)};
}

// A button face of the widgets: its back, the three highlight fills
// (hidden until pressed) and the coloured mark that the button recolours.
sb::Object ButtonFace(Writer& writer, const wchar_t* id, const wchar_t* mark, float inset, float insetY)
{
    return writer.Layout(id, {writer.Fill(L"BACK", kButtonColour),
                              writer.FillBox(L"BTN_FILL_L", kWidgetFillColour, 0, 0, 6, 0, false, true),
                              writer.FillBox(L"BTN_FILL_M", kWidgetFillColour, 6, 0, -6, 0, true, true),
                              writer.FillBox(L"BTN_FILL_R", kWidgetFillColour, -6, 0, 0, 0, true, true),
                              writer.FillBox(mark, kArrowColour, inset, insetY, -inset, -insetY, true)});
}

void AddWidgetLayouts(Writer& writer, LayoutFile& file, LayoutLists& lists)
{
    const sb::Object font = file.Record();
    file.Text(font, L"fileName", Wide(kSampleRegularFontFile).c_str()).Float(font, L"size", 20.0f);
    const int fontIndex = static_cast<int>(lists.fonts.size());
    lists.fonts.push_back(font);
    const sb::Object style = file.Record();
    file.Text(style, L"descriptionId", kRowStyle)
        .Int(style, L"fontIndex", fontIndex)
        .Int(style, L"fallbackFontIndex", -1)
        .Int(style, L"argb", static_cast<int32_t>(0xFFFFFFFFu));
    lists.styles.push_back(style);
    lists.colours.push_back(writer.Colour(kButtonColour, 0xFF2060C0u));
    lists.colours.push_back(writer.Colour(kWidgetBackColour, 0xFF10202Cu));
    lists.colours.push_back(writer.Colour(kWidgetFillColour, 0xFF60C0E0u));
    lists.colours.push_back(writer.Colour(kArrowColour, 0xFFF0F0F0u));
    lists.colours.push_back(writer.Colour(kBarColour, 0xFF40C060u));
    lists.colours.push_back(writer.Colour(kRowColour, 0xFF304858u));

    // The arrow box: arrows (112..168) and (432..488), the text between,
    // the swipe area over all three, y 220..276.
    lists.layouts.push_back(ButtonFace(writer, kArrowLeftLayout, L"ARROW_LEFT_B", 20, 16));
    lists.layouts.push_back(ButtonFace(writer, kArrowRightLayout, L"ARROW_RIGHT_B", 20, 16));
    lists.layouts.push_back(writer.Layout(
        kArrowBoxLayout, {writer.FillBox(L"BACK", kWidgetBackColour, 112, 220, 488, 276),
                          writer.Sub(L"BTN_LEFT", kArrowLeftLayout, 112, 220, 168, 276),
                          writer.Mutable(L"TEXT_LEFT_RIGHT", 168, 220, 432, 276),
                          writer.Sub(L"BTN_RIGHT", kArrowRightLayout, 432, 220, 488, 276),
                          writer.HelperBox(L"BTN_SWIPE", 112, 220, 488, 276)}));

    // The slider box: minus (504..560), the bar (568..712, y 228..268),
    // plus (720..776); clear of the radial menu on the right.
    lists.layouts.push_back(ButtonFace(writer, kStepMinusLayout, L"MINUS", 14, 24));
    lists.layouts.push_back(ButtonFace(writer, kStepPlusLayout, L"PLUS", 14, 14));
    lists.layouts.push_back(writer.Layout(kBarLayout, {writer.Fill(L"BAR", kBarColour)}));
    lists.layouts.push_back(writer.Layout(
        kSliderBoxLayout, {writer.FillBox(L"BAR_BACK", kWidgetBackColour, 568, 228, 712, 268),
                           writer.Sub(L"BTN_MINUS", kStepMinusLayout, 504, 220, 560, 276),
                           writer.Sub(L"BAR_FILL", kBarLayout, 568, 228, 712, 268),
                           writer.Sub(L"BTN_PLUS", kStepPlusLayout, 720, 220, 776, 276)}));

    // A two-way toggle: two halves with a label each.
    lists.layouts.push_back(writer.Layout(
        kToggleHalfLayout, {writer.Fill(L"BACK", kButtonColour),
                            writer.FillBox(L"BTN_FILL_L", kWidgetFillColour, 0, 0, 6, 0, false, true),
                            writer.FillBox(L"BTN_FILL_M", kWidgetFillColour, 6, 0, -6, 0, true, true),
                            writer.FillBox(L"BTN_FILL_R", kWidgetFillColour, -6, 0, 0, 0, true, true),
                            writer.Mutable(L"LABEL", 0, 0, 120, 48, kRowStyle)}));
    lists.layouts.push_back(writer.Layout(
        kToggleLayout, {writer.Sub(L"UI_BUTTON_ROUNDED_ANGLE_LARGE_L", kToggleHalfLayout, 0, 0, 120, 48),
                        writer.Sub(L"UI_BUTTON_ROUNDED_ANGLE_LARGE_R", kToggleHalfLayout, 120, 0, 240, 48)}));

    // The list: its view (112..692, 512..616) and its first row, 36 high,
    // hidden (the list draws copies of it).
    lists.layouts.push_back(writer.Layout(
        kListRowLayout, {writer.FillBox(L"BACK", kRowColour, 0, 0, 0, -3, true),
                         writer.Mutable(L"POS", 8, 0, 64, 33, kRowStyle),
                         writer.Mutable(L"NAME", 72, 0, 400, 33, kRowStyle, L"LEFT|VCENTER"),
                         writer.Mutable(L"TIME", 410, 0, 572, 33, kRowStyle)}));
    lists.layouts.push_back(writer.Layout(
        kListLayout, {writer.FillBox(L"BACK", kWidgetBackColour, 112, 512, 692, 616),
                      writer.HelperBox(L"LIST_CLIP", 112, 512, 692, 616),
                      writer.Hidden(writer.Sub(L"UI_LIST_BUTTON_1", kListRowLayout, 112, 512, 692, 548))}));
}

// The shared parts' images, a row under the screens' own.
std::vector<PackPicture> MakePartPictures()
{
    std::vector<PackPicture> pictures;
    int x = 0;
    for (const char* name : kPartImages) {
        pictures.push_back(Picture(name, kPartImageSize, x, kPartRowY));
        x += kPartImageSize + kGutter;
    }
    return pictures;
}

}  // namespace

qx::Color SampleUIImageColour(const std::string& name)
{
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return qx::Color(static_cast<uint8_t>(hash), static_cast<uint8_t>(hash >> 8), static_cast<uint8_t>(hash >> 16),
                     255);
}

PackPicture MakeSampleUIPicture(const char* name, int size, int x, int y)
{
    return Picture(name, size, x, y);
}

void AddSampleUILayouts(LayoutFile& file, LayoutLists& lists)
{
    Writer writer(file);
    const sb::Object font = file.Record();
    file.Text(font, L"fileName", Wide(kSampleBoldFontFile).c_str()).Float(font, L"size", 28.0f);
    const int fontIndex = static_cast<int>(lists.fonts.size());
    lists.fonts.push_back(font);
    const sb::Object style = file.Record();
    file.Text(style, L"descriptionId", kTitleStyle)
        .Int(style, L"fontIndex", fontIndex)
        .Int(style, L"fallbackFontIndex", -1)
        .Int(style, L"argb", static_cast<int32_t>(0xFFFFFFFFu))
        .Text(style, L"caseTransform", L"UPPERCASE");
    lists.styles.push_back(style);
    const sb::Object smallFont = file.Record();
    file.Text(smallFont, L"fileName", Wide(kSampleBoldFontFile).c_str()).Float(smallFont, L"size", 20.0f);
    lists.fonts.push_back(smallFont);
    const sb::Object smallStyle = file.Record();
    file.Text(smallStyle, L"descriptionId", kSmallTitleStyle)
        .Int(smallStyle, L"fontIndex", fontIndex + 1)
        .Int(smallStyle, L"fallbackFontIndex", -1)
        .Int(smallStyle, L"argb", static_cast<int32_t>(0xFFFFFFFFu))
        .Text(smallStyle, L"caseTransform", L"UPPERCASE");
    lists.styles.push_back(smallStyle);
    lists.colours.push_back(writer.Colour(kBackdropColour, 0xA0000000u));
    const sb::Object label = file.Record();
    file.Text(label, L"descriptionId", kLabelStyle)
        .Int(label, L"fontIndex", fontIndex)
        .Int(label, L"fallbackFontIndex", -1)
        .Int(label, L"argb", static_cast<int32_t>(0xFFFFFFFFu));
    lists.styles.push_back(label);
    lists.colours.push_back(writer.Colour(kBarTrackColour, 0xFF303030u));
    lists.colours.push_back(writer.Colour(kWhite, 0xFFFFFFFFu));
    lists.colours.push_back(writer.Colour(kShellColour, 0x00000000u));
    for (const wchar_t* shell : kMenuShells) {
        // The event screens have layouts of their own (SampleEventSelect.h).
        if (std::find_if(std::begin(kSampleEventSelectLayouts), std::end(kSampleEventSelectLayouts),
                         [shell](const wchar_t* own) { return std::wcscmp(own, shell) == 0; }) !=
            std::end(kSampleEventSelectLayouts))
            continue;
        // So have the two-player screens (SampleMultiplayer.h).
        if (std::find_if(std::begin(kSampleMultiplayerLayouts), std::end(kSampleMultiplayerLayouts),
                         [shell](const wchar_t* own) { return std::wcscmp(own, shell) == 0; }) !=
            std::end(kSampleMultiplayerLayouts))
            continue;
        lists.layouts.push_back(writer.Layout(shell, {writer.Fill(L"BACK", kShellColour)}));
    }

    AddSharedParts(writer, lists);
    AddSampleCarSelectLayouts(file, lists);
    AddWidgetLayouts(writer, file, lists);
    AddRadialMenuLayouts(writer, lists);
    for (const auto& button : kTextButtons)
        lists.layouts.push_back(writer.Layout(button.layout, {writer.Tinted(writer.Fill(L"BACK", kButtonColour)),
                                                              writer.Label(L"LABEL", button.stringId, 0.0f, 0.0f,
                                                                           208.0f, 80.0f)}));
    lists.layouts.push_back(writer.Layout(kDialogButtonLayout, {writer.Tinted(writer.Fill(L"BACK", kButtonColour)),
                                                                writer.Label(L"LABEL", kDialogButtonString, 0.0f,
                                                                             0.0f, 208.0f, 64.0f)}));
    lists.layouts.push_back(writer.Layout(kScreenBarLayout, {writer.Tinted(writer.Fill(L"FILL", kButtonColour))}));
    for (const Screen& screen : kScreens) {
        for (const Panel* panel : {&screen.a, &screen.b}) {
            lists.colours.push_back(writer.Colour(panel->colour, panel->argb));
            lists.layouts.push_back(writer.Layout(panel->layout, {writer.Fill(L"BACK", panel->colour),
                                                                  writer.Image(panel->icon, kBadgeSize, 24.0f, 24.0f),
                                                                  writer.Mutable(L"TITLE", 144.0f, 24.0f, 808.0f, 120.0f)}));
        }
        const sb::Object track = writer.Entity(L"FILLRECT", L"BAR_TRACK");
        file.Text(track, L"colorId", kBarTrackColour);
        writer.Box(track, 96, 24, 496, 72);
        // Along the bottom: the bounty (clear of the back bar's line), the
        // bar's and the language's buttons, NEXT.
        std::vector<sb::Object> entities = {writer.Fill(L"BACKDROP", kBackdropColour),
                                            writer.Sub(L"PANEL_A", screen.a.layout, 96, 96, 928, 336),
                                            writer.Sub(L"PANEL_B", screen.b.layout, 96, 384, 928, 624),
                                            writer.Sub(L"BTN_NEXT", kButtonLayout, 784, 664, 992, 744),
                                            track,
                                            writer.Sub(L"BAR", kScreenBarLayout, 96, 24, 496, 72),
                                            writer.Mutable(L"BOUNTY", 120, 664, 344, 744)};
        for (const auto& button : kTextButtons)
            entities.push_back(writer.Sub(button.entity, button.layout, button.left, 664, button.right, 744));
        // The second screen is the widget page, with the shared parts
        // over it: a back bar and a title, both over the whole view.
        if (!screen.withBackBar)
            entities.push_back(writer.Sub(kDialogButton, kDialogButtonLayout, 784, 16, 992, 80));
        if (screen.withBackBar) {
            entities.push_back(writer.Sub(L"ARROW_BOX", kArrowBoxLayout, 0, 0, 0, 0, true));
            entities.push_back(writer.Sub(L"SLIDER_BOX", kSliderBoxLayout, 0, 0, 0, 0, true));
            entities.push_back(writer.Sub(L"LIST", kListLayout, 0, 0, 0, 0, true));
            entities.push_back(writer.Sub(L"UI_BUTTON_BACK", L"UI_BUTTON_BACK", 0, 0, 1024, 768));
            entities.push_back(writer.Sub(L"UI_TITLE", L"UI_TITLE", 0, 0, 1024, 768));
        }
        lists.layouts.push_back(writer.Layout(screen.layout, entities));
    }
}

std::string MakeSampleMenuPack(const std::string& name)
{
    const std::string image = "menu_" + name;
    // The main menu's pack holds the shared parts too, the marker beside
    // the button icon and, a row under it, the dialogs' button icons; it and
    // the in-game pack hold the radial menu's pictures under them.
    if (image == "menu_main_menu" || image == "menu_in_game") {
        std::vector<PackPicture> pictures;
        if (image == "menu_main_menu") {
            pictures = MakePartPictures();
            pictures.push_back(Picture(kButtonIcon, kButtonIconSize, 0, 0));
            pictures.push_back(Picture(image.c_str(), kMarkerSize, kButtonIconSize + kGutter, 0));
            pictures.push_back(Picture(kSampleDialogOKIcon, kButtonIconSize, 0, kButtonIconSize + kGutter));
            pictures.push_back(Picture(kSampleDialogOKGreenIcon, kButtonIconSize, kButtonIconSize + kGutter,
                                       kButtonIconSize + kGutter));
            // The ranks' insignias, in a band right of the icons.
            for (PackPicture& insignia : MakeSampleInsigniaPictures())
                pictures.push_back(std::move(insignia));
            // The career statistics' achievement pictures, top right.
            const std::vector<PackPicture> achievements = MakeSampleCareerStatsPictures(kRadialPageSize, pictures);
            if (achievements.empty())
                return std::string();
            pictures.insert(pictures.end(), achievements.begin(), achievements.end());
        } else {
            pictures.push_back(Picture(image.c_str(), kMarkerSize, 0, 0));
        }
        const std::vector<PackPicture> radial = MakeSampleRadialPictures(kRadialPicturesTop);
        if (radial.empty())
            return std::string();
        pictures.insert(pictures.end(), radial.begin(), radial.end());
        // The HUD's gadget buttons, health arc and spike strip guide, and
        // the tutorial overlay's gestures, in bands of their own.
        if (image == "menu_in_game") {
            for (PackPicture& gadget : MakeSampleHUDGadgetPictures())
                pictures.push_back(std::move(gadget));
            for (PackPicture& tutorial : MakeSampleHUDTutorialPictures())
                pictures.push_back(std::move(tutorial));
        }
        if (image == "menu_in_game")
            for (PackPicture& mode : MakeSampleHUDModePictures())
                pictures.push_back(std::move(mode));
        // The chase modes' straight health bar, in the bottom right corner.
        if (image == "menu_in_game")
            for (PackPicture& bar : MakeSampleHUDChasePictures(kInGamePageSize))
                pictures.push_back(std::move(bar));
        // The race HUD's pictures where the others leave the page free: the
        // in-game page is twice the size, for the HUD's.
        if (image == "menu_in_game") {
            const std::vector<PackPicture> hud = MakeSampleHUDPictures(kInGamePageSize, pictures);
            if (hud.empty())
                return std::string();
            pictures.insert(pictures.end(), hud.begin(), hud.end());
            // The car markers where all of those leave the page free.
            const std::vector<PackPicture> markers = MakeSampleCarMarkerPictures(kInGamePageSize, pictures);
            if (markers.empty())
                return std::string();
            pictures.insert(pictures.end(), markers.begin(), markers.end());
            // The career results' rank insignias (SampleCareerResults.h).
            const std::vector<PackPicture> insignias = MakeSampleResultsInsigniaPictures(kInGamePageSize, pictures);
            if (insignias.empty())
                return std::string();
            pictures.insert(pictures.end(), insignias.begin(), insignias.end());
            // The career results' achievements (SampleCareerStats.h).
            const std::vector<PackPicture> achievements = MakeSampleInGameAchievementPictures(kInGamePageSize, pictures);
            if (achievements.empty())
                return std::string();
            pictures.insert(pictures.end(), achievements.begin(), achievements.end());
            // The labelled buttons' icons.
            const std::vector<PackPicture> icons = MakeSampleButtonIconPictures(kInGamePageSize, pictures);
            pictures.insert(pictures.end(), icons.begin(), icons.end());
            return MakeTexturePackFile(kInGamePageSize, pictures);
        }
        const std::vector<PackPicture> icons = MakeSampleButtonIconPictures(kRadialPageSize, pictures);
        pictures.insert(pictures.end(), icons.begin(), icons.end());
        return MakeTexturePackFile(kRadialPageSize, pictures);
    }
    if (image == "menu_dialog")
        return MakeSampleDialogPack(image);
    return MakeTexturePackFile(kMarkerPageSize, {Picture(image.c_str(), kMarkerSize, 0, 0)});
}

std::vector<std::string> GetSampleMenuPackNames()
{
    return std::vector<std::string>(kMenuPacks, kMenuPacks + sizeof(kMenuPacks) / sizeof(kMenuPacks[0]));
}

std::string MakeSampleUIPack()
{
    std::vector<PackPicture> pictures;
    int slot = 0;
    for (const Screen& screen : kScreens) {
        for (const Panel* panel : {&screen.a, &screen.b}) {
            const int x = (slot % 2) * (kBadgeSize + kGutter);
            const int y = (slot / 2) * (kBadgeSize + kGutter);
            pictures.push_back(Picture(panel->icon, kBadgeSize, x, y));
            ++slot;
        }
    }
    pictures.push_back(Picture(kButtonIcon, kButtonIconSize, 2 * (kBadgeSize + kGutter), 0));
    // The dialogs' icons on the shared button, under the screens'.
    pictures.push_back(
        Picture(kSampleDialogOKIcon, kButtonIconSize, 2 * (kBadgeSize + kGutter), kButtonIconSize + kGutter));
    pictures.push_back(
        Picture(kSampleDialogOKGreenIcon, kButtonIconSize, 2 * (kBadgeSize + kGutter), 2 * (kButtonIconSize + kGutter)));
    for (const PackPicture& part : MakePartPictures())
        pictures.push_back(part);
    return MakeTexturePackFile(kPageSize, pictures);
}

}  // namespace samplecontent

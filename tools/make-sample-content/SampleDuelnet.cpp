/*
 * Builds the layouts of six online screens, the strings they show and a script that opens the
 * login screen and types into it. AddSampleDuelnetLayouts first has AddDuelnetParts add the shared
 * colours, buttons, page bars and row templates. It then gathers each screen's records in a vector
 * that Common starts and AddHub and AddList extend where needed, and appends the finished layout
 * to the lists. Screens refer to shared parts by layout id text, so a renamed id must change at
 * each place that names it. The script depends on the login layout in the same way, through the
 * names of its fields.
 */
#include "SampleDuelnet.h"

#include <cwchar>
#include <string>

#include "DatabaseBytes.h"
#include "LayoutRecords.h"

namespace samplecontent {

const char kSampleFriendsLoginScriptPath[] = "scripts/friends_login.script";

namespace {

using layoutrecords::Box;
using layoutrecords::Caption;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

// These first four ids are only referred to here; the four colours from kDnBack to kDnClear are
// the ones AddDuelnetParts adds.
const wchar_t kDnWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kDnPanel[] = L"SAMPLE_RESULTS_PANEL";
const wchar_t kDnLabelStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kDnRowStyle[] = L"SAMPLE_UI_ROW";
const wchar_t kDnBack[] = L"SAMPLE_DUELNET_BACK";
const wchar_t kDnField[] = L"SAMPLE_DUELNET_FIELD";
const wchar_t kDnDark[] = L"SAMPLE_DUELNET_DARK";
const wchar_t kDnClear[] = L"SAMPLE_DUELNET_CLEAR";
const wchar_t kDnBackgroundLayout[] = L"SAMPLE_DUELNET_BG";
// The id has the same text as the colour kDnField, but one goes into the layouts list and the
// other into the colours list. Its template is 400 x 56, and the screens place it in boxes of just
// that size.
const wchar_t kDnFieldLayout[] = L"SAMPLE_DUELNET_FIELD";
const wchar_t kDnTextButtonLayout[] = L"SAMPLE_DUELNET_TEXT_BUTTON";
const wchar_t kDnTabLayout[] = L"SAMPLE_DUELNET_TAB";
const wchar_t kDnArrowsLayout[] = L"SAMPLE_DUELNET_ARROWS";
// The back bar in this pack's own rectangles (the shared one draws the
// menus' pack's icons).
const wchar_t kDnBackBarLayout[] = L"SAMPLE_DUELNET_BACK_BAR";
constexpr int32_t kDnInterfaceColourFlag = 1;

// The screens' shared parts over the whole view.
void AddDuelnetParts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(layoutrecords::Colour(file, kDnBack, 0xFF1C2228u));
    lists.colours.push_back(layoutrecords::Colour(file, kDnField, 0xFF404A54u));
    lists.colours.push_back(layoutrecords::Colour(file, kDnDark, 0xFF101418u));
    lists.colours.push_back(layoutrecords::Colour(file, kDnClear, 0x00000000u));
    lists.layouts.push_back(Layout(file, kDnBackgroundLayout, {Fill(file, L"BACK", kDnBack, {0, 0, 1024, 768}, 0)}));
    // A text field's place: the field draws itself over "TEXT".
    lists.layouts.push_back(Layout(file, kDnFieldLayout,
                                   {Fill(file, L"FRAME", kDnPanel, {0, 0, 400, 56}, kDnInterfaceColourFlag),
                                    Fill(file, L"BACK", kDnField, {2, 2, 398, 54}, 0),
                                    Fill(file, L"TEXT", kDnField, {12, 8, 388, 48}, 0)}));
    // The three fill pieces meet at x 8 and x 232 to cover the 240 width without a gap, so
    // widening one means moving its neighbour. The caption spans the middle piece only. The login
    // screen places this template in boxes of the same 240 x 60.
    lists.layouts.push_back(
        Layout(file, kDnTextButtonLayout,
               {Fill(file, L"BACK", kDnField, {0, 0, 240, 60}, 0),
                Fill(file, L"BTN_FILL_L", kDnPanel, {0, 0, 8, 60}, kDnInterfaceColourFlag),
                Fill(file, L"BTN_FILL_M", kDnPanel, {8, 0, 232, 60}, kDnInterfaceColourFlag),
                Fill(file, L"BTN_FILL_R", kDnPanel, {232, 0, 240, 60}, kDnInterfaceColourFlag),
                Caption(file, L"BTN_TEXT", nullptr, kDnRowStyle, kDnWhite, L"HCENTER|VCENTER", {8, 0, 232, 60})}));
    // One tab button with the three icons; the screens show the one of
    // the button's own name.
    lists.layouts.push_back(Layout(file, kDnTabLayout,
                                   {Fill(file, L"BTN_WHITE_FILL", kDnDark, {0, 0, 112, 64}, 0),
                                    Fill(file, L"BTN_WHITE_GLOW", L"HUD_YELLOW", {0, 60, 112, 64}, 0),
                                    Fill(file, L"ICON_DUELNET_RECOMMENDS", kDnWhite, {40, 16, 72, 48}, 0),
                                    Fill(file, L"ICON_DUELNET_FRIENDS", kDnWhite, {36, 20, 76, 44}, 0),
                                    Fill(file, L"ICON_DUELNET_TIMEBOARDS", kDnWhite, {44, 12, 68, 52}, 0)}));
    // The three tabs share one layout at a step of 120 (x 24, 144 and 264), which leaves 8 between
    // tabs 112 wide; the line starts 4 below them. The icons in that layout all lie around its
    // centre (56, 32) and overlap, so a screen has to hide the two that are not its button's.
    lists.layouts.push_back(Layout(file, L"UI_BUTTON_DUELNET",
                                   {Fill(file, L"LINE", kDnWhite, {0, 164, 400, 168}, kDnInterfaceColourFlag),
                                    Sub(file, L"BTN_DUELNET_RECOMMENDS", kDnTabLayout, {24, 96, 136, 160}),
                                    Sub(file, L"BTN_DUELNET_FRIENDS", kDnTabLayout, {144, 96, 256, 160}),
                                    Sub(file, L"BTN_DUELNET_TIMEBOARDS", kDnTabLayout, {264, 96, 376, 160})}));
    // The selectors' arrows are buttons of their own, each its arrow.
    lists.layouts.push_back(Layout(
        file, L"SAMPLE_DUELNET_ARROW_LEFT",
        {Fill(file, L"ARROW_LEFT_B", kDnWhite, {0, 0, 32, 32}, kDnInterfaceColourFlag)}));
    lists.layouts.push_back(Layout(
        file, L"SAMPLE_DUELNET_ARROW_RIGHT",
        {Fill(file, L"ARROW_RIGHT_B", kDnWhite, {0, 0, 32, 32}, kDnInterfaceColourFlag)}));
    // The arrows sit 8 in from either end and the caption runs from 48 to 272, 8 clear of both.
    // BTN_SWIPE lies under the whole selector, arrows included.
    lists.layouts.push_back(Layout(file, kDnArrowsLayout,
                                   {Fill(file, L"BTN_SWIPE", kDnField, {0, 0, 320, 56}, 0),
                                    Sub(file, L"BTN_LEFT", L"SAMPLE_DUELNET_ARROW_LEFT", {8, 12, 40, 44}),
                                    Sub(file, L"BTN_RIGHT", L"SAMPLE_DUELNET_ARROW_RIGHT", {280, 12, 312, 44}),
                                    Caption(file, L"TEXT_LEFT_RIGHT", nullptr, kDnRowStyle, kDnWhite,
                                            L"HCENTER|VCENTER", {48, 0, 272, 56})}));
    // The page bars: a line along the bottom and their buttons, left or
    // right.
    struct Bar {
        // Serves as the layout id, and for the bars that a screen places under their own name as
        // the entity name too.
        const wchar_t* id;
        // True puts the bar against the right edge of the 1024 wide view, false against the left,
        // so that a screen can carry one of each.
        bool right;
        // Entity names in order from left to right, on right-hand bars as well.
        std::vector<const wchar_t*> buttons;
    };
    const Bar bars[] = {
        {kDnBackBarLayout, false, {L"BTN_BACK"}},
        {L"UI_BUTTON_BACK_QUIT", false, {L"BTN_BACK", L"BTN_QUIT"}},
        {L"UI_BUTTON_OK", true, {L"BTN_OK"}},
        {L"UI_BUTTON_ADD", true, {L"BTN_ADD"}},
        {L"UI_BUTTON_OK_CAR_SELECT", true, {L"BTN_CAR", L"BTN_OK"}},
        {L"UI_BUTTON_DUELNET_RESTART", true, {L"BTN_RESTART", L"BTN_OK"}},
    };
    for (const Bar& bar : bars) {
        // A margin of 24, then 88 a button: 64 for the button and 24 for the gap after it. One
        // button makes 112, two make 200.
        const float length = 24.0f + 88.0f * static_cast<float>(bar.buttons.size());
        // The line is as long as its buttons need and touches the screen's edge: for two buttons
        // on the right it runs from 824 to 1024.
        std::vector<sb::Object> parts = {Fill(file, L"LINE", kDnWhite,
                                              {bar.right ? 1024 - length : 0, 664, bar.right ? 1024 : length, 668},
                                              kDnInterfaceColourFlag)};
        // The first button starts 24 in from the line's left end on either side. For two buttons
        // on the right that is 1024 - 200 + 24 = 848, the next is at 936 and ends at 1000, which
        // leaves 24 to the edge.
        float x = bar.right ? 1024.0f - length + 24.0f : 24.0f;
        for (const wchar_t* button : bar.buttons) {
            // The button is a plain rectangle that carries the button's name, 16 below the line
            // and 20 above the bottom of the 768 high view.
            parts.push_back(Fill(file, button, kDnWhite, {x, 684, x + 64, 748}, kDnInterfaceColourFlag));
            x += 88.0f;
        }
        lists.layouts.push_back(Layout(file, bar.id, parts));
    }
    // The list rows, one template a row kind.
    // A story row: its headline and its comparison over their fields.
    lists.layouts.push_back(Layout(file, L"SAMPLE_DUELNET_ROW_STORY",
                                   {Fill(file, L"PLAYER_BG", kDnField, {0, 0, 560, 40}, 0),
                                    Fill(file, L"CAR_BG", kDnField, {0, 44, 560, 76}, 0),
                                    Caption(file, L"PLAYER", nullptr, kDnRowStyle, kDnWhite, L"LEFT|VCENTER",
                                            {8, 0, 560, 40}),
                                    Caption(file, L"CAR", nullptr, kDnRowStyle, kDnWhite, L"LEFT|VCENTER",
                                            {8, 44, 560, 76})}));
    // A wall row: the texts the wall fills over their fields.
    lists.layouts.push_back(Layout(file, L"SAMPLE_DUELNET_ROW_WALL",
                                   {Fill(file, L"PLAYER_BG", kDnField, {0, 0, 240, 36}, 0),
                                    Fill(file, L"CAR_BG", kDnField, {0, 40, 240, 76}, 0),
                                    Fill(file, L"TIME_BG", kDnField, {260, 0, 440, 36}, 0),
                                    Fill(file, L"ATTEMPTS_BG", kDnField, {260, 40, 440, 76}, 0),
                                    Fill(file, L"POSITION_BG", kDnField, {460, 0, 560, 76}, 0),
                                    Caption(file, L"PLAYER", nullptr, kDnRowStyle, kDnWhite, L"LEFT|VCENTER",
                                            {8, 0, 240, 36}),
                                    Caption(file, L"CAR", nullptr, kDnRowStyle, kDnWhite, L"LEFT|VCENTER",
                                            {8, 40, 240, 76}),
                                    Caption(file, L"TIME", nullptr, kDnRowStyle, kDnWhite, L"LEFT|VCENTER",
                                            {268, 0, 440, 36}),
                                    Caption(file, L"ATTEMPTS", nullptr, kDnRowStyle, kDnWhite, L"LEFT|VCENTER",
                                            {268, 40, 440, 76}),
                                    Caption(file, L"POSITION", nullptr, kDnRowStyle, kDnWhite, L"HCENTER|VCENTER",
                                            {460, 0, 560, 76})}));
    // A friend row: the persona and the ranks over their fields, the accept
    // and decline buttons (sub-layouts, so that a friend's accept can be
    // hidden).
    lists.layouts.push_back(
        Layout(file, L"SAMPLE_DUELNET_ROW_ACCEPT", {Fill(file, L"BTN_FILL", L"UI_GREEN", {0, 0, 60, 60}, 0)}));
    lists.layouts.push_back(
        Layout(file, L"SAMPLE_DUELNET_ROW_DECLINE", {Fill(file, L"BTN_FILL", L"UI_RED", {0, 0, 60, 60}, 0)}));
    // As in the other row templates, the parts stay within 560 x 76, the box AddList gives a row.
    // The two 60 x 60 buttons are centred on the row's height at y 38 and start 20 to the right of
    // the fields, so a longer field would run under the accept button.
    lists.layouts.push_back(Layout(file, L"SAMPLE_DUELNET_ROW_FRIEND",
                                   {Fill(file, L"PLAYER_BG", kDnField, {0, 0, 400, 36}, 0),
                                    Fill(file, L"RANK_BG", kDnField, {0, 40, 400, 76}, 0),
                                    Caption(file, L"PLAYER", nullptr, kDnRowStyle, kDnWhite, L"LEFT|VCENTER",
                                            {8, 0, 400, 36}),
                                    Caption(file, L"RANK", nullptr, kDnRowStyle, kDnWhite, L"LEFT|VCENTER",
                                            {8, 40, 400, 76}),
                                    Sub(file, L"BTN_OK_GREEN", L"SAMPLE_DUELNET_ROW_ACCEPT", {420, 8, 480, 68}),
                                    Sub(file, L"BTN_CANCEL", L"SAMPLE_DUELNET_ROW_DECLINE", {496, 8, 556, 68})}));
}

// What every screen has: the background, the title, and (but 68) Back.
std::vector<sb::Object> Common(LayoutFile& file, const wchar_t* back)
{
    // The background is put in first because it covers the whole view, just as the rows list their
    // fields before the captions that lie over them.
    std::vector<sb::Object> parts = {Sub(file, L"BG", kDnBackgroundLayout, {0, 0, 1024, 768}),
                                     Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768})};
    // A null `back` leaves the bar out. UI_BUTTON_BACK keeps its entity name but shows this pack's
    // own bar instead of the shared layout of that name; any other name, such as
    // UI_BUTTON_BACK_QUIT, is both the entity and the layout id. The names are compared as text,
    // since two equal literals need not have the same address.
    if (back)
        parts.push_back(Sub(file, back, std::wcscmp(back, L"UI_BUTTON_BACK") == 0 ? kDnBackBarLayout : back,
                            {0, 0, 1024, 768}));
    return parts;
}

// A list screen's list: its clip, its row template, the arrows and the
// no-results text.
// The list's top edge at `top` (the wall's below its selectors).
void AddList(LayoutFile& file, std::vector<sb::Object>& parts, const wchar_t* row, float top = 200.0f)
{
    // The bottom stays at 640 whatever `top` is, so a lower top shortens the list instead of
    // moving it: 440 high from 200, 376 high from 264.
    parts.push_back(Fill(file, L"LIST_CLIP", kDnClear, {232, top, 792, 640}, 0));
    // Just one row is placed, at the clip's top and as wide as the clip; `row` is the layout id of
    // its template, and the height of 76 has to agree with the templates.
    parts.push_back(Sub(file, L"UI_LIST_BUTTON_1", row, {232, top, 792, top + 76}));
    // The up arrow follows the list's top while the down arrow keeps to the bottom at 640; both
    // stand 8 to the right of the clip.
    parts.push_back(Fill(file, L"ARROW_UP", kDnWhite, {800, top, 832, top + 32}, kDnInterfaceColourFlag));
    parts.push_back(Fill(file, L"ARROW_DOWN", kDnWhite, {800, 608, 832, 640}, kDnInterfaceColourFlag));
    // The place is fixed and does not follow `top`; from 380 to 440 it lies inside the clip for
    // both tops in use.
    parts.push_back(Caption(file, L"NO_RESULTS", nullptr, kDnLabelStyle, kDnWhite, L"HCENTER|VCENTER",
                            {232, 380, 792, 440}));
}

void AddHub(LayoutFile& file, std::vector<sb::Object>& parts)
{
    // The box is the whole view because the tabs' layout is written in screen positions: a smaller
    // box would not match the numbers inside it. The tabs span y 96 to 160, and the refresh icon
    // shares their middle at y 128.
    parts.push_back(Sub(file, L"UI_BUTTON_DUELNET", L"UI_BUTTON_DUELNET", {0, 0, 1024, 768}));
    parts.push_back(Fill(file, L"ICON_REFRESH", kDnWhite, {936, 104, 984, 152}, kDnInterfaceColourFlag));
}

}  // namespace

// Each call appends everything again, shared parts included, so one call for a set of lists is
// enough; a second would repeat every id.
void AddSampleDuelnetLayouts(LayoutFile& file, LayoutLists& lists)
{
    AddDuelnetParts(file, lists);

    std::vector<sb::Object> login = Common(file, L"UI_BUTTON_BACK");
    login.push_back(Fill(file, L"INFO_TEXT", kDnField, {212, 112, 812, 160}, 0));
    login.push_back(Fill(file, L"HEADING_EMAIL", kDnPanel, {312, 200, 512, 228}, kDnInterfaceColourFlag));
    // The script taps this field by the path screen, entity, TEXT, where TEXT is a part of the
    // field template. Renaming any of the three breaks the script's tap, while moving the field
    // does not.
    login.push_back(Sub(file, L"INPUT_EMAIL", kDnFieldLayout, {312, 236, 712, 292}));
    login.push_back(Fill(file, L"HEADING_PASSWORD", kDnPanel, {312, 316, 512, 344}, kDnInterfaceColourFlag));
    login.push_back(Sub(file, L"INPUT_PASSWORD", kDnFieldLayout, {312, 352, 712, 408}));
    // The login button is centred on x 512, and so is the pair below it: 262 to 502 and 522 to
    // 762, with 20 between them.
    login.push_back(Sub(file, L"BTN_LOGIN", kDnTextButtonLayout, {392, 440, 632, 500}));
    login.push_back(Sub(file, L"BTN_REGISTER", kDnTextButtonLayout, {262, 528, 502, 588}));
    login.push_back(Sub(file, L"BTN_FORGOT_PASSWORD", kDnTextButtonLayout, {522, 528, 762, 588}));
    lists.layouts.push_back(Layout(file, L"UI_DUELNET_LOGIN", login));

    std::vector<sb::Object> persona = Common(file, L"UI_BUTTON_BACK");
    // Entity and layout id are the same text. The bar gets the whole view as its box since its
    // buttons are already placed in screen positions.
    persona.push_back(Sub(file, L"UI_BUTTON_OK", L"UI_BUTTON_OK", {0, 0, 1024, 768}));
    persona.push_back(Fill(file, L"HEADING_PERSONA", kDnPanel, {312, 200, 512, 228}, kDnInterfaceColourFlag));
    // In spite of its name this is a text field, from the same template and at the same place as
    // the login's e-mail field.
    persona.push_back(Sub(file, L"UI_BUTTON_DUELNET_TEXT", kDnFieldLayout, {312, 236, 712, 292}));
    persona.push_back(
        Caption(file, L"LEGAL_TEXT", nullptr, kDnLabelStyle, kDnWhite, L"HCENTER|TOP", {162, 320, 862, 480}));
    lists.layouts.push_back(Layout(file, L"UI_DUELNET_PERSONA", persona));

    // The one screen whose left-hand bar has Quit beside Back, which is why it passes another name
    // to Common.
    std::vector<sb::Object> recommends = Common(file, L"UI_BUTTON_BACK_QUIT");
    AddHub(file, recommends);
    recommends.push_back(Fill(file, L"LOGGED_IN_AS_BG", kDnDark, {232, 600, 792, 648}, 0));
    recommends.push_back(Caption(file, L"LOGGED_IN_AS", nullptr, kDnRowStyle, kDnWhite, L"HCENTER|VCENTER",
                                 {232, 600, 792, 648}));
    AddList(file, recommends, L"SAMPLE_DUELNET_ROW_STORY");
    lists.layouts.push_back(Layout(file, L"UI_DUELNET_RECOMMENDS", recommends));

    // This is the wall screen, although its layout id below is UI_DUELNET_MAIN_MENU.
    std::vector<sb::Object> wall = Common(file, L"UI_BUTTON_BACK");
    AddHub(file, wall);
    wall.push_back(Sub(file, L"UI_BUTTON_OK_CAR_SELECT", L"UI_BUTTON_OK_CAR_SELECT", {0, 0, 1024, 768}));
    const wchar_t* const selectors[] = {L"UI_BUTTON_LEFT_RIGHT_1", L"UI_BUTTON_LEFT_RIGHT_2",
                                        L"UI_BUTTON_LEFT_RIGHT_3"};
    const wchar_t* const backings[] = {L"BG_BTN_1", L"BG_BTN_2", L"BG_BTN_3"};
    // The selectors are 320 wide at a step of 336, so they start at 24, 360 and 696 with 16
    // between them. The dark backing gets the same box as its selector and is added before it, so
    // a change to one box belongs in the other.
    for (int k = 0; k < 3; ++k) {
        const float x = 24.0f + 336.0f * static_cast<float>(k);
        wall.push_back(Fill(file, backings[k], kDnDark, {x, 192, x + 320, 248}, 0));
        wall.push_back(Sub(file, selectors[k], kDnArrowsLayout, {x, 192, x + 320, 248}));
    }
    // The selectors take y 192 to 248, which the default top of 200 would run into; 264 starts the
    // list 16 below them.
    AddList(file, wall, L"SAMPLE_DUELNET_ROW_WALL", 264.0f);
    lists.layouts.push_back(Layout(file, L"UI_DUELNET_MAIN_MENU", wall));

    std::vector<sb::Object> friends = Common(file, L"UI_BUTTON_BACK");
    AddHub(file, friends);
    // The Add bar is on the right, so it shares the bottom edge with the Back bar on the left: one
    // ends at x 112 and the other starts at 912.
    friends.push_back(Sub(file, L"UI_BUTTON_ADD", L"UI_BUTTON_ADD", {0, 0, 1024, 768}));
    AddList(file, friends, L"SAMPLE_DUELNET_ROW_FRIEND");
    lists.layouts.push_back(Layout(file, L"UI_DUELNET_FRIENDS", friends));

    // With null, Common adds no Back bar; the buttons here are Restart and OK. There are no tabs
    // or selectors either, so the wall's rows can start at the default top.
    std::vector<sb::Object> results = Common(file, nullptr);
    results.push_back(Sub(file, L"UI_BUTTON_DUELNET_RESTART", L"UI_BUTTON_DUELNET_RESTART", {0, 0, 1024, 768}));
    AddList(file, results, L"SAMPLE_DUELNET_ROW_WALL");
    lists.layouts.push_back(Layout(file, L"UI_DUELNET_RESULTS", results));
}

// Both language columns hold the same text, so a screen reads alike in either one and shows which
// id it asked for. A placeholder has to be changed in both columns: UI_COP_RACER_RANK takes two,
// {0} and {1}, the others that have any take {0} alone. The table is built on the first call and
// then shared, so the reference stays valid.
const std::vector<SampleString>& GetSampleDuelnetStrings()
{
    // Each text is its id, with the placeholders the screens fill.
    static const std::vector<SampleString> kStrings = {
        {"UI_LOGIN", "UI_LOGIN", "UI_LOGIN"},
        {"UI_REGISTER", "UI_REGISTER", "UI_REGISTER"},
        {"UI_FORGOT_PASSWORD", "UI_FORGOT_PASSWORD", "UI_FORGOT_PASSWORD"},
        {"UI_CREATE_ORVOID", "UI_CREATE_ORVOID", "UI_CREATE_ORVOID"},
        {"UI_CREATE_ORVOID_TEXT", "UI_CREATE_ORVOID_TEXT", "UI_CREATE_ORVOID_TEXT"},
        {"UI_ADD_FRIEND", "UI_ADD_FRIEND", "UI_ADD_FRIEND"},
        {"UI_ADD_FRIENDS_EXPLANATION", "UI_ADD_FRIENDS_EXPLANATION", "UI_ADD_FRIENDS_EXPLANATION"},
        {"UI_RECOMMENDS", "UI_RECOMMENDS", "UI_RECOMMENDS"},
        {"UI_TIME_BOARD", "UI_TIME_BOARD", "UI_TIME_BOARD"},
        {"UI_FRIENDS", "UI_FRIENDS", "UI_FRIENDS"},
        {"UI_NO_RECOMMENDS", "UI_NO_RECOMMENDS", "UI_NO_RECOMMENDS"},
        {"UI_NO_FRIENDS", "UI_NO_FRIENDS", "UI_NO_FRIENDS"},
        {"UI_NO_TIMEBOARD", "UI_NO_TIMEBOARD", "UI_NO_TIMEBOARD"},
        {"UI_FRIEND_REQUEST", "UI_FRIEND_REQUEST", "UI_FRIEND_REQUEST"},
        {"UI_COP_RACER_RANK", "UI_COP_RACER_RANK {0} {1}", "UI_COP_RACER_RANK {0} {1}"},
        {"UI_DUELNET_LOGGED_IN_AS", "UI_DUELNET_LOGGED_IN_AS {0}", "UI_DUELNET_LOGGED_IN_AS {0}"},
        {"UI_ADD_PERSONA", "UI_ADD_PERSONA {0}", "UI_ADD_PERSONA {0}"},
        {"UI_REMOVE_PERSONA", "UI_REMOVE_PERSONA {0}", "UI_REMOVE_PERSONA {0}"},
        {"UI_DECLINE_REQUEST", "UI_DECLINE_REQUEST {0}", "UI_DECLINE_REQUEST {0}"},
        {"UI_FRIEND_REQUEST_SENT", "UI_FRIEND_REQUEST_SENT {0}", "UI_FRIEND_REQUEST_SENT {0}"},
        {"UI_PERSONA_ALREADY_FRIENDS", "UI_PERSONA_ALREADY_FRIENDS {0}", "UI_PERSONA_ALREADY_FRIENDS {0}"},
        {"UI_DUELNET_ERROR_TOO_MANY_FRIENDS_THEM", "UI_DUELNET_ERROR_TOO_MANY_FRIENDS_THEM {0}",
         "UI_DUELNET_ERROR_TOO_MANY_FRIENDS_THEM {0}"},
        {"UI_DUELNET_ERROR_TOO_MANY_FRIENDS", "UI_DUELNET_ERROR_TOO_MANY_FRIENDS", "UI_DUELNET_ERROR_TOO_MANY_FRIENDS"},
        // The wall's attempts read "{count} {word}": the words alone.
        {"UI_ATTEMPT", "UI_ATTEMPT", "UI_ATTEMPT"},
        {"UI_ATTEMPTS", "UI_ATTEMPTS", "UI_ATTEMPTS"},
        {"UI_TIER1", "UI_TIER1", "UI_TIER1"},
        {"UI_TIER2", "UI_TIER2", "UI_TIER2"},
        {"UI_TIER3", "UI_TIER3", "UI_TIER3"},
        {"UI_TIER4", "UI_TIER4", "UI_TIER4"},
        {"UI_DUELNET_EVENT_LOCKED", "UI_DUELNET_EVENT_LOCKED", "UI_DUELNET_EVENT_LOCKED"},
        {"UI_NO_PERSONA_ENTERED", "UI_NO_PERSONA_ENTERED", "UI_NO_PERSONA_ENTERED"},
        {"UI_PERSONA_IS_SELF", "UI_PERSONA_IS_SELF", "UI_PERSONA_IS_SELF"},
        {"UI_PERSONA_NOT_FOUND", "UI_PERSONA_NOT_FOUND", "UI_PERSONA_NOT_FOUND"},
        {"UI_PERSONA_ALREADY_EXISTS", "UI_PERSONA_ALREADY_EXISTS", "UI_PERSONA_ALREADY_EXISTS"},
        {"UI_PERSONA_TOO_LONG", "UI_PERSONA_TOO_LONG", "UI_PERSONA_TOO_LONG"},
        {"UI_PERSONA_TOO_SHORT", "UI_PERSONA_TOO_SHORT", "UI_PERSONA_TOO_SHORT"},
        {"UI_PERSONA_INVALID", "UI_PERSONA_INVALID", "UI_PERSONA_INVALID"},
        {"UI_INVALID_LOGIN", "UI_INVALID_LOGIN", "UI_INVALID_LOGIN"},
        {"UI_INCORRECT_LOGIN", "UI_INCORRECT_LOGIN", "UI_INCORRECT_LOGIN"},
        {"UI_SIGN_OUT", "UI_SIGN_OUT", "UI_SIGN_OUT"},
        {"UI_CONNECT_DUELNET", "UI_CONNECT_DUELNET", "UI_CONNECT_DUELNET"},
        {"UI_CONNECTION_ERROR", "UI_CONNECTION_ERROR", "UI_CONNECTION_ERROR"},
        {"UI_SERVER_ERROR", "UI_SERVER_ERROR", "UI_SERVER_ERROR"},
        {"UI_RESTART_RACE", "UI_RESTART_RACE", "UI_RESTART_RACE"},
    };
    return kStrings;
}

// The tips are tapped at a fixed point, the fields by their layout path. Each tap on a tip is
// followed by a wait for the screen that comes next, 58 again for the second tip and 62 for the
// login, so that no later tap lands on a tip that is still up. The snapshot at 180 comes after
// both texts and within the 300 frames set at the top; a step added late has to stay below that
// number. The literals join into one string, so each script line needs its own \n.
std::string MakeSampleFriendsLoginScript()
{
    // Whatever the save, the start-up ends on a loading screen; the
    // friends-comparison hub is asked for over it. An untied device is
    // sent on to the login screen, whose first visit raises the two
    // welcome tips (58), each tapped away; then a tap on each field begins
    // editing it and the keyboard types. The password shows masked.
    return "# The friends-comparison screens opened untied: the hub sends the player\n"
           "# to the login screen; its two welcome tips are tapped away, an e-mail\n"
           "# address and a password are typed into its fields, and the screen is\n"
           "# kept with both (the password masked).\n"
           "frames 300\n"
           "at 0 wait loaded\n"
           "at 2 screen 64\n"
           "at 4 wait screen 62 2\n"
           "at 5 wait screen 58 2\n"
           "at 40 tap 512 384\n"
           "at 41 wait screen 58 2\n"
           "at 80 tap 512 384\n"
           "at 81 wait screen 62 2\n"
           "at 120 tap UI_DUELNET_LOGIN/INPUT_EMAIL/TEXT\n"
           "at 124 text \"ann.driver@example.com\"\n"
           "at 140 tap UI_DUELNET_LOGIN/INPUT_PASSWORD/TEXT\n"
           "at 144 text \"secret7\"\n"
           "at 180 snapshot friends_login\n";
}

}  // namespace samplecontent

/*
 * Makes the layouts of the event selection and event details screens, with the English and French
 * texts that go with them. AddSampleEventSelectLayouts appends colours first, then the shared
 * templates for marker, tier tab and button rows, then eight tier screens and the details screen.
 * Screens refer to templates and colours by name only, so a name must be spelt alike where it is
 * defined and where it is used. The small helpers each create one entity in the LayoutFile and
 * hand it back to be placed in a list of parts. Positions are in a screen of 1024 by 768, over a
 * map twice as high.
 */
#include "SampleEventSelect.h"

#include <cstdint>
#include <cwchar>
#include <string>

#include "SampleButtonLabels.h"
#include "LayoutRecords.h"
#include "SampleFonts.h"
#include "WriterBasics.h"

namespace samplecontent {

// The order matters: index 0 is the details screen, 1 to 4 are the cop tiers and 5 to 8 the racer
// tiers. AddSampleEventSelectLayouts picks names by these positions.
const wchar_t* const kSampleEventSelectLayouts[9] = {
    L"UI_EVENT_DETAILS",        L"UI_EVENT_SELECT_COP_1",   L"UI_EVENT_SELECT_COP_2",
    L"UI_EVENT_SELECT_COP_3",   L"UI_EVENT_SELECT_COP_4",   L"UI_EVENT_SELECT_RACER_1",
    L"UI_EVENT_SELECT_RACER_2", L"UI_EVENT_SELECT_RACER_3", L"UI_EVENT_SELECT_RACER_4"};

namespace {

using layoutrecords::Box;
using layoutrecords::Boxed;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

const wchar_t kEventMapColour[] = L"SAMPLE_EVENT_MAP";
// One colour name for each tier. The arrays hold 23 characters and the terminator, and the names
// use 19; a name too long for that does not compile.
const wchar_t kEventBandColours[4][24] = {L"SAMPLE_EVENT_BAND_1", L"SAMPLE_EVENT_BAND_2", L"SAMPLE_EVENT_BAND_3",
                                     L"SAMPLE_EVENT_BAND_4"};
const wchar_t kEventCloudColour[] = L"SAMPLE_EVENT_CLOUD";
const wchar_t kEventPanelColour[] = L"SAMPLE_EVENT_PANEL";
// This colour and the text style below are only named here. AddSampleEventSelectLayouts adds no
// record for either, so they have to be in the layout file by other means.
const wchar_t kEventWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kEventDark[] = L"SAMPLE_EVENT_DARK";
const wchar_t kEventTextStyle[] = L"SAMPLE_UI_LABEL";
// Serves two purposes: the template is added under this name, and each of the 48 markers on the
// tier screens refers to it. The tab layout's name works the same way for the four tabs.
const wchar_t kEventMarkerLayout[] = L"UI_EVENT_MARKER";
const wchar_t kEventTabLayout[] = L"UI_BUTTON_TIER";
// The main menu pack's one picture.
const wchar_t kEventMapPicture[] = L"menu_main_menu";
constexpr int32_t kEventColourFlag = 1;

// Sets the style, colour and alignment but no text, so the entity's name is the only handle by
// which it can be filled later.
sb::Object EventText(LayoutFile& file, const wchar_t* name, const Box& box, const wchar_t* align = L"LEFT|TOP")
{
    const sb::Object text = Boxed(file, L"MUTABLETEXT", name, box);
    file.Text(text, L"font", kEventTextStyle).Text(text, L"colorId", kEventWhite).Text(text, L"align", align);
    return text;
}

// Changes the entity it is given and returns the same one, so that a call can be wrapped round
// another inside a list of parts.
sb::Object EventHidden(LayoutFile& file, const sb::Object& entity)
{
    file.Int(entity, L"isVisible", 0);
    return entity;
}

// An icon of the interface's (SampleButtonLabels.h) stretched over the box,
// in the colour, with layout flags.
sb::Object EventIcon(LayoutFile& file, const wchar_t* name, const char* image, const wchar_t* colour, const Box& box,
                     int32_t flags)
{
    // Picture takes a corner and a size, while Box holds four edges, hence the subtractions: the
    // box {8, 8, 48, 48} becomes a picture at 8, 8 of 40 by 40.
    const sb::Object icon =
        layoutrecords::Picture(file, name, image, box.left, box.top, box.right - box.left, box.bottom - box.top, colour);
    file.Int(icon, L"flags", flags);
    return icon;
}

// Creates new records on each call, so every screen owns its own map parts. The result is the
// start of a screen's list: what a caller appends comes after the map, as the map comes after its
// bands.
std::vector<sb::Object> EventMapParts(LayoutFile& file)
{
    std::vector<sb::Object> parts;
    // Four bands under the picture, one a tier, the map twice the screen.
    for (int t = 0; t < 4; ++t)
        parts.push_back(Fill(file, (L"MAP_BAND_" + std::to_wstring(t + 1)).c_str(), kEventBandColours[t],
                             {0, 384.0f * t, 1024, 384.0f * (t + 1)}, 0));
    // Its height of 1536 equals the four bands of 384 together, so the picture covers them
    // exactly. Changing the one means changing the other.
    const sb::Object map = Boxed(file, L"STRETCH", L"EVENT_MAP", {0, 0, 1024, 1536});
    file.Text(map, L"image", kEventMapPicture).Text(map, L"blendMode", L"ALPHA").Text(map, L"colorId", kEventMapColour);
    parts.push_back(map);
    // Both cloud strips are given the same box at the top of the map and differ only in name.
    parts.push_back(Fill(file, L"CLOUDS", kEventCloudColour, {0, 0, 1024, 160}, 0));
    parts.push_back(Fill(file, L"CLOUDS2", kEventCloudColour, {0, 0, 1024, 160}, 0));
    return parts;
}

}  // namespace

// Only appends to the lists, so whatever they already hold stays. The colour and layout names used
// here must not have been added before.
void AddSampleEventSelectLayouts(LayoutFile& file, LayoutLists& lists)
{
    // The star lines' three styles are the car select's
    // "FONT_SMALL_ITALIC_WHITE" and the HUD's "FONT_XSMALL_WHITE" and
    // "FONT_LOCALIZATION_XSMALL_WHITE", smaller in turn.
    lists.colours.push_back(Colour(file, kEventMapColour, 0x60FFFFFFu));
    // Pairs by index with kEventBandColours: bands[0] is the first tier's, at the top of the map.
    const uint32_t bands[4] = {0xFF2E4A3Au, 0xFF4A4630u, 0xFF3A3A4Eu, 0xFF4E3A34u};
    for (int t = 0; t < 4; ++t)
        lists.colours.push_back(Colour(file, kEventBandColours[t], bands[t]));
    lists.colours.push_back(Colour(file, kEventCloudColour, 0x50FFFFFFu));
    lists.colours.push_back(Colour(file, kEventPanelColour, 0xC0101820u));
    lists.colours.push_back(Colour(file, kEventDark, 0xFF000000u));

    // The template for one event on the map, built round a base of 56 by 56 that starts at 0, 0.
    // The locked and selected parts begin hidden, so an untouched marker looks open and
    // unselected. The selection bar lies above the base, from -8 to 0, and sticks out 8 on either
    // side.
    std::vector<sb::Object> marker = {Fill(file, L"MARKER_EVENT_BASE_COLOUR", kEventWhite, {0, 0, 56, 56}, 0),
                                      EventIcon(file, L"MARKER_EVENT", kSampleEventIcon, kEventDark, {8, 8, 48, 48}, 0),
                                      EventHidden(file, Fill(file, L"MARKER_EVENT_LOCKED", kEventDark, {6, 6, 50, 50}, 0)),
                                      EventHidden(file, Fill(file, L"MARKER_EVENT_SELECTED", kEventWhite, {-8, -8, 64, 0}, 0)),
                                      EventHidden(file, EventIcon(file, L"ICON_LOCKED", kSampleLockIcon, kEventDark, {16, 16, 40, 40}, 0))};
    for (int k = 1; k <= 3; ++k) {
        // Gives 4, 22 and 40. With stars 16 wide, the last one ends at 56, flush with the base's
        // right edge.
        const float x = 4.0f + 18.0f * (k - 1);
        // The empty and the full star share one box and both start visible. The full one is added
        // second, so that it follows the empty one in the list.
        marker.push_back(EventIcon(file, (L"STAR_EMPTY_" + std::to_wstring(k)).c_str(), kSampleStarEmptyIcon, kEventWhite,
                                   {x, 58, x + 16, 74}, 0));
        marker.push_back(EventIcon(file, (L"STAR_FULL_" + std::to_wstring(k)).c_str(), kSampleStarIcon, kEventWhite,
                                   {x, 58, x + 16, 74}, 0));
    }
    // The box is wider than the marker, from -56 to 112, so that its middle, 28, is also the
    // middle of the base and the centred name sits under it.
    marker.push_back(EventText(file, L"EVENT_NAME", {-56, 76, 112, 124}, L"HCENTER|TOP"));
    lists.layouts.push_back(Layout(file, kEventMarkerLayout, marker));

    // One template serves the four tabs, so it carries the icons of every tier as well as the
    // lock, none of them hidden here.
    std::vector<sb::Object> tab = {Fill(file, L"BTN_WHITE_FILL", kEventDark, {0, 0, 96, 48}, 0)};
    // Each icon is 24 wide and starts 6 further right than the one before: tier 1 spans 18 to 42,
    // tier 4 spans 36 to 60. The float literal matters, since an int computed from n may not be
    // narrowed to float inside braces.
    for (int n = 1; n <= 4; ++n)
        tab.push_back(Fill(file, (L"ICON_TIER_" + std::to_wstring(n)).c_str(), kEventWhite,
                           {12.0f + 6 * n, 12, 36.0f + 6 * n, 36}, kEventColourFlag));
    tab.push_back(EventIcon(file, L"ICON_LOCKED", kSampleLockIcon, kEventWhite, {36, 12, 60, 36}, kEventColourFlag));
    lists.layouts.push_back(Layout(file, kEventTabLayout, tab));
    std::vector<sb::Object> tabs;
    // Tabs are 96 wide, like the template's fill, with a gap of 8, hence the step of 104. The
    // first spans 24 to 120 and the fourth 336 to 432.
    for (int n = 1; n <= 4; ++n)
        tabs.push_back(Sub(file, (L"BTN_TIER_" + std::to_wstring(n)).c_str(), kEventTabLayout,
                           {24.0f + 104 * (n - 1), 96, 120.0f + 104 * (n - 1), 144}));
    // Runs under the whole row, from the first tab's left edge to the fourth's right edge. Moving
    // or adding tabs means changing its ends too.
    tabs.push_back(Fill(file, L"LINE", kEventWhite, {24, 146, 432, 148}, kEventColourFlag));
    lists.layouts.push_back(Layout(file, L"UI_BUTTON_TIER_SELECT", tabs));
    // Each label repeats the box of the button it belongs to, so the two must be moved together.
    // The buttons are 208 wide with 24 between them, and the line above spans both.
    lists.layouts.push_back(Layout(file, L"UI_BUTTON_EVENT_SELECT",
                                   {Sub(file, L"BTN_CAR", L"UI_BUTTON", {560, 672, 768, 752}),
                                    Sub(file, L"BTN_OK", L"UI_BUTTON", {792, 672, 1000, 752}),
                                    SampleButtonLabel(file, L"STRING_BTN_CAR", L"LABEL_CAR", {560, 672, 768, 752}),
                                    SampleButtonLabel(file, L"STRING_BTN_OK", L"LABEL_RACE", {792, 672, 1000, 752}),
                                    Fill(file, L"LINE", kEventWhite, {560, 664, 1000, 666}, kEventColourFlag)}));
    // The same row for the details screen, with the friends button where the tier screens have the
    // car button. The boxes match, so the right button stays in place between the two screens.
    lists.layouts.push_back(Layout(file, L"UI_BUTTON_DUELNET_PRERACE",
                                   {Sub(file, L"BTN_DUELNET", L"UI_BUTTON", {560, 672, 768, 752}),
                                    Sub(file, L"BTN_OK", L"UI_BUTTON", {792, 672, 1000, 752}),
                                    SampleButtonLabel(file, L"STRING_BTN_DUELNET", L"LABEL_FRIENDS", {560, 672, 768, 752}),
                                    SampleButtonLabel(file, L"STRING_BTN_OK", L"LABEL_RACE", {792, 672, 1000, 752}),
                                    Fill(file, L"LINE", kEventWhite, {560, 664, 1000, 666}, kEventColourFlag)}));

    // Screens 0 to 3 are the cop tiers and 4 to 7 the racer ones; the remainder gives the tier
    // within the side. Screen 5, for example, is tier 1, counted from 0, of the racers.
    for (int screen = 0; screen < 8; ++screen) {
        const int tier = screen % 4;
        std::vector<sb::Object> parts = EventMapParts(file);
        for (int k = 0; k < 6; ++k) {
            wchar_t name[16];
            // Numbers run on through the tiers of one side and start again for the other: tier 0
            // has EVENT_01 to EVENT_06, and tier 3 ends with EVENT_24. The precision pads to two
            // digits, and the longest name needs 9 of the 16 places.
            swprintf(name, 16, L"EVENT_%.2d", 6 * tier + k + 1);
            // Sets the markers in a zigzag so that the names have room. A name in the upper row
            // ends at 240 + 124 = 364, above the lower row's start at 390; within a row, markers
            // are 200 apart and names 168 wide. The last name ends at 580 + 112 = 692, left of the
            // event panel at 720. The places are the same for every tier.
            const float x = 80.0f + 100.0f * k, y = 240.0f + (k % 2) * 150.0f;
            // The box is only the size of the marker's base; the stars and the name lie below it.
            parts.push_back(Sub(file, name, kEventMarkerLayout, {x, y, x + 56, y + 56}));
        }
        // The parts that do not depend on the tier. Sub-layouts with the full screen as their box
        // keep their own coordinates as screen coordinates, which is why the tabs and buttons were
        // placed in screen units above. The locked description shares the box of the ordinary one
        // and starts hidden, so that either can stand there. The star icons form three rows of
        // one, two and three.
        const std::vector<sb::Object> rest = {
            Fill(file, L"BG_HEADING", kEventPanelColour, {0, 0, 1024, 88}, 0),
            Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}),
            EventText(file, L"EVENT_TITLE", {24, 160, 432, 192}),
            Fill(file, L"BTN_CAREER", kEventWhite, {904, 16, 1000, 72}, kEventColourFlag),
            EventIcon(file, L"ICON_CAREER", kSampleCareerIcon, kEventDark, {932, 24, 972, 64}, 0),
            Fill(file, L"BTN_DUELNET", kEventWhite, {904, 96, 1000, 144}, kEventColourFlag),
            EventText(file, L"STRING_DUELNET", {904, 96, 1000, 144}),
            Sub(file, L"UI_BUTTON_TIER_SELECT", L"UI_BUTTON_TIER_SELECT", {0, 0, 1024, 768}),
            Fill(file, L"UI_BACKGROUND_EVENT", kEventPanelColour, {720, 160, 1000, 520}, 0),
            EventText(file, L"EVENT_DESCRIPTION", {736, 176, 984, 400}),
            EventHidden(file, EventText(file, L"EVENT_DESCRIPTION_LOCKED", {736, 176, 984, 400})),
            EventIcon(file, L"STAR_1", kSampleStarIcon, kEventWhite, {736, 420, 752, 436}, kEventColourFlag),
            EventIcon(file, L"STAR_2A", kSampleStarIcon, kEventWhite, {736, 444, 752, 460}, kEventColourFlag),
            EventIcon(file, L"STAR_2B", kSampleStarIcon, kEventWhite, {756, 444, 772, 460}, kEventColourFlag),
            EventIcon(file, L"STAR_3A", kSampleStarIcon, kEventWhite, {736, 468, 752, 484}, kEventColourFlag),
            EventIcon(file, L"STAR_3B", kSampleStarIcon, kEventWhite, {756, 468, 772, 484}, kEventColourFlag),
            EventIcon(file, L"STAR_3C", kSampleStarIcon, kEventWhite, {776, 468, 792, 484}, kEventColourFlag),
            Sub(file, L"UI_BUTTON_EVENT_SELECT", L"UI_BUTTON_EVENT_SELECT", {0, 0, 1024, 768}),
            Sub(file, L"UI_BUTTON_BACK_HOME", L"UI_BUTTON_BACK_HOME", {0, 0, 1024, 768})};
        // Appended after the map and the markers, so that the heading, panel and buttons follow
        // them in the list.
        parts.insert(parts.end(), rest.begin(), rest.end());
        // The 1 skips the details layout at index 0: screen 0 takes UI_EVENT_SELECT_COP_1 and
        // screen 7 takes UI_EVENT_SELECT_RACER_4.
        lists.layouts.push_back(Layout(file, kSampleEventSelectLayouts[1 + screen], parts));
    }

    // The details screen lies over the same map, but gets no markers or tabs.
    std::vector<sb::Object> details = EventMapParts(file);
    // The upper section pairs captions, at 120 to 400, with values, at 420 to 900, in rows 48
    // apart. In the lower one the star rows are 80 apart, and their texts start at 200 to clear
    // the third icon, which ends at 184.
    const std::vector<sb::Object> panel = {
        Fill(file, L"BG_SECTION_1", kEventPanelColour, {96, 120, 928, 360}, 0),
        Fill(file, L"BG_SECTION_2", kEventPanelColour, {96, 376, 928, 640}, 0),
        EventText(file, L"EVENT_DECRIPTION", {120, 136, 900, 176}),
        EventText(file, L"TXT_CONDITIONS", {120, 192, 400, 224}),
        EventText(file, L"CONDITIONS", {420, 192, 900, 224}),
        EventText(file, L"TXT_ENVIRONMENT", {120, 240, 400, 272}),
        EventText(file, L"ENVIRONMENT", {420, 240, 900, 272}),
        EventText(file, L"TXT_EVENT", {120, 288, 400, 320}),
        EventText(file, L"EVENT", {420, 288, 900, 320}),
        EventIcon(file, L"ICON_STAR_1", kSampleStarIcon, kEventWhite, {120, 400, 136, 416}, kEventColourFlag),
        EventIcon(file, L"ICON_STAR_2A", kSampleStarIcon, kEventWhite, {120, 480, 136, 496}, kEventColourFlag),
        EventIcon(file, L"ICON_STAR_2B", kSampleStarIcon, kEventWhite, {144, 480, 160, 496}, kEventColourFlag),
        EventIcon(file, L"ICON_STAR_3A", kSampleStarIcon, kEventWhite, {120, 560, 136, 576}, kEventColourFlag),
        EventIcon(file, L"ICON_STAR_3B", kSampleStarIcon, kEventWhite, {144, 560, 160, 576}, kEventColourFlag),
        EventIcon(file, L"ICON_STAR_3C", kSampleStarIcon, kEventWhite, {168, 560, 184, 576}, kEventColourFlag),
        EventText(file, L"STAR_UNLOCK_1", {200, 396, 900, 428}),
        EventText(file, L"STAR_UNLOCK_2", {200, 476, 900, 508}),
        EventText(file, L"STAR_UNLOCK_3", {200, 556, 900, 588}),
        Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}),
        Sub(file, L"UI_BUTTON_DUELNET_PRERACE", L"UI_BUTTON_DUELNET_PRERACE", {0, 0, 1024, 768}),
        Sub(file, L"UI_BUTTON_BACK_HOME", L"UI_BUTTON_BACK_HOME", {0, 0, 1024, 768})};
    details.insert(details.end(), panel.begin(), panel.end());
    // Index 0 is the one name the loop over the tier screens leaves out.
    lists.layouts.push_back(Layout(file, kSampleEventSelectLayouts[0], details));
}

// French sets a no-break space before ":" and "?".
const std::vector<SampleString>& GetSampleEventSelectStrings()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each entry is the id, the English and the French text; a placeholder such as {0} has
    // to appear in both. Accented letters are written as UTF-8 bytes. A literal is split after
    // such a byte when the next letter is a hex digit, as in "\xC3\x89" "claircir", since the
    // escape would otherwise take in the "c"; before an "r" no split is needed.
    static const std::vector<SampleString> strings = {
        {"TIER_COP_03", "Highway Patrol", "Patrouille autorouti\xC3\xA8re"},
        {"TIER_COP_04", "Most Wanted", "Avis de recherche"},
        {"TIER_RACER_03", "Redline", "Zone rouge"},
        {"TIER_RACER_04", "Legend", "L\xC3\xA9gende"},
        {"EVENT_COP_05", "Dock Sweep", "Rafle aux docks"},
        {"EVENT_COP_06", "Speed Check", "Contr\xC3\xB4le de vitesse"},
        {"EVENT_COP_07", "Escort Duty", "Escorte"},
        {"EVENT_COP_08", "Bridge Block", "Barrage du pont"},
        {"EVENT_COP_09", "Code Three", "Code trois"},
        {"EVENT_COP_10", "Dispatch Run", "Course du central"},
        {"EVENT_COP_11", "Night Raid", "Descente de nuit"},
        {"EVENT_COP_12", "Coast Pursuit", "Poursuite c\xC3\xB4ti\xC3\xA8re"},
        {"EVENT_COP_13", "Canyon Radar", "Radar du canyon"},
        {"EVENT_COP_14", "Dragnet", "Coup de filet"},
        {"EVENT_COP_15", "Iron Fist", "Poigne de fer"},
        {"EVENT_COP_16", "Thin the Pack", "\xC3\x89" "claircir la meute"},
        {"EVENT_COP_17", "Beat the Call", "Plus vite que l'appel"},
        {"EVENT_COP_18", "Summit Chase", "Poursuite au sommet"},
        {"EVENT_COP_19", "Lockdown", "Bouclage"},
        {"EVENT_COP_20", "Top Speed", "Vitesse de pointe"},
        {"EVENT_COP_21", "Every Unit", "Toutes les patrouilles"},
        {"EVENT_COP_22", "Pace Car", "Voiture de t\xC3\xAAte"},
        {"EVENT_COP_23", "Final Takedown", "Arrestation finale"},
        {"EVENT_RACER_06", "Knockout", "\xC3\x89limination"},
        {"EVENT_RACER_07", "Flash Point", "Point flash"},
        {"EVENT_RACER_08", "Tail Shake", "Semer la queue"},
        {"EVENT_RACER_09", "Sunset Strip", "Boulevard du couchant"},
        {"EVENT_RACER_10", "Checkpoint Rush", "Ru\xC3\xA9" "e aux points"},
        {"EVENT_RACER_11", "Camera Dash", "Course aux radars"},
        {"EVENT_RACER_12", "Hot Pursuit", "Poursuite ardente"},
        {"EVENT_RACER_13", "Desert Run", "Course du d\xC3\xA9sert"},
        {"EVENT_RACER_14", "Survivor", "Survivant"},
        {"EVENT_RACER_15", "Ghost Line", "Ligne fant\xC3\xB4me"},
        {"EVENT_RACER_16", "Clockwork", "M\xC3\xA9" "canique d'horloge"},
        {"EVENT_RACER_17", "Wanted Run", "Course recherch\xC3\xA9" "e"},
        {"EVENT_RACER_18", "Siren Song", "Chant des sir\xC3\xA8nes"},
        {"EVENT_RACER_19", "Redline Trap", "Pi\xC3\xA8ge en zone rouge"},
        {"EVENT_RACER_20", "Grand Tour", "Grand tour"},
        {"EVENT_RACER_21", "Last Lap", "Dernier tour"},
        {"EVENT_RACER_22", "Vanishing Point", "Point de fuite"},
        {"EVENT_RACER_23", "Against Time", "Contre le temps"},
        {"UI_COP_EVENT", "Police event", "\xC3\x89preuve de police"},
        {"UI_RACER_EVENT", "Racer event", "\xC3\x89preuve de pilote"},
        {"UI_RACER_ROAD_RACE_NEXT_STAR", "Finish {0}", "Finir {0}"},
        {"UI_COP_APB_NEXT_STAR", "Finish {0}", "Finir {0}"},
        {"UI_COP_CRACKDOWN_NEXT_STAR_SPECIAL_CASE", "Bust a racer", "Arr\xC3\xAAter un pilote"},
        {"UI_COP_CRACKDOWN_NEXT_STAR", "Bust {0} racers", "Arr\xC3\xAAter {0}\xC2\xA0pilotes"},
        {"UI_RACER_ELIMINATOR_NEXT_STAR_SPECIAL_CASE", "Survive the first round", "Survivre au premier tour"},
        {"UI_RACER_ELIMINATOR_NEXT_STAR", "Survive {0} rounds", "Survivre \xC3\xA0 {0}\xC2\xA0tours"},
        {"UI_COP_INTERCEPTOR_SPECIAL_CASE", "Bust the racer", "Arr\xC3\xAAter le pilote"},
        {"UI_COP_INTERCEPTOR_NEXT_STAR", "Bust {0} sooner", "Arr\xC3\xAAter {0} plus t\xC3\xB4t"},
        {"UI_ESCAPE_IN_X", "Escape within {0}", "S'\xC3\xA9" "chapper en {0}"},
        {"UI_RACER_SPEED_TRAP_NEXT_STAR", "Score {0}", "Marquer {0}"},
        {"UI_COP_TIME_ATTACK_SPECIAL_CASE", "Finish in time", "Finir \xC3\xA0 temps"},
        {"UI_COP_TIME_ATTACK_NEXT_STAR", "{0} s to spare", "{0}\xC2\xA0s d'avance"},
        {"UI_RACER_SIREN_RUN_SPECIAL_CASE", "Reach the finish", "Atteindre l'arriv\xC3\xA9" "e"},
        {"UI_RACER_SIREN_RUN_NEXT_STAR", "{0} to spare", "{0} d'avance"},
        {"UI_REQUIRED_RANK", "Reach the rank {0}", "Atteindre le grade {0}"},
        {"UI_REQUIRED_EVENT_AND_RANK", "Finish {0} more event and reach {1}",
         "Finir encore {0}\xC2\xA0\xC3\xA9preuve et atteindre {1}"},
        {"UI_REQUIRED_EVENTS_AND_RANK", "Finish {0} more events and reach {1}",
         "Finir encore {0}\xC2\xA0\xC3\xA9preuves et atteindre {1}"},
        {"UI_REQUIRED_EVENT", "Finish {0} more event", "Finir encore {0}\xC2\xA0\xC3\xA9preuve"},
        {"UI_REQUIRED_EVENTS", "Finish {0} more events", "Finir encore {0}\xC2\xA0\xC3\xA9preuves"},
        {"UI_TIER_REQUIRED_PREVIOUS_TIER_AND_RANK", "Complete tier {0} and reach {1}",
         "Terminer le niveau {0} et atteindre {1}"},
    };
    return strings;
}

}  // namespace samplecontent

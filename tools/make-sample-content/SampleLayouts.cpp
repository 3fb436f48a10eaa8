/*
 * Builds the sample layouts file: fonts, font descriptions, colours and layouts under one root.
 * MakeSampleLayouts first writes a small overlay of its own, a panel with a badge, a title and a
 * bounty text, and sets up the shared lists with it. It then hands the same LayoutFile and
 * LayoutLists to the screens' Add functions in turn. Last, the lists are attached to the root and
 * the file is saved.
 */
#include "SampleLayouts.h"

#include <cstdint>
#include <vector>

#include "LayoutFile.h"
#include "SampleCareerSelect.h"
#include "SampleCareerStats.h"
#include "SampleDialogs.h"
#include "SampleEventSelect.h"
#include "SampleMainMenuScreen.h"
#include "SampleTips.h"
#include "SampleGadgetsEmpStrip.h"
#include "SampleHUD.h"
#include "SampleHUDGadgets.h"
#include "SampleHUDModes.h"
#include "SampleHUDTutorial.h"
#include "SampleLoadingLayouts.h"
#include "SampleNewCar.h"
#include "SampleCredits.h"
#include "SampleDuelnet.h"
#include "SampleMultiplayer.h"
#include "SampleOptions.h"
#include "SamplePause.h"
#include "SampleHelp.h"
#include "SampleQuickRace.h"
#include "SampleResults.h"
#include "SampleCareerResults.h"
#include "SampleUI.h"

namespace samplecontent {

const char kSampleLayoutsPath[] = "published/layoutdata/layouts.xml.sb";
const char kSampleLayoutsFolder[] = "published/layoutdata";
// Written below as the overlay's layoutId and the entityNames of its two texts, so changing one of
// these changes the names in the file.
const wchar_t kSampleOverlayLayout[] = L"SAMPLE_OVERLAY";
const wchar_t kSampleOverlayTitle[] = L"title";
const wchar_t kSampleOverlayBounty[] = L"bounty";

namespace {

// Offsets from the screen's bottom right corner.
constexpr float kRight = 1.0f;
constexpr float kBottom = 1.0f;

}  // namespace

std::string MakeSampleLayouts()
{
    LayoutFile file;
    const sb::Object root = file.Root();
    // Collects the records by kind while the file is built; they are attached to the root only at
    // the end.
    LayoutLists lists;

    // The platform's default face, as the program's caption uses it.
    const sb::Object titleFont = file.Record();
    file.Text(titleFont, L"face", L"Helvetica").Float(titleFont, L"size", 28.0f);
    const sb::Object bodyFont = file.Record();
    file.Text(bodyFont, L"face", L"Helvetica").Float(bodyFont, L"size", 20.0f);
    // The order matters: the styles below refer to a font by its position here, 0 for the title's
    // and 1 for the body's. A font put in front of these would shift both.
    lists.fonts = {titleFont, bodyFont};

    // The colours are written as signed 32-bit numbers with the same bits, so opaque white,
    // 0xFFFFFFFF, is stored as -1.
    const sb::Object titleStyle = file.Record();
    file.Text(titleStyle, L"descriptionId", L"SAMPLE_TITLE")
        .Int(titleStyle, L"fontIndex", 0)
        .Int(titleStyle, L"fallbackFontIndex", -1)
        .Int(titleStyle, L"argb", static_cast<int32_t>(0xFFFFFFFFu))
        .Text(titleStyle, L"caseTransform", L"UPPERCASE")
        .Int(titleStyle, L"useDropShadow", 1)
        .Int(titleStyle, L"dropShadowColor", static_cast<int32_t>(0xFF000000u))
        .Int(titleStyle, L"dropShadowXOffset", 2)
        .Int(titleStyle, L"dropShadowYOffset", 2);
    const sb::Object bodyStyle = file.Record();
    file.Text(bodyStyle, L"descriptionId", L"SAMPLE_BODY")
        .Int(bodyStyle, L"fontIndex", 1)
        .Int(bodyStyle, L"fallbackFontIndex", -1)
        .Int(bodyStyle, L"argb", static_cast<int32_t>(0xFFFFFFFFu));
    lists.styles = {titleStyle, bodyStyle};

    struct Colour {
        const wchar_t* id;
        uint32_t argb;
    };
    // The entities below choose a colour by these ids, so an id must be changed in both places.
    const Colour colours[] = {
        {L"SAMPLE_PANEL", 0xFF203050u},
        {L"SAMPLE_GOLD", 0xFFFFD040u},
        {L"SAMPLE_WHITE", 0xFFFFFFFFu},
    };
    for (const Colour& colour : colours) {
        const sb::Object record = file.Record();
        file.Text(record, L"colorId", colour.id).Int(record, L"argb", static_cast<int32_t>(colour.argb));
        lists.colours.push_back(record);
    }

    const sb::Object panel = file.Record();
    file.Text(panel, L"type", L"FILLRECT").Text(panel, L"entityName", L"panel").Text(panel, L"colorId", L"SAMPLE_PANEL");
    // Two opposite corners, both measured from the screen's bottom right: the panel is 220 wide
    // (-234 to -14) and 96 high (-238 to -142), and the other entities are placed by the same
    // corner to stay with it.
    file.List(panel, L"vertices",
              {file.Vertex(-234.0f, -238.0f, kRight, kBottom), file.Vertex(-14.0f, -142.0f, kRight, kBottom)});

    const sb::Object badge = file.Record();
    file.Text(badge, L"type", L"IMAGE")
        .Text(badge, L"entityName", L"badge")
        .Text(badge, L"image", L"star")
        .Text(badge, L"blendMode", L"ALPHA")
        .Float(badge, L"width", 64.0f)
        .Float(badge, L"height", 64.0f);
    // A single point, since the size is given by width and height; it lies 6 units in from the
    // panel's corner at (-234, -238) on both axes.
    file.List(badge, L"vertices", {file.Vertex(-228.0f, -232.0f, kRight, kBottom)});

    const sb::Object title = file.Record();
    file.Text(title, L"type", L"TEXT")
        .Text(title, L"entityName", kSampleOverlayTitle)
        .Text(title, L"font", L"SAMPLE_TITLE")
        .Text(title, L"stringId", L"MENU_PLAY")
        .Text(title, L"colorId", L"SAMPLE_GOLD")
        .Text(title, L"align", L"BASELINE");
    // The point lies on the text's baseline, 8 units above the top of the bounty's box at -188,
    // and shares that box's left edge at -150.
    file.List(title, L"vertices", {file.Vertex(-150.0f, -196.0f, kRight, kBottom)});

    // Unlike the title, this text is given no stringId. Its alignment centres it in a box of 130
    // by 42, which ends 6 units short of the panel's right edge and 4 above its bottom.
    const sb::Object bounty = file.Record();
    file.Text(bounty, L"type", L"MUTABLETEXT")
        .Text(bounty, L"entityName", kSampleOverlayBounty)
        .Text(bounty, L"font", L"SAMPLE_BODY")
        .Text(bounty, L"colorId", L"SAMPLE_WHITE")
        .Text(bounty, L"align", L"HCENTER|VCENTER");
    file.List(bounty, L"vertices",
              {file.Vertex(-150.0f, -188.0f, kRight, kBottom), file.Vertex(-20.0f, -146.0f, kRight, kBottom)});

    const sb::Object overlay = file.Record();
    file.Text(overlay, L"layoutId", kSampleOverlayLayout).List(overlay, L"entities", {panel, badge, title, bounty});
    // This assignment replaces the list, as those of the fonts and styles above do, so the three
    // must come before the Add calls or they would discard what those had added.
    lists.layouts = {overlay};

    AddSampleLoadingLayouts(file, lists);
    AddSampleGadgetColours(file, lists);
    AddSampleUILayouts(file, lists);
    AddSampleDialogLayouts(file, lists);
    AddSampleEventSelectLayouts(file, lists);
    // The career statistics pages, over their shells.
    AddSampleCareerStatsLayouts(file, lists);
    // The main menu screen and the pop-up tip screen.
    AddSampleMainMenuScreenLayouts(file, lists);
    AddSampleTipLayouts(file, lists);
    AddSampleQuickRaceLayouts(file, lists);
    AddSampleResultsLayouts(file, lists);
    // The career results after a career race.
    AddSampleCareerResultsLayouts(file, lists);
    AddSampleHelpLayouts(file, lists);
    AddSampleHUDTutorialLayouts(file, lists);
    AddSampleHUDGadgetLayouts(file, lists);
    AddSampleHUDModeLayouts(file, lists);
    // The race HUD and its start counters.
    AddSampleHUDLayouts(file, lists);
    // The pause screen over the race.
    AddSamplePauseLayouts(file, lists);
    AddSampleOptionsLayouts(file, lists);
    AddSampleNewCarLayouts(file, lists);
    // The credits and the congratulations.
    AddSampleCreditsLayouts(file, lists);
    // The friends-comparison screens.
    AddSampleDuelnetLayouts(file, lists);
    // The two-player screens.
    AddSampleMultiplayerLayouts(file, lists);
    // The career select screens (they fill the menus' shells of their names).
    AddSampleCareerSelectLayouts(file, lists);
    // The root takes the lists after the last Add call; a new screen's call belongs above this
    // point, or its records may not reach the file.
    file.List(root, L"fonts", lists.fonts)
        .List(root, L"fontdescriptions", lists.styles)
        .List(root, L"colors", lists.colours)
        .List(root, L"layouts", lists.layouts);
    return file.Save();
}

}  // namespace samplecontent

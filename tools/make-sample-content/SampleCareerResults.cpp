/*
 * Makes the layouts, texts, sounds, insignia pictures and saves for the two results screens shown
 * after a career race. The layout helpers build their entities in the LayoutFile, and
 * AddSampleCareerResultsLayouts collects the finished layouts into the lists: small parts first,
 * then the page and the screen of each kind that hold them. Layouts are tied together by id
 * strings alone, so an id must match where a layout is made and where a Sub names it. The pictures
 * are fitted round those already on a page, and both saves come from one function that is given
 * different points.
 */
#include "SampleCareerResults.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include "SampleButtonLabels.h"
#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

#include "Canvas.h"
#include "DatabaseBytes.h"
#include "LayoutRecords.h"
#include "SampleSaveDefaults.h"

namespace samplecontent {

// A const at namespace scope is local to its source file by default; the extern declarations in
// the header give these two external linkage, so that include has to stay.
const char kSampleRankUpSavePath[] = "saves/career_results/rank_up.sb";
const char kSampleCarUnlockSavePath[] = "saves/career_results/car_unlock.sb";

namespace {

using layoutrecords::Box;
using layoutrecords::Caption;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Picture;
using layoutrecords::Sub;

const wchar_t kCrBackdropColour[] = L"SAMPLE_CAREER_RESULTS_BACKDROP";
const wchar_t kCrPanelColour[] = L"SAMPLE_CAREER_RESULTS_PANEL";
const wchar_t kCrTrackColour[] = L"SAMPLE_CAREER_RESULTS_TRACK";
// This white, the yellow below and the three text styles are only named here; the colours this
// code adds itself are the three above.
const wchar_t kCrWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kCrFrameColour[] = L"HUD_YELLOW";
const wchar_t kCrTitleStyle[] = L"SAMPLE_UI_TITLE";
const wchar_t kCrLabelStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kCrRowStyle[] = L"SAMPLE_UI_ROW";
const wchar_t kCrPageLayout[] = L"SAMPLE_CAREER_RESULTS_PAGE";
const wchar_t kCrBarLayout[] = L"SAMPLE_CAREER_RESULTS_BAR";
const wchar_t kCrGainBarLayout[] = L"SAMPLE_CAREER_RESULTS_GAIN_BAR";
// One OK bar each: a screen's button is bound on its own bar.
const wchar_t kCrOKLayout[] = L"SAMPLE_CAREER_RESULTS_OK";
const wchar_t kCrGridOKLayout[] = L"SAMPLE_CAREER_RESULTS_GRID_OK";
const wchar_t kCrGridPageLayout[] = L"SAMPLE_CAREER_RESULTS_GRID_PAGE";
const wchar_t kCrGridLayout[] = L"SAMPLE_CAREER_RESULTS_GRID";
const wchar_t kCrFrameLayout[] = L"SAMPLE_CAREER_RESULTS_FRAME";
const wchar_t kCrIconLayout[] = L"SAMPLE_CAREER_RESULTS_ICON";
// Set on a Fill that takes the screen's interface colour; a Fill with 0 keeps the colour it names.
constexpr int32_t kCrInterfaceColourFlag = 1;
// The grid: 6 columns and 4 rows of icons.
constexpr float kCrGridLeft = 128.0f;
constexpr float kCrGridTop = 208.0f;
constexpr float kCrGridPitch = 80.0f;
constexpr float kCrIconSize = 64.0f;

// A caption without a string id (the nullptr), which makes it a MUTABLETEXT: it has no words of
// its own until the screen sets them.
sb::Object CrText(LayoutFile& file, const wchar_t* name, const Box& box, const wchar_t* align = L"LEFT|VCENTER")
{
    return Caption(file, name, nullptr, kCrRowStyle, kCrWhite, align, box);
}

// The OK bar of both screens: its line along the bottom right and the
// white button on it.
sb::Object OKBar(LayoutFile& file, const wchar_t* id)
{
    // The label has the same box as the button, so move or resize the two together.
    return Layout(file, id,
                  {Fill(file, L"LINE", kCrWhite, {560, 664, 1000, 668}, kCrInterfaceColourFlag),
                   Sub(file, L"BTN_OK", L"UI_BUTTON", {784, 680, 992, 752}),
                   SampleButtonLabel(file, L"STRING_BTN_OK", L"LABEL_OK", {784, 680, 992, 752})});
}

// The shell both screens share. The entity names are the same on each, and only the layouts behind
// PAGES and UI_BUTTON_OK differ.
sb::Object ResultsScreen(LayoutFile& file, const wchar_t* id, const wchar_t* page, const wchar_t* ok)
{
    return Layout(file, id,
                  {Fill(file, L"BACK", kCrBackdropColour, {0, 0, 0, 0, 1, 1}, 0),
                   Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}), Sub(file, L"PAGES", page, {0, 0, 1024, 768}),
                   Sub(file, L"UI_BUTTON_OK", ok, {0, 0, 1024, 768})});
}

// PAGES covers the whole view from (0, 0), so the boxes here are plain screen points and need no
// offset for the panel.
sb::Object CareerPage(LayoutFile& file)
{
    std::vector<sb::Object> entities = {
        Fill(file, L"BG_INFO", kCrPanelColour, {96, 136, 928, 560}, 0),
        Fill(file, L"BG_HEADING", kCrPanelColour, {96, 136, 928, 184}, 0),
        Caption(file, L"HEADING", L"UI_RESULTS_CAREER_HEADING", kCrTitleStyle, kCrWhite, L"LEFT|VCENTER",
                {112, 136, 912, 184}),
        Fill(file, L"BG_SUB_HEADING", kCrWhite, {96, 184, 928, 188}, kCrInterfaceColourFlag),
        CrText(file, L"BOUNTY_EARNED", {112, 200, 912, 240}),
        Fill(file, L"DIVIDER", kCrWhite, {112, 256, 912, 258}, kCrInterfaceColourFlag),
        Picture(file, L"INSIGNIA_RACER_CURRENT", "stats_screens/ui_insignia_cop_01.tif", 144, 296,
                static_cast<float>(kSampleResultsInsigniaSize), static_cast<float>(kSampleResultsInsigniaSize)),
        Caption(file, L"TXT_CURRENT", L"UI_RESULTS_CURRENT_RANK", kCrLabelStyle, kCrWhite, L"LEFT|VCENTER",
                {240, 280, 496, 312}),
        CrText(file, L"NAME_CURRENT", {240, 312, 496, 352}),
        CrText(file, L"CURRENT", {240, 352, 496, 392}),
        Picture(file, L"INSIGNIA_RACER_NEXT", "stats_screens/ui_insignia_cop_02.tif", 816, 296,
                static_cast<float>(kSampleResultsInsigniaSize), static_cast<float>(kSampleResultsInsigniaSize)),
        Caption(file, L"TXT_NEXT", L"UI_RESULTS_NEXT_RANK", kCrLabelStyle, kCrWhite, L"RIGHT|VCENTER",
                {528, 280, 784, 312}),
        CrText(file, L"NAME_NEXT", {528, 312, 784, 352}, L"RIGHT|VCENTER"),
        CrText(file, L"NEXT", {528, 352, 784, 392}, L"RIGHT|VCENTER"),
    };
    for (int k = 0; k < 3; ++k) {
        // Marks 16 wide with gaps of 8, lined up with the left edge of the count above: 240 to
        // 256, 264 to 280 and 288 to 304. Their names count from 1, not 0.
        const float left = 240.0f + 24.0f * static_cast<float>(k);
        entities.push_back(Fill(file, (L"CURRENT_GRAPHIC_" + std::to_wstring(k + 1)).c_str(), kCrWhite,
                                {left, 404, left + 16, 412}, kCrInterfaceColourFlag));
    }
    entities.push_back(Fill(file, L"BAR_BG", kCrTrackColour, {128, 456, 896, 496}, 0));
    // The track, the gain bar and the rank bar share one box, and later entities lie over earlier
    // ones. Pushed the other way round, the white gain bar would cover the rank bar.
    entities.push_back(Sub(file, L"BAR_COP_FLASH", kCrGainBarLayout, {128, 456, 896, 496}));
    entities.push_back(Sub(file, L"BAR_COP", kCrBarLayout, {128, 456, 896, 496}));
    return Layout(file, kCrPageLayout, entities);
}

sb::Object AchievementsPage(LayoutFile& file)
{
    // The far edges of the last column and row: 5 and 3 are the pitches between 6 columns and 4
    // rows. That gives 128 + 400 + 64 = 592 and 208 + 240 + 64 = 512, so the backing with its
    // margin of 8 runs from (120, 200) to (600, 520) and ends short of the texts at 640.
    const float gridRight = kCrGridLeft + 5.0f * kCrGridPitch + kCrIconSize;
    const float gridBottom = kCrGridTop + 3.0f * kCrGridPitch + kCrIconSize;
    return Layout(
        file, kCrGridPageLayout,
        {Fill(file, L"BG", kCrPanelColour, {96, 136, 928, 560}, 0),
         Fill(file, L"BG_HEADING", kCrPanelColour, {96, 136, 928, 184}, 0),
         Caption(file, L"HEADING", L"UI_RESULTS_ACHIEVEMENTS_HEADING", kCrTitleStyle, kCrWhite, L"LEFT|VCENTER",
                 {112, 136, 912, 184}),
         Fill(file, L"GRID", kCrTrackColour, {kCrGridLeft - 8, kCrGridTop - 8, gridRight + 8, gridBottom + 8}, 0),
         Sub(file, L"UI_STATS_ACHIEVEMENTS_ALL", kCrGridLayout, {0, 0, 1024, 768}),
         Sub(file, L"BTN_SELECTED", kCrFrameLayout,
             {kCrGridLeft - 4, kCrGridTop - 4, kCrGridLeft + kCrIconSize + 4, kCrGridTop + kCrIconSize + 4}),
         Sub(file, L"UI_ICON_ACHIEVEMENTS", kCrIconLayout, {640, 208, 736, 304}),
         CrText(file, L"ACHIEVEMENT_NAME", {640, 320, 912, 360}),
         CrText(file, L"ACHIEVEMENT_DESCRIPTION_CURRENT", {640, 368, 912, 408}),
         CrText(file, L"ACHIEVEMENT_DESCRIPTION_NEXT", {640, 416, 912, 456})});
}

}  // namespace

void AddSampleCareerResultsLayouts(LayoutFile& file, LayoutLists& lists)
{
    // The top byte is the alpha: B0 is 176 of 255, so the backdrop lets about a third of the scene
    // through, while the track's FF is opaque.
    lists.colours.push_back(Colour(file, kCrBackdropColour, 0xB0000000u));
    lists.colours.push_back(Colour(file, kCrPanelColour, 0xF0141C26u));
    lists.colours.push_back(Colour(file, kCrTrackColour, 0xFF303840u));
    lists.layouts.push_back(Layout(file, kCrBarLayout, {Fill(file, L"FILL", kCrWhite, {0, 0, 0, 0, 1, 1}, kCrInterfaceColourFlag)}));
    // The same fill as the rank bar's but without the flag, which keeps the gain white beside the
    // coloured bar.
    lists.layouts.push_back(Layout(file, kCrGainBarLayout, {Fill(file, L"FILL", kCrWhite, {0, 0, 0, 0, 1, 1}, 0)}));
    lists.layouts.push_back(OKBar(file, kCrOKLayout));
    lists.layouts.push_back(OKBar(file, kCrGridOKLayout));
    lists.layouts.push_back(CareerPage(file));
    std::vector<sb::Object> icons;
    for (int i = 0; i < 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ICON_ACHIEVEMENTS_%.2d", i + 1);
        char image[48];
        std::snprintf(image, sizeof image, "stats_screens/ui_achievement_%.2d.tif", i + 1);
        // Icons run row by row: i = 7 is ICON_ACHIEVEMENTS_08 in column 1 of row 1, at (208, 288).
        // The 6 here and the 24 of the loop go with the 5 and 3 pitches in AchievementsPage;
        // change them together.
        icons.push_back(Picture(file, Wide(name).c_str(), image, kCrGridLeft + kCrGridPitch * static_cast<float>(i % 6),
                                kCrGridTop + kCrGridPitch * static_cast<float>(i / 6), kCrIconSize, kCrIconSize));
    }
    lists.layouts.push_back(Layout(file, kCrGridLayout, icons));
    // 72, the size of the BTN_SELECTED box, which reaches 4 beyond the icon on each side. With
    // strips 3 thick, a gap of 1 stays between the frame and the icon.
    const float frame = kCrIconSize + 8.0f;
    lists.layouts.push_back(Layout(file, kCrFrameLayout,
                                   {Fill(file, L"TOP", kCrFrameColour, {0, 0, frame, 3}, 0),
                                    Fill(file, L"BOTTOM", kCrFrameColour, {0, frame - 3, frame, frame}, 0),
                                    Fill(file, L"LEFT", kCrFrameColour, {0, 0, 3, frame}, 0),
                                    Fill(file, L"RIGHT", kCrFrameColour, {frame - 3, 0, frame, frame}, 0)}));
    lists.layouts.push_back(Layout(
        file, kCrIconLayout, {Picture(file, L"ACHIEVEMENT_ICON_01", "stats_screens/ui_achievement_01.tif", 0, 0, 96, 96)}));
    lists.layouts.push_back(AchievementsPage(file));
    lists.layouts.push_back(ResultsScreen(file, L"UI_RESULTS_CAREER", kCrPageLayout, kCrOKLayout));
    lists.layouts.push_back(ResultsScreen(file, L"UI_RESULTS_ACHIEVEMENTS_1", kCrGridPageLayout, kCrGridOKLayout));
}

const std::vector<SampleString>& GetSampleCareerResultsStrings()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good. Each row is the id, the English and the French text, with accented letters as UTF-8
    // bytes.
    static const std::vector<SampleString> kStrings = {
        {"UI_RESULTS_CAREER_HEADING", "Career progress", "Progression de carri\xC3\xA8re"},
        {"UI_RESULTS_ACHIEVEMENTS_HEADING", "New achievements", "Nouveaux succ\xC3\xA8s"},
        {"UI_RESULTS_CURRENT_RANK", "Rank", "Grade"},
        {"UI_RESULTS_NEXT_RANK", "Next rank", "Grade suivant"},
    };
    return kStrings;
}

const std::vector<SampleResultsSound>& GetSampleCareerResultsSounds()
{
    // The bounty hums while the count runs (it ends by itself a little
    // after the longest count of one rank); the rank-up is a bright chime,
    // the stamp a short knock, the way back a falling tone.
    static const std::vector<SampleResultsSound> kSounds = {
        {"unique/bounty", "career_bounty", 587.33, 1.2},
        {"unique/rank_up", "career_rank_up", 1174.66, 0.5},
        {"unique/achieved", "career_achieved", 783.99, 0.15},
        {"unique/back_to_menu", "career_back_to_menu", 392.0, 0.3},
    };
    return kSounds;
}

namespace {

// Starts from the shared sample options, then sets the finished tutorial and the racer's points.
// The first step that fails ends the chain and gives an empty string, so a half-filled save is
// never returned.
std::string CareerResultsSave(unsigned racerPoints)
{
    qx::serialization::Database db;
    const qx::serialization::Object root = db.GetRoot();
    if (!SetSampleSaveOptions(root) || !root.Set(qx::String(L"TutorialComplete"), true) ||
        !root.Set(qx::String(L"RacerCareerPoints"), static_cast<uint32_t>(racerPoints)))
        return std::string();
    return SaveDatabase(db);
}

}  // namespace

// The police insignia blue, the racer one orange, both on white.
Canvas DrawSampleInsignia(bool cop, int rank, int pixels)
{
    const qx::Color colour = cop ? qx::Color(47, 111, 224, 255) : qx::Color(240, 128, 32, 255);
    const float size = static_cast<float>(pixels);
    const float c = size * 0.5f;
    // The ring's and the star's margins, in pixels of the 64-pixel badge.
    const float unit = size / 64.0f;
    Canvas canvas(pixels, pixels, ClearColour(qx::Color::WHITE));
    // On a 64-pixel badge c is 32, so the ring runs from radius 26 to 31 and the star below
    // reaches 22, which leaves 4 pixels between them. Other sizes scale by unit.
    canvas.Fill(shapes::Ring(c, c, c - 6.0f * unit, c - 1.0f * unit), qx::Color::WHITE);
    // Integer division adds a point at every second rank: rank 1 has 3, ranks 2 and 3 have 4, and
    // ranks 14 and 15 reach the limit of 10. Neighbouring ranks can therefore look alike.
    canvas.Fill(shapes::Star(c, c, c * 0.3f, c - 10.0f * unit, std::min(3 + rank / 2, 10)), colour);
    return canvas;
}

// Places the police insignias first, then the racer ones, by rank. The order is fixed, so the same
// page and the same placed pictures ask for places in the same sequence.
std::vector<PackPicture> MakeSampleResultsInsigniaPictures(int pageSize, const std::vector<PackPicture>& placed)
{
    std::vector<qx::BaseRectangle<int>> taken;
    for (const PackPicture& picture : placed)
        taken.push_back(picture.image.destRect);
    std::vector<PackPicture> pictures;
    const int size = kSampleResultsInsigniaSize;
    for (const bool cop : {true, false}) {
        for (int rank = 1; rank <= kSampleResultsInsigniaRanks; ++rank) {
            char name[64];
            std::snprintf(name, sizeof name, "stats_screens/ui_insignia_%s_%.2d.tif", cop ? "cop" : "racer", rank);
            qx::BaseRectangle<int> place;
            // All or nothing: one insignia without a place drops those already made, and the
            // caller gets an empty list instead of a partial set.
            if (!FindFreePackPlace(pageSize, size, size, taken, place)) {
                std::cerr << "make-sample-content: no room on the in-game page for \"" << name << "\"\n";
                return std::vector<PackPicture>();
            }
            // Without this the next search would not know of the place just given and could hand
            // it out again.
            taken.push_back(place);
            PackImage image;
            image.name = name;
            image.sourceWidth = size;
            image.sourceHeight = size;
            image.sourceRect = qx::BaseRectangle<int>(0, 0, size, size);
            image.destRect = place;
            pictures.push_back(PackPicture{std::move(image), DrawSampleInsignia(cop, rank, size)});
        }
    }
    return pictures;
}

std::string MakeSampleRankUpSave()
{
    return CareerResultsSave(kSampleRankUpSavePoints);
}

std::string MakeSampleCarUnlockSave()
{
    return CareerResultsSave(kSampleCarUnlockSavePoints);
}

}  // namespace samplecontent

/*
 * Adds the layouts of two statistics screens, career progress and achievements, and makes the
 * pictures and strings they use. AddSampleCareerStatsLayouts appends colours and text styles to
 * the lists, then the small parts, then the two page layouts and last the two screens, which refer
 * to one another by string id. StatsWriter passes the one LayoutFile to the shared record
 * builders. The two picture makers draw the same numbered pictures for two pack pages, one on a
 * fixed grid and one wherever there is room; both print a message and return an empty list when a
 * picture cannot be placed. PictureName ties layouts and packs together, as both take the picture
 * names from it.
 */
#include "SampleCareerStats.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "SampleButtonLabels.h"
#include "Canvas.h"
#include "LayoutRecords.h"
#include "SampleFonts.h"
#include "WriterBasics.h"

namespace samplecontent {

namespace {

// Colour ids. The fills and texts refer to a colour by this string, so each needs its record from
// the start of AddSampleCareerStatsLayouts.
const wchar_t kStatsPanel[] = L"SAMPLE_STATS_PANEL";
const wchar_t kStatsHeadingBack[] = L"SAMPLE_STATS_HEADING";
const wchar_t kStatsTrack[] = L"SAMPLE_STATS_TRACK";
const wchar_t kStatsWhite[] = L"SAMPLE_STATS_WHITE";
// StatsWriter::Style makes this style and the next one, each with a font of its own. The small
// style below them is only referred to by its id.
const wchar_t kStatsNameStyle[] = L"SAMPLE_STATS_NAME";
const wchar_t kStatsValueStyle[] = L"SAMPLE_STATS_VALUE";
const wchar_t kStatsSmallStyle[] = L"FONT_XSMALL_WHITE";
// The screens' interface colour (the career's) tints these.
constexpr int32_t kStatsTinted = 1;

// Layout ids, used twice each: once where the layout is made and once where a Sub or Whole entity
// names it. Sharing the constant keeps both ends the same.
const wchar_t kStatsPages[] = L"UI_STATS_CAREER_PAGES";
const wchar_t kGridPages[] = L"UI_STATS_ACHIEVEMENTS_PAGES";
const wchar_t kBarLayout[] = L"UI_STATS_BAR";
const wchar_t kFlashLayout[] = L"UI_STATS_BAR_FLASH";
const wchar_t kGridLayout[] = L"UI_STATS_ACHIEVEMENTS_ALL";
const wchar_t kFrameLayout[] = L"UI_STATS_ACHIEVEMENT_FRAME";
const wchar_t kLargeIconLayout[] = L"UI_ICON_ACHIEVEMENTS";
// The picture all four insignia entities of StatsPages start with, the racer pair as well as the
// cop pair.
const char kFirstInsignia[] = "stats_screens/ui_insignia_cop_01.tif";

using layoutrecords::Box;
// The whole area.
const Box kWhole = {0, 0, 0, 0, 1.0f, 1.0f};

// The number is padded to two digits, so 7 gives "stats_screens/ui_achievement_07.tif". The
// layouts and the packed pictures must agree on this name to the letter.
std::string PictureName(int number)
{
    // The fixed parts take 33 characters and an int at most 11, so 64 leaves room for any number
    // and the terminating zero.
    char name[64];
    std::snprintf(name, sizeof name, "stats_screens/ui_achievement_%.2d.tif", number);
    return name;
}

// Takes an index from 0 but names from 1: index 0 gives "ICON_ACHIEVEMENTS_01" and index 23 gives
// "ICON_ACHIEVEMENTS_24".
std::wstring IconName(int index)
{
    // swprintf wants its limit in characters, not bytes, hence the division below; a plain sizeof
    // would overstate the room by the size of wchar_t.
    wchar_t name[32];
    std::swprintf(name, sizeof name / sizeof name[0], L"ICON_ACHIEVEMENTS_%.2d", index + 1);
    return name;
}

// The records of this file's layouts, on the shared builders.
class StatsWriter {
public:
    // Keeps a reference, so the file must outlive the writer. The helpers below create their
    // records in this file.
    explicit StatsWriter(LayoutFile& file) : m_File(file) {}

    // With flags left at 0 the fill keeps its own colour; kStatsTinted hands it to the interface
    // colour, which is why the tinted fills here are mostly white.
    sb::Object Fill(const wchar_t* name, const wchar_t* colour, const Box& box, int32_t flags = 0)
    {
        return layoutrecords::Fill(m_File, name, colour, box, flags);
    }
    // A bare rectangle with no colour, text or picture. AddArrows uses it for the tap areas.
    sb::Object Area(const wchar_t* name, const Box& box) { return layoutrecords::Boxed(m_File, L"HELPERRECT", name, box); }
    sb::Object Sub(const wchar_t* name, const wchar_t* layout, const Box& box)
    {
        return layoutrecords::Sub(m_File, name, layout, box);
    }
    // The sub-layout covers its parent's whole area, so boxes inside it are measured from the same
    // origin as the parent's. The grid, the frame and the large icon rely on this to line up with
    // the panels of GridPages.
    sb::Object Whole(const wchar_t* name, const wchar_t* layout) { return Sub(name, layout, kWhole); }
    // Passes a null string id, so the entity has a style and a place but no text of its own.
    // Caption below is the counterpart for fixed texts from the string table.
    sb::Object Value(const wchar_t* name, const wchar_t* style, const Box& box, const wchar_t* align)
    {
        return layoutrecords::Caption(m_File, name, nullptr, style, kStatsWhite, align, box);
    }
    sb::Object Caption(const wchar_t* name, const wchar_t* stringId, const Box& box, const wchar_t* align)
    {
        return layoutrecords::Caption(m_File, name, stringId, kStatsSmallStyle, kStatsWhite, align, box);
    }
    // A picture of the pack stretched over the box.
    sb::Object Picture(const std::wstring& name, const std::string& image, const Box& box)
    {
        // The image name is widened because the records take wide text. It has to be the name of a
        // packed picture, not a path on disk.
        const sb::Object picture = layoutrecords::Boxed(m_File, L"STRETCH", name.c_str(), box);
        m_File.Text(picture, L"image", Wide(image).c_str()).Text(picture, L"blendMode", L"ALPHA");
        return picture;
    }
    // Changes the given record through the file and hands it back, so that it can be wrapped round
    // another builder inside an entity list.
    sb::Object Hidden(const sb::Object& entity)
    {
        m_File.Int(entity, L"isVisible", 0);
        return entity;
    }
    sb::Object Layout(const wchar_t* id, const std::vector<sb::Object>& entities)
    {
        return layoutrecords::Layout(m_File, id, entities);
    }
    // The value is 0xAARRGGBB: the panel's 0xB0101820 has alpha 0xB0, 176 of 255, so what lies
    // behind it shows through.
    sb::Object Colour(const wchar_t* id, uint32_t argb) { return layoutrecords::Colour(m_File, id, argb); }
    // A font of the size and the style that draws with it in white.
    void Style(LayoutLists& lists, const wchar_t* id, const char* fontFile, float size)
    {
        // The font goes into the list before the style is made, because the style finds it by
        // position. If the list already held three fonts, the new one is at index 3, which is the
        // size of 4 less 1. Fonts may be appended later, but putting one in front or reordering
        // them would make earlier styles draw with the wrong font.
        const sb::Object font = m_File.Record();
        m_File.Text(font, L"fileName", Wide(fontFile).c_str()).Float(font, L"size", size);
        lists.fonts.push_back(font);
        // The fallback index of -1 is no position in the font list. The white is cast because the
        // field is a signed 32-bit number; the bits stay 0xFFFFFFFF.
        const sb::Object style = m_File.Record();
        m_File.Text(style, L"descriptionId", id)
            .Int(style, L"fontIndex", static_cast<int>(lists.fonts.size()) - 1)
            .Int(style, L"fallbackFontIndex", -1)
            .Int(style, L"argb", static_cast<int32_t>(0xFFFFFFFFu));
        lists.styles.push_back(style);
    }

private:
    LayoutFile& m_File;
};

// The page arrows and their tap areas, inside the pages.
void AddArrows(StatsWriter& w, std::vector<sb::Object>& entities)
{
    // The right arrow mirrors the left one about x 512, the middle of a view 1024 wide: 16 to 72
    // on the left becomes 952 to 1008 on the right. Move both together.
    entities.push_back(w.Fill(L"ARROW_LEFT", kStatsPanel, {16, 320, 72, 420}, kStatsTinted));
    // The tap area reaches 8 units past the arrow on every side, so a near miss still counts.
    entities.push_back(w.Area(L"HLP_LEFT", {8, 312, 80, 428}));
    entities.push_back(w.Fill(L"ARROW_RIGHT", kStatsPanel, {952, 320, 1008, 420}, kStatsTinted));
    entities.push_back(w.Area(L"HLP_RIGHT", {944, 312, 1016, 428}));
    // Their chevrons (SampleButtonLabels.h).
    entities.push_back(w.Picture(L"ICON_ARROW_LEFT", kSampleLeftIcon, {20, 346, 68, 394}));
    // The chevrons are 48 x 48 and share the middle of their arrow: (44, 370) on the left, (980,
    // 370) on the right.
    entities.push_back(w.Picture(L"ICON_ARROW_RIGHT", kSampleRightIcon, {956, 346, 1004, 394}));
}

// The career page: the current rank on the left, the next on the right, and the progress bar with
// two bounty texts below. The racer and cop insignias lie in the same boxes and the cop pair
// starts hidden, so whoever shows one pair must hide the other.
sb::Object StatsPages(StatsWriter& w)
{
    std::vector<sb::Object> e = {
        w.Fill(L"BG_INFO", kStatsPanel, {96, 144, 928, 560}),
        w.Fill(L"BG_HEADING", kStatsHeadingBack, {96, 88, 928, 136}),
        w.Caption(L"HEADING", L"UI_STATS_RANK_PROGRESS", {112, 88, 912, 136}, L"LEFT|VCENTER"),
        w.Fill(L"BG_SUB_HEADING", kStatsHeadingBack, {96, 144, 928, 184}),
        w.Caption(L"TXT_CURRENT", L"UI_STATS_CURRENT_RANK", {120, 144, 500, 184}, L"LEFT|VCENTER"),
        w.Caption(L"TXT_NEXT", L"UI_STATS_NEXT_RANK", {524, 144, 904, 184}, L"RIGHT|VCENTER"),
        w.Picture(L"INSIGNIA_RACER_CURRENT", kFirstInsignia, {120, 200, 216, 296}),
        w.Picture(L"INSIGNIA_RACER_NEXT", kFirstInsignia, {808, 200, 904, 296}),
        w.Hidden(w.Picture(L"INSIGNIA_COP_CURRENT", kFirstInsignia, {120, 200, 216, 296})),
        w.Hidden(w.Picture(L"INSIGNIA_COP_NEXT", kFirstInsignia, {808, 200, 904, 296})),
        w.Value(L"NAME_CURRENT", kStatsNameStyle, {232, 208, 512, 248}, L"LEFT|VCENTER"),
        w.Value(L"NAME_NEXT", kStatsNameStyle, {512, 208, 792, 248}, L"RIGHT|VCENTER"),
        w.Value(L"CURRENT", kStatsValueStyle, {232, 252, 512, 288}, L"LEFT|VCENTER"),
        w.Value(L"NEXT", kStatsValueStyle, {512, 252, 792, 288}, L"RIGHT|VCENTER"),
        w.Fill(L"DIVIDER", kStatsTrack, {112, 320, 912, 323}),
    };
    // Three chevrons lead into the bar.
    for (int k = 0; k < 3; ++k) {
        // The names count from 1 and the chevrons are 4 wide at a step of 8: x 112, 120 and 128.
        // The last ends at 132, which leaves 8 before the bar at 140. Their height, 384 to 408, is
        // centred on the bar's 380 to 412.
        const std::wstring name = L"CURRENT_GRAPHIC_" + std::to_wstring(k + 1);
        const float left = 112.0f + 8.0f * static_cast<float>(k);
        e.push_back(w.Fill(name.c_str(), kStatsWhite, {left, 384, left + 4, 408}, kStatsTinted));
    }
    // The track, the bar and the flash bar have the same box, so that the two fills cover the
    // track exactly. A change to one box has to be made in all three.
    e.push_back(w.Fill(L"BAR_BG", kStatsTrack, {140, 380, 884, 412}));
    e.push_back(w.Sub(L"BAR_COP", kBarLayout, {140, 380, 884, 412}));
    // Starts hidden, so that at first only the plain bar is seen over the track.
    e.push_back(w.Hidden(w.Sub(L"BAR_COP_FLASH", kFlashLayout, {140, 380, 884, 412})));
    // Both bounty texts take the bar's left and right edges, which centres them below it.
    e.push_back(w.Value(L"BOUNTY_TOTAL", kStatsValueStyle, {140, 440, 884, 480}, L"HCENTER|VCENTER"));
    e.push_back(w.Value(L"BOUNTY_EARNED", kStatsValueStyle, {140, 488, 884, 524}, L"HCENTER|VCENTER"));
    AddArrows(w, e);
    return w.Layout(kStatsPages, e);
}

// The achievements page: the grid panel on the left and the details of one achievement on the
// right. The icons, the frame and the large icon are whole-area sub-layouts, so their places are
// set in their own layouts and not here; moving a panel means moving those too.
sb::Object GridPages(StatsWriter& w)
{
    std::vector<sb::Object> e = {
        w.Fill(L"BG_HEADING", kStatsHeadingBack, {72, 88, 1000, 136}),
        w.Caption(L"HEADING", L"UI_STATS_ACHIEVEMENTS_HEADING", {88, 88, 984, 136}, L"LEFT|VCENTER"),
        w.Fill(L"GRID", kStatsPanel, {72, 152, 728, 524}),
        w.Whole(L"UI_STATS_ACHIEVEMENTS_ALL", kGridLayout),
        w.Whole(L"BTN_SELECTED", kFrameLayout),
        w.Fill(L"BG_DETAILS", kStatsPanel, {744, 152, 1000, 620}),
        w.Whole(L"UI_ICON_ACHIEVEMENTS", kLargeIconLayout),
        w.Value(L"ACHIEVEMENT_NAME", kStatsSmallStyle, {752, 280, 992, 312}, L"HCENTER|VCENTER"),
        w.Value(L"ACHIEVEMENT_DESCRIPTION_CURRENT", kStatsSmallStyle, {752, 320, 992, 360}, L"HCENTER|VCENTER"),
        w.Value(L"ACHIEVEMENT_DESCRIPTION_NEXT", kStatsSmallStyle, {752, 368, 992, 408}, L"HCENTER|VCENTER"),
    };
    // The same arrows at the same places as on the career page, so that they do not jump between
    // the two.
    AddArrows(w, e);
    return w.Layout(kGridPages, e);
}

}  // namespace

void AddSampleCareerStatsLayouts(LayoutFile& file, LayoutLists& lists)
{
    StatsWriter w(file);
    // Colours come first, then styles, then layouts. The order within the lists matters for the
    // fonts, which the styles refer to by index.
    lists.colours.push_back(w.Colour(kStatsPanel, 0xB0101820u));
    lists.colours.push_back(w.Colour(kStatsHeadingBack, 0xD0202838u));
    lists.colours.push_back(w.Colour(kStatsTrack, 0xFF303030u));
    lists.colours.push_back(w.Colour(kStatsWhite, 0xFFFFFFFFu));
    // Each call appends one font and one style, so the index a style gets depends on what the
    // lists hold already.
    w.Style(lists, kStatsNameStyle, kSampleBoldFontFile, 24.0f);
    w.Style(lists, kStatsValueStyle, kSampleRegularFontFile, 20.0f);

    // The one fill covers the whole sub-layout and so takes the size of the box StatsPages gives
    // it, 744 x 32.
    lists.layouts.push_back(w.Layout(kBarLayout, {w.Fill(L"FILL", kStatsWhite, kWhole, kStatsTinted)}));
    // The gain bar: its copy is whitened through the interface-colour flag.
    lists.layouts.push_back(w.Layout(kFlashLayout, {w.Fill(L"FILL", kStatsWhite, kWhole, kStatsTinted)}));
    std::vector<sb::Object> icons;
    // 24 icons in four rows of six. The remainder gives the column and the whole division the row:
    // index 8 is column 2, row 1, counted from 0, and is named "ICON_ACHIEVEMENTS_09". The
    // division must stay in integers, before the cast, or the rows would drift downwards along
    // each line.
    for (int i = 0; i < 24; ++i) {
        const float left = kSampleStatsGridLeft + kSampleStatsGridStepX * static_cast<float>(i % 6);
        const float top = kSampleStatsGridTop + kSampleStatsGridStepY * static_cast<float>(i / 6);
        const float size = static_cast<float>(kSampleStatsIconSize);
        // Every icon starts with picture 1, so the layout alone shows 24 equal icons; what tells
        // them apart is the entity name.
        icons.push_back(w.Picture(IconName(i), PictureName(1), {left, top, left + size, top + size}));
    }
    lists.layouts.push_back(w.Layout(kGridLayout, icons));
    // The frame round the first icon; the screen moves it by whole steps.
    const float l = kSampleStatsGridLeft - 6.0f, t = kSampleStatsGridTop - 6.0f;
    // The frame starts 6 before the icon, so 12 is added to the icon's size to end 6 past it on
    // the far side. With an icon from 100 to 148 the frame would run from 94 to 154.
    const float r = l + static_cast<float>(kSampleStatsIconSize) + 12.0f, b = t + static_cast<float>(kSampleStatsIconSize) + 12.0f;
    // Four bars, 3 thick, drawn inwards from the outer edge. Of the 6 units round the icon, 3 stay
    // free between frame and picture.
    lists.layouts.push_back(w.Layout(kFrameLayout, {w.Fill(L"FRAME_TOP", kStatsWhite, {l, t, r, t + 3}, kStatsTinted),
                                                    w.Fill(L"FRAME_BOTTOM", kStatsWhite, {l, b - 3, r, b}, kStatsTinted),
                                                    w.Fill(L"FRAME_LEFT", kStatsWhite, {l, t, l + 3, b}, kStatsTinted),
                                                    w.Fill(L"FRAME_RIGHT", kStatsWhite, {r - 3, t, r, b}, kStatsTinted)}));
    // 96 x 96 and centred on x 872, the middle of the details panel, which runs from 744 to 1000.
    lists.layouts.push_back(
        w.Layout(kLargeIconLayout, {w.Picture(L"ACHIEVEMENT_ICON_01", PictureName(1), {824, 168, 920, 264})}));
    lists.layouts.push_back(StatsPages(w));
    lists.layouts.push_back(GridPages(w));

    // The two screens differ only in their id and in the layout behind "PAGES". The back button
    // and the title are sub-layouts whose entity name equals the layout id. The writer is captured
    // by reference, which is fine as the lambda does not leave this function.
    const auto screen = [&w](const wchar_t* id, const wchar_t* pages) {
        return w.Layout(id, {w.Whole(L"UI_BUTTON_BACK", L"UI_BUTTON_BACK"), w.Whole(L"UI_TITLE", L"UI_TITLE"),
                             w.Whole(L"PAGES", pages)});
    };
    lists.layouts.push_back(screen(L"UI_STATS_CAREER", kStatsPages));
    lists.layouts.push_back(screen(L"UI_STATS_ACHIEVEMENTS", kGridPages));
}

namespace {

// Achievement picture n at its place on a page: white, so that the level's
// tint shows: a ring round a star of 3 to 8 points, every seventh with a
// second ring.
PackPicture AchievementPicture(int n, const qx::BaseRectangle<int>& place)
{
    const int size = kSampleStatsIconSize;
    // Divided as a float, so that an odd size would still have its true middle.
    const float middle = static_cast<float>(size) / 2.0f;
    Canvas canvas(size, size);
    // The ring is 4 wide and stops 1 short of the canvas edge, so it is not cut off there.
    canvas.Fill(shapes::Ring(middle, middle, middle - 5.0f, middle - 1.0f), qx::Color::WHITE);
    // The points go round in sixes: picture 1 has 3, picture 6 has 8 and picture 7 has 3 again.
    // Pictures may look alike, as 2 and 8 do; only the name is unique.
    canvas.Fill(shapes::Star(middle, middle, middle * 0.3f, middle * 0.72f, 3 + (n - 1) % 6), qx::Color::WHITE);
    // The second ring is 2 wide and lies 3 inside the first. It sets picture 7 apart from picture
    // 1, which has the same star.
    if (n % 7 == 0)
        canvas.Fill(shapes::Ring(middle, middle, middle - 10.0f, middle - 8.0f), qx::Color::WHITE);
    PackImage image;
    // The picture is stored whole: the source rectangle covers the full canvas, and the place on
    // the page has the same size, so nothing is trimmed or scaled.
    image.name = PictureName(n);
    image.sourceWidth = size;
    image.sourceHeight = size;
    image.sourceRect = qx::BaseRectangle<int>(0, 0, size, size);
    image.destRect = place;
    return PackPicture{std::move(image), canvas};
}

}  // namespace

// Places the pictures at fixed positions and only checks them against those already placed. An
// empty result means failure, with the reason on the error stream. The given list is not changed,
// so the caller has to add the new pictures to it before placing more on the same page.
std::vector<PackPicture> MakeSampleCareerStatsPictures(int pageSize, const std::vector<PackPicture>& placed)
{
    // Seven a row from x 656, clear of the shared parts and icons at the
    // page's top left, right of the rank insignias' band and above the
    // radial menu's pictures.
    constexpr int kPerRow = 7;
    // The 4 added to the size is the gap between neighbours. As the step is larger than a picture,
    // the new ones cannot overlap each other and need no check among themselves.
    constexpr int kPitch = kSampleStatsIconSize + 4;
    const int size = kSampleStatsIconSize;
    std::vector<PackPicture> pictures;
    for (int n = 1; n <= kSampleStatsPictureCount; ++n) {
        // Numbers count from 1, hence the n - 1: picture 7 is the last of the first row, and
        // picture 8 starts the second row at x 656 again.
        const int x = 656 + kPitch * ((n - 1) % kPerRow);
        const int y = 4 + kPitch * ((n - 1) / kPerRow);
        const qx::BaseRectangle<int> place(x, y, size, size);
        for (const PackPicture& other : placed) {
            const qx::BaseRectangle<int>& o = other.image.destRect;
            // Two rectangles overlap when each starts before the other ends, in both directions.
            // The comparisons are strict, so touching edges are allowed: a picture that ends at x
            // 656 does not clash with one that starts there.
            if (x < o.x + o.width && o.x < x + size && y < o.y + o.height && o.y < y + size) {
                std::cerr << "make-sample-content: the achievement pictures overlap \"" << other.image.name << "\"\n";
                // Gives up the pictures made so far as well, so the caller gets the full set or
                // nothing.
                return {};
            }
        }
        // The page is square, so one size bounds both directions. Ending exactly on the edge still
        // fits.
        if (x + size > pageSize || y + size > pageSize) {
            std::cerr << "make-sample-content: no room for the achievement pictures\n";
            return {};
        }
        pictures.push_back(AchievementPicture(n, place));
    }
    return pictures;
}

// Draws the same pictures under the same names for the in-game page, but searches for room instead
// of using a fixed grid, so their places depend on what is there already. It too returns either
// the full set or nothing.
std::vector<PackPicture> MakeSampleInGameAchievementPictures(int pageSize, const std::vector<PackPicture>& placed)
{
    // A working list of the occupied rectangles. It starts with the page's pictures and grows with
    // each new one.
    std::vector<qx::BaseRectangle<int>> taken;
    for (const PackPicture& picture : placed)
        taken.push_back(picture.image.destRect);
    std::vector<PackPicture> pictures;
    for (int n = 1; n <= kSampleStatsPictureCount; ++n) {
        qx::BaseRectangle<int> place;
        if (!FindFreePackPlace(pageSize, kSampleStatsIconSize, kSampleStatsIconSize, taken, place)) {
            std::cerr << "make-sample-content: no room on the in-game page for the achievement pictures\n";
            return {};
        }
        // Must come before the next search, or that search could hand out the same place again.
        taken.push_back(place);
        pictures.push_back(AchievementPicture(n, place));
    }
    return pictures;
}

// Each entry is an id, the English text and the French text. Both texts of an entry must keep the
// same placeholders: {0} is the count or amount, and a few texts add {1}. The ids ending in
// _PLURAL hold {0}, while their single forms spell the one out and have none.
const std::vector<SampleString>& GetSampleCareerStatsStrings()
{
    // Built once, on the first call. Accented letters are written as UTF-8 bytes, and \xC2\xA0 is
    // the no-break space French sets before a colon or an exclamation mark. A hex escape takes in
    // every hex digit that follows, so a literal is split where the next letter is one of a to f,
    // as in "barr\xC3\xA9" "e"; joined, the final e would become part of the escape.
    static const std::vector<SampleString> strings = {
        {"UI_BOUNTY_TOTAL", "Total bounty", "Prime totale"},
        {"UI_NEXT_COLON", "Next: ", "Suivant\xC2\xA0: "},
        {"UI_ACHIEVEMENT_HEADER", "{0} ({1}/{2})", "{0} ({1}/{2})"},
        {"UI_STATS_RANK_PROGRESS", "Rank progress", "Progression du rang"},
        {"UI_STATS_CURRENT_RANK", "Current rank", "Rang actuel"},
        {"UI_STATS_NEXT_RANK", "Next rank", "Rang suivant"},
        {"UI_STATS_ACHIEVEMENTS_HEADING", "Achievements", "Succ\xC3\xA8s"},
        // The achievements' names.
        {"ACHIEVEMENT_COPTUTORIAL", "First Shift", "Premi\xC3\xA8re garde"},
        {"RACER_ACHIEVEMENT_TAKEDOWN", "Turning Tables", "Retournement"},
        {"ACHIEVEMENT_HIGHROLLER", "Big Spender", "Grand train"},
        {"ACHIEVEMENT_COP_1STAR", "Coastal Beat", "Ronde c\xC3\xB4ti\xC3\xA8re"},
        {"ACHIEVEMENT_COP_2STAR", "Desert Beat", "Ronde du d\xC3\xA9sert"},
        {"ACHIEVEMENT_COP_3STAR", "Ridge Beat", "Ronde des cr\xC3\xAAtes"},
        {"ACHIEVEMENT_COP_TIER4", "Whole County", "Tout le comt\xC3\xA9"},
        {"ACHIEVEMENT_RACER_1STAR", "Coastal Run", "Course c\xC3\xB4ti\xC3\xA8re"},
        {"ACHIEVEMENT_RACER_2STAR", "Desert Run", "Course du d\xC3\xA9sert"},
        {"ACHIEVEMENT_RACER_3STAR", "Ridge Run", "Course des cr\xC3\xAAtes"},
        {"ACHIEVEMENT_RACER_TIER4", "Outrun Them All", "Tous distanc\xC3\xA9s"},
        {"ACHIEVEMENT_COP_INTERCEPTOR", "Interceptor", "Intercepteur"},
        {"ACHIEVEMENT_RACER_SIRENRUN", "Slippery", "Insaisissable"},
        {"ACHIEVEMENT_COP_CRACKDOWN", "Crackdown", "Coup de filet"},
        {"ACHIEVEMENT_RACER_ELIMINATOR", "Last One Standing", "Dernier debout"},
        {"ACHIEVEMENT_COP_APB", "All Points", "Avis de recherche"},
        {"ACHIEVEMENT_RACER_ROADRACE", "Road Warrior", "Guerrier de la route"},
        {"ACHIEVEMENT_COP_TIMEATTACK", "On the Clock", "Contre la montre"},
        {"ACHIEVEMENT_RACER_SPEEDTRAP", "Flash Photo", "Photo flash"},
        {"ACHIEVEMENT_INITTOWINIT", "Show Up", "Pr\xC3\xA9sent"},
        {"ACHIEVEMENT_VICTORYLAPS", "Head to Head", "Face \xC3\xA0 face"},
        {"ACHIEVEMENT_COP_PORCUPINE", "Flat Tyres", "Pneus crev\xC3\xA9s"},
        {"ACHIEVEMENT_RACER_OILTYCOON", "Slick Operator", "Tout en glisse"},
        {"ACHIEVEMENT_COP_BLOCKADE", "Road Closed", "Route barr\xC3\xA9" "e"},
        {"ACHIEVEMENT_RACER_OVERDRIVEOVERKILL", "Redline", "Zone rouge"},
        {"ACHIEVEMENT_COP_EMPWNAGE", "Pulse Check", "Coup d'impulsion"},
        {"ACHIEVEMENT_RACER_JAMJAR", "Static", "Brouillage"},
        {"ACHIEVEMENT_GFORCE", "Top Speed", "Pointe de vitesse"},
        {"ACHIEVEMENT_NITROUSFIEND", "Boost Addict", "Accro au turbo"},
        {"ACHIEVEMENT_SIDEWINDER", "Sideways", "En travers"},
        {"ACHIEVEMENT_COMINGTHROUGH", "Coming Through", "Place\xC2\xA0!"},
        {"ACHIEVEMENT_CLOSECALL", "Close Shave", "De justesse"},
        {"ACHIEVEMENT_TROUBLINGSIGNS", "Street Furniture", "Mobilier urbain"},
        {"ACHIEVEMENT_STUNTDRIVER", "About Turn", "Demi-tour"},
        {"ACHIEVEMENT_NICEANDTIDY", "Spotless", "Impeccable"},
        {"ACHIEVEMENT_GLOBETROTTER", "Long Haul", "Long courrier"},
        // What each level asks.
        {"ACHIEVEMENT_DESCRIPTION_TUTORIAL", "Finish the training drive.", "Terminez la conduite d'essai."},
        {"RACER_ACHIEVEMENT_TAKEDOWN_DESC_PLURAL", "Take down {0} police cars.", "Neutralisez {0} voitures de police."},
        {"RACER_ACHIEVEMENT_TAKEDOWN_DESC_SINGLE", "Take down a police car.", "Neutralisez une voiture de police."},
        {"ACHIEVEMENT_DESCRIPTION_BOUNTY_PLURAL", "Earn {0} bounty.", "Gagnez {0} de prime."},
        {"ACHIEVEMENT_DESCRIPTION_1_STAR_TIER1", "One star in every first-tier event.",
         "Une \xC3\xA9toile dans chaque \xC3\xA9preuve du niveau 1."},
        {"ACHIEVEMENT_DESCRIPTION_2_STARS_TIER1", "Two stars in every first-tier event.",
         "Deux \xC3\xA9toiles dans chaque \xC3\xA9preuve du niveau 1."},
        {"ACHIEVEMENT_DESCRIPTION_3_STARS_TIER1", "Three stars in every first-tier event.",
         "Trois \xC3\xA9toiles dans chaque \xC3\xA9preuve du niveau 1."},
        {"ACHIEVEMENT_DESCRIPTION_INTERCEPTOR_PLURAL", "Win {0} interceptions.", "Gagnez {0} interceptions."},
        {"ACHIEVEMENT_DESCRIPTION_INTERCEPTOR_1", "Win an interception.", "Gagnez une interception."},
        {"ACHIEVEMENT_DESCRIPTION_SIRENRUN_PLURAL", "Escape {0} times.", "\xC3\x89" "chappez-vous {0} fois."},
        {"ACHIEVEMENT_DESCRIPTION_SIRENRUN_1STAR", "Escape once.", "\xC3\x89" "chappez-vous une fois."},
        {"ACHIEVEMENT_DESCRIPTION_CRACKDOWN_PLURAL", "Win {0} crackdowns.", "Gagnez {0} coups de filet."},
        {"ACHIEVEMENT_DESCRIPTION_CRACKDOWN_1", "Win a crackdown.", "Gagnez un coup de filet."},
        {"ACHIEVEMENT_DESCRIPTION_ELIMINATOR_PLURAL", "Survive {0} eliminations.", "Survivez \xC3\xA0 {0} \xC3\xA9liminations."},
        {"ACHIEVEMENT_DESCRIPTION_ELIMINATOR_1", "Survive an elimination.", "Survivez \xC3\xA0 une \xC3\xA9limination."},
        {"ACHIEVEMENT_DESCRIPTION_APB_PLURAL", "Catch {0} suspects.", "Arr\xC3\xAAtez {0} suspects."},
        {"ACHIEVEMENT_DESCRIPTION_APB_1", "Catch a suspect.", "Arr\xC3\xAAtez un suspect."},
        {"ACHIEVEMENT_DESCRIPTION_ROAD_RACE_PLURAL", "Win {0} road races.", "Gagnez {0} courses."},
        {"ACHIEVEMENT_DESCRIPTION_ROAD_RACE_1", "Win a road race.", "Gagnez une course."},
        {"ACHIEVEMENT_DESCRIPTION_TIME_ATTACK_PLURAL", "Beat the clock {0} times.", "Battez le chrono {0} fois."},
        {"ACHIEVEMENT_DESCRIPTION_TIME_ATTACK_1", "Beat the clock.", "Battez le chrono."},
        {"ACHIEVEMENT_DESCRIPTION_SPEED_TRAP_PLURAL", "Win {0} speed traps.", "Gagnez {0} radars."},
        {"ACHIEVEMENT_DESCRIPTION_SPEED_TRAP_1", "Win a speed trap.", "Gagnez un radar."},
        {"ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_COP_PLURAL", "Play {0} two-player races as police.",
         "Jouez {0} courses \xC3\xA0 deux en policier."},
        {"ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_COP_1", "Play a two-player race as police.",
         "Jouez une course \xC3\xA0 deux en policier."},
        {"ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_RACER_PLURAL", "Play {0} two-player races as racer.",
         "Jouez {0} courses \xC3\xA0 deux en pilote."},
        {"ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_RACER_1", "Play a two-player race as racer.",
         "Jouez une course \xC3\xA0 deux en pilote."},
        {"ACHIEVEMENT_DESCRIPTION_MP_WIN_COP_PLURAL", "Win {0} two-player races as police.",
         "Gagnez {0} courses \xC3\xA0 deux en policier."},
        {"ACHIEVEMENT_DESCRIPTION_MP_WIN_COP_1", "Win a two-player race as police.",
         "Gagnez une course \xC3\xA0 deux en policier."},
        {"ACHIEVEMENT_DESCRIPTION_MP_WIN_RACER_PLURAL", "Win {0} two-player races as racer.",
         "Gagnez {0} courses \xC3\xA0 deux en pilote."},
        {"ACHIEVEMENT_DESCRIPTION_MP_WIN_RACER_1", "Win a two-player race as racer.",
         "Gagnez une course \xC3\xA0 deux en pilote."},
        {"ACHIEVEMENT_DESCRIPTION_SPIKE_STRIP_PLURAL", "Stop {0} cars with spikes.", "Stoppez {0} voitures avec la herse."},
        {"ACHIEVEMENT_DESCRIPTION_SPIKE_STRIP_1", "Stop a car with spikes.", "Stoppez une voiture avec la herse."},
        {"ACHIEVEMENT_DESCRIPTION_OIL_SLICK_PLURAL", "Spin out {0} cars with oil.", "Faites d\xC3\xA9raper {0} voitures."},
        {"ACHIEVEMENT_DESCRIPTION_OIL_SLICK_1", "Spin out a car with oil.", "Faites d\xC3\xA9raper une voiture."},
        {"ACHIEVEMENT_DESCRIPTION_ROADBLOCK_PLURAL", "Stop {0} cars at roadblocks.", "Stoppez {0} voitures aux barrages."},
        {"ACHIEVEMENT_DESCRIPTION_ROADBLOCK_1", "Stop a car at a roadblock.", "Stoppez une voiture \xC3\xA0 un barrage."},
        {"ACHIEVEMENT_DESCRIPTION_OVERDRIVE_PLURAL", "Overdrive {0} times.", "Surr\xC3\xA9gime {0} fois."},
        {"ACHIEVEMENT_DESCRIPTION_OVERDRIVE_1", "Overdrive once.", "Surr\xC3\xA9gime une fois."},
        {"ACHIEVEMENT_DESCRIPTION_EMP_PLURAL", "Hit {0} cars with a pulse.", "Touchez {0} voitures d'une impulsion."},
        {"ACHIEVEMENT_DESCRIPTION_EMP_1", "Hit a car with a pulse.", "Touchez une voiture d'une impulsion."},
        {"ACHIEVEMENT_DESCRIPTION_JAMMER_PLURAL", "Jam {0} times.", "Brouillez {0} fois."},
        {"ACHIEVEMENT_DESCRIPTION_JAMMER_1", "Jam once.", "Brouillez une fois."},
        {"ACHIEVEMENT_DESCRIPTION_SPEED_PLURAL", "Reach {0} {1}.", "Atteignez {0} {1}."},
        {"ACHIEVEMENT_DESCRIPTION_NITRO_PLURAL", "Boost for {0} seconds.", "Turbo pendant {0} secondes."},
        {"ACHIEVEMENT_DESCRIPTION_DRIFT_PLURAL", "Drift {0} times.", "D\xC3\xA9rapez {0} fois."},
        {"ACHIEVEMENT_DESCRIPTION_NUDGE_PLURAL", "Nudge {0} cars aside.", "Poussez {0} voitures."},
        {"ACHIEVEMENT_DESCRIPTION_NUDGE_1", "Nudge a car aside.", "Poussez une voiture."},
        {"ACHIEVEMENT_DESCRIPTION_NEAR_MISS_PLURAL", "Narrowly miss {0} cars.", "Fr\xC3\xB4lez {0} voitures."},
        {"ACHIEVEMENT_DESCRIPTION_NEAR_MISS_1", "Narrowly miss a car.", "Fr\xC3\xB4lez une voiture."},
        {"ACHIEVEMENT_DESCRIPTION_COLLIDEABLE_PLURAL", "Smash {0} roadside objects.", "Renversez {0} objets."},
        {"ACHIEVEMENT_DESCRIPTION_COLLIDEABLE_1", "Smash a roadside object.", "Renversez un objet."},
        {"ACHIEVEMENT_DESCRIPTION_180_PLURAL", "Turn about {0} times.", "Faites {0} demi-tours."},
        {"ACHIEVEMENT_DESCRIPTION_180_1", "Turn about once.", "Faites un demi-tour."},
        {"ACHIEVEMENT_DESCRIPTION_CLEAN_DRIVING_PLURAL", "Drive {0} {1} without a scratch.",
         "Roulez {0} {1} sans une \xC3\xA9raflure."},
        {"ACHIEVEMENT_DESCRIPTION_DISTANCE_PLURAL", "Drive {0} {1}.", "Roulez {0} {1}."},
    };
    // The list is static, so the reference stays valid for the rest of the run.
    return strings;
}

}  // namespace samplecontent

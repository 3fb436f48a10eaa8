/*
 * Makes the layouts of two career screens, one with both careers side by side and one for the
 * police alone, along with their texts, two selection sounds and the rank insignia pictures.
 * AddSampleCareerSelectLayouts first adds the small parts (background, discs, bar, backing, OK
 * bar, prompt) and then the two screens, which refer to them by id. CareerColumn fills the
 * two-career screen once for each side, while the police screen is written out by hand but keeps
 * the same entity names for the parts they share. The insignias are drawn by DrawSampleInsignia
 * and laid out in a fixed grid.
 */
#include "SampleCareerSelect.h"

#include <cstdio>
#include <string>

#include "SampleButtonLabels.h"
#include "LayoutRecords.h"
#include "SampleCareerResults.h"
#include "SampleUI.h"

namespace samplecontent {

namespace {

using layoutrecords::Box;
using layoutrecords::Caption;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

// The entities that take the screen's interface colour (the police blue;
// the racer side is recoloured orange by the screen).
constexpr int32_t kCsInterfaceColour = 1;
const wchar_t kCsPanelColour[] = L"SAMPLE_CAREER_PANEL";
const wchar_t kCsTrackColour[] = L"SAMPLE_CAREER_TRACK";
// These three colours are added by AddSampleCareerSelectLayouts; the text styles below are only
// named here.
const wchar_t kCsWhite[] = L"SAMPLE_CAREER_WHITE";
// The rank titles start in the style the screen measures them in.
const wchar_t kCsRankStyle[] = L"FONT_SMALL_ITALIC_WHITE";
const wchar_t kCsLabelStyle[] = L"SAMPLE_UI_ROW";
// Go by the strings when choosing a style: kCsLabelStyle holds the row style, and this one, for
// career names and the bounty total, holds the label style.
const wchar_t kCsNameStyle[] = L"SAMPLE_UI_LABEL";

const wchar_t kCsBackground[] = L"UI_CAREER_BG";
const wchar_t kCsCopDisc[] = L"UI_CAREER_DISC_COP";
const wchar_t kCsRacerDisc[] = L"UI_CAREER_DISC_RACER";
const wchar_t kCsDiscPlate[] = L"UI_CAREER_DISC_PLATE";
const wchar_t kCsBar[] = L"UI_CAREER_BAR";
const wchar_t kCsBarBacking[] = L"UI_CAREER_BAR_BG";
// Both a layout id and, on the police screen, the name of the entity that shows it.
const wchar_t kCsOkBar[] = L"UI_BUTTON_OK";
const wchar_t kCsPrompt[] = L"UI_CAREER_PROMPT";
const wchar_t kCsButton[] = L"UI_BUTTON";

// The width of a career's column as well as the size of its disc. CareerDisc places its pictures
// in pixels of this square, so a new size means new boxes there.
constexpr float kCsDiscSize = 256.0f;
constexpr int kCsRanks = 15;

// One career's column on the two-career screen: disc, name, rank, bounty
// to go and bar, from the left edge.
std::vector<sb::Object> CareerColumn(LayoutFile& file, bool cop, float left)
{
    // The disc, name, rank and bars all keep this width, so a column at 128 ends at 384 and one at
    // 640 ends at 896.
    const float right = left + kCsDiscSize;
    const wchar_t* side = cop ? L"COP" : L"RACER";
    // The names are built in local strings because the calls below take bare pointers: each string
    // has to live until the entities are made.
    const std::wstring rank = std::wstring(L"STRING_RANK_") + side;
    const std::wstring bounty = std::wstring(L"STRING_BOUNTY_TO_NEXT_") + side;
    const std::wstring name = std::wstring(L"STRING_") + side;
    const std::wstring bar = std::wstring(L"BAR_") + side;
    const std::wstring backing = bar + L"_BG";
    // The backing comes before the bar so that the fill lies over the track. The bounty line is 40
    // wider on both sides than the rest; with columns at 128 and 640 it spans 88 to 424 and 600 to
    // 936, so the two still don't meet.
    return {
        Sub(file, cop ? L"DISC_COP" : L"DISC_RACER", cop ? kCsCopDisc : kCsRacerDisc, {left, 120, right, 376}),
        Caption(file, name.c_str(), cop ? L"UI_CAREER_COP" : L"UI_CAREER_RACER", kCsNameStyle, kCsWhite,
                L"HCENTER|VCENTER", {left, 392, right, 432}),
        Caption(file, rank.c_str(), nullptr, kCsRankStyle, kCsWhite, L"HCENTER|VCENTER", {left, 440, right, 472}),
        Caption(file, bounty.c_str(), nullptr, kCsLabelStyle, kCsWhite, L"HCENTER|VCENTER", {left - 40, 476, right + 40, 508}),
        Sub(file, backing.c_str(), kCsBarBacking, {left, 520, right, 544}),
        Sub(file, bar.c_str(), kCsBar, {left, 520, right, 544}),
    };
}

// The entity's layout flags, or its hiding as loaded.
sb::Object CsFlagged(LayoutFile& file, const sb::Object& entity, int32_t flags)
{
    // The flag is written through the file into an entity that already exists, and the same entity
    // is returned, so the call can wrap another inside a layout's list.
    file.Int(entity, L"flags", flags);
    return entity;
}
// A picture of the pack stretched over the box.
sb::Object CsStretch(LayoutFile& file, const wchar_t* name, const char* image, const Box& box)
{
    const sb::Object entity = layoutrecords::Boxed(file, L"STRETCH", name, box);
    // The pictures of a disc are stacked over each other, so each is blended by its alpha to let
    // the layers below show round it.
    file.Text(entity, L"image", Wide(image).c_str()).Text(entity, L"blendMode", L"ALPHA");
    return entity;
}
sb::Object CsHidden(LayoutFile& file, const sb::Object& entity)
{
    // Only the state as loaded: the entity stays in the layout and can be shown later.
    file.Int(entity, L"isVisible", 0);
    return entity;
}

std::vector<sb::Object> CareerDisc(LayoutFile& file, bool cop)
{
    // Layers from back to front, all centred on (128, 128): the plate over the full 256, the disc
    // 176 wide, the ring 144 and the emblem 96. Only the disc carries the interface colour flag,
    // so a recolour leaves the other layers alone. Both careers use the same ring picture, but the
    // entity has a different name on each side.
    return {
        Sub(file, L"UI_DISC_BG", kCsDiscPlate, {0, 0, 0, 0, 1, 1}),
        CsFlagged(file, CsStretch(file, L"DISC_BG", "ui_disc", {40, 40, 216, 216}), kCsInterfaceColour),
        // A ring that turns round the career's emblem, which stays (as on
        // the careers' small discs).
        CsStretch(file, cop ? L"DISC_STARS" : L"DISC_NUMBERS", "radial_ring", {56, 56, 200, 200}),
        CsStretch(file, L"DISC_LOGO", cop ? kSampleCopEmblemIcon : kSampleRacerEmblemIcon, {80, 80, 176, 176}),
    };
}

}  // namespace

void AddSampleCareerSelectLayouts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(Colour(file, kCsPanelColour, 0xB0101820u));
    lists.colours.push_back(Colour(file, kCsTrackColour, 0xFF303030u));
    lists.colours.push_back(Colour(file, kCsWhite, 0xFFFFFFFFu));

    // The 1 ties the right edge to the parent's, so the band runs the full width, while its top
    // and bottom stay fixed at 96 and 648.
    lists.layouts.push_back(Layout(file, kCsBackground, {Fill(file, L"SHADE", kCsPanelColour, {0, 96, 0, 648, 1, 0}, 0)}));
    lists.layouts.push_back(
        Layout(file, kCsDiscPlate, {CsStretch(file, L"PLATE", "ui_disc", {0, 0, kCsDiscSize, kCsDiscSize})}));
    lists.layouts.push_back(Layout(file, kCsCopDisc, CareerDisc(file, true)));
    lists.layouts.push_back(Layout(file, kCsRacerDisc, CareerDisc(file, false)));
    // The bar's fill, and its backing: a dark track inside a frame in the
    // interface colour.
    lists.layouts.push_back(Layout(file, kCsBar, {Fill(file, L"FILL", kCsWhite, {2, 2, -2, -2, 1, 1}, kCsInterfaceColour)}));
    // The track is inset by 2 on each side, which leaves the frame visible as a border. The bar's
    // fill has the same inset, so a full bar covers the track exactly: in a box of 256 x 24 both
    // are 252 x 20. Change the two insets together.
    lists.layouts.push_back(Layout(file, kCsBarBacking, {Fill(file, L"FRAME", kCsWhite, {0, 0, 0, 0, 1, 1}, kCsInterfaceColour),
                                                          Fill(file, L"TRACK", kCsTrackColour, {2, 2, -2, -2, 1, 1}, 0)}));
    // The OK bar of the police screen, bottom right, with its line.
    lists.layouts.push_back(Layout(file, kCsOkBar, {Fill(file, L"LINE", kCsWhite, {776, 664, 1024, 668}, kCsInterfaceColour),
                                                     Sub(file, L"BTN_OK", kCsButton, {784, 684, 992, 764}),
                                                     SampleButtonLabel(file, L"STRING_BTN_OK", L"LABEL_OK", {784, 684, 992, 764})}));
    // A prompt the police screen keeps hidden: its "BTN_OK" is not the
    // OK bar's.
    lists.layouts.push_back(Layout(file, kCsPrompt, {Fill(file, L"SHADE", kCsPanelColour, {312, 300, 712, 460}, 0),
                                                      Sub(file, L"BTN_OK", kCsButton, {408, 370, 616, 450}),
                                                      SampleButtonLabel(file, L"STRING_BTN_OK", L"LABEL_OK", {408, 370, 616, 450})}));

    // The two careers: the racer on the left, the police on the right.
    std::vector<sb::Object> select = {Sub(file, L"BG", kCsBackground, {0, 0, 0, 0, 1, 1}),
                                      Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 0, 0, 1, 1}),
                                      Sub(file, L"UI_BUTTON_BACK", L"UI_BUTTON_BACK", {0, 0, 0, 0, 1, 1})};
    // The racer's column goes in first, at 128, then the police one at 640. Each lies 128 from its
    // side of the 1024-wide view.
    for (const bool cop : {false, true})
        for (const sb::Object& entity : CareerColumn(file, cop, cop ? 640.0f : 128.0f))
            select.push_back(entity);
    lists.layouts.push_back(Layout(file, L"UI_CAREER_SELECT", select));

    // The police career alone: the disc and its column on the left, the
    // description on the right, OK bottom right.
    const Box column = {kSampleCopBarLeft, 0, kSampleCopBarRight, 0};
    // Of column only left and right are used; its zero top and bottom are fillers. The prompt and
    // the OK bar each hold a BTN_OK, and the prompt comes earlier in this list, so code that wants
    // the visible button has to look inside UI_BUTTON_OK and not take the first of that name.
    std::vector<sb::Object> cop = {
        Sub(file, L"BG", kCsBackground, {0, 0, 0, 0, 1, 1}),
        CsHidden(file, Sub(file, L"UI_CAREER_PROMPT", kCsPrompt, {0, 0, 0, 0, 1, 1})),
        Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 0, 0, 1, 1}),
        Sub(file, L"UI_BUTTON_BACK", L"UI_BUTTON_BACK", {0, 0, 0, 0, 1, 1}),
        Sub(file, L"DISC_COP", kCsCopDisc, {column.left, 120, column.right, 376}),
        Caption(file, L"STRING_RANK_COP", nullptr, kCsRankStyle, kCsWhite, L"HCENTER|VCENTER",
                {column.left, 392, column.right, 424}),
        Caption(file, L"TXT_BOUNTY_TOTAL", L"UI_CAREER_BOUNTY_TOTAL", kCsLabelStyle, kCsWhite, L"LEFT|VCENTER",
                {column.left, 432, column.right, 464}),
        Caption(file, L"BOUNTY_TOTAL", nullptr, kCsNameStyle, kCsWhite, L"RIGHT|VCENTER",
                {column.left, 464, column.right, 504}),
        Caption(file, L"STRING_BOUNTY_TO_NEXT_COP", nullptr, kCsLabelStyle, kCsWhite, L"HCENTER|VCENTER",
                {column.left - 40, 516, column.right + 40, 548}),
        Sub(file, L"BAR_COP_BG", kCsBarBacking, {kSampleCopBarLeft, kSampleCopBarTop, kSampleCopBarRight, kSampleCopBarBottom}),
        Sub(file, L"BAR_COP", kCsBar, {kSampleCopBarLeft, kSampleCopBarTop, kSampleCopBarRight, kSampleCopBarBottom}),
        Fill(file, L"COP_DESCRIPTION_BG", kCsPanelColour, {432, 152, 960, 600}, 0),
        Caption(file, L"COP_DESCRIPTION", L"UI_CAREER_COP_DESCRIPTION", kCsLabelStyle, kCsWhite, L"HCENTER|VCENTER",
                {448, 168, 944, 584}),
        Sub(file, L"UI_BUTTON_OK", kCsOkBar, {0, 0, 0, 0, 1, 1}),
    };
    lists.layouts.push_back(Layout(file, L"UI_CAREER_SELECT_COP", cop));
}

const std::vector<SampleString>& GetSampleCareerSelectStrings()
{
    // Both languages need {0} and {1} in the bounty text, though the words between them differ. In
    // RANK_COP_14 the literal is split after \xA9 on purpose: a hex escape takes in every hex
    // digit that follows, so the c of "chal" would become part of it. Keep such a split wherever a
    // letter from a to f follows an escape. The rank names here start at 05.
    static const std::vector<SampleString> strings = {
        {"UI_TITLE_CAREER", "Career", "Carri\xC3\xA8re"},
        {"UI_BOUNTY_TO_NEXT", "{0} to {1}", "{0} avant {1}"},
        {"UI_CAREER_COP", "Police", "Police"},
        {"UI_CAREER_RACER", "Racer", "Pilote"},
        {"UI_CAREER_BOUNTY_TOTAL", "Total bounty", "Prime totale"},
        {"UI_CAREER_COP_DESCRIPTION", "Chase them down.", "Rattrapez-les."},
        {"RANK_COP_05", "Inspector", "Inspecteur"},
        {"RANK_COP_06", "Chief Inspector", "Inspecteur principal"},
        {"RANK_COP_07", "Superintendent", "Commissaire adjoint"},
        {"RANK_COP_08", "Chief Superintendent", "Commissaire principal"},
        {"RANK_COP_09", "Commander", "Commandant"},
        {"RANK_COP_10", "Deputy Chief", "Chef adjoint"},
        {"RANK_COP_11", "Assistant Chief", "Chef assistant"},
        {"RANK_COP_12", "Chief Constable", "Chef de la police"},
        {"RANK_COP_13", "Provost", "Pr\xC3\xA9v\xC3\xB4t"},
        {"RANK_COP_14", "High Marshal", "Grand mar\xC3\xA9" "chal"},
        {"RANK_COP_15", "Road Warden", "Gardien de la route"},
        {"RANK_RACER_05", "Tearaway", "Casse-cou"},
        {"RANK_RACER_06", "Drifter", "Drifteur"},
        {"RANK_RACER_07", "Outlaw", "Hors-la-loi"},
        {"RANK_RACER_08", "Wheelman", "As du volant"},
        {"RANK_RACER_09", "Ghost", "Fant\xC3\xB4me"},
        {"RANK_RACER_10", "Renegade", "Ren\xC3\xA9gat"},
        {"RANK_RACER_11", "Speed Demon", "D\xC3\xA9mon de vitesse"},
        {"RANK_RACER_12", "Night King", "Roi de la nuit"},
        {"RANK_RACER_13", "Phantom", "Spectre"},
        {"RANK_RACER_14", "Most Wanted", "Ennemi public"},
        {"RANK_RACER_15", "Untouchable", "Intouchable"},
    };
    return strings;
}

// The same kind of record as the results sounds: event name, clip, tone and length. The racer's
// tone is about a fifth above the police's.
const std::vector<SampleResultsSound>& GetSampleCareerSelectSounds()
{
    // A low and a high chime: the two sides.
    static const std::vector<SampleResultsSound> sounds = {
        {"unique/select_career/cop", "select_career_cop", 392.0, 0.3},
        {"unique/select_career/racer", "select_career_racer", 587.33, 0.3},
    };
    return sounds;
}

// Gives the same picture names as MakeSampleResultsInsigniaPictures, but puts them at set places
// instead of searching for free ones, so this function cannot fail for lack of room.
std::vector<PackPicture> MakeSampleInsigniaPictures()
{
    std::vector<PackPicture> pictures;
    // The 4 is the gap between neighbours. The block of 15 columns and 2 rows is thus 15 sizes
    // plus 56 pixels wide and 2 sizes plus 4 high, and the page has to keep that area free for it.
    constexpr int kPitch = kSampleInsigniaSize + 4;
    int row = 0;
    // The order matters beyond the layout: row 0 is also what tells the drawing below that the
    // insignia is a police one.
    for (const char* side : {"cop", "racer"}) {
        for (int rank = 1; rank <= kCsRanks; ++rank) {
            char name[64];
            std::snprintf(name, sizeof(name), "stats_screens/ui_insignia_%s_%02d.tif", side, rank);
            // Rank 1 stands at the left edge and each further rank one pitch to the right, so rank
            // 3 is two pitches in; the racer's row is one pitch lower.
            PackPicture picture = MakeSampleUIPicture(name, kSampleInsigniaSize, kSampleInsigniaLeft + (rank - 1) * kPitch,
                                                      kSampleInsigniaTop + row * kPitch);
            // Puts the drawn insignia in as the picture's full canvas; the name and place set by
            // the call above stay as they are.
            picture.full = DrawSampleInsignia(row == 0, rank, kSampleInsigniaSize);
            pictures.push_back(std::move(picture));
        }
        ++row;
    }
    return pictures;
}

}  // namespace samplecontent

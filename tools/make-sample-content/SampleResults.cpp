/*
 * Builds the results screens' records in the sample layout database and holds the tables of their
 * texts and sounds. The small helpers each make one entity or a short run of them. ResultsLayout
 * assembles the single-player page from these, and AddSampleResultsLayouts puts together the
 * multiplayer page around one panel per player. The finished colours and layouts go onto the
 * caller's lists, while the records themselves are made in the LayoutFile that is passed through
 * every helper. Entities refer to colours, styles and sublayouts by name, so a name must be
 * spelled alike where it is defined and where it is used.
 */
#include "SampleResults.h"

#include <string>

#include "SampleButtonLabels.h"
#include "LayoutRecords.h"

namespace samplecontent {

namespace {

using layoutrecords::Box;
using layoutrecords::Caption;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

// The four SAMPLE_RESULTS_ colours are defined by AddSampleResultsLayouts. The white and the three
// styles are only named here, so they must already be supplied by the rest of the database.
const wchar_t kResBackdropColour[] = L"SAMPLE_RESULTS_BACKDROP";
const wchar_t kResPanelColour[] = L"SAMPLE_RESULTS_PANEL";
const wchar_t kResStarColour[] = L"SAMPLE_RESULTS_STAR";
const wchar_t kResEmptyStarColour[] = L"SAMPLE_RESULTS_STAR_EMPTY";
const wchar_t kResWhite[] = L"SAMPLE_UI_WHITE";
const wchar_t kResTitleStyle[] = L"SAMPLE_UI_TITLE";
const wchar_t kResLabelStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kResRowStyle[] = L"SAMPLE_UI_ROW";
const wchar_t kResBackgroundLayout[] = L"UI_RESULTS_BG";
const wchar_t kResPlayer2Layout[] = L"UI_MULTIPLAYER_RESULTS_PLAYER2";
// Marks the parts that take the interface colour. The other fills and icons pass 0 and keep the
// colour they name.
constexpr int32_t kResInterfaceColourFlag = 1;

// A row text without a string of its own: the null string leaves the words to be set by the
// running screen, which finds the entity by name.
sb::Object ResultsLine(LayoutFile& file, const wchar_t* name, const Box& box, const wchar_t* align = L"LEFT|VCENTER")
{
    return Caption(file, name, nullptr, kResRowStyle, kResWhite, align, box);
}

// Backing and caption share one box, and the backing comes first in the list. Both kinds of page
// append the pair in this order.
std::vector<sb::Object> ResultsPrompt(LayoutFile& file)
{
    return {Fill(file, L"BG_TAP_TO_CONTINUE", kResPanelColour, {208, 664, 816, 728}, 0),
            Caption(file, L"TAP_TO_CONTINUE", L"STRING_TAP_TO_CONTINUE", kResLabelStyle, kResWhite, L"HCENTER|VCENTER",
                    {208, 664, 816, 728}, kResInterfaceColourFlag)};
}

// An icon of the interface's (SampleButtonLabels.h) over the box, in the
// colour, with layout flags.
sb::Object ResultsIcon(LayoutFile& file, const wchar_t* name, const char* image, const wchar_t* colour, const Box& box,
                       int32_t flags)
{
    // Box holds right and bottom edges but Picture takes a size, hence the subtractions: the
    // logo's box (832, 168) to (896, 232) becomes 64 x 64 at (832, 168).
    const sb::Object icon = layoutrecords::Picture(file, name, image, box.left, box.top, box.right - box.left,
                                                   box.bottom - box.top, colour);
    // Picture has no argument for flags, so they are set on the finished record.
    file.Int(icon, L"flags", flags);
    return icon;
}

// Called once for each outcome, so both screens get the same entity names and positions, each with
// records of its own under its own layout id.
sb::Object ResultsLayout(LayoutFile& file, const wchar_t* id)
{
    // The backdrop's points are all 0 and its last two members 1, which makes it span the whole
    // screen whatever the size. Backings are listed ahead of the texts that lie on them.
    std::vector<sb::Object> entities = {
        Fill(file, L"BACK", kResBackdropColour, {0, 0, 0, 0, 1, 1}, 0),
        Sub(file, L"BG", kResBackgroundLayout, {0, 0, 1024, 768}),
        // The rows' backing, so that they never float over the race.
        Fill(file, L"ROWS_BG", kResPanelColour, {80, 132, 800, 584}, 0),
        Fill(file, L"TITLE_BG_1", kResPanelColour, {96, 40, 928, 112}, 0),
        Fill(file, L"TITLE_BG_2", kResWhite, {96, 108, 928, 112}, kResInterfaceColourFlag),
        Caption(file, L"TEXT_TITLE", nullptr, kResTitleStyle, kResWhite, L"LEFT|VCENTER", {120, 40, 904, 112}),
        Fill(file, L"UI_DISC_BG_HUD", kResPanelColour, {800, 136, 928, 264}, 0),
        ResultsIcon(file, L"LOGO", kSampleCareerIcon, kResWhite, {832, 168, 896, 232}, kResInterfaceColourFlag),
        Fill(file, L"LINE_1", kResWhite, {96, 128, 928, 132}, kResInterfaceColourFlag),
        ResultsLine(file, L"TEXT_EVENT", {96, 136, 784, 184}),
        ResultsLine(file, L"TEXT_TAKEDOWNS", {96, 200, 480, 240}),
        ResultsLine(file, L"TAKEDOWNS", {480, 200, 784, 240}, L"RIGHT|VCENTER"),
        ResultsLine(file, L"TEXT_TIME", {96, 248, 480, 288}),
        ResultsLine(file, L"TIME", {480, 248, 784, 288}, L"RIGHT|VCENTER"),
    };
    // A null labelString gives a label that the screen fills in. The other two labels carry a
    // fixed string, which GetSampleResultsStrings must contain.
    const struct {
        const wchar_t* label;
        const wchar_t* labelString;
        const wchar_t* value;
    } bounties[] = {{L"TEXT_BOUNTY_EARNED", nullptr, L"BOUNTY_EARNED"},
                    {L"TXT_BOUNTY_STARS", nullptr, L"BOUNTY_STARS"},
                    {L"TXT_BOUNTY_ACTIONS", L"UI_ACTIONS_COLON", L"BOUNTY_ACTIONS"},
                    {L"TXT_BOUNTY_ACHIEVEMENTS", L"UI_ACHIEVEMENTS_COLON", L"BOUNTY_ACHIEVEMENTS"}};
    // The four rows start at 312, 360, 408 and 456, each 40 high with a gap of 8. The last one
    // ends at 496, clear of the rating row at 520; a fifth row would run into it.
    float top = 312.0f;
    for (const auto& bounty : bounties) {
        entities.push_back(Caption(file, bounty.label, bounty.labelString, kResRowStyle, kResWhite, L"LEFT|VCENTER",
                                   {96, top, 480, top + 40}));
        entities.push_back(ResultsLine(file, bounty.value, {480, top, 784, top + 40}, L"RIGHT|VCENTER"));
        top += 48.0f;
    }
    entities.push_back(ResultsLine(file, L"TEXT_RATING", {96, 520, 400, 568}));
    for (int i = 0; i < 3; ++i) {
        // The stars' left edges are 416, 488 and 560, so the last ends at 616, inside the rows'
        // backing, which reaches 800.
        const float left = 416.0f + 72.0f * static_cast<float>(i);
        const std::wstring n = std::to_wstring(i + 1);
        // The grey star comes before the gold one in the same box, so an earned star covers its
        // empty place. Entity names count from 1, the loop from 0.
        entities.push_back(ResultsIcon(file, (L"STAR_EMPTY_" + n).c_str(), kSampleLargeStarEmptyIcon, kResEmptyStarColour,
                                       {left, 516, left + 56, 572}, 0));
        entities.push_back(
            ResultsIcon(file, (L"STAR_" + n).c_str(), kSampleLargeStarIcon, kResStarColour, {left, 516, left + 56, 572}, 0));
    }
    for (sb::Object& prompt : ResultsPrompt(file))
        entities.push_back(prompt);
    return Layout(file, id, entities);
}

// One player's panel: its backing in the interface colour (the player's
// side), rank, won and lost marks and the session counts.
std::vector<sb::Object> ResultsPanel(LayoutFile& file, const wchar_t* panel, const wchar_t* rank, const wchar_t* won,
                              const wchar_t* lost, float left)
{
    // Everything is placed from `left`, so one function serves both panels. The won and lost marks
    // fill the same box and are meant to be shown one at a time. The count entities are called
    // PLAYER1_ in either panel, which works only because the second panel sits in a layout of its
    // own.
    return {Fill(file, panel, kResWhite, {left, 200, left + 400, 204}, kResInterfaceColourFlag),
            ResultsLine(file, rank, {left, 216, left + 400, 256}),
            Caption(file, won, nullptr, kResTitleStyle, kResWhite, L"LEFT|VCENTER", {left, 264, left + 400, 320}),
            Caption(file, lost, nullptr, kResTitleStyle, kResWhite, L"LEFT|VCENTER", {left, 264, left + 400, 320}),
            ResultsLine(file, L"PLAYER1_WINS", {left, 336, left + 190, 376}),
            ResultsLine(file, L"PLAYER1_LOSSES", {left + 210, 336, left + 400, 376})};
}

}  // namespace

void AddSampleResultsLayouts(LayoutFile& file, LayoutLists& lists)
{
    // The top byte is the opacity: 0xB0 lets about a third of the race show through the backdrop,
    // 0xF0 makes the panels nearly solid, and 0xFF the stars opaque.
    lists.colours.push_back(Colour(file, kResBackdropColour, 0xB0000000u));
    lists.colours.push_back(Colour(file, kResPanelColour, 0xF0141C26u));
    lists.colours.push_back(Colour(file, kResStarColour, 0xFFF0C020u));
    lists.colours.push_back(Colour(file, kResEmptyStarColour, 0xFF8C949Eu));
    lists.layouts.push_back(Layout(file, kResBackgroundLayout,
                                   {Fill(file, L"BAR_TOP_LEFT", kResWhite, {0, 0, 512, 8}, 0),
                                    Fill(file, L"BAR_TOP_RIGHT", kResWhite, {512, 0, 1024, 8}, 0),
                                    Fill(file, L"BAR_BOTTOM_LEFT", kResWhite, {0, 760, 512, 768}, 0),
                                    Fill(file, L"BAR_BOTTOM_RIGHT", kResWhite, {512, 760, 1024, 768}, 0)}));
    lists.layouts.push_back(ResultsLayout(file, L"UI_RESULTS_BUSTED"));
    lists.layouts.push_back(ResultsLayout(file, L"UI_RESULTS_ESCAPED"));
    // Player 2's panel: its own layout, placed over the right half, so its
    // entities are looked up inside it.
    lists.layouts.push_back(
        Layout(file, kResPlayer2Layout,
               ResultsPanel(file, L"PANEL_PLAYER2", L"RANK_PLAYER2", L"PLAYER2_RESULT", L"PLAYER2_RESULT_LOSE", 0)));
    std::vector<sb::Object> page = {Fill(file, L"BACK", kResBackdropColour, {0, 0, 0, 0, 1, 1}, 0),
                                    Sub(file, L"UI_TITLE", L"UI_TITLE", {0, 0, 1024, 768}),
                                    ResultsLine(file, L"TEXT_TIME", {96, 136, 928, 184})};
    for (sb::Object& part :
         ResultsPanel(file, L"PANEL_PLAYER1", L"RANK_PLAYER1", L"PLAYER1_RESULT", L"PLAYER1_RESULT_LOSE", 96))
        page.push_back(part);
    page.push_back(ResultsLine(file, L"CAR_PLAYER1", {96, 392, 496, 432}));
    // Player 2's panel was built from x 0, so the sublayout's left edge at 528 brings it to 528 to
    // 928, in line with the CAR_PLAYER2 row below it.
    page.push_back(Sub(file, kResPlayer2Layout, kResPlayer2Layout, {528, 0, 1024, 768}));
    page.push_back(ResultsLine(file, L"CAR_PLAYER2", {528, 392, 928, 432}));
    page.push_back(Fill(file, L"PAGES", kResPanelColour, {96, 456, 928, 460}, 0));
    for (sb::Object& prompt : ResultsPrompt(file))
        page.push_back(prompt);
    lists.layouts.push_back(Layout(file, L"UI_MULTIPLAYER_RESULTS_1", page));
}

const std::vector<SampleString>& GetSampleResultsStrings()
{
    // Accented letters are written as UTF-8 bytes, and \xC2\xA0 is the no-break space that French
    // puts before a colon. The literal is split before the final "e" of the first entry because a
    // hex escape would otherwise take that letter as another digit.
    static const std::vector<SampleString> kStrings = {
        {"UI_BOUNTY_EARNED", "Bounty earned", "Prime gagn\xC3\xA9" "e"},
        {"UI_STARS_COLON", "Star bonus:", "Bonus \xC3\xA9toiles\xC2\xA0:"},
        {"UI_SUCCESS_COLON", "Win bonus:", "Bonus de victoire\xC2\xA0:"},
        {"UI_ACTIONS_COLON", "Driving:", "Conduite\xC2\xA0:"},
        {"UI_ACHIEVEMENTS_COLON", "Achievements:", "Succ\xC3\xA8s\xC2\xA0:"},
        {"UI_RATING", "Rating", "Note"},
        {"UI_WON", "Won", "Gagn\xC3\xA9"},
        {"UI_LOST", "Lost", "Perdu"},
    };
    return kStrings;
}

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. The star sounds an octave above the count-up and the hide an octave below it.
const std::vector<SampleResultsSound>& GetSampleResultsSounds()
{
    // The count-up hums for its whole stage; the star is a short high
    // slam, the hide a lower swish.
    static const std::vector<SampleResultsSound> kSounds = {
        {"unique/count_up", "count_up", 659.26, 0.75},
        {"unique/results/star", "results_star", 1318.5, 0.2},
        {"unique/results/hide", "results_hide", 329.63, 0.2},
        // The race's result state plays it as the results come up.
        {"unique/results/show", "results_show", 523.25, 0.2},
    };
    return kSounds;
}

}  // namespace samplecontent

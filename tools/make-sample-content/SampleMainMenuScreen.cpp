/*
 * Builds the main menu screen's layout records and holds its texts. Each record is made through
 * the layout file passed in, and the finished colours and layouts go into the caller's lists. The
 * ticker is a layout of its own, which the menu layout takes in by name, so both use the same
 * constant. The texts come from a separate function, and the labels refer to them by string id
 * only.
 */
#include "SampleMainMenuScreen.h"

#include "SampleButtonLabels.h"
#include "LayoutRecords.h"

namespace samplecontent {

namespace {

using layoutrecords::Box;
using layoutrecords::Boxed;
using layoutrecords::Colour;
using layoutrecords::Fill;
using layoutrecords::Layout;
using layoutrecords::Sub;

const wchar_t kTickerLayout[] = L"UI_MAIN_MENU_TICKER";
const wchar_t kTickerColour[] = L"SAMPLE_MENU_TICKER";
const wchar_t kClearColour[] = L"SAMPLE_MENU_CLEAR";
const wchar_t kTextColour[] = L"SAMPLE_UI_WHITE";
const wchar_t kTextStyle[] = L"SAMPLE_UI_LABEL";

// A null stringId gives a MUTABLETEXT with no string of its own, set from the left; any other
// gives a TEXT centred both ways on that string. Font and colour are the same for both.
sb::Object Label(LayoutFile& file, const wchar_t* name, const wchar_t* stringId, const Box& box)
{
    const sb::Object text = Boxed(file, stringId ? L"TEXT" : L"MUTABLETEXT", name, box);
    file.Text(text, L"font", kTextStyle).Text(text, L"colorId", kTextColour);
    if (stringId)
        file.Text(text, L"stringId", stringId).Text(text, L"align", L"HCENTER|VCENTER");
    else
        file.Text(text, L"align", L"LEFT|VCENTER");
    return text;
}

}  // namespace

void AddSampleMainMenuScreenLayouts(LayoutFile& file, LayoutLists& lists)
{
    lists.colours.push_back(Colour(file, kTickerColour, 0xC0101820u));
    lists.colours.push_back(Colour(file, kClearColour, 0x00000000u));
    // The last two numbers of a box tie its right and bottom edges to the parent's size. In the
    // 560-point ticker, {12, 0, -12, 0, 1, 1} runs from 12 to 548.
    lists.layouts.push_back(Layout(file, kTickerLayout,
                                   {Fill(file, L"BACK", kTickerColour, {0, 0, 0, 0, 1, 1}, 0),
                                    Label(file, L"TXT_TICKER", nullptr, {12, 0, -12, 0, 1, 1})}));
    // Made ahead of the list because isVisible has to be set on the object itself.
    const sb::Object friends = Sub(file, L"BTN_DUELNET", L"UI_BUTTON_DUELNET_FRIENDS", {24, 600, 232, 680});
    file.Int(friends, L"isVisible", 0);
    // Each 48-point icon is centred on its 208 x 80 button: 24 + (208 - 48) / 2 = 104 across, 600
    // + (80 - 48) / 2 = 616 down.
    lists.layouts.push_back(Layout(file, L"UI_MAIN_MENU",
                                   {Sub(file, L"TICKER", kTickerLayout, {24, 24, 584, 72}),
                                    Fill(file, L"BANNER", kClearColour, {24, 480, 344, 560}, 0), friends,
                                    layoutrecords::Picture(file, L"ICON_FRIENDS", kSampleFriendsIcon, 104, 616, 48, 48),
                                    Label(file, L"STRING_DUELNET", L"UI_DUELNET", {24, 684, 232, 716}),
                                    Sub(file, L"BTN_ORVO", L"UI_BUTTON", {256, 600, 464, 680}),
                                    layoutrecords::Picture(file, L"ICON_MOREGAMES", kSampleMoreGamesIcon, 336, 616, 48, 48),
                                    Label(file, L"STRING_ORVO", L"UI_MOREGAMES", {256, 684, 464, 716})}));
}

// French sets a no-break space before ":" and "?".
const std::vector<SampleString>& GetSampleMainMenuScreenStrings()
{
    // Accented letters are UTF-8 bytes. The literal is split before "essayez" because a hex escape
    // takes in every hex digit after it, and "e" is one.
    static const std::vector<SampleString> strings = {
        {"UI_PLAY", "Career", "Carri\xC3\xA8re"},
        {"UI_QUICKRACE", "Quick race", "Course rapide"},
        {"UI_STATS", "Statistics", "Statistiques"},
        {"UI_OPTIONS", "Options", "Options"},
        {"UI_HELPABOUT", "Help", "Aide"},
        {"UI_MULTIPLAYER", "Multiplayer", "Multijoueur"},
        {"UI_DUELNET", "Friends", "Amis"},
        {"UI_MOREGAMES", "More games", "Plus de jeux"},
        {"TICKER_OFFLINE", "No news while offline: connect to the internet to hear what is new.",
         "Pas de nouvelles hors ligne\xC2\xA0: connectez-vous \xC3\xA0 Internet pour les derni\xC3\xA8res "
         "nouvelles."},
        {"UI_NO_INTERNET", "No internet connection. Connect to the internet and try again.",
         "Pas de connexion Internet. Connectez-vous et r\xC3\xA9" "essayez."},
    };
    return strings;
}

}  // namespace samplecontent

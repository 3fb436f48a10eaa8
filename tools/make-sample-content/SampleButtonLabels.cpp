/*
 * Places labels and icons over buttons and supplies the pictures and texts they refer to. The
 * layout helpers only compute a box and hand it to the record builders, while the picture builder
 * fills the free room of a texture page that already holds other pictures. What ties the two sides
 * together is the image name: a layout names an icon, and the pack must hold a picture of the same
 * name.
 */
#include "SampleButtonLabels.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "SampleUI.h"

namespace samplecontent {

// These names are used both for the pictures made below and by the layouts that show them, so a
// changed text must change for both.
const char kSampleFriendsIcon[] = "ui_icon_friends";
const char kSampleCancelIcon[] = "ui_icon_cancel";
const char kSampleCopEmblemIcon[] = "ui_disc_logo_cop";
const char kSampleRacerEmblemIcon[] = "ui_disc_logo_racer";
const char kSampleRestartIcon[] = "ui_icon_restart";
const char kSampleQuitIcon[] = "ui_icon_quit";
const char kSampleMoreGamesIcon[] = "ui_icon_more_games";
const char kSampleStarIcon[] = "ui_star_full";
const char kSampleStarEmptyIcon[] = "ui_star_empty";
const char kSampleLargeStarIcon[] = "ui_star_full_large";
const char kSampleLargeStarEmptyIcon[] = "ui_star_empty_large";
const char kSampleLockIcon[] = "ui_icon_lock";
const char kSampleCareerIcon[] = "ui_icon_career";
const char kSampleEventIcon[] = "ui_icon_event";
const char kSamplePlayIcon[] = "ui_icon_play";
const char kSampleUpIcon[] = "ui_icon_up";
const char kSampleDownIcon[] = "ui_icon_down";
const char kSampleLeftIcon[] = "ui_icon_left";
const char kSampleRightIcon[] = "ui_icon_right";
const char kSampleAddIcon[] = "ui_icon_add";
const char kSampleMinusIcon[] = "ui_icon_minus";
const char kSampleRandomIcon[] = "ui_icon_random";
const char kSampleRecommendsIcon[] = "ui_icon_recommends";
const char kSampleTimeboardsIcon[] = "ui_icon_timeboards";

namespace {

constexpr int kIconSize = 48;
constexpr int kPauseIconSize = 96;
// The event maps' stars, locks and marks, drawn at their own sizes.
constexpr int kStarSize = 16;
constexpr int kLockSize = 24;
constexpr int kMarkSize = 40;
constexpr int kLargeStarSize = 56;
// UI_BUTTON's label area: right of its 48-point icon at 16.
constexpr float kLabelLeft = 68.0f;
// Smaller than the left inset, as there is no icon to clear on this side.
constexpr float kLabelRightInset = 8.0f;
const wchar_t kLabelStyle[] = L"SAMPLE_UI_LABEL";
const wchar_t kLabelColour[] = L"SAMPLE_UI_WHITE";

}  // namespace

sb::Object SampleButtonLabel(LayoutFile& file, const wchar_t* name, const wchar_t* stringId,
                             const layoutrecords::Box& button)
{
    // The text is centred in what is left beside the icon, not on the whole button: a button from
    // x 100 to 300 gets a label box from 168 to 292. A button must be wider than 76 points to
    // leave any room.
    return layoutrecords::Caption(file, name, stringId, kLabelStyle, kLabelColour, L"HCENTER|VCENTER",
                                  {button.left + kLabelLeft, button.top, button.right - kLabelRightInset, button.bottom});
}

sb::Object SampleButtonIcon(LayoutFile& file, const wchar_t* name, const char* image, const wchar_t* colour,
                            const layoutrecords::Box& button, float size)
{
    // Half of what the icon leaves free goes on each side: on a button from x 100 to 300 a
    // 48-point icon starts at 176 and ends at 224. An icon larger than the button sticks out
    // equally on both sides.
    const float x = 0.5f * (button.left + button.right - size);
    const float y = 0.5f * (button.top + button.bottom - size);
    return layoutrecords::Picture(file, name, image, x, y, size, size, colour);
}

const char* SampleBarButtonIcon(const wchar_t* button)
{
    // The icons spelled out here have no constant; the same texts stand in the table of
    // MakeSampleButtonIconPictures and must stay equal to them.
    const struct {
        const wchar_t* button;
        const char* icon;
    } icons[] = {{L"BTN_BACK", "ui_icon_back"}, {L"BTN_OK", "ui_icon_ok"},          {L"BTN_QUIT", kSampleQuitIcon},
                 {L"BTN_ADD", kSampleAddIcon},  {L"BTN_CAR", "ui_icon_car"},        {L"BTN_RESTART", kSampleRestartIcon},
                 {L"BTN_RANDOM", kSampleRandomIcon}};
    // Compares the text and not the pointers, so the name may come from any buffer, but it must
    // not be null.
    for (const auto& icon : icons)
        if (std::wstring(button) == icon.button)
            return icon.icon;
    return nullptr;
}

std::vector<PackPicture> MakeSampleButtonIconPictures(int pageSize, const std::vector<PackPicture>& taken)
{
    // The rectangles in use and the names present, first from the given pictures and then from
    // each icon added, so that one pass both avoids overlaps and skips duplicates.
    std::vector<qx::BaseRectangle<int>> places;
    std::vector<std::string> names;
    for (const PackPicture& picture : taken) {
        places.push_back(picture.image.destRect);
        names.push_back(picture.image.name);
    }
    // The pause menu's are drawn as large as the radial menu's icons.
    const struct {
        const char* name;
        int size;
    } icons[] = {{kSampleFriendsIcon, kIconSize},   {kSampleRestartIcon, kPauseIconSize}, {kSampleQuitIcon, kPauseIconSize},
                 {kSampleMoreGamesIcon, kIconSize}, {kSampleStarIcon, kStarSize},       {kSampleStarEmptyIcon, kStarSize},
                 {kSampleLockIcon, kLockSize},      {kSampleCareerIcon, kMarkSize},     {kSampleEventIcon, kMarkSize},
                 {kSamplePlayIcon, kIconSize},      {kSampleUpIcon, kIconSize},         {kSampleDownIcon, kIconSize},
                 {kSampleLeftIcon, kIconSize},      {kSampleRightIcon, kIconSize},      {kSampleAddIcon, kIconSize},
                 {kSampleRandomIcon, kIconSize},    {kSampleRecommendsIcon, kIconSize}, {kSampleTimeboardsIcon, kIconSize},
                 {"ui_icon_ok", kIconSize},         {"ui_icon_back", kIconSize},        {"ui_icon_car", kIconSize},
                 {kSampleLargeStarIcon, kLargeStarSize}, {kSampleLargeStarEmptyIcon, kLargeStarSize},
                 {kSampleCancelIcon, kIconSize},    {kSampleMinusIcon, kIconSize},
                 {kSampleCopEmblemIcon, kIconSize}, {kSampleRacerEmblemIcon, kIconSize}};
    // Holds the new pictures only; the caller has to join them to those it passed in.
    std::vector<PackPicture> pictures;
    for (const auto& icon : icons) {
        // A picture already there under this name is kept as it is, whatever its size, and uses no
        // further room.
        if (std::find(names.begin(), names.end(), icon.name) != names.end())
            continue;
        qx::BaseRectangle<int> place;
        // Room is given out in table order, so earlier icons have first claim on a crowded page. A
        // failure does not end the loop, because a 16-point star may still fit where a 96-point
        // icon did not.
        if (!FindFreePackPlace(pageSize, icon.size, icon.size, places, place)) {
            std::fprintf(stderr, "make-sample-content: no room for the icon %s\n", icon.name);
            continue;
        }
        pictures.push_back(MakeSampleUIPicture(icon.name, icon.size, place.x, place.y));
        // Without this the search for the next icon would not know that the place is taken and
        // could hand it out again.
        places.push_back(place);
        names.push_back(icon.name);
    }
    return pictures;
}

const std::vector<SampleString>& GetSampleButtonLabelStrings()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each entry is the string's id, its English text and its French text.
    static const std::vector<SampleString> strings = {
        {"LABEL_OK", "OK", "OK"},
        {"LABEL_RACE", "Race", "Course"},
        {"LABEL_CAR", "Car", "Voiture"},
        {"LABEL_FRIENDS", "Friends", "Amis"},
        {"LABEL_PAINT", "Paint", "Teinte"},
        {"LABEL_LOOK", "Look", "Voir"},
        {"LABEL_RANDOM", "Random", "Hasard"},
    };
    return strings;
}

}  // namespace samplecontent

#pragma once
// The career results screens' sample content (screens 44 and 45 after a
// career race): their layouts in the sample layout database
// (SampleLayouts.h, shown from the in-game pack), their texts, their sounds
// and two saves that set a race up for a rank-up or a car unlock. Points of
// the 1024 x 768 screen.
//
//   layout                      entity                  kind
//   UI_RESULTS_CAREER           BACK                    FILLRECT, the whole screen, translucent
//                               UI_TITLE                SUBLAYOUT, the title bar
//                               PAGES                   SUBLAYOUT, the whole view: the panel below
//                               UI_BUTTON_OK            SUBLAYOUT, the whole view: LINE along the
//                                                       bottom right and BTN_OK (UI_BUTTON) on it
//   (PAGES of 44)               BG_INFO, BG_HEADING,    FILLRECTs of the panel, (96, 136) to (928, 560)
//                               BG_SUB_HEADING, DIVIDER
//                               HEADING                 TEXT UI_RESULTS_CAREER_HEADING
//                               BOUNTY_EARNED           MUTABLETEXT, (112, 200) to (912, 240)
//                               INSIGNIA_RACER_CURRENT, IMAGEs, 64 x 64 at (144, 296) and (816, 296)
//                               INSIGNIA_RACER_NEXT
//                               TXT_CURRENT, TXT_NEXT   TEXTs UI_RESULTS_CURRENT_RANK, UI_RESULTS_NEXT_RANK
//                               NAME_CURRENT, CURRENT,  MUTABLETEXTs, the current rank's on the left,
//                               NAME_NEXT, NEXT         the next one's on the right
//                               CURRENT_GRAPHIC_1 .. 3  FILLRECTs, three marks under the count
//                               BAR_BG                  FILLRECT, the bar's track, (128, 456) to (896, 496)
//                               BAR_COP_FLASH, BAR_COP  SUBLAYOUTs over the track: the gain bar (white)
//                                                       under the rank bar (interface colour)
//   UI_RESULTS_ACHIEVEMENTS_1   BACK, UI_TITLE, PAGES, UI_BUTTON_OK as on 44
//   (PAGES of 45)               BG, BG_HEADING, HEADING (UI_RESULTS_ACHIEVEMENTS_HEADING), GRID
//                               UI_STATS_ACHIEVEMENTS_ALL  SUBLAYOUT: ICON_ACHIEVEMENTS_01 .. 24, IMAGEs
//                                                       of 64 x 64, 6 columns 80 apart from (128, 208),
//                                                       4 rows 80 apart
//                               BTN_SELECTED            SUBLAYOUT, a frame round icon 01
//                               UI_ICON_ACHIEVEMENTS    SUBLAYOUT: ACHIEVEMENT_ICON_01, IMAGE
//                               ACHIEVEMENT_NAME, ACHIEVEMENT_DESCRIPTION_CURRENT,
//                               ACHIEVEMENT_DESCRIPTION_NEXT  MUTABLETEXTs right of the grid
//
// Sounds (SampleSoundBank.h): "ui/unique/bounty", "ui/unique/rank_up",
// "ui/unique/achieved" and "ui/unique/back_to_menu".
//
// Saves: the menus run's save (SampleMenusSave.h) with the racer career's
// points set just short of a rank: 1400 of the 1500 of "racer_rank_02"
// (a rank-up pending), and 5900 of the 6000 of "racer_rank_03", the rank
// that unlocks "racer_car_02" (a car unlock pending).

#include <string>
#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "TexturePackFile.h"
#include "SampleLoadingStrings.h"
#include "SampleResults.h"

namespace samplecontent {

// Appends the screens' colours and layouts; the styles and shared parts
// they name are SampleUI.h's.
void AddSampleCareerResultsLayouts(LayoutFile& file, LayoutLists& lists);

// The screens' texts, in a fixed order.
const std::vector<SampleString>& GetSampleCareerResultsStrings();

// The rank insignias of both careers ("stats_screens/ui_insignia_cop_01.tif"
// to "..._15.tif", the same for "racer"; 64 x 64, a star of more points the
// higher the rank in a ring) for the in-game pack, each on the first free
// place of the page from its right edge, clear of the pictures placed;
// empty when the page has no room.
constexpr int kSampleResultsInsigniaRanks = 15;
// One insignia, pixels wide and high: a star of more points the higher the
// rank, in a ring; the police's blue, the racer's orange.
Canvas DrawSampleInsignia(bool cop, int rank, int pixels);
constexpr int kSampleResultsInsigniaSize = 64;
std::vector<PackPicture> MakeSampleResultsInsigniaPictures(int pageSize, const std::vector<PackPicture>& placed);

// The sounds, as the results screens' (SampleResults.h): event name below
// "ui/", clip tone and length.
const std::vector<SampleResultsSound>& GetSampleCareerResultsSounds();

// Below the resource folder.
extern const char kSampleRankUpSavePath[];
extern const char kSampleCarUnlockSavePath[];
// The racer career's points in each.
constexpr unsigned kSampleRankUpSavePoints = 1400;
constexpr unsigned kSampleCarUnlockSavePoints = 5900;
// The whole database file of a save; empty when it cannot be made.
std::string MakeSampleRankUpSave();
std::string MakeSampleCarUnlockSave();

}  // namespace samplecontent

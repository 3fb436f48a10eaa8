#pragma once
// The career statistics screens' sample content: the statistics page
// ("UI_STATS_CAREER", screens 21 and 23) and the achievements page
// ("UI_STATS_ACHIEVEMENTS", 22 and 24), their texts in both languages of
// the sample string tables, and the 34 achievement pictures
// ("stats_screens/ui_achievement_01.tif" to "..._34.tif") on the main menu
// pack.
//
// Both pages keep everything of their own in the sub-layout "PAGES" (the
// page arrows and their tap areas too), over the shared back bar and
// title: a screen that looks its names up only in the page's own list
// finds none of them. The statistics page holds the two rank badges, the
// bounty texts and the rank bar ("BAR_COP" over its track "BAR_BG", with
// the gain bar "BAR_COP_FLASH" hidden); the achievements page the grid
// "UI_STATS_ACHIEVEMENTS_ALL" of 24 icons, 6 columns by 4 rows, spanning
// the whole view (so that the icons' offsets are screen fractions), the
// selection frame "BTN_SELECTED" round the first icon, and the detail
// panel. The menus' clear shell of each name stays first in its list.

#include <vector>

#include "LayoutFile.h"
#include "SampleLoadingLayouts.h"
#include "SampleLoadingStrings.h"
#include "TexturePackFile.h"

namespace samplecontent {

// The grid's first icon and the steps to its neighbours, in points of the
// 1024 x 768 view.
constexpr float kSampleStatsGridLeft = 96.0f;
constexpr float kSampleStatsGridTop = 176.0f;
constexpr float kSampleStatsGridStepX = 112.0f;
constexpr float kSampleStatsGridStepY = 92.0f;
constexpr int kSampleStatsIconSize = 48;
constexpr int kSampleStatsPictureCount = 34;

void AddSampleCareerStatsLayouts(LayoutFile& file, LayoutLists& lists);

// The achievement pictures, in a band of the main menu page clear of the
// pictures already placed; empty (with a line on the error stream) when
// one would overlap them or leave the page.
std::vector<PackPicture> MakeSampleCareerStatsPictures(int pageSize, const std::vector<PackPicture>& placed);
// The same pictures for the in-game page (the career results' achievements,
// 45), each on the first free place from the page's right edge; empty (with
// a line on the error stream) when the page has no room.
std::vector<PackPicture> MakeSampleInGameAchievementPictures(int pageSize, const std::vector<PackPicture>& placed);

// In a fixed order.
const std::vector<SampleString>& GetSampleCareerStatsStrings();

}  // namespace samplecontent

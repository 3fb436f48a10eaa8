#pragma once
// The game's screen ids: 3 to 68 name the menu screens (the screen
// factory's table says which layout, pack and colour each shows and which
// screen class serves it); 5, 6, 19, 20 and 32 to 33 have no layout of
// their own. 51 to 55 are the dialogs and 58 the pop-up tip, which overlay
// a screen. Plain constants.

#include <cstdint>

namespace zarn {
namespace ui {

constexpr int32_t kFirstScreenId = 3;
constexpr int32_t kLastScreenId = 68;

constexpr int32_t kEventSelectCopScreen = 3;
constexpr int32_t kEventSelectRacerScreen = 4;
// The event map's slot in a screen path: the event map takes its place.
constexpr int32_t kEventMapScreen = 6;
constexpr int32_t kEventDetailsScreen = 7;
// The event map's pages: four cop tiers (8 to 11), four racer tiers (12
// to 15).
constexpr int32_t kFirstEventMapScreen = 7;
constexpr int32_t kLastEventMapScreen = 15;
constexpr int32_t kMainMenuScreen = 16;
constexpr int32_t kCareerSelectScreen = 17;
constexpr int32_t kCareerSelectCopScreen = 18;
constexpr int32_t kCopCareerStatsScreen = 21;
constexpr int32_t kCopAchievementsScreen = 22;
constexpr int32_t kRacerCareerStatsScreen = 23;
constexpr int32_t kRacerAchievementsScreen = 24;
constexpr int32_t kCarSelectCopScreen = 25;
constexpr int32_t kCarSelectRacerScreen = 26;
constexpr int32_t kShowroomScreen = 27;
constexpr int32_t kOptionsScreen = 28;
constexpr int32_t kOptionsSecondScreen = 29;
constexpr int32_t kInfoScreen = 30;
constexpr int32_t kAboutScreen = 31;
constexpr int32_t kTermsScreen = 32;
constexpr int32_t kPrivacyScreen = 33;
constexpr int32_t kUsageScreen = 34;
constexpr int32_t kQuickRaceScreen = 35;
constexpr int32_t kFreelookScreen = 36;
constexpr int32_t kCarColourScreen = 37;
constexpr int32_t kMultiplayerScreen = 38;
constexpr int32_t kMultiplayerJoinScreen = 39;
constexpr int32_t kMultiplayerHostScreen = 40;
constexpr int32_t kTwoPlayerResultsScreen = 41;
constexpr int32_t kMultiplayerPauseScreen = 42;
constexpr int32_t kPauseScreen = 43;
constexpr int32_t kCareerResultsScreen = 44;
constexpr int32_t kResultsAchievementsScreen = 45;
constexpr int32_t kBustedResultsScreen = 46;
constexpr int32_t kEscapedResultsScreen = 47;
constexpr int32_t kPauseOptionsScreen = 48;
constexpr int32_t kPauseOptionsSecondScreen = 49;
constexpr int32_t kPauseAboutScreen = 50;
constexpr int32_t kFirstDialogScreen = 51;
// The five dialogs (DialogOptions.h tells which options give which).
constexpr int32_t kTapNotificationScreen = 51;
constexpr int32_t kWaitingNotificationScreen = 52;
constexpr int32_t kConfirmationDialogScreen = 53;
constexpr int32_t kOKNotificationScreen = 54;
constexpr int32_t kCancelNotificationScreen = 55;
constexpr int32_t kLastDialogScreen = 55;
constexpr int32_t kCreditsScreen = 56;
constexpr int32_t kCongratulationsScreen = 57;
constexpr int32_t kPopupTipScreen = 58;
constexpr int32_t kFirstDuelnetScreen = 62;
constexpr int32_t kLastDuelnetScreen = 68;

// Where a return to the menus lands once the main menu's backdrop shows:
// the main-menu loader task carries one of these (not a screen id).
constexpr int32_t kReturnToMainMenu = 1;
// Forced while the tutorial is not done.
constexpr int32_t kReturnToCareerSelect = 2;
// The event map of the selected career's selected tier.
constexpr int32_t kReturnToEventMap = 3;
constexpr int32_t kReturnToCopCarSelect = 4;
constexpr int32_t kReturnToRacerCarSelect = 5;
constexpr int32_t kReturnToMultiplayer = 6;
constexpr int32_t kReturnToQuickRace = 7;
constexpr int32_t kReturnToFriendsComparison = 8;

}  // namespace ui
}  // namespace zarn

#pragma once
// The career's statistics and results: one screen class for the police and
// racer statistics pages (21 and 23, "UI_STATS_CAREER"), their achievement
// grids (22 and 24, "UI_STATS_ACHIEVEMENTS"), and the two screens after a
// career race (44, the result with its bounty count-up and rank-up; 45, the
// achievements reached in that race). The statistics group is one object
// for 21 to 24, the results another for 44 and 45.
//
// The statistics pages page round (next 21 -> 22 -> 23 -> 24 -> 21, swipes
// as well as the arrows); their rank bar fills to the share of the way from
// the rank held to the next. The grids show the 24 achievements of the
// career tinted by level, a detail panel for the selected one, and blink
// the icons of achievements reached in the last race until looked at.
//
// The buttons are bound on the layouts of 21 and 22 only (and 44, 45);
// 23 and 24 show the same layouts, whose tap callbacks the buttons sit on,
// so those buttons serve them as well.
//
// Everything the screens ask of the rest of the game goes through Services
// (the application's, set with SetServicesProvider; tests give their own).
// The screens 44 and 45 live in CareerStatsResults.cpp, the animations in
// CareerStatsAnimations.cpp, the grid in CareerStatsGrid.cpp.
//
// Game thread only.

#include <cstdint>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "general/animation/KeyframeTrack.h"
#include "qx/QXString.h"
#include "zarn/gamedata/records/AchievementID.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/ui/EventIds.h"
#include "zarn/ui/LayoutLayer.h"

namespace zarn {
namespace gamedata {
class Achievements;
class GameDescriptionComponent;
class ProgressionManager;
class UnlockInfo;
}  // namespace gamedata
namespace sound {
class Sound;
}  // namespace sound
namespace ui {

class LayoutLayerFactory;

// One analytics record of the statistics being opened: event 50014 with
// key 15 "Main Menu" and key 15 again with the name.
void PostStatsEvent(const qx::String& name);

class CareerStatsLayoutLayer : public LayoutLayer {
public:
    using AchievementList = std::vector<gamedata::AchievementID::AchievementID>;
    using UnlockList = std::vector<boost::shared_ptr<gamedata::UnlockInfo>>;

    // What the screens ask of the game. An empty function does nothing and
    // answers false, zero or empty; without progression or game description
    // the pages show no rank.
    struct Services {
        gamedata::ProgressionManager* progression = nullptr;
        gamedata::GameDescriptionComponent* game = nullptr;
        gamedata::Achievements* achievements = nullptr;
        // An achievement's level and highest level in a career; without
        // them the achievements object's, else 0.
        boost::function<int(gamedata::AchievementID::AchievementID id, gamedata::CareerType::CareerType career)>
            achievementLevel;
        boost::function<int(gamedata::AchievementID::AchievementID id, gamedata::CareerType::CareerType career)>
            maxAchievementLevel;
        // A two-player game runs; its local player is on the police side.
        boost::function<bool()> hasMultiplayer;
        boost::function<bool()> multiplayerIsCop;
        // The career points the finished race awarded: false without a race
        // layer holding a race component.
        boost::function<bool(float& points)> racePoints;
        // The achievements that reached a new level in the last race.
        boost::function<AchievementList()> raceAchievements;
        // An analytics record with two values (PostStatsEvent's default).
        boost::function<void(int32_t code, int32_t key1, const qx::String& value1, int32_t key2,
                             const qx::String& value2)>
            logAnalytics;
        // A fire-and-forget interface sound.
        boost::function<void(const qx::String& name)> playSound;
        // The chosen language (LocaleUtilities::Locale; 5 Japanese).
        boost::function<int()> locale;

        // Screens 44 and 45 (CareerStatsResults.cpp)
    };
    using ServicesProvider = boost::function<Services()>;
    // Where a layer built without services takes them; none gives empty
    // services.
    static void SetServicesProvider(const ServicesProvider& provider);
    static Services GetProvidedServices();
    // The six screen ids on the factory, built with the provided services.
    static void Register(LayoutLayerFactory& factory);

    static constexpr int32_t kGridColumns = 6;
    static constexpr int32_t kGridRows = 4;
    static constexpr int32_t kGridSize = 24;
    static constexpr int32_t kStatsEventCode = 50014;
    static constexpr int32_t kStatsEventKey = 15;
    static const wchar_t* const kMaxRank;  // "MAXRANK"
    // The swipes that page: left to the next page, right to the previous.
    static constexpr int32_t kSwipeLeftEvent = kSwipeLeftStartedEventId;    // 1116
    static constexpr int32_t kSwipeRightEvent = kSwipeRightStartedEventId;  // 1117
    // The slide of the page change (m_PageDirection).
    static constexpr int32_t kPagePrevious = 1;
    static constexpr int32_t kPageNext = 2;

    // With the provided services, or the ones given.
    explicit CareerStatsLayoutLayer(int screenId);
    CareerStatsLayoutLayer(int screenId, const Services& services);
    // Stops the bounty sound still playing.
    ~CareerStatsLayoutLayer() override;

    // Layer slots.
    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    void OnConstruction() override;
    bool OnLayoutEvent(const qx::Event& event) override;
    void ReturnFromDialog() override;
    void OnTransitionIn() override;
    void OnFinishedTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;
    void OnRemovedTransition() override;

    // The screens.
    static bool IsStatsScreen(int screenId);     // 21 to 24
    static bool IsResultsScreen(int screenId);   // 44, 45
    static bool IsAchievementsScreen(int screenId);  // 22, 24, 45
    // The page after and before a statistics page; the id itself for any
    // other.
    static int NextStatsScreen(int screenId);
    static int PreviousStatsScreen(int screenId);

    // Paging: always true.
    bool OnNextScreenPressed();
    bool OnPrevScreenPressed();
    bool OnBackPressed();

    // The statistics page.
    void SortUnlockVector();
    void UpdateRankID();
    void InitialiseCareerStats(bool animate);
    void UpdateRankBadges();
    void AnimateButtonOKOn();
    // The insignia image of a rank: cop when the id holds "cop" anywhere,
    // else racer, with the id's last two characters (the whole of a
    // shorter id).
    static qx::String GetRankIconTextureFilename(const qx::String& rankId);
    // The rank bar's fraction of the way from c to n for the points p
    // (1 when c = n or p > n); a span of 0 or less gives 0; always 0..1.
    static float BarFraction(float points, float from, float to);

    // The achievements grid.
    void InitialiseAchievements();
    void AddAchievementButtons(int screenId);
    bool OnAchievementPressed(int index);
    void UpdateNewAchievements();
    void AnimateAchievement(int index, TransitionFlags flags, float delay, bool isNew);
    // The first choice of the detail panel on entering a screen.
    int ChooseSelectedAchievement() const;
    // The font of the achievement's name: "FONT_XSMALL_WHITE", or
    // "FONT_LOCALIZATION_XSMALL_WHITE" when the entity's width (10 less in
    // Japanese) is below the name's width in the first.
    static const wchar_t* ChooseNameFont(float entityWidth, float textWidth, int locale);
    // "ICON_ACHIEVEMENTS_%.2d" of index + 1.
    static qx::String AchievementIconName(int index);
    // "stats_screens/ui_achievement_%.2d.tif" of the career's image of a
    // grid index; empty outside 0..23.
    static qx::String AchievementImageName(int index, gamedata::CareerType::CareerType career);

    // State, for the screens around and for tests.
    int32_t GetBackScreen() const { return m_BackScreen; }
    int32_t GetRankAnimState() const { return m_RankAnimState; }
    int32_t GetPageDirection() const { return m_PageDirection; }
    const Interpolator<float>& GetBarFill() const { return m_BarFill; }
    const Interpolator<float>& GetBarGainFill() const { return m_BarGainFill; }
    const KeyframeTrack& GetNewAchievementBlink() const { return m_NewAchievementBlink; }
    const KeyframeTrack& GetRankFlash() const { return m_RankFlash; }
    const AchievementList& GetRaceAchievements() const { return m_RaceAchievements; }
    int32_t GetSelectedAchievement() const { return m_SelectedAchievement; }
    float GetGridStepX() const { return m_GridStepX; }
    float GetGridStepY() const { return m_GridStepY; }
    gamedata::CareerType::CareerType GetCareerType() const { return m_CareerType; }
    const UnlockList& GetNewRankUnlocks() const { return m_NewRankUnlocks; }
    const qx::String& GetCurrentRankId() const { return m_CurrentRankId; }
    const qx::String& GetNextRankId() const { return m_NextRankId; }
    int32_t GetRankAnimIndex() const { return m_RankAnimIndex; }
    float GetStampClock() const { return m_StampClock; }
    const std::vector<float>& GetStampTimes() const { return m_StampTimes; }
    bool AreStampsPlayed() const { return m_StampsPlayed; }
    const Services& GetServices() const { return m_Services; }

    // Screens 44 and 45 (CareerStatsResults.cpp)
    // The transition in of 44 and 45 after the shared steps.
    void InternalTransitionInResults();
    // The per-frame work of 44 in the active state.
    void InternalUpdateResults(float dt);
    // The buttons of 44 or 45 (before 45's grid buttons).
    void InternalBindResultsButtons(int screenId);
    void InternalResultsReturnFromDialog();
    // 45's finished transition in; the removal's restart; a tap on 44.
    void InternalResultsFinishedTransitionIn();
    void InternalResultsRemoved();
    void InternalResultsPointerRelease(const qx::Event& event);
    // End of the block of screens 44 and 45.

protected:
    // The career points of m_CareerType; 0 without progression.
    float InternalCareerPoints() const;
    // The rank ids for the points.
    void InternalSetRankIds(int32_t points);
    qx::String InternalString(const qx::String& id) const;
    int InternalLevel(int index) const;
    int InternalMaxLevel(int index) const;
    // "{0} {1}" of the text of the id and the bounty.
    qx::String InternalCaptioned(const wchar_t* id, int bounty) const;
    // The entity of the name in "PAGES" of the current layout; null when
    // either is missing.
    boost::shared_ptr<qx::layout::Entity> InternalPageEntity(const qx::String& name) const;
    boost::shared_ptr<AnimatedEntity> InternalAnimator(const boost::shared_ptr<qx::layout::Entity>& entity) const;
    void InternalAnimatePage(const wchar_t* name, TransitionType type, TransitionFlags flags, float delay);
    void InternalRegisterPage(const boost::shared_ptr<qx::layout::Layout>& pages, const wchar_t* name, int screenId);
    void InternalAddButton(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& name,
                           bool (CareerStatsLayoutLayer::*handler)(), const qx::String& sound);
    void InternalMeasureGrid();
    void InternalFitNameFont(const qx::String& name);
    void InternalPlay(const qx::String& sound) const;
    // The layout of a sub-layout of the layout (null when missing).
    static boost::shared_ptr<qx::layout::Layout> InternalSubLayout(const boost::shared_ptr<qx::layout::Layout>& layout,
                                                                   const qx::String& name);
    // "PAGES" / "UI_STATS_ACHIEVEMENTS_ALL" of the layout.
    static boost::shared_ptr<qx::layout::Layout> InternalGridLayout(const boost::shared_ptr<qx::layout::Layout>& layout);
    void InternalSetAt(Interpolator<float>& bar, float value);
    void InternalMoveTo(Interpolator<float>& bar, float value);
    void InternalAdvanceBar(Interpolator<float>& bar, int dt);
    void InternalBindStatsButtons(int screenId);
    void InternalCreateStatsAnimations(int screenId);
    void InternalCreateResultsAnimations(int screenId);
    void InternalInitializeStatsAnimations(ScreenState state);
    void InternalInitializeGridAnimations(ScreenState state);
    void InternalInitializeResultsAnimations(ScreenState state);

    int32_t m_BackScreen = 0;
    bool m_RestartDialogShown = false;
    bool m_RestartOnRemoval = false;
    int32_t m_RankAnimState = 0;
    KeyframeTrack m_NewAchievementBlink;
    int32_t m_PageDirection = 0;
    Interpolator<float> m_BarFill;
    Interpolator<float> m_BarGainFill;
    AchievementList m_RaceAchievements;
    int32_t m_SelectedAchievement = 0;
    bool m_StampsPlayed = false;
    float m_GridStepX = 0.0f;
    float m_GridStepY = 0.0f;
    gamedata::CareerType::CareerType m_CareerType;
    UnlockList m_NewRankUnlocks;
    qx::String m_CurrentRankId;
    qx::String m_NextRankId;
    int32_t m_RankAnimIndex = -1;
    KeyframeTrack m_RankFlash;
    sound::Sound* m_BountySound = nullptr;
    float m_StampClock = 0.0f;
    std::vector<float> m_StampTimes;

    Services m_Services;
    // The tap callbacks sit on the layout database's shared layouts, which
    // outlive the object: they reach it through this, emptied when it goes.
    boost::shared_ptr<CareerStatsLayoutLayer*> m_Self;
};

}  // namespace ui
}  // namespace zarn

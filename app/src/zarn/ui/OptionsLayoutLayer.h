#pragma once
// The options screens: two pages in two variants, served by one layer that
// holds both pages of its variant, so that the widgets and the choices made
// survive a page switch (an in-layer screen change).
//
//     screen  variant, page    layout               buttons sub-layout
//     28      menu, 1          UI_OPTIONS_1         UI_BUTTON_OPTIONS (reset,
//     29      menu, 2          UI_OPTIONS_2           tutorial, accept)
//     48      race, 1          HUD_PAUSE_OPTIONS_1  UI_BUTTON_PAUSE_OPTIONS
//     49      race, 2          HUD_PAUSE_OPTIONS_2    (accept)
//
// Page 1: language (menu only), sound effects, music and master volume;
// page 2: tilt sensitivity, horizon tilt, acceleration and speed units. The
// volume sliders preview live on the sound categories ("music" gets the
// slider times Application's 0.7); nothing is stored until Accept, which
// saves only when an option changed and reports each change as a usage
// event (50014 from the menu, 50016 from a race); Back drops the choices
// and puts the stored volumes back. The in-race variant freezes the race
// below it and goes back to the pause screen (42 in a two-player race).
//
// Page changes by the arrows ("HLP_LEFT", "HLP_RIGHT") or a swipe that
// began outside the panel "BG"; the rows slide in and out staggered by the
// direction of the last two changes.
//
// What the screen asks of the game goes through Services (the application
// hands in its own, ApplicationScreens.h); an empty service does nothing.
// The options themselves are zarn::gamedata::Options. Game thread only.

#include <cstdint>
#include <set>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "zarn/ui/LayoutLayer.h"

namespace qx {
namespace layout {
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace gamedata {
class Options;
}  // namespace gamedata
namespace ui {

class ArrowBox;
class LayoutLayerFactory;
class SliderArrowBox;
class ToggleButton;

class OptionsLayoutLayer : public LayoutLayer {
public:
    // The direction of a page change request.
    enum ArrowPress : int32_t {
        kArrowNone = 0,
        kArrowRight = 1,
        kArrowLeft = 2,
    };

    struct Services {
        boost::function<boost::shared_ptr<gamedata::Options>()> m_GetOptions;
        // The sound manager: the game plays its own music (not the device's
        // music player); force it on; hand the music back to the player;
        // a category's volume.
        boost::function<bool()> m_IsGameMusicEnabled;
        boost::function<void()> m_ForceEnableMusic;
        boost::function<void()> m_PlayUserMusic;
        boost::function<void(const char* category, float volume)> m_SetCategoryVolume;
        // The save file written (SaveGame::Save); the progress wiped with
        // the options kept (SaveGame::Reset(true, false)).
        boost::function<bool()> m_SaveGame;
        boost::function<void()> m_ResetProgress;
        // The tutorial race of the police career started behind a fade.
        boost::function<void()> m_StartTutorial;
        // The usage records: (id, code, text) and (id, code, key, code,
        // text).
        boost::function<void(int32_t, int32_t, const qx::String&)> m_LogUsage;
        boost::function<void(int32_t, int32_t, const qx::String&, int32_t, const qx::String&)> m_LogUsagePair;
        // The texts of a new game language loaded (the layouts' cached
        // strings dropped first).
        boost::function<void(int locale)> m_ReloadStrings;
        boost::function<bool()> m_IsTwoPlayerRace;
        // The progression's selected career (1 police).
        boost::function<int()> m_GetSelectedCareer;
    };

    static constexpr int32_t kLanguageChangedUsageEvent = 50012;
    static constexpr int32_t kMenuOptionsUsageEvent = 50014;
    static constexpr int32_t kRaceOptionsUsageEvent = 50016;
    static constexpr int32_t kUsageCode = 15;
    static const wchar_t* const kUsageKey;  // "Options Menu"
    // A volume or sensitivity counts as changed beyond this (strictly).
    static constexpr float kChangeThreshold = 0.05f;
    static constexpr float kMusicVolumeScale = 0.7f;
    static constexpr float kRowDelayStep = 0.05f;
    static constexpr float kCommonDelay = 0.15f;
    static constexpr int kLanguageCount = 8;
    static const wchar_t* const kLanguageItems[kLanguageCount];

    // Screens 28, 29 and 48, 49 on the factory, built with the services.
    static void Register(LayoutLayerFactory& factory, const Services& services);

    OptionsLayoutLayer(int screenId, const Services& services);
    ~OptionsLayoutLayer() override;

    bool OnEvent(const qx::Event& event) override;
    using LayoutLayer::OnDraw;
    void OnConstruction() override;
    bool OnLayoutEvent(const qx::Event& event) override;
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    void OnTransitionIn() override;
    void InitializeInputCallbacksOnLayouts() override;
    // The buttons of page 2.
    virtual void InitializeInputCallbacksOnLayouts2();
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;

    void InitialiseOptionsPage1();
    void InitialiseOptionsPage2();

    bool OnAcceptPressed();
    bool OnBackPressed();
    bool OnResetPressed();
    bool OnTutorialPressed();
    bool OnArrowPressed(ArrowPress press);
    bool OnHorizonTiltPressed(bool on);
    bool OnAccelPressed(bool manual);
    bool OnSpeedPressed(bool mph);
    void OnResetConfirm();
    void OnTutorialConfirm();
    void OnDialogDecline();
    void SoundsVolumeChanged();
    void MusicVolumeChanged();
    void MasterVolumeChanged();

    // Page 1 of the variant (28 or 48) and page 2 (29 or 49).
    int GetFirstPage() const;
    int GetSecondPage() const;
    bool IsInRaceVariant() const;

    const boost::shared_ptr<ArrowBox>& GetLanguageArrowBox() const { return m_LanguageArrowBox; }
    const boost::shared_ptr<ToggleButton>& GetHorizonTiltToggle() const { return m_HorizonTiltToggle; }
    const boost::shared_ptr<ToggleButton>& GetAccelerationToggle() const { return m_AccelerationToggle; }
    const boost::shared_ptr<ToggleButton>& GetSpeedUnitsToggle() const { return m_SpeedUnitsToggle; }
    const boost::shared_ptr<SliderArrowBox>& GetSoundsSlider() const { return m_SoundsSlider; }
    const boost::shared_ptr<SliderArrowBox>& GetMusicSlider() const { return m_MusicSlider; }
    const boost::shared_ptr<SliderArrowBox>& GetMasterSlider() const { return m_MasterSlider; }
    const boost::shared_ptr<SliderArrowBox>& GetTiltSensitivitySlider() const { return m_TiltSensitivitySlider; }
    bool IsManualAcceleration() const { return m_ManualAcceleration; }
    bool IsUseMPH() const { return m_UseMPH; }
    bool IsHorizonTilt() const { return m_HorizonTilt; }
    ArrowPress GetArrowPress() const { return m_ArrowPress; }
    ArrowPress GetPreviousArrowPress() const { return m_PreviousArrowPress; }
    int GetReturnScreen() const { return m_ReturnScreen; }
    bool IsSwipeArmed() const { return m_SwipeArmed; }
    bool IsMusicForced() const { return m_MusicForced; }
    // The row delays the last InitializeAnimations gave rows 1 to 4.
    const float* GetRowDelays() const { return m_RowDelays; }
    TransitionType GetRowTransitionType() const { return m_RowType; }
    TransitionFlags GetRowTransitionFlags() const { return m_RowFlags; }

private:
    boost::shared_ptr<gamedata::Options> InternalOptions() const;
    bool InternalGameMusicEnabled() const;
    void InternalSetVolume(const char* category, float volume) const;
    // The stored volumes back on the categories.
    void InternalRestoreVolumes() const;
    // The page's sub-layout made the screen's own (once), its rectangle over
    // the view; null when the page has none of the name.
    boost::shared_ptr<qx::layout::Layout> InternalOwnSubLayout(int page, const wchar_t* name,
                                                               qx::BaseRectangle<float>* rect = nullptr);
    bool InternalSetUpSlider(SliderArrowBox& slider, int page, const wchar_t* name);
    bool InternalSetUpToggle(ToggleButton& toggle, int page, const wchar_t* name, const wchar_t* left,
                             const wchar_t* right, bool leftSelected);
    // The common buttons of the page, and its page arrows.
    void InternalAddButtons(int page);
    void InternalAddArrows(int page);
    void InternalLeave();
    void InternalAsk(const char* prompt, void (OptionsLayoutLayer::*confirm)());
    void InternalChangeLanguage(int locale);
    void InternalLogChange(int32_t eventId, const wchar_t* text) const;
    static bool InternalIsOptionsScreen(int screenId);

    boost::shared_ptr<ArrowBox> m_LanguageArrowBox;
    boost::shared_ptr<ToggleButton> m_HorizonTiltToggle;
    boost::shared_ptr<ToggleButton> m_AccelerationToggle;
    boost::shared_ptr<ToggleButton> m_SpeedUnitsToggle;
    boost::shared_ptr<SliderArrowBox> m_SoundsSlider;
    boost::shared_ptr<SliderArrowBox> m_MusicSlider;
    boost::shared_ptr<SliderArrowBox> m_MasterSlider;
    boost::shared_ptr<SliderArrowBox> m_TiltSensitivitySlider;
    bool m_ManualAcceleration = false;
    bool m_UseMPH = true;
    bool m_HorizonTilt = true;
    ArrowPress m_ArrowPress = kArrowNone;
    ArrowPress m_PreviousArrowPress = kArrowNone;
    int m_ReturnScreen = 0;
    bool m_SwipeArmed = false;
    bool m_MusicForced = false;

    Services m_Services;
    // Which rows were set up (a missing sub-layout leaves its option alone).
    bool m_LanguageRow = false;
    bool m_SoundsRow = false;
    bool m_MusicRow = false;
    bool m_MasterRow = false;
    bool m_SensitivityRow = false;
    // The sub-layouts this screen gave their own layouts.
    std::set<const qx::layout::SubLayout*> m_OwnSubLayouts;
    float m_RowDelays[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    TransitionType m_RowType = kSlideInFromLeft;
    TransitionFlags m_RowFlags = 0;
};

}  // namespace ui
}  // namespace zarn

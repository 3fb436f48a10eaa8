#pragma once
// The pause screen of a single-player race (screen 43, layout "HUD_PAUSE"):
// the HUD pushes it over the race when the player taps its pause button.
// Making it pauses the race (the HUD hides, the in-game and cinematic
// sounds fade to silence) and, while it is on the layer stack, its update
// answers true, so nothing below it (race, HUD, driving input) updates.
//
// Over a vignette it shows a radial menu: options (48) and help (50);
// restart and quit, or, in the tutorial, quit once the tutorial is done or
// skip tutorial while it is not. The resume button "HLP_PAUSE" and a tap
// anywhere outside the menu resume; restart, quit and skip ask first
// (the two-button dialog 53). Quit and skip leave the race for the menu
// scene (or the new-car showroom) through a fade and a loading screen.
//
//     race ---pause button---> 43 --resume/tap outside--> race
//                              43 --options/help--> 48 / 50 --back--> new 43
//                              43 --restart, yes--> race restarts
//                              43 --quit or skip, yes--> fade, loading, menus
//
// What the screen asks of the race and the game goes through Services, read
// when each is called (the application hands in its own when it registers
// the screen, ApplicationScreens.h). A service left
// empty does nothing (and answers false / no driver), so the screen also
// stands over no race at all without a crash: then no radial menu is made.
//
// Made by the screen factory (Register); game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "zarn/ui/LayoutLayer.h"

namespace qx {
namespace layout {
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class LayoutLayerFactory;
class RadialMenu;

class PauseLayoutLayer : public LayoutLayer {
public:
    // The local player's car, for the menu's colour and the skip record.
    enum LocalDriver : int32_t {
        kNoLocalDriver = 0,
        kRacerDriver = 1,
        kCopDriver = 2,
    };

    struct Services {
        // The race layer of the application (every race call below does
        // nothing without one).
        boost::function<bool()> m_HasRaceLayer;
        // RaceLayer::SetPaused (hides the HUD while paused).
        boost::function<void(bool)> m_SetRacePaused;
        // The race layer's driving input: forget the touches held
        // (DrivingPointerInputLayer::Reset), and re-post the throttle from
        // the touches held now (ManualControlSet).
        boost::function<void()> m_ResetDrivingInput;
        boost::function<void()> m_ManualControlSet;
        boost::function<void()> m_BeginRestart;
        boost::function<void()> m_PostQuitTelemetry;
        // The race component's tutorial state.
        boost::function<bool()> m_IsInTutorial;
        boost::function<LocalDriver()> m_GetLocalDriver;
        // SoundManager::StartCategoryFade at fade speed 1.
        boost::function<void(const qx::String& category, float volume)> m_FadeSoundCategory;
        // Options: the AutoAccelerate option; the tutorial-race flag
        // cleared; the first-run flag.
        boost::function<bool()> m_IsAutoAccelerate;
        boost::function<void()> m_ClearPlayTutorial;
        boost::function<bool()> m_IsChoosingCareer;
        // Progression and the save.
        boost::function<bool()> m_IsTutorialComplete;
        boost::function<void()> m_SetTutorialComplete;
        boost::function<bool()> m_HasNewCarUnlocks;
        boost::function<bool()> m_SaveGame;
        // The race was started from the friends-comparison screens.
        boost::function<bool()> m_IsFriendsRace;
        boost::function<void()> m_ClearSpecialObjects;
        boost::function<void()> m_ResetAchievements;
        // The analytics record (id, value kind, text).
        boost::function<void(int32_t, int32_t, const qx::String&)> m_LogUsage;
        // Leaving: a main-menu loader task of the entry mode behind a
        // loading screen that clears the game's layers, pushed behind a
        // fade; and the same towards the new-car showroom (ReturnToShowroom).
        boost::function<void(int mode)> m_LoadMenus;
        boost::function<void()> m_ReturnToShowroom;
    };

    static constexpr int32_t kTutorialSkippedUsageEvent = 30033;
    static constexpr int32_t kTutorialSkippedValueKind = 15;
    static const wchar_t* const kCopTutorialTrack;    // "Cop Tutorial Track"
    static const wchar_t* const kRacerTutorialTrack;  // "Racer Tutorial Track"
    static const wchar_t* const kInGameCategory;      // "sounds/in_game"
    static const wchar_t* const kCinematicCategory;   // "sounds/vo_cinematic"
    static constexpr float kInGameResumeVolume = 1.0f;
    static constexpr float kCinematicResumeVolume = 0.5f;
    // The layout the menu and its icons come from.
    static const wchar_t* const kRadialButtonLayout;  // "UI_RADIAL_BUTTON"

    // The stored "UI_RADIAL_BUTTON" of the layout data (shared with every
    // screen that asks), or null, leaving no empty layout behind.
    static boost::shared_ptr<qx::layout::Layout> FindRadialButtonLayout();

    // Screen 43 on the factory, built with the services.
    static void Register(LayoutLayerFactory& factory, const Services& services);

    // Pauses the race at once.
    PauseLayoutLayer(int screenId, const Services& services);
    ~PauseLayoutLayer() override;

    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    bool OnLayoutEvent(const qx::Event& event) override;
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    void OnTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;
    void OnRemovedTransition() override;

    void PauseGame(bool pause);
    bool OnResumePressed();
    bool OnOptionsPressed();
    bool OnHelpPressed();
    bool OnRestartPressed();
    bool OnQuitPressed();
    bool OnSkipTutorialPressed();
    void OnRestartConfirm();
    void OnQuitConfirm();
    void OnSkipTutorialConfirmed();
    void OnDialogDecline();
    // Leaves the race for the menu scene in the main-menu entry mode.
    void DoQuit(int mode);
    // Leaves the race for the new-car showroom.
    void ReturnToShowroom();
    void CreateRadialMenu(qx::Color colour);

    const boost::shared_ptr<RadialMenu>& GetRadialMenu() const { return m_radialMenu; }
    bool IsRestarting() const { return m_restarting; }
    Services& GetServices() { return m_Services; }

private:
    bool InternalInTutorial() const;
    bool InternalTutorialComplete() const;
    void InternalFade(const wchar_t* category, float volume) const;
    // The dialog of the prompt with the two handlers.
    void InternalAsk(const char* prompt, void (PauseLayoutLayer::*confirm)());
    // The common part of quitting and skipping: the road objects cleared,
    // the achievements reset, the tutorial race flag cleared.
    void InternalLeaveRace();

    boost::shared_ptr<RadialMenu> m_radialMenu;
    bool m_restarting = false;
    Services m_Services;
};

}  // namespace ui
}  // namespace zarn

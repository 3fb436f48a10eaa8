#pragma once
// The credits (screen 56, "UI_CREDITS") and the congratulations for both
// careers complete (screen 57, "UI_RESULTS_CONGRATULATIONS"), one layer for
// both, so that 56 turns into 57 in place.
//
// Screen 56 scrolls the credits text "CREDITS" (the strings
// "UI_CREDITS_TEXT_1" and "UI_CREDITS_TEXT_2" one under the other) up
// through its box, a tenth of the box a second: a text as tall as its box
// ends 20 s after its scroll was restarted, and the screen ends on the
// first active frame after that. A layout without the text ends the screen
// on its first active frame. Screen 57 turns its two career discs (the
// backings one turn in 30 s, the police stars 5 and the racer numbers 3
// times as fast), blinks its prompt and ends on a tap once it is active.
//
// Where the end leads (Finished): from 56 to 57 when the race just ended
// completed the careers; else to the showroom when a car waits to be
// shown; else back to the main menu, by a screen change when the credits
// were entered from it, otherwise through a fade and the menus' loading
// screen. The screens save nothing.
//
// What the screens ask of the game goes through Services (the
// application's, ApplicationScreens.h); an empty service does nothing and
// answers false. Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "zarn/ui/LayoutLayer.h"

namespace qx {
namespace layout {
class AbstractText;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class LayoutLayerFactory;
class TapToContinue;

class CreditsLayoutLayer : public LayoutLayer {
public:
    struct Services {
        // The application's race layer has a current race, and that race
        // set its career-complete flag.
        boost::function<bool()> m_IsCareerCompleteRace;
        // Cars have unlocks not yet shown.
        boost::function<bool()> m_HasNewCarUnlocks;
        // Rebuilds the screen history toward the showroom and starts the
        // showroom loader behind a fade.
        boost::function<void()> m_ReturnToShowroom;
        // The main-menu loader of the menu target (ScreenIds.h kReturnTo...)
        // behind a fade.
        boost::function<void(int target)> m_LoadMenus;
    };

    static const wchar_t* const kCreditsText;       // "CREDITS"
    static const wchar_t* const kCreditsTextFirst;  // "UI_CREDITS_TEXT_1"
    static const wchar_t* const kCreditsTextSecond;  // "UI_CREDITS_TEXT_2"
    static const wchar_t* const kTapPrompt;         // "TAP_TO_CONTINUE"

    // Screens 56 and 57 on the factory, built with the services.
    static void Register(LayoutLayerFactory& factory, const Services& services);

    CreditsLayoutLayer(int screenId, const Services& services);
    ~CreditsLayoutLayer() override;

    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    void OnConstruction() override;
    // The tap on an active 57; never consumes.
    bool OnLayoutEvent(const qx::Event& event) override;
    void OnTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;

    bool ShouldShowCareerComplete() const;
    // Ends the current screen (see the header's note).
    void Finished();
    // The history toward the showroom and its loader.
    void ReturnToShowroom();

    const boost::shared_ptr<qx::layout::AbstractText>& GetCreditsText() const { return m_CreditsText; }
    const boost::shared_ptr<TapToContinue>& GetTapToContinue() const { return m_TapToContinue; }
    const Interpolator<float>& GetDiscAngle() const { return m_DiscAngle; }
    float GetDiscStarsSpeed() const { return m_DiscStarsSpeed; }
    float GetDiscNumbersSpeed() const { return m_DiscNumbersSpeed; }

private:
    // The animator of the entity in the layout the disc sub-layout of the
    // current layout references gets the angle; nothing without either.
    void InternalTurnDisc(const wchar_t* disc, const wchar_t* turned, float angle);

    Services m_Services;
    boost::shared_ptr<qx::layout::AbstractText> m_CreditsText;
    // Linear; finished at first, so the first active frame of 57 starts it
    // (DiscAngle.h).
    Interpolator<float> m_DiscAngle;
    float m_DiscStarsSpeed = 5.0f;
    float m_DiscNumbersSpeed = 3.0f;
    boost::shared_ptr<TapToContinue> m_TapToContinue;
};

}  // namespace ui
}  // namespace zarn

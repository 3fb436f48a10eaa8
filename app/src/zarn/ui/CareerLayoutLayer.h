#pragma once
// The career select screens, one layer for both: the two careers side by
// side (17, "UI_CAREER_SELECT"), each with its rank disc, rank title, the
// bounty still needed for the next rank and a progress bar, where a tap on
// a disc chooses that career; and the police career alone (18,
// "UI_CAREER_SELECT_COP") with its total bounty and description, where OK
// chooses it. Choosing records the career, clears the pending career
// choice and opens the career's event map of its selected tier (8 to 15).
//
// While the career choice is pending (the tutorial is not done, or the
// progress was reset) the screens offer no back button and rewrite the
// screen stack to the main menu and the screen shown, so that the only way
// on is to choose.
//
// The discs' inner parts turn for ever: the backings once every 30 s, the
// police stars five times and the racer numbers three times as fast. The
// bars ease (smoothstep, 500 ms) to the fraction of the way from the
// current rank's requirement to the next rank's; the OK button's glow
// pulses once a second.
//
// Buttons and transitions are CareerLayoutLayerBindings.cpp's; the rest is
// CareerLayoutLayer.cpp's. What the screens read and change of the game
// goes through Services, filled by the application when it registers the
// screens. Game thread only, like every screen.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "general/animation/KeyframeTrack.h"
#include "qx/QXString.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/ui/LayoutLayer.h"

namespace qx {
class SpriteGraphics;
}  // namespace qx

namespace zarn {
namespace gamedata {
class GameDescriptionComponent;
class ProgressionManager;
}  // namespace gamedata
namespace ui {

class LayoutLayerFactory;

class CareerLayoutLayer : public LayoutLayer {
public:
    // What the screens use of the game; an empty service (or one answering
    // null) is skipped: no progression means no rank texts and no career
    // choice recorded, though the screen still leaves for the map.
    struct Services {
        boost::function<gamedata::ProgressionManager*()> m_GetProgression;
        boost::function<gamedata::GameDescriptionComponent*()> m_GetGameDescription;
        // The pending career choice of the user options
        // (Options::m_StartedWithTutorial): read, and cleared once a career
        // is chosen. Unset: nothing is pending.
        boost::function<bool()> m_IsCareerChoicePending;
        boost::function<void()> m_ClearCareerChoicePending;
        // The language option (LocaleUtilities' numbers; 5 is Japanese).
        // Unset: the screen factory's options, else English.
        boost::function<int()> m_GetLanguage;
        // A string-table text (the text manager when unset).
        boost::function<qx::String(const qx::String&)> m_GetText;
        // An amount of bounty as shown (LocaleUtilities::GetBountyString
        // when unset).
        boost::function<qx::String(int)> m_GetBountyText;
        // Queues the pop-up tip of the key unless it was queued or shown
        // before (the tip manager's ShouldCheck, then Enqueue).
        boost::function<void(const qx::String& key)> m_RaiseTip;
        // Asks the service module for its server message in the language of
        // the two-letter code; the answer is not used.
        boost::function<void(const qx::String& localeCode)> m_RequestServerMessage;
        // The width of a text in a font description, for fitting the rank
        // titles (the text entity's own bounding box when unset).
        boost::function<float(const qx::String& text, const qx::String& font)> m_MeasureText;
    };

    // The disc parts' speeds, as multiples of the backings' turn
    // (DiscAngle.h).
    static constexpr float kDiscStarsSpeed = 5.0f;
    static constexpr float kDiscNumbersSpeed = 3.0f;
    static constexpr int kBarMilliseconds = 500;
    // The OK glow's pulse: transparent, opaque at half, transparent again.
    static constexpr int kGlowPulseMilliseconds = 1000;
    // The rank titles' fonts, and the room a Japanese title gives up.
    static const wchar_t* const kRankFont;        // "FONT_SMALL_ITALIC_WHITE"
    static const wchar_t* const kNarrowRankFont;  // "FONT_XSMALL_WHITE"
    static constexpr float kJapaneseTitleMargin = 10.0f;
    static constexpr int kJapanese = 5;
    static const wchar_t* const kTitleId;  // "UI_TITLE_CAREER"
    static const wchar_t* const kTipKey;   // "TUTORIAL_CHOOSECAREER_03"
    // The sounds of the career buttons.
    static const wchar_t* const kCopSound;    // "ui/unique/select_career/cop"
    static const wchar_t* const kRacerSound;  // "ui/unique/select_career/racer"
    // The screen the event-select icon asks for, which no screen class
    // serves: the icon does nothing there.
    static constexpr int kEventSelectIconScreen = 5;

    // Makes the factory build this screen, with the services, for 17 and 18.
    static void RegisterScreens(LayoutLayerFactory& factory, const Services& services);

    // The event map of a career's tier: police 8 + tier, racer 12 + tier,
    // 8 for a tier outside 0 to 3 or another career (as the main menu's
    // GetEventSelectScreen).
    static int32_t GetEventMapScreen(int tierIndex, gamedata::CareerType::CareerType career);
    // The share of the way from the current rank's requirement to the
    // next's that the points have come: (points - current) / (next -
    // current), 0 when the step is not above 0, held to 0..1, never NaN.
    static float GetBarFill(float points, int32_t currentRequired, int32_t nextRequired);
    // The insignia image of a rank: the cop format when the id holds "cop"
    // anywhere, else the racer's, with the id's last two characters (the
    // whole id when it is shorter than three) put in by concatenation, so
    // no part of the id is ever read as a format.
    // "cop_rank_07" -> "stats_screens/ui_insignia_cop_07.tif".
    static qx::String GetRankInsigniaFilename(const qx::String& rankId);

    CareerLayoutLayer(int screenId, const Services& services);
    ~CareerLayoutLayer() override;

    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    bool OnLayoutEvent(const qx::Event& event) override;
    // Turns the disc parts; answers false.
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    void OnTransitionIn() override;
    void OnFinishedTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event&) override {}
    void OnPointerMove(const qx::Event&) override {}
    void OnPointerRelease(const qx::Event&) override {}

    // Set-up of the screens on each transition in.
    void InitialiseCareerSelect();
    void InitialiseCopCareerSelect();

    // Buttons: each answers true.
    bool OnCopCareerPressed();
    bool OnRacerCareerPressed();
    bool OnBackPressed();
    bool OnStatsPressed();
    // Screen 5 has no screen: asking for it would take this layer off its
    // stack and put nothing in its place, so the icon does nothing.
    bool OnEventSelectPressed();
    bool OnCarSelectPressed();

    // State, for tests.
    const Interpolator<float>& GetDiscAngle() const { return m_DiscAngle; }
    const Interpolator<float>& GetCopBarFill() const { return m_CopBarFill; }
    const Interpolator<float>& GetRacerBarFill() const { return m_RacerBarFill; }
    const KeyframeTrack& GetOkGlowPulse() const { return m_OkGlowPulse; }
    bool IsCopDescriptionShown() const { return m_CopDescriptionShown; }
    float GetDiscStarsSpeed() const { return m_DiscStarsSpeed; }
    float GetDiscNumbersSpeed() const { return m_DiscNumbersSpeed; }

private:
    // One career's texts and bar on the current layout.
    void InternalCareerBlock(gamedata::CareerType::CareerType career, bool setRankTitle);
    void InternalChooseCareer(gamedata::CareerType::CareerType career);
    // The pending choice: the stack becomes the main menu and this screen,
    // and the back button goes.
    void InternalRewriteStackForChoice(int screenId);
    void InternalFitRankTitles();
    void InternalSlideDescriptionIn();
    void InternalTurn(const wchar_t* disc, const wchar_t* part, float angle);
    static void InternalRetarget(Interpolator<float>& bar, float fill);
    bool InternalIsChoicePending() const;
    int InternalLanguage() const;
    qx::String InternalText(const qx::String& id) const;
    qx::String InternalBounty(int amount) const;
    gamedata::ProgressionManager* InternalProgression() const;
    gamedata::GameDescriptionComponent* InternalGame() const;

    // Bindings (CareerLayoutLayerBindings.cpp).
    void InternalAddButton(const boost::shared_ptr<qx::layout::Layout>& layout, const wchar_t* entity,
                           bool (CareerLayoutLayer::*handler)(), const qx::String& sound);
    void InternalCreateCareerSelectAnimations(const qx::BaseRectangle<float>& rect);
    void InternalCreateCopSelectAnimations(const qx::BaseRectangle<float>& rect);
    void InternalAnimateCareerSelect(bool out, float delay);
    void InternalAnimateCopSelect(bool out, float delay);

    Services m_Services;
    Interpolator<float> m_DiscAngle;
    float m_DiscStarsSpeed = kDiscStarsSpeed;
    float m_DiscNumbersSpeed = kDiscNumbersSpeed;
    bool m_CopDescriptionShown = false;
    Interpolator<float> m_CopBarFill;
    Interpolator<float> m_RacerBarFill;
    KeyframeTrack m_OkGlowPulse;
};

}  // namespace ui
}  // namespace zarn

/*
 * Shows the two options pages, from the main menu or from a paused race, and carries the player's
 * choices to the stored options. The sliders, toggles and language box are filled from
 * gamedata::Options when the screen is constructed. Volume changes are heard at once through the
 * services, while toggles, language and tilt sensitivity wait in members and widgets.
 * OnAcceptPressed writes the choices to the options, saves and logs them; OnBackPressed drops them
 * and plays the stored volumes again. The last two arrow presses, kept in members, decide how the
 * rows slide when a page changes.
 */
#include "zarn/ui/OptionsLayoutLayer.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "general/http/duelnet/Duelnet.h"
#include "qx/PointerEvent.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/common/ApplicationEventIds.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/Options.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/EventIds.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/ServiceCalls.h"
#include "zarn/ui/Slider.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const OptionsLayoutLayer::kUsageKey = L"Options Menu";
// The order is that of the stored locale, which counts from 1 while this array counts from 0:
// locale 4 is entry 3, UI_ITALIAN. InitialiseOptionsPage1 subtracts the 1 and OnAcceptPressed adds
// it back, so moving an entry changes which language a stored number selects.
const wchar_t* const OptionsLayoutLayer::kLanguageItems[kLanguageCount] = {
    L"UI_ENGLISH", L"UI_FRENCH", L"UI_GERMAN", L"UI_ITALIAN", L"UI_JAPANESE", L"UI_SPANISH", L"UI_CHINESE", L"UI_KOREAN",
};

namespace {

// These names are repeated as literals in the row tables below, which the animations use. A
// renamed layout entity has to change in both places, or the row works without sliding or slides
// without working.
const wchar_t kLanguageRow[] = L"UI_BUTTON_LEFT_RIGHT";
const wchar_t kSoundsRow[] = L"UI_BUTTON_LEFT_RIGHT_FILL_1";
const wchar_t kMusicRow[] = L"UI_BUTTON_LEFT_RIGHT_FILL_2";
const wchar_t kMasterRow[] = L"UI_BUTTON_LEFT_RIGHT_FILL_3";
// The slider of the second page; the three numbered ones above belong to the first page.
const wchar_t kSensitivityRow[] = L"UI_BUTTON_LEFT_RIGHT_FILL";
const wchar_t kHorizonRow[] = L"UI_BUTTON_ROUNDED_LARGE_1";
const wchar_t kAccelRow[] = L"UI_BUTTON_ROUNDED_LARGE_2";
const wchar_t kUnitsRow[] = L"UI_BUTTON_ROUNDED_LARGE_3";
const wchar_t kBackBar[] = L"UI_BUTTON_BACK";
const wchar_t kMenuButtons[] = L"UI_BUTTON_OPTIONS";
const wchar_t kRaceButtons[] = L"UI_BUTTON_PAUSE_OPTIONS";
const wchar_t kPanel[] = L"BG";
const wchar_t kOptionsTitle[] = L"UI_OPTIONS";

// Category names for the volume service. The live preview and InternalRestoreVolumes share them,
// so a restore reaches the same category the preview changed.
const char kSounds[] = "sounds";
const char kMusic[] = "music";
const char kMaster[] = "master";

// The rows of a page and the entities that move with each (a row of no
// entities is not on the page).
struct OptionsRow {
    // Shorter lists are padded with null. A row with five names has no null at its end, so loops
    // must run over the array's length and skip nulls, not stop at a terminator.
    const wchar_t* entities[5];
};
const OptionsRow kMenuPage1[4] = {
    {{L"UI_BUTTON_LEFT_RIGHT", L"TXT_LANGUAGE", L"BG_BTN_1", nullptr}},
    {{L"UI_BUTTON_LEFT_RIGHT_FILL_1", L"TXT_SOUND_FX", L"BG_BTN_2", nullptr}},
    {{L"UI_BUTTON_LEFT_RIGHT_FILL_2", L"TXT_MUSIC", L"BG_BTN_3", nullptr}},
    {{L"UI_BUTTON_LEFT_RIGHT_FILL_3", L"TXT_MASTER", L"BG_BTN_4", nullptr}},
};
// Row 0 stays empty because a race offers no language choice. Sounds, music and master thereby
// keep indexes 1 to 3 as on the menu page, while their backgrounds are numbered one lower: sounds
// is on BG_BTN_1 here and on BG_BTN_2 there.
const OptionsRow kRacePage1[4] = {
    {{nullptr}},
    {{L"UI_BUTTON_LEFT_RIGHT_FILL_1", L"TXT_SOUND_FX", L"BG_BTN_1", nullptr}},
    {{L"UI_BUTTON_LEFT_RIGHT_FILL_2", L"TXT_MUSIC", L"BG_BTN_2", nullptr}},
    {{L"UI_BUTTON_LEFT_RIGHT_FILL_3", L"TXT_MASTER", L"BG_BTN_3", nullptr}},
};
// Shared by the menu and the in-race second page, which hold the same four rows.
const OptionsRow kPage2[4] = {
    {{L"UI_BUTTON_LEFT_RIGHT_FILL", L"TXT_SENSITIVITY", L"BG_BTN_1", nullptr}},
    {{L"UI_BUTTON_ROUNDED_LARGE_1", L"TXT_HORIZON_TILT", L"TEXT_ON", L"TEXT_OFF", L"BG_BTN_2"}},
    {{L"UI_BUTTON_ROUNDED_LARGE_2", L"TXT_ACCELERATION", L"TEXT_MANUAL", L"TEXT_AUTO", L"BG_BTN_3"}},
    {{L"UI_BUTTON_ROUNDED_LARGE_3", L"TXT_SPEED_UNITS", L"TEXT_MPH", L"TEXT_KPH", L"BG_BTN_4"}},
};
// The second page's order of registration.
const wchar_t* const kPage2Animated[] = {
    L"UI_BUTTON_LEFT_RIGHT_FILL", L"UI_BUTTON_ROUNDED_LARGE_1", L"UI_BUTTON_ROUNDED_LARGE_2",
    L"UI_BUTTON_ROUNDED_LARGE_3", L"TXT_SENSITIVITY", L"TXT_HORIZON_TILT", L"TXT_ACCELERATION", L"TXT_SPEED_UNITS",
    L"TEXT_ON", L"TEXT_OFF", L"TEXT_MANUAL", L"TEXT_AUTO", L"TEXT_MPH", L"TEXT_KPH", L"BG_BTN_1", L"BG_BTN_2",
    L"BG_BTN_3", L"BG_BTN_4",
};

// Goes by the prefix, so a control or label whose name began with BG would be registered among the
// backgrounds in CreateAnimations. The second character is read only after the first has matched,
// which keeps an empty name within bounds.
bool IsRowBackground(const wchar_t* name)
{
    return name[0] == L'B' && name[1] == L'G';
}

float ClampToUnit(float value)
{
    // A stored value outside the slider's range lands on the nearer end: 1.2 gives 1, -0.1 gives
    // 0.
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// Strictly more than the threshold; a difference that is the threshold but
// for the floats' rounding (one 0.05 step of a slider from 1 lands on
// 0.95f, 0.05000001 below it) is the threshold.
constexpr float kRoundingAllowance = 1.0e-6f;

bool OptionChanged(float before, float after)
{
    // The absolute difference makes a step down count like a step up.
    return std::fabs(before - after) > OptionsLayoutLayer::kChangeThreshold + kRoundingAllowance;
}

}  // namespace

void OptionsLayoutLayer::Register(LayoutLayerFactory& factory, const Services& services)
{
    // The services are captured by value, so the creator keeps its own copy after Register has
    // returned. One creator serves the four screen ids; the id handed to the constructor makes the
    // difference between menu and race.
    const LayoutLayerFactory::LayoutLayerCreator creator = [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
        return boost::make_shared<OptionsLayoutLayer>(screenId, services);
    };
    for (int screen : {kOptionsScreen, kOptionsSecondScreen, kPauseOptionsScreen, kPauseOptionsSecondScreen})
        factory.RegisterLayoutLayerCreator(screen, creator);
}

OptionsLayoutLayer::OptionsLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId),
      m_LanguageArrowBox(boost::make_shared<ArrowBox>()),
      m_HorizonTiltToggle(boost::make_shared<ToggleButton>()),
      m_AccelerationToggle(boost::make_shared<ToggleButton>()),
      m_SpeedUnitsToggle(boost::make_shared<ToggleButton>()),
      m_SoundsSlider(boost::make_shared<SliderArrowBox>()),
      m_MusicSlider(boost::make_shared<SliderArrowBox>()),
      m_MasterSlider(boost::make_shared<SliderArrowBox>()),
      m_TiltSensitivitySlider(boost::make_shared<SliderArrowBox>()),
      m_Services(services)
{
    // Acceleration and units are held in the opposite sense to the stored options, because true
    // stands for the left half of a toggle: manual and MPH. OnAcceptPressed inverts them again
    // when it stores them. Without options the members keep their initial values.
    if (const boost::shared_ptr<gamedata::Options> options = InternalOptions()) {
        m_ManualAcceleration = !options->m_AutoAccelerate.GetValue();
        m_UseMPH = !options->m_UseKPH.GetValue();
        m_HorizonTilt = options->m_HorizonTilt.GetValue();
    }
    // The widgets are the screen's own and go with it.
    m_SoundsSlider->m_ChangeCallback = [this] { SoundsVolumeChanged(); };
    // The three volume sliders report each change for the live preview. The tilt sensitivity
    // slider gets no callback, as its position is read when the player accepts.
    m_MusicSlider->m_ChangeCallback = [this] { MusicVolumeChanged(); };
    m_MasterSlider->m_ChangeCallback = [this] { MasterVolumeChanged(); };
}

OptionsLayoutLayer::~OptionsLayoutLayer()
{
    // The callbacks reach this screen: none may outlive it.
    m_SoundsSlider->m_ChangeCallback.clear();
    m_MusicSlider->m_ChangeCallback.clear();
    m_MasterSlider->m_ChangeCallback.clear();
}

// Helpers -------------------------------------------------------------------

bool OptionsLayoutLayer::InternalIsOptionsScreen(int screenId)
{
    // Covers both variants and both pages. InitializeAnimations uses it to tell paging within the
    // options from entering or leaving them.
    return screenId == kOptionsScreen || screenId == kOptionsSecondScreen || screenId == kPauseOptionsScreen ||
           screenId == kPauseOptionsSecondScreen;
}

bool OptionsLayoutLayer::IsInRaceVariant() const
{
    // Asks for the current screen, not the one the layer was made with. Paging stays within a
    // variant, so the answer holds for either page.
    const int32_t screen = GetCurrentScreen();
    return screen == kPauseOptionsScreen || screen == kPauseOptionsSecondScreen;
}

int OptionsLayoutLayer::GetFirstPage() const
{
    return IsInRaceVariant() ? kPauseOptionsScreen : kOptionsScreen;
}

int OptionsLayoutLayer::GetSecondPage() const
{
    return IsInRaceVariant() ? kPauseOptionsSecondScreen : kOptionsSecondScreen;
}

boost::shared_ptr<gamedata::Options> OptionsLayoutLayer::InternalOptions() const
{
    // A supplied service decides alone: if it returns null, the factory is not asked. The result
    // can be null in both cases, so callers test it before use.
    if (m_Services.m_GetOptions)
        return m_Services.m_GetOptions();
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    return factory ? factory->GetOptions() : boost::shared_ptr<gamedata::Options>();
}

bool OptionsLayoutLayer::InternalGameMusicEnabled() const
{
    return AskService(m_Services.m_IsGameMusicEnabled);
}

void OptionsLayoutLayer::InternalSetVolume(const char* category, float volume) const
{
    // Without a volume service the sliders still move and their values are still stored; there is
    // just no preview.
    if (m_Services.m_SetCategoryVolume)
        m_Services.m_SetCategoryVolume(category, volume);
}

void OptionsLayoutLayer::InternalRestoreVolumes() const
{
    // Reads the stored options and not the sliders, which is what undoes a preview: until
    // OnAcceptPressed writes them, the options still hold the volumes from before the screen
    // opened.
    const boost::shared_ptr<gamedata::Options> options = InternalOptions();
    if (!options)
        return;
    // Music has three cases. If the game's music was on from the start, its stored volume goes
    // back, scaled as in the preview. If the preview forced it on, the device's own player is
    // started again instead. If the device's player was on and the slider was not touched, the
    // music is left alone.
    InternalSetVolume(kSounds, options->m_SoundVolume.GetValue());
    if (InternalGameMusicEnabled() && !m_MusicForced)
        InternalSetVolume(kMusic, options->m_MusicVolume.GetValue() * kMusicVolumeScale);
    if (m_MusicForced)
        RunService(m_Services.m_PlayUserMusic);
    InternalSetVolume(kMaster, options->m_MasterVolume.GetValue());
}

boost::shared_ptr<qx::layout::Layout> OptionsLayoutLayer::InternalOwnSubLayout(int page, const wchar_t* name,
                                                                              qx::BaseRectangle<float>* rect)
{
    // Gives the layout inside a named sub-layout of a page, cloned for this screen the first time
    // it is asked for. The result is null when the page, the sub-layout or its referenced layout
    // is absent, and the rectangle is then left unwritten. Callers take null to mean that the row
    // is not on this page.
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(page);
    const boost::shared_ptr<qx::layout::SubLayout> sub = layout ? layout->GetSubLayout(name) : nullptr;
    if (!sub || !sub->referencedLayout())
        return boost::shared_ptr<qx::layout::Layout>();
    // Once: the widget of a row and the buttons on it work on one copy.
    if (m_OwnSubLayouts.insert(sub.get()).second)
        sub->CloneReferencedLayout();
    if (rect) {
        // Worked out on each call, cloned or not, since it depends on the current view and on
        // where the sub-layout stands in its parent.
        const qx::BaseRectangle<float> view = GetFullViewRect();
        *rect = layout->GetEntityRect(name, view.x, view.y, view.width, view.height);
    }
    return sub->referencedLayout();
}

// Construction --------------------------------------------------------------

void OptionsLayoutLayer::OnConstruction()
{
    // The colour has to be set before the pages are initialised, because the sliders and the
    // language box copy the current layout colour while they are set up. Career 1 takes the cop
    // colour; another value, or no career service, takes the racer colour.
    if (IsInRaceVariant()) {
        LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
        const bool cop = m_Services.m_GetSelectedCareer && m_Services.m_GetSelectedCareer() == 1;
        if (factory)
            SetCurrentLayoutEntityColour(cop ? factory->GetCopUIEntityColour() : factory->GetRacerUIEntityColour());
    }
    InitialiseOptionsPage1();
    InitialiseOptionsPage2();
    LayoutLayer::OnConstruction();
    // Kept for InternalLeave, which goes back there from the menu variant. The in-race variant
    // works out its own target.
    m_ReturnScreen = GetPreviousScreen();
}

bool OptionsLayoutLayer::InternalSetUpSlider(SliderArrowBox& slider, int page, const wchar_t* name)
{
    // The result becomes the row's flag (m_SoundsRow and the like). A slider whose row is missing
    // has no layout, so that flag must be tested before it is given events or a rectangle, or its
    // position is stored.
    qx::BaseRectangle<float> rect;
    const boost::shared_ptr<qx::layout::Layout> own = InternalOwnSubLayout(page, name, &rect);
    if (!own)
        return false;
    slider.SetLayout(own);
    slider.SetUpUIEntityColour(GetCurrentLayoutEntityColour());
    slider.SetParentLayoutRect(rect);
    return true;
}

void OptionsLayoutLayer::InitialiseOptionsPage1()
{
    const boost::shared_ptr<gamedata::Options> options = InternalOptions();
    const int page = GetFirstPage();
    qx::BaseRectangle<float> rect;
    m_LanguageRow = false;
    // The flag stays false in a race, which later keeps events from the language box and keeps
    // OnAcceptPressed from comparing its index with the stored locale.
    if (!IsInRaceVariant()) {
        if (const boost::shared_ptr<qx::layout::Layout> own = InternalOwnSubLayout(page, kLanguageRow, &rect)) {
            m_LanguageArrowBox->SetLayout(own);
            m_LanguageArrowBox->SetUpUIEntityColour(GetCurrentLayoutEntityColour());
            m_LanguageArrowBox->SetParentLayoutRect(rect);
            // Emptied first, so that running this again does not list the languages twice and
            // shift the index away from the locale.
            m_LanguageArrowBox->ClearItems();
            for (const wchar_t* item : kLanguageItems)
                m_LanguageArrowBox->AddItem(qx::String(item));
            // From the locale counted from 1 to the item counted from 0: a stored 1 selects
            // UI_ENGLISH at index 0.
            if (options)
                m_LanguageArrowBox->SetCurrentItem(options->m_Locale.GetValue() - 1);
            m_LanguageRow = true;
        }
    }
    m_SoundsRow = InternalSetUpSlider(*m_SoundsSlider, page, kSoundsRow);
    m_MusicRow = InternalSetUpSlider(*m_MusicSlider, page, kMusicRow);
    m_MasterRow = InternalSetUpSlider(*m_MasterSlider, page, kMasterRow);
    // Without options the rows are still set up and usable, but the sliders keep the positions
    // they had.
    if (!options)
        return;
    if (m_SoundsRow)
        m_SoundsSlider->SetNormalisedSliderPosition(ClampToUnit(options->m_SoundVolume.GetValue()), true);
    // Shows 0 while the device's player has the music, whatever volume is stored. That 0 is not
    // the player's choice, so OnAcceptPressed must not write it back.
    if (m_MusicRow)
        m_MusicSlider->SetNormalisedSliderPosition(
            InternalGameMusicEnabled() ? ClampToUnit(options->m_MusicVolume.GetValue()) : 0.0f, true);
    if (m_MasterRow)
        m_MasterSlider->SetNormalisedSliderPosition(ClampToUnit(options->m_MasterVolume.GetValue()), true);
}

bool OptionsLayoutLayer::InternalSetUpToggle(ToggleButton& toggle, int page, const wchar_t* name,
                                             const wchar_t* left, const wchar_t* right, bool leftSelected)
{
    // Puts a toggle on its row with one half selected. The left half stands for true in each of
    // the three uses (on, manual, MPH), and the button handlers rely on the same convention.
    qx::BaseRectangle<float> rect;
    const boost::shared_ptr<qx::layout::Layout> own = InternalOwnSubLayout(page, name, &rect);
    if (!own)
        return false;
    toggle.SetLayout(own);
    // The halves' pressed-state texts: on the page, else in the toggle.
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(page);
    // The page's layout needs no null test here, because InternalOwnSubLayout gives a result only
    // if that layout exists. The references are good because the lambda is used only within this
    // function.
    const auto find = [&layout, &own](const wchar_t* entity) {
        boost::shared_ptr<qx::layout::AbstractColoredEntity> found = layout->GetColoredEntity(entity);
        return found ? found : own->GetColoredEntity(entity);
    };
    toggle.SetLeftDownEntity(find(left));
    toggle.SetRightDownEntity(find(right));
    toggle.SetUpUIEntityColour(qx::Color::WHITE);
    toggle.SetParentLayoutRect(rect);
    // Both halves are set from the one value, so exactly one is asked to be selected.
    toggle.SetLeftSelected(leftSelected);
    toggle.SetRightSelected(!leftSelected);
    return true;
}

void OptionsLayoutLayer::InitialiseOptionsPage2()
{
    const boost::shared_ptr<gamedata::Options> options = InternalOptions();
    const int page = GetSecondPage();
    // The results are not kept, unlike the slider's. The toggles' values live in members that came
    // from the options, so accepting with a row absent writes back what was stored.
    InternalSetUpToggle(*m_HorizonTiltToggle, page, kHorizonRow, L"TEXT_ON", L"TEXT_OFF", m_HorizonTilt);
    InternalSetUpToggle(*m_AccelerationToggle, page, kAccelRow, L"TEXT_MANUAL", L"TEXT_AUTO", m_ManualAcceleration);
    InternalSetUpToggle(*m_SpeedUnitsToggle, page, kUnitsRow, L"TEXT_MPH", L"TEXT_KPH", m_UseMPH);
    m_SensitivityRow = InternalSetUpSlider(*m_TiltSensitivitySlider, page, kSensitivityRow);
    if (!options || !m_SensitivityRow)
        return;
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const float min = tweaks->m_ControlsMinTiltSensitivity;
    const float max = tweaks->m_ControlsMaxTiltSensitivity;
    const float value = options->m_TiltSensitivity.GetValue();
    // Places the stored sensitivity between the tweak limits. With limits 0.5 and 1.5, a value of
    // 1.0 gives (1.0 - 0.5) / 1.0 = 0.5; a value of 0.2 is first raised to 0.5 and gives 0; a
    // value of 2.0 gives 1. Equal limits give 1 without reaching the division by zero.
    // OnAcceptPressed applies the inverse, so the two formulas must change together.
    const float position = (min == max || value > max) ? 1.0f : ((value > min ? value : min) - min) / (max - min);
    m_TiltSensitivitySlider->SetNormalisedSliderPosition(ClampToUnit(position), true);
}

// Buttons ---------------------------------------------------------------------

void OptionsLayoutLayer::InternalAddButtons(int page)
{
    // Skips a missing layout or entity, so the calls below can name buttons that a given page does
    // not have.
    const auto add = [this](const boost::shared_ptr<qx::layout::Layout>& layout, const wchar_t* entity,
                            const LayoutButton::TapCallback& handler, const qx::String& sound) {
        if (layout && layout->GetEntity(entity))
            AddButton(new LayoutButton(layout, entity, handler, sound, true));
    };
    add(InternalOwnSubLayout(page, kBackBar), L"BTN_BACK", [this] { return OnBackPressed(); }, L"ui/generic/back");
    const boost::shared_ptr<qx::layout::Layout> menuButtons = InternalOwnSubLayout(page, kMenuButtons);
    // The presence of the menu's button bar decides, not the screen id. A page without it gets the
    // race bar, which offers OK but neither reset nor tutorial.
    if (menuButtons) {
        add(menuButtons, L"BTN_RESET_DATA", [this] { return OnResetPressed(); }, L"ui/unique/reset");
        add(menuButtons, L"BTN_TUTORIAL", [this] { return OnTutorialPressed(); }, L"ui/generic/popup");
        add(menuButtons, L"BTN_OK", [this] { return OnAcceptPressed(); }, L"ui/generic/select");
    } else {
        add(InternalOwnSubLayout(page, kRaceButtons), L"BTN_OK", [this] { return OnAcceptPressed(); },
            L"ui/generic/select");
    }
}

void OptionsLayoutLayer::InternalAddArrows(int page)
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(page);
    if (!layout)
        return;
    // The arrows are entities of the page itself and not of a sub-layout, so nothing is cloned for
    // them.
    AddButton(new LayoutButton(layout, L"HLP_LEFT", [this] { return OnArrowPressed(kArrowLeft); },
                               L"ui/generic/navigate", true));
    AddButton(new LayoutButton(layout, L"HLP_RIGHT", [this] { return OnArrowPressed(kArrowRight); },
                               L"ui/generic/navigate", true));
}

void OptionsLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    const int page = GetFirstPage();
    // Both pages get their buttons in this one pass, the second through the call at the end,
    // whichever page is shown first.
    InternalAddButtons(page);
    InternalAddArrows(page);
    InitializeInputCallbacksOnLayouts2();
}

void OptionsLayoutLayer::InitializeInputCallbacksOnLayouts2()
{
    const int page = GetSecondPage();
    InternalAddButtons(page);
    // Pairs each toggle row with the member function that takes its choice; a further toggle needs
    // an entry here as well as its set-up in InitialiseOptionsPage2.
    const struct {
        const wchar_t* row;
        bool (OptionsLayoutLayer::*handler)(bool);
    } toggles[] = {{kHorizonRow, &OptionsLayoutLayer::OnHorizonTiltPressed},
                   {kAccelRow, &OptionsLayoutLayer::OnAccelPressed},
                   {kUnitsRow, &OptionsLayoutLayer::OnSpeedPressed}};
    for (const auto& t : toggles) {
        // The row was already cloned when its toggle was set up, so this returns that same copy. A
        // second clone would put the buttons on entities other than those the toggle works with.
        const boost::shared_ptr<qx::layout::Layout> own = InternalOwnSubLayout(page, t.row);
        if (!own)
            continue;
        // Copied out of the table because the button's callback runs long after this function has
        // returned and the table is gone. The callback captures the copy by value.
        const auto handler = t.handler;
        // The left half passes true to the handler, matching the order of the texts given to
        // InternalSetUpToggle.
        for (const bool left : {true, false}) {
            const wchar_t* half = left ? ToggleButton::kLeftHalf : ToggleButton::kRightHalf;
            if (own->GetEntity(half))
                AddButton(new LayoutButton(own, half, [this, handler, left] { return (this->*handler)(left); },
                                           L"ui/generic/toggle", true));
        }
    }
    InternalAddArrows(page);
}

// Input ---------------------------------------------------------------------

bool OptionsLayoutLayer::OnEvent(const qx::Event& event)
{
    // Back from the background with the device's player on: the slider
    // shows what plays, without touching the music.
    if (event.GetEventId() == qx::app::kResumedGameEventId && !InternalGameMusicEnabled())
        m_MusicSlider->SetNormalisedSliderPosition(0.0f, false);
    return LayoutLayer::OnEvent(event);
}

bool OptionsLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    // The widgets and the swipe react only while the screen is active, so a slider cannot be
    // dragged and a page cannot be turned twice during a transition.
    if (GetCurrentScreenState() == kScreenActive) {
        if (GetCurrentScreen() == GetFirstPage()) {
            if (m_LanguageRow)
                m_LanguageArrowBox->OnEvent(event);
            if (m_SoundsRow)
                m_SoundsSlider->OnEvent(event);
            if (m_MusicRow)
                m_MusicSlider->OnEvent(event);
            if (m_MasterRow)
                m_MasterSlider->OnEvent(event);
        } else {
            if (m_SensitivityRow)
                m_TiltSensitivitySlider->OnEvent(event);
            m_HorizonTiltToggle->OnEvent(event);
            m_AccelerationToggle->OnEvent(event);
            m_SpeedUnitsToggle->OnEvent(event);
        }
        const int32_t id = event.GetEventId();
        // A swipe turns the page only if the press began outside the panel. Dragging a slider,
        // which is on the panel, would otherwise turn the page too.
        if ((id == kSwipeLeftStartedEventId || id == kSwipeRightStartedEventId) && m_SwipeArmed) {
            // Set before the transition starts, because InitializeAnimations reads it to choose
            // the slide direction.
            m_ArrowPress = id == kSwipeLeftStartedEventId ? kArrowLeft : kArrowRight;
            TransitionToScreen(GetCurrentScreen() == GetFirstPage() ? GetSecondPage() : GetFirstPage());
            // Disarmed at once, so one press turns one page at most, however many swipe events
            // follow.
            m_SwipeArmed = false;
        }
    }
    return IsInRaceVariant();
}

bool OptionsLayoutLayer::OnLayoutUpdate(const qx::Timestep&)
{
    return IsInRaceVariant();
}

void OptionsLayoutLayer::OnPointerPress(const qx::Event& event)
{
    const auto* press = dynamic_cast<const qx::PointerPressEvent*>(&event);
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::Entity> panel = layout ? layout->GetEntity(kPanel) : nullptr;
    // Without a panel there is no outside to press on, so swiping stays off for that layout.
    if (!press || !panel)
        return;
    const qx::BaseRectangle<float> view = GetFullViewRect();
    if (!panel->ContainsPoint(view.x, view.y, view.width, view.height, static_cast<float>(press->GetX()),
                              static_cast<float>(press->GetY())))
        m_SwipeArmed = true;
}

void OptionsLayoutLayer::OnPointerMove(const qx::Event&) {}

void OptionsLayoutLayer::OnPointerRelease(const qx::Event&)
{
    // Ends the gesture: a swipe event that arrives after the release finds nothing armed.
    m_SwipeArmed = false;
}

// Frame and transitions -----------------------------------------------------

void OptionsLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    UpdateTitle(kOptionsTitle);
    if (IsInRaceVariant())
        UpdateColourForCareer(m_Services.m_GetSelectedCareer ? m_Services.m_GetSelectedCareer() : 0);
}

void OptionsLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    // The sliders follow their rows while these move.
    if (const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout()) {
        const qx::BaseRectangle<float> view = GetFullViewRect();
        const struct {
            SliderArrowBox* slider;
            const wchar_t* row;
            bool set;
        } rows[] = {{m_SoundsSlider.get(), kSoundsRow, m_SoundsRow},
                    {m_MusicSlider.get(), kMusicRow, m_MusicRow},
                    {m_MasterSlider.get(), kMasterRow, m_MasterRow},
                    {m_TiltSensitivitySlider.get(), kSensitivityRow, m_SensitivityRow}};
        // The table lists the sliders of both pages, but the current layout has only its own rows.
        // The flag says the slider was set up and the lookup says its row is on this page; the
        // others keep the rectangle they had.
        for (const auto& r : rows)
            if (r.set && layout->GetEntity(r.row))
                r.slider->SetParentLayoutRect(layout->GetEntityRect(r.row, view.x, view.y, view.width, view.height));
    }
    for (SliderArrowBox* slider :
         {m_SoundsSlider.get(), m_MusicSlider.get(), m_MasterSlider.get(), m_TiltSensitivitySlider.get()})
        slider->OnUpdate(step);
    LayoutLayer::UpdateCurrentScreen(step);
}

void OptionsLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    // Both pages are registered here, although one is shown at a time, so that either can slide
    // once the player changes page.
    const bool race = IsInRaceVariant();
    const int first = race ? kPauseOptionsScreen : kOptionsScreen;
    const int second = race ? kPauseOptionsSecondScreen : kOptionsSecondScreen;
    const qx::BaseRectangle<float> view = GetFullViewRect();
    for (int page : {first, second}) {
        const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(page);
        if (!layout)
            continue;
        // A name absent from the layout is passed over, so the tables may list more than a
        // particular layout holds.
        const auto animate = [this, &layout, &view, page](const wchar_t* name) {
            if (const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntity(name))
                CreateAnimatedEntity(entity, view, page);
        };
        if (page == first) {
            const OptionsRow* rows = race ? kRacePage1 : kMenuPage1;
            // Controls and labels row by row, then the backgrounds.
            for (int r = 0; r < 4; ++r)
                for (const wchar_t* name : rows[r].entities)
                    if (name && !IsRowBackground(name))
                        animate(name);
            // On the menu page this gives the language control and label, then sounds, music and
            // master, and last BG_BTN_1 to BG_BTN_4.
            for (int r = 0; r < 4; ++r)
                for (const wchar_t* name : rows[r].entities)
                    if (name && IsRowBackground(name))
                        animate(name);
        } else {
            for (const wchar_t* name : kPage2Animated)
                animate(name);
        }
        // Follows the same split as InternalAddButtons: the race bar has one button, the menu bar
        // three.
        if (race) {
            AddBottomRightPageButton(kRaceButtons, L"BTN_OK", view, page);
        } else {
            for (const wchar_t* button : {L"BTN_RESET_DATA", L"BTN_TUTORIAL", L"BTN_OK"})
                AddBottomRightPageButton(kMenuButtons, button, view, page);
        }
    }
}

void OptionsLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    // Sets slide, fade and delay for the rows of the current page, for entering or leaving. The
    // direction comes from m_ArrowPress, so whoever starts a transition must have set it
    // beforehand.
    const int32_t state = GetCurrentScreenState();
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    bool common = false;
    if (state == kScreenTransitioningIn) {
        const int before = factory ? factory->GetLastScreen() : 0;
        // The common parts move only when the options are entered or left, or when a dialog is
        // involved. Between the two pages they stay still and just the rows change.
        common = !InternalIsOptionsScreen(before) || IsDialogTransition();
    } else if (state == kScreenTransitioningOut) {
        common = !InternalIsOptionsScreen(GetTargetScreen()) || IsDialogTransition();
    }
    InitializeCommonAnimations(common, static_cast<ScreenState>(state), kCommonDelay);
    const float t = GetCommonDelay();

    // Set when the player turns back the way they came, which makes the bottom row leave first.
    bool reversed = false;
    m_RowType = kSlideInFromLeft;
    m_RowFlags = kTransitionFadeIn;
    if (state == kScreenTransitioningIn) {
        // After a left press the old page leaves to the left and the new one enters from the
        // right, so both move the same way.
        m_RowType = m_ArrowPress == kArrowLeft ? kSlideInFromRight : kSlideInFromLeft;
    } else if (state == kScreenTransitioningOut) {
        m_RowFlags = kTransitionFadeOut;
        if (m_ArrowPress == kArrowLeft) {
            m_RowType = kSlideOutToLeft;
            reversed = m_PreviousArrowPress == kArrowRight;
        } else if (m_ArrowPress == kArrowRight) {
            m_RowType = kSlideOutToRight;
            reversed = m_PreviousArrowPress == kArrowLeft;
        }
    }
    // With t as the common delay and s as the step, rows 0 to 3 start at t, t+s, t+2s and t+3s;
    // reversed, at t+3s, t+2s, t+s and t.
    for (int r = 0; r < 4; ++r)
        m_RowDelays[r] = t + kRowDelayStep * static_cast<float>(reversed ? 3 - r : r);
    // Row 0 of this page is empty, and the plain formula would make the first visible row wait a
    // step for nothing. Sounds, music and master start at t, t+s and t+2s instead, for either
    // direction.
    if (GetCurrentScreen() == kPauseOptionsScreen) {
        m_RowDelays[1] = t;
        m_RowDelays[2] = t + kRowDelayStep;
        m_RowDelays[3] = t + 2.0f * kRowDelayStep;
    }

    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    // Screens other than the two first pages fall through to kPage2. This choice must agree with
    // the one in CreateAnimations, which registered the entities.
    const OptionsRow* rows = GetCurrentScreen() == kOptionsScreen        ? kMenuPage1
                      : GetCurrentScreen() == kPauseOptionsScreen ? kRacePage1
                                                                  : kPage2;
    for (int r = 0; r < 4; ++r)
        for (const wchar_t* name : rows[r].entities)
            if (name)
                AnimateEntity(layout->GetEntity(name), m_RowType, m_RowFlags, m_RowDelays[r], 0.0f);

    // Between the in-race pages the panel grows or shrinks to the other's.
    const int current = GetCurrentScreen();
    const int target = GetTargetScreen();
    // Applies only to the page that is leaving and only in a race; the menu pages keep their panel
    // as it is.
    const bool morph = state == kScreenTransitioningOut &&
                       ((current == kPauseOptionsScreen && target == kPauseOptionsSecondScreen) ||
                        (current == kPauseOptionsSecondScreen && target == kPauseOptionsScreen));
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const boost::shared_ptr<qx::layout::Layout> other = GetLayout(target);
    const boost::shared_ptr<qx::layout::Entity> panel = layout->GetEntity(kPanel);
    if (!morph || !container || !other || !panel || !other->GetEntity(kPanel))
        return;
    const boost::shared_ptr<AnimatedEntity> animated = container->GetAnimatedEntity(panel);
    const qx::BaseRectangle<float> view = GetFullViewRect();
    // Both heights are measured against the same view, so their ratio is the stretch that makes
    // this panel as tall as the other. With 300 here and 400 on the other page the vertical scale
    // ends at about 1.33 while the width stays at 1. A height of 0 leaves before the division.
    const float height = layout->GetEntityRect(kPanel, view.x, view.y, view.width, view.height).height;
    const float otherHeight = other->GetEntityRect(kPanel, view.x, view.y, view.width, view.height).height;
    if (!animated || height <= 0.0f)
        return;
    animated->SetTargetScale(1.0f, 1.0f, 1.0f, otherHeight / height, kQuadraticOut);
    AnimateEntity(panel, kNoSlide, kTransitionScale, 0.0f, 0.0f);
}

// Live preview ----------------------------------------------------------------

void OptionsLayoutLayer::SoundsVolumeChanged()
{
    // Goes to the volume service only. The option keeps its old value, which is what lets Back
    // undo the preview.
    InternalSetVolume(kSounds, m_SoundsSlider->GetNormalisedSliderPosition());
}

void OptionsLayoutLayer::MasterVolumeChanged()
{
    InternalSetVolume(kMaster, m_MasterSlider->GetNormalisedSliderPosition());
}

void OptionsLayoutLayer::MusicVolumeChanged()
{
    // Moving the slider while the device's player has the music switches the game's music on, so
    // there is something to hear. The flag records that the screen did this, and
    // InternalRestoreVolumes then gives the music back to the device's player.
    if (!InternalGameMusicEnabled()) {
        RunService(m_Services.m_ForceEnableMusic);
        m_MusicForced = true;
    }
    // The scale is applied only on the way to the service; the slider and the stored option both
    // keep the unscaled 0 to 1 value.
    InternalSetVolume(kMusic, m_MusicSlider->GetNormalisedSliderPosition() * kMusicVolumeScale);
}

// Accept and Back -------------------------------------------------------------

void OptionsLayoutLayer::InternalLogChange(int32_t eventId, const wchar_t* text) const
{
    if (m_Services.m_LogUsagePair)
        m_Services.m_LogUsagePair(eventId, kUsageCode, kUsageKey, kUsageCode, text);
}

bool OptionsLayoutLayer::OnAcceptPressed()
{
    // Leaving slides the rows to the right in their normal order: the right press sets the
    // direction, and no previous press means no reversal.
    m_PreviousArrowPress = kArrowNone;
    m_ArrowPress = kArrowRight;
    const boost::shared_ptr<gamedata::Options> options = InternalOptions();
    if (!options) {
        QX_LOG(g_UIWarn) << "options: no options to store; the screen leaves\n";
        InternalLeave();
        return true;
    }
    // The old values are read before anything is written, because the usage log at the end reports
    // only what differs from them.
    const bool oldHorizon = options->m_HorizonTilt.GetValue();
    const bool oldAuto = options->m_AutoAccelerate.GetValue();
    const bool oldKPH = options->m_UseKPH.GetValue();
    options->m_HorizonTilt.SetValue(m_HorizonTilt);
    options->m_AutoAccelerate.SetValue(!m_ManualAcceleration);
    options->m_UseKPH.SetValue(!m_UseMPH);

    const float oldSound = options->m_SoundVolume.GetValue();
    const float oldMusic = options->m_MusicVolume.GetValue();
    const float oldMaster = options->m_MasterVolume.GetValue();
    if (m_SoundsRow)
        options->m_SoundVolume.SetValue(m_SoundsSlider->GetNormalisedSliderPosition());
    // The slider shows 0 while the device's player has the music: only a
    // game music's volume is stored.
    const bool musicWritten = m_MusicRow && InternalGameMusicEnabled();
    if (musicWritten)
        options->m_MusicVolume.SetValue(m_MusicSlider->GetNormalisedSliderPosition());
    if (m_MasterRow)
        options->m_MasterVolume.SetValue(m_MasterSlider->GetNormalisedSliderPosition());

    if (!IsInRaceVariant() && m_LanguageRow) {
        // Back to the locale counted from 1: index 3 becomes 4. Strings are reloaded only when the
        // choice differs from the stored locale, and this comes before the save below so that a
        // new language is part of it.
        const int chosen = m_LanguageArrowBox->GetCurrentIndex() + 1;
        if (chosen != options->m_Locale.GetValue())
            InternalChangeLanguage(chosen);
    }

    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const float min = tweaks->m_ControlsMinTiltSensitivity;
    const float max = tweaks->m_ControlsMaxTiltSensitivity;
    const float oldSensitivity = options->m_TiltSensitivity.GetValue();
    // The inverse of the placing in InitialiseOptionsPage2: limits 0.5 and 1.5 with the slider at
    // 0.5 give 1.0. It is computed even without the row, but then neither stored nor logged.
    const float newSensitivity = min + (max - min) * m_TiltSensitivitySlider->GetNormalisedSliderPosition();
    if (m_SensitivityRow)
        options->m_TiltSensitivity.SetValue(newSensitivity);

    // Saves only when something is unsaved and a save service exists. A failed save is logged and
    // the screen still leaves, with the new values in the options in memory.
    if (options->AreAnyValuesUnsaved() && m_Services.m_SaveGame && !m_Services.m_SaveGame())
        QX_LOG(g_UIWarn) << "options: the changed options were not saved\n";

    const int32_t id = IsInRaceVariant() ? kRaceOptionsUsageEvent : kMenuOptionsUsageEvent;
    if (oldHorizon != m_HorizonTilt)
        InternalLogChange(id, m_HorizonTilt ? L"HorizonTilt:On" : L"HorizonTilt:Off");
    // Old and new are held in opposite senses, so equal values mean a change: automatic stored as
    // true and manual now chosen as true. The units below work the same way.
    if (oldAuto == m_ManualAcceleration)
        InternalLogChange(id, m_ManualAcceleration ? L"Acceleration:Manual" : L"Acceleration:Auto");
    if (oldKPH == m_UseMPH)
        InternalLogChange(id, m_UseMPH ? L"Units:MpH" : L"Units:KpH");
    if (m_SensitivityRow && OptionChanged(oldSensitivity, newSensitivity)) {
        // Splits the range into three bands for the log. With limits 0.5 and 2.0 a third is about
        // 0.5, so below 1.0 is Low, above 1.5 is High and the rest, borders included, is Med.
        const float third = (max - min) * 0.33333334f;
        InternalLogChange(id, newSensitivity < min + third   ? L"TiltSensitivity:Low"
                              : newSensitivity > max - third ? L"TiltSensitivity:High"
                                                             : L"TiltSensitivity:Med");
    }
    if (m_SoundsRow && OptionChanged(oldSound, m_SoundsSlider->GetNormalisedSliderPosition()))
        InternalLogChange(id, L"Sound Vol. Changed");
    // Tied to the write above, so a slider showing 0 for the device's player is not logged as a
    // change of volume.
    if (musicWritten && OptionChanged(oldMusic, m_MusicSlider->GetNormalisedSliderPosition()))
        InternalLogChange(id, L"Music Vol. Changed");
    if (m_MasterRow && OptionChanged(oldMaster, m_MasterSlider->GetNormalisedSliderPosition()))
        InternalLogChange(id, L"Master Vol. Changed");

    m_PreviousArrowPress = kArrowNone;
    m_ArrowPress = kArrowRight;
    InternalLeave();
    return true;
}

void OptionsLayoutLayer::InternalChangeLanguage(int locale)
{
    const boost::shared_ptr<gamedata::Options> options = InternalOptions();
    if (!options)
        return;
    // Stored before the other steps, which then pass the same number on to the comparison service,
    // the string tables and the usage log. The locale counts from 1, as in the options.
    options->m_Locale.SetValue(locale);
    // The comparison service's queries take their copy of the code when
    // they are made; one already running keeps the one it took.
    general::http::duelnet::Duelnet::SetLocale(LocaleUtilities::GetDuelnetLocaleCode(locale));
    if (m_Services.m_ReloadStrings)
        m_Services.m_ReloadStrings(locale);
    if (m_Services.m_LogUsage)
        m_Services.m_LogUsage(kLanguageChangedUsageEvent, kUsageCode, LocaleUtilities::GetLocaleCode(locale));
}

void OptionsLayoutLayer::InternalLeave()
{
    int target = m_ReturnScreen;
    // A race goes back to the pause screen that fits the number of players, without looking at
    // m_ReturnScreen. From the menu a return screen of 0, or one of the options pages, would lead
    // nowhere useful, so the main menu takes its place.
    if (IsInRaceVariant()) {
        target = AskService(m_Services.m_IsTwoPlayerRace) ? kMultiplayerPauseScreen : kPauseScreen;
    } else if (target == 0 || InternalIsOptionsScreen(target)) {
        QX_LOG(g_UIWarn) << "options: no screen below the options to go back to; the main menu\n";
        target = kMainMenuScreen;
    }
    TransitionToScreen(target);
}

bool OptionsLayoutLayer::OnBackPressed()
{
    // The volumes are the only choices already in effect. Toggles, language and sensitivity have
    // not left this screen, so they need no undoing.
    InternalRestoreVolumes();
    m_ArrowPress = kArrowRight;
    m_PreviousArrowPress = kArrowNone;
    InternalLeave();
    return true;
}

// Reset and tutorial ------------------------------------------------------------

void OptionsLayoutLayer::InternalAsk(const char* prompt, void (OptionsLayoutLayer::*confirm)())
{
    // Opens a yes-or-no dialog and returns at once; the confirm member runs later, if the player
    // agrees. Without a text manager the dialog still opens, with an empty prompt.
    qx::TextManager* texts = qx::TextManager::GetInstance();
    const boost::shared_ptr<DialogOptions> options =
        boost::make_shared<DialogOptions>(texts ? texts->GetString(prompt) : qx::String(), false);
    // The member pointer is captured by value, so the two prompts can share this function and
    // differ only in what they confirm.
    options->confirmCallback = [this, confirm] { (this->*confirm)(); };
    options->declineCallback = [this] { OnDialogDecline(); };
    TransitionToDialog(options);
}

bool OptionsLayoutLayer::OnResetPressed()
{
    m_PreviousArrowPress = kArrowNone;
    m_ArrowPress = kArrowRight;
    InternalAsk("UI_RESET_DATA_PROMPT", &OptionsLayoutLayer::OnResetConfirm);
    return true;
}

bool OptionsLayoutLayer::OnTutorialPressed()
{
    m_ArrowPress = kArrowRight;
    InternalAsk("UI_TUTORIAL_PROMPT", &OptionsLayoutLayer::OnTutorialConfirm);
    return true;
}

// Nothing to undo: asking changed neither an option nor a volume, and the choices made on the
// pages are still there to accept.
void OptionsLayoutLayer::OnDialogDecline() {}

void OptionsLayoutLayer::OnResetConfirm()
{
    // The choices are dropped: the previewed volumes go back first.
    InternalRestoreVolumes();
    RunService(m_Services.m_ResetProgress);
    // Set after the reset, so that the reset cannot overwrite the flags, and before the tutorial
    // service is started.
    if (const boost::shared_ptr<gamedata::Options> options = InternalOptions()) {
        options->m_StartedWithTutorial = true;
        options->m_RunTutorial = true;
    }
    RunService(m_Services.m_StartTutorial);
}

void OptionsLayoutLayer::OnTutorialConfirm()
{
    // Starting the tutorial drops the choices as Back does, so the previewed volumes return to the
    // stored ones. Progress is kept, and m_StartedWithTutorial is left as it was, unlike after a
    // reset.
    InternalRestoreVolumes();
    if (const boost::shared_ptr<gamedata::Options> options = InternalOptions())
        options->m_RunTutorial = true;
    RunService(m_Services.m_StartTutorial);
    TransitionAndRemove();
}

// Pages and toggles -------------------------------------------------------------

bool OptionsLayoutLayer::OnArrowPressed(ArrowPress press)
{
    // The old press has to be saved before it is overwritten. Right followed by left leaves right
    // as the previous one, which InitializeAnimations takes as turning back and answers by
    // reversing the rows.
    m_PreviousArrowPress = m_ArrowPress;
    m_ArrowPress = press;
    // With two pages, either arrow leads to the other one; the arrows differ only in the direction
    // of the slide.
    TransitionToScreen(GetCurrentScreen() == GetFirstPage() ? GetSecondPage() : GetFirstPage());
    return true;
}

bool OptionsLayoutLayer::OnHorizonTiltPressed(bool on)
{
    // Only noted here, as in the two handlers below; the options change when the player accepts.
    m_HorizonTilt = on;
    return true;
}

bool OptionsLayoutLayer::OnAccelPressed(bool manual)
{
    m_ManualAcceleration = manual;
    return true;
}

bool OptionsLayoutLayer::OnSpeedPressed(bool mph)
{
    m_UseMPH = mph;
    return true;
}

}  // namespace ui
}  // namespace zarn

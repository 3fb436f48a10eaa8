// The options screens over recording services and options on a save
// database of the test's own: what Accept stores, saves and reports, the
// live volume preview and Back, the language, the tilt-sensitivity scale,
// the reset and tutorial confirmations, the page changes by arrow and swipe
// with their row animations, and where each variant leaves to. The pages
// are built in memory, each row's widget laid out in its row's box.

#include "zarn/ui/OptionsLayoutLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScreenTestKit.h"
#include "WidgetTestKit.h"
#include "qx/BaseEvent.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/Layout.h"
#include "qx/serialization/Database.h"
#include "support/LayoutBuilder.h"
#include "zarn/common/ApplicationEventIds.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/Options.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/EventIds.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/Slider.h"
#include "zarn/ui/SwipeEvent.h"

namespace zarn {
namespace ui {
namespace optionsscreentest {

using support::At;
using support::LayoutBuilder;
// Where a list with several entries appears inside a check it stands in extra parentheses, because
// the macro would otherwise split it at the commas between the braces.
typedef std::vector<std::string> Lines;

// What the application sends when it is active again.
inline constexpr wchar_t kResumedName[] = L"ResumedGameEvent";
using ResumedEvent = qx::BaseEvent<qx::app::kResumedGameEventId, &kResumedName>;

// A button face: its fill (hidden) and its mark.
boost::shared_ptr<qx::layout::Layout> Face(const wchar_t* mark)
{
    // In the four-number form of At the last two are fractions of the enclosing box and the first
    // two an offset from there: (-4, -4, 1, 1) lies 4 points inside the bottom right corner. A
    // face thus fits whatever box it is put in.
    return LayoutBuilder(L"FACE").Fill(Button::kFillMiddle, At(0, 0), At(0, 0, 1, 1)).Hidden().Fill(mark, At(4, 4),
                                                                                                         At(-4, -4, 1, 1))
        .Build();
}

// The volume control in its row's box: minus, bar, plus.
boost::shared_ptr<qx::layout::Layout> SliderLayout()
{
    // In a row from x 400 to 900 the minus covers 400 to 460, the bar 470 to 830 and the plus 840
    // to 900. TapMinus and TapPlus rely on these places.
    return LayoutBuilder(L"SLIDER")
        .Sub(SliderArrowBox::kMinusButton, Face(SliderArrowBox::kMinus), At(0, 0), At(60, 0, 0, 1))
        .Sub(SliderArrowBox::kBar, LayoutBuilder(L"BAR").Fill(L"FILL", At(0, 0), At(0, 0, 1, 1)).Build(), At(70, 0),
             At(-70, 0, 1, 1))
        .Sub(SliderArrowBox::kPlusButton, Face(SliderArrowBox::kPlus), At(-60, 0, 1, 0), At(0, 0, 1, 1))
        .Build();
}

boost::shared_ptr<qx::layout::Layout> ArrowBoxLayout()
{
    // The buttons have the same widths as in the slider, so x = 870 is the centre of the right
    // arrow in a row that starts at 400.
    return LayoutBuilder(L"ARROWS")
        .Sub(ArrowBox::kLeftButton, Face(ArrowBox::kLeftArrow), At(0, 0), At(60, 0, 0, 1))
        .Text(ArrowBox::kText, At(70, 0), At(-70, 0, 1, 1), L"")
        .Sub(ArrowBox::kRightButton, Face(ArrowBox::kRightArrow), At(-60, 0, 1, 0), At(0, 0, 1, 1))
        .Build();
}

boost::shared_ptr<qx::layout::Layout> ToggleLayout()
{
    // The halves meet in the middle of the box: in a row from 400 to 900 the left one ends and the
    // right one begins at 650.
    return LayoutBuilder(L"TOGGLE")
        .Sub(ToggleButton::kLeftHalf, Face(L"MARK"), At(0, 0), At(0, 0, 0.5f, 1))
        .Sub(ToggleButton::kRightHalf, Face(L"MARK"), At(0, 0, 0.5f, 0), At(0, 0, 1, 1))
        .Build();
}

// Rows 100 points apart from y = 100, the controls from x = 400 to 900,
// the panel "BG" from (250, 80) to (950, 520).
float RowTop(int row)
{
    // Rows count from 1; row 0 would be at the top edge of the view, above the panel.
    return 100.0f * static_cast<float>(row);
}

// Each flag set to false leaves out one part, so that the screen can be tried on an incomplete
// page; with the defaults a menu page is complete.
struct PageParts {
    bool language = true;
    bool menuButtons = true;
    bool sounds = true;
};

boost::shared_ptr<qx::layout::Layout> Page1(const PageParts& parts, bool race)
{
    LayoutBuilder b(L"PAGE_1");
    b.Fill(L"BG", At(250, 80), At(950, 520));
    const wchar_t* const backs[] = {L"BG_BTN_1", L"BG_BTN_2", L"BG_BTN_3", L"BG_BTN_4"};
    int row = 1;
    // In a race the sliders move up to rows 1 to 3, as there is no language row. In the menu they
    // stay in rows 2 to 4 even when the language part is left out, because the row is still
    // counted; tests can therefore use fixed row numbers for the menu.
    if (parts.language && !race) {
        b.Sub(L"UI_BUTTON_LEFT_RIGHT", ArrowBoxLayout(), At(400, RowTop(row)), At(900, RowTop(row) + 60));
        b.Fill(L"TXT_LANGUAGE", At(260, RowTop(row)), At(390, RowTop(row) + 60));
        b.Fill(backs[row - 1], At(255, RowTop(row) - 5), At(945, RowTop(row) + 65));
        ++row;
    } else if (!race) {
        ++row;
    }
    const wchar_t* const sliders[] = {L"UI_BUTTON_LEFT_RIGHT_FILL_1", L"UI_BUTTON_LEFT_RIGHT_FILL_2",
                                      L"UI_BUTTON_LEFT_RIGHT_FILL_3"};
    const wchar_t* const labels[] = {L"TXT_SOUND_FX", L"TXT_MUSIC", L"TXT_MASTER"};
    // The slider index and the row advance together, but the row starts from where the language
    // part left it: music (k = 1) is row 3 in the menu and row 2 in a race.
    for (int k = 0; k < 3; ++k, ++row) {
        // Only the control itself goes missing; its label and its backing remain, which leaves a
        // row without a widget.
        if (k > 0 || parts.sounds)
            b.Sub(sliders[k], SliderLayout(), At(400, RowTop(row)), At(900, RowTop(row) + 60));
        b.Fill(labels[k], At(260, RowTop(row)), At(390, RowTop(row) + 60));
        b.Fill(backs[row - 1], At(255, RowTop(row) - 5), At(945, RowTop(row) + 65));
    }
    return b.Build();
}

boost::shared_ptr<qx::layout::Layout> Page2()
{
    LayoutBuilder b(L"PAGE_2");
    b.Fill(L"BG", At(250, 80), At(950, 440));
    // The one slider of this page is in row 1 and the toggles follow in rows 2 to 4, at y 200, 300
    // and 400.
    b.Sub(L"UI_BUTTON_LEFT_RIGHT_FILL", SliderLayout(), At(400, RowTop(1)), At(900, RowTop(1) + 60));
    const struct {
        const wchar_t* toggle;
        const wchar_t* label;
        const wchar_t* left;
        const wchar_t* right;
    } toggles[] = {{L"UI_BUTTON_ROUNDED_LARGE_1", L"TXT_HORIZON_TILT", L"TEXT_ON", L"TEXT_OFF"},
                   {L"UI_BUTTON_ROUNDED_LARGE_2", L"TXT_ACCELERATION", L"TEXT_MANUAL", L"TEXT_AUTO"},
                   {L"UI_BUTTON_ROUNDED_LARGE_3", L"TXT_SPEED_UNITS", L"TEXT_MPH", L"TEXT_KPH"}};
    int row = 2;
    for (const auto& t : toggles) {
        b.Sub(t.toggle, ToggleLayout(), At(400, RowTop(row)), At(900, RowTop(row) + 60));
        b.Fill(t.label, At(260, RowTop(row)), At(390, RowTop(row) + 60));
        b.Fill(t.left, At(420, RowTop(row)), At(630, RowTop(row) + 60));
        b.Fill(t.right, At(670, RowTop(row)), At(880, RowTop(row) + 60));
        ++row;
    }
    return b.Build();
}

// The parts both pages share: the arrows, the back bar and the buttons.
void AddCommonParts(const boost::shared_ptr<qx::layout::Layout>& page, const PageParts& parts, bool race)
{
    LayoutBuilder extra;
    const boost::shared_ptr<qx::layout::Layout> bar =
        LayoutBuilder(L"BACK_BAR").Fill(L"BTN_BACK", At(20, 680), At(80, 740)).Build();
    const boost::shared_ptr<qx::layout::Layout> buttons =
        race ? LayoutBuilder(L"RACE_BUTTONS").Fill(L"BTN_OK", At(860, 680), At(1000, 740)).Build()
             : LayoutBuilder(L"MENU_BUTTONS")
                   .Fill(L"BTN_RESET_DATA", At(560, 680), At(690, 740))
                   .Fill(L"BTN_TUTORIAL", At(700, 680), At(850, 740))
                   .Fill(L"BTN_OK", At(860, 680), At(1000, 740))
                   .Build();
    // Built as a layout of its own just to obtain the entities; the loop below then appends them
    // to the page. This runs once for each page, so the two pages share no entity.
    const boost::shared_ptr<qx::layout::Layout> built =
        LayoutBuilder()
            .Rect(L"HLP_LEFT", At(0, 300), At(60, 400))
            .Rect(L"HLP_RIGHT", At(964, 300), At(1024, 400))
            .Sub(L"UI_BUTTON_BACK", bar, At(0, 0), At(1024, 768))
            .Build();
    for (const auto& entity : built->GetEntities())
        page->GetEntities().push_back(entity);
    // A race page gets its buttons whatever the flag says; menuButtons matters for menu pages
    // alone.
    if (race || parts.menuButtons) {
        const boost::shared_ptr<qx::layout::Layout> sub =
            LayoutBuilder()
                .Sub(race ? L"UI_BUTTON_PAUSE_OPTIONS" : L"UI_BUTTON_OPTIONS", buttons, At(0, 0), At(1024, 768))
                .Build();
        // The temporary layout holds this one sub-layout, so its first entity is the one wanted.
        page->GetEntities().push_back(sub->GetEntities().front());
    }
}

// What the screen asked of the game.
struct Record {
    // Stands in for the device's state: false means that the device's own player has the music. A
    // test sets it before opening the screen, or changes it while the screen is open.
    bool gameMusic = true;
    bool twoPlayer = false;
    int career = 1;
    std::vector<std::string> calls;
    // Kept apart from the other calls, since opening the screen and moving sliders send volumes,
    // and a test that compares the whole list of calls should not have to name them.
    std::vector<std::string> volumes;

    // The functions keep this record's address, so the record must outlive the screen. Assigning a
    // fresh Record() to the fixture's member is fine, as the address stays the same and only the
    // contents change.
    OptionsLayoutLayer::Services Services(const boost::shared_ptr<gamedata::Options>& options)
    {
        OptionsLayoutLayer::Services s;
        const auto log = [this](const std::string& call) { calls.push_back(call); };
        s.m_GetOptions = [options] { return options; };
        s.m_IsGameMusicEnabled = [this] { return gameMusic; };
        // Also switches the flag over, so that a later question whether the game's music is on
        // gets the answer yes, as it would after a real change.
        s.m_ForceEnableMusic = [this, log] {
            gameMusic = true;
            log("force music");
        };
        s.m_PlayUserMusic = [log] { log("user music"); };
        s.m_SetCategoryVolume = [this](const char* category, float volume) {
            char text[64];
            // Three decimals hide float noise and still tell a slider step apart after scaling:
            // 0.75 and 0.80 at seven tenths give 0.525 and 0.560.
            std::snprintf(text, sizeof text, "%s %.3f", category, volume);
            volumes.push_back(text);
        };
        s.m_SaveGame = [log, options] {
            log("save");
            // Marks the options as saved, so that after an Accept they no longer count as changed.
            options->OnSaved();
            return true;
        };
        s.m_ResetProgress = [log] { log("reset progress"); };
        s.m_StartTutorial = [log] { log("start tutorial"); };
        s.m_LogUsage = [log](int32_t id, int32_t code, const qx::String& text) {
            log("usage " + std::to_string(id) + " " + std::to_string(code) + " " + qx::StringToStdString(text));
        };
        s.m_LogUsagePair = [log](int32_t id, int32_t code, const qx::String& key, int32_t code2,
                                 const qx::String& text) {
            // The parts are in the order id, code, key, second code, text: "usage 50014 15 Options
            // Menu 15 Units:KpH" has the key "Options Menu" and the text "Units:KpH".
            log("usage " + std::to_string(id) + " " + std::to_string(code) + " " + qx::StringToStdString(key) + " " +
                std::to_string(code2) + " " + qx::StringToStdString(text));
        };
        s.m_ReloadStrings = [log](int locale) { log("strings " + std::to_string(locale)); };
        s.m_IsTwoPlayerRace = [this] { return twoPlayer; };
        s.m_GetSelectedCareer = [this] { return career; };
        return s;
    }
};

// Opens the real screen layer over pages built in memory, with the services recorded and the
// options on a database of its own. A test calls Show, acts through taps or the screen's handlers,
// and then reads the record, the options and the screen's target. A test that loops over cases
// renews the options before Show where it needs them untouched, because Show hands the current
// ones to the services.
class OptionsLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
        // The tweaks are shared by the whole process, so their values are kept here and put back
        // in TearDown.
        m_Tweaks[0] = tweaks->m_ControlsMinTiltSensitivity;
        m_Tweaks[1] = tweaks->m_ControlsMaxTiltSensitivity;
        m_Tweaks[2] = tweaks->m_ControlsDefaultTiltSensitivity;
        // A range of 1 to 4 with the default at 2.5 puts the default exactly in the middle of the
        // slider.
        tweaks->m_ControlsMinTiltSensitivity = 1.0f;
        tweaks->m_ControlsMaxTiltSensitivity = 4.0f;
        tweaks->m_ControlsDefaultTiltSensitivity = 2.5f;
        MakeOptions();
        // Keeps the dialog's options and makes no layer, so a test can look at what was asked for
        // and answer it itself by calling Confirm.
        m_Factory->SetDialogCreator([this](const boost::shared_ptr<DialogOptions>& options) {
            m_Dialogs.push_back(options);
            return boost::shared_ptr<LayoutLayer>();
        });
    }
    void TearDown() override
    {
        // The screen goes first, while the factory, the tweaks and the record are still as it knew
        // them.
        m_Screen.reset();
        debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
        tweaks->m_ControlsMinTiltSensitivity = m_Tweaks[0];
        tweaks->m_ControlsMaxTiltSensitivity = m_Tweaks[1];
        tweaks->m_ControlsDefaultTiltSensitivity = m_Tweaks[2];
        // The creator set in SetUp holds this fixture's address, so it must not stay in the
        // factory, which lives on after the test.
        m_Factory->SetDialogCreator(LayoutLayerFactory::DialogCreator());
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
    }
    // Fresh options (English, the defaults) over a save of their own,
    // saved clean.
    void MakeOptions()
    {
        m_Database.reset(new qx::serialization::Database);
        qx::serialization::Database* db = m_Database.get();
        gamedata::DeviceLocale locale;
        // English is the language that the tests later expect as locale 1.
        locale.m_CurrentLocale = "en_GB";
        m_Options = boost::make_shared<gamedata::Options>([db] { return db; }, locale);
        // Leaves nothing marked as changed, so whatever counts as unsaved later comes from the
        // test's own actions.
        m_Options->OnSaved();
    }
    // The screen opened over the main menu (or the pause screen), active.
    OptionsLayoutLayer& Show(bool race = false, const PageParts& parts = PageParts())
    {
        const int first = race ? kPauseOptionsScreen : kOptionsScreen;
        const int second = race ? kPauseOptionsSecondScreen : kOptionsSecondScreen;
        m_Factory->ClearScreenStack();
        // The screen beneath must be known before the layer is built, because that is where the
        // layer's return screen comes from. The stack is cleared first, so that an earlier case
        // cannot leave another screen there.
        m_Factory->ChangedToScreen(race ? kPauseScreen : kMainMenuScreen);
        m_Screen = boost::make_shared<OptionsLayoutLayer>(first, m_Record.Services(m_Options));
        const boost::shared_ptr<qx::layout::Layout> page1 = Page1(parts, race);
        const boost::shared_ptr<qx::layout::Layout> page2 = Page2();
        AddCommonParts(page1, parts, race);
        AddCommonParts(page2, parts, race);
        const auto container = [](const boost::shared_ptr<qx::layout::Layout>& layout) {
            return boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0, 0, 1024, 768,
                                                       qx::Color::WHITE);
        };
        // One layer holds both pages under their two screen numbers, and both are added before
        // OnConstruction. A change of page is therefore a change of screen within the same layer.
        m_Screen->AddLayout(first, container(page1));
        m_Screen->AddLayout(second, container(page2));
        m_Screen->OnConstruction();
        EXPECT_TRUE(zarntest::WaitForScreenState(*m_Screen, kScreenActive));
        // Drops the volumes sent while opening, so that a test sees just those its own actions
        // cause. The other calls are not cleared: a test may compare them from the very start.
        m_Record.volumes.clear();
        return *m_Screen;
    }
    // Press and release at the same point with the same pointer number; no frame passes in
    // between.
    void Tap(int32_t x, int32_t y)
    {
        m_Screen->OnEvent(qx::PointerPressEvent(x, y, 0));
        m_Screen->OnEvent(qx::PointerReleaseEvent(x, y, 0));
    }
    // The plus of a row's slider (rows from 1).
    void TapPlus(int row) { Tap(870, static_cast<int32_t>(RowTop(row) + 30)); }
    // x = 430 is the centre of the minus (400 to 460), and 30 points below the row's top is half
    // its height.
    void TapMinus(int row) { Tap(430, static_cast<int32_t>(RowTop(row) + 30)); }
    void Frames(int count)
    {
        for (int k = 0; k < count; ++k)
            m_Screen->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    }
    std::vector<std::string> Usage() const
    {
        std::vector<std::string> usage;
        for (const std::string& call : m_Record.calls)
            if (call.compare(0, 6, "usage ") == 0)
                usage.push_back(call);
        return usage;
    }
    // Counts rather than checks for presence, so that a second save from one Accept would be
    // noticed.
    int Saves() const
    {
        int saves = 0;
        for (const std::string& call : m_Record.calls)
            saves += call == "save";
        return saves;
    }

    // Declared first and so destroyed last, after the screen whose widgets may use the sounds.
    zarntest::WidgetSounds m_Sounds;
    LayoutLayerFactory* m_Factory = nullptr;
    float m_Tweaks[3] = {};
    // The options reach the database through a plain pointer, so it has to outlive them; being
    // declared before them, it is destroyed after them.
    std::unique_ptr<qx::serialization::Database> m_Database;
    boost::shared_ptr<gamedata::Options> m_Options;
    Record m_Record;
    std::vector<boost::shared_ptr<DialogOptions>> m_Dialogs;
    boost::shared_ptr<OptionsLayoutLayer> m_Screen;
};

// Saving and reporting depend on an actual difference and not on Accept itself. The third case is
// the delicate one: the slider stands at 0 while 0.75 is stored, and a plain comparison of the two
// would save silence over the player's volume.
TEST_F(OptionsLayoutLayerTest, AcceptWithNothingChangedSavesAndReportsNothingAndGoesBack)
{
    const struct {
        bool race, gameMusic;
        float storedMusic;
        int32_t back;
    } cases[] = {
        {false, true, 0.75f, kMainMenuScreen},
        {true, true, 0.75f, kPauseScreen},
        // The device's player has the music: the slider shows 0, yet
        // nothing was written, so nothing is reported.
        {false, false, 0.75f, kMainMenuScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.race) + " " + std::to_string(c.gameMusic));
        // Comes before Show, which passes the options current at that moment to the screen's
        // services.
        MakeOptions();
        m_Record = Record();
        m_Record.gameMusic = c.gameMusic;
        Show(c.race);
        EXPECT_EQ(c.race ? kPauseScreen : kMainMenuScreen, m_Screen->GetReturnScreen());
        EXPECT_TRUE(m_Screen->OnAcceptPressed());
        EXPECT_EQ(0, Saves());
        EXPECT_EQ(Lines(), Usage());
        EXPECT_EQ(c.storedMusic, m_Options->m_MusicVolume.GetValue());
        EXPECT_EQ(c.back, m_Screen->GetTargetScreen());
        EXPECT_EQ(kScreenTransitioningOut, m_Screen->GetCurrentScreenState());
    }
}

// One Accept writes one save however many options differ, and the reports come in a fixed order:
// horizon, acceleration, units. The first case repeats the stored horizon and acceleration and
// changes the units alone, so it gives just one line.
TEST_F(OptionsLayoutLayerTest, EachChangedOptionIsSavedOnceAndReportedInItsOrder)
{
    // The two prefixes differ only in the id, 50014 from the menu and 50016 from a race.
    const std::string menu = "usage 50014 15 Options Menu 15 ";
    const std::string race = "usage 50016 15 Options Menu 15 ";
    const struct {
        const char* name;
        bool race;
        bool horizon, manual, mph;
        Lines usage;
    } cases[] = {
        {"units", false, true, false, false, {menu + "Units:KpH"}},
        {"units in a race", true, true, false, false, {race + "Units:KpH"}},
        {"all three", false, false, true, false,
         {menu + "HorizonTilt:Off", menu + "Acceleration:Manual", menu + "Units:KpH"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeOptions();
        m_Record = Record();
        Show(c.race);
        m_Screen->OnHorizonTiltPressed(c.horizon);
        m_Screen->OnAccelPressed(c.manual);
        m_Screen->OnSpeedPressed(c.mph);
        m_Screen->OnAcceptPressed();
        EXPECT_EQ(1, Saves());
        EXPECT_EQ(c.usage, Usage());
        EXPECT_EQ(c.horizon, m_Options->m_HorizonTilt.GetValue());
        // The buttons and the stored options run opposite ways here: "manual" is stored as not
        // automatic, and "mph" as not KPH.
        EXPECT_EQ(!c.manual, m_Options->m_AutoAccelerate.GetValue());
        EXPECT_EQ(!c.mph, m_Options->m_UseKPH.GetValue());
    }
}

// Music is sent at seven tenths of its slider: 0.75 plus one step of 0.05 is 0.80, sent as 0.560,
// and Back sends 0.75 x 0.7 = 0.525. Sounds and master go out unscaled, 0.950 after one step down
// from 1. The previews arrive in the order of the taps, while Back sends all three in its own
// order, sounds, music, master.
TEST_F(OptionsLayoutLayerTest, TheVolumesPreviewLiveTheMusicAtSevenTenthsAndBackPutsTheStoredOnesBack)
{
    Show();
    // Page 1 of the menu: language row 1, sounds 2, music 3, master 4.
    TapPlus(3);
    TapMinus(2);
    TapMinus(4);
    EXPECT_EQ((Lines{"music 0.560", "sounds 0.950", "master 0.950"}), m_Record.volumes);
    // Cleared so that the next check covers the volumes sent by Back and nothing from the
    // previews.
    m_Record.volumes.clear();
    m_Screen->OnBackPressed();
    EXPECT_EQ((Lines{"sounds 1.000", "music 0.525", "master 1.000"}), m_Record.volumes);
    EXPECT_EQ(0, Saves());
    EXPECT_EQ(0.75f, m_Options->m_MusicVolume.GetValue());
    EXPECT_EQ(kMainMenuScreen, m_Screen->GetTargetScreen());
}

// The slider starts at 0 because the device has the music, and the first step up takes the music
// over for the game. Accept makes that lasting and stores 0.05; Back gives the music back to the
// device's player and leaves the stored 0.75 alone.
TEST_F(OptionsLayoutLayerTest, MovingTheMusicWhileTheDevicePlaysForcesTheGameMusic)
{
    const struct {
        bool accept;
        Lines calls;
        float stored;
    } cases[] = {
        // Accept keeps the game music and stores the slider (0 + 0.05).
        {true, {"force music", "save", "usage 50014 15 Options Menu 15 Music Vol. Changed"}, 0.05f},
        {false, {"force music", "user music"}, 0.75f},
    };
    for (const auto& c : cases) {
        MakeOptions();
        m_Record = Record();
        m_Record.gameMusic = false;
        Show();
        EXPECT_EQ(0.0f, m_Screen->GetMusicSlider()->GetNormalisedSliderPosition());
        TapPlus(3);
        EXPECT_TRUE(m_Screen->IsMusicForced());
        if (c.accept)
            m_Screen->OnAcceptPressed();
        else
            m_Screen->OnBackPressed();
        // Compares the whole list, so it also proves the order and that Back makes no save.
        EXPECT_EQ(c.calls, m_Record.calls);
        EXPECT_FLOAT_EQ(c.stored, m_Options->m_MusicVolume.GetValue());
    }
}

// One step of a slider (0.05) is no change worth reporting, though in
// floats 1 - 0.95 comes out a hair above 0.05.
TEST_F(OptionsLayoutLayerTest, AVolumeDifferenceOfExactlyAFiftiethIsNotReported)
{
    // The stored volume is 1, so the differences are 0.05, 0.1, 0 and 0.06. Only those clearly
    // above one step are reported: 0.9 and 0.94 are, 0.95 is not.
    const struct {
        float slider;
        bool reported;
    } cases[] = {{0.95f, false}, {0.9f, true}, {1.0f, false}, {0.94f, true}};
    for (const auto& c : cases) {
        MakeOptions();
        m_Record = Record();
        Show();
        // Set directly, because taps move in steps of 0.05 and could not reach 0.94 from 1.
        m_Screen->GetSoundsSlider()->SetNormalisedSliderPosition(c.slider, true);
        m_Screen->OnAcceptPressed();
        EXPECT_EQ(c.reported ? Lines{"usage 50014 15 Options Menu 15 Sound Vol. Changed"} : Lines(), Usage())
            << c.slider;
    }
}

// One step right from English gives French: the strings are reloaded, the change is reported and
// then saved, in that order. Eight steps come round to English again, and since only the language
// at Accept counts, nothing at all is called.
TEST_F(OptionsLayoutLayerTest, AcceptChangesTheLanguageOnlyFromTheMenuAndOnlyToAnother)
{
    const struct {
        const char* name;
        int steps;
        Lines calls;
        int locale;
    } cases[] = {
        {"French", 1, {"strings 2", "usage 50012 15 fr", "save"}, 2},
        {"round to English", 8, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeOptions();
        m_Record = Record();
        Show();
        for (int k = 0; k < c.steps; ++k)
            Tap(870, static_cast<int32_t>(RowTop(1) + 30));
        m_Screen->OnAcceptPressed();
        EXPECT_EQ(c.calls, m_Record.calls);
        EXPECT_EQ(c.locale, m_Options->m_Locale.GetValue());
    }
}

// The slider shows (stored - minimum) / (maximum - minimum), held within 0 to 1: 2.5 in 1 to 4 is
// 1.5 / 3 = 0.5, and Accept turns 0.5 back into 1 + 0.5 x 3 = 2.5. Stored values outside the range
// come back as its nearer end, so 0.5 becomes 1 and 9 becomes 4. Equal ends would divide by zero
// and need a rule of their own.
TEST_F(OptionsLayoutLayerTest, TheSensitivitySliderSpansTheTuningRange)
{
    const struct {
        float minimum, maximum, stored, position, acceptedStores;
    } cases[] = {
        {1.0f, 4.0f, 2.5f, 0.5f, 2.5f},
        {1.0f, 4.0f, 0.5f, 0.0f, 1.0f},
        {1.0f, 4.0f, 9.0f, 1.0f, 4.0f},
        // Equal ends: the slider at the end, the minimum stored.
        {2.0f, 2.0f, 2.0f, 1.0f, 2.0f},
    };
    for (const auto& c : cases) {
        // Set before the screen opens, since the slider's place is checked straight after Show;
        // TearDown restores the real values.
        debug::Tweaks::GetInstance()->m_ControlsMinTiltSensitivity = c.minimum;
        debug::Tweaks::GetInstance()->m_ControlsMaxTiltSensitivity = c.maximum;
        MakeOptions();
        // Stored as given: the option keeps it within its own range on read.
        m_Options->m_TiltSensitivity.m_Min = 0.0f;
        m_Options->m_TiltSensitivity.m_Max = 10.0f;
        m_Options->m_TiltSensitivity.SetValue(c.stored);
        // The value given here counts as the stored one, so the screen does not begin with unsaved
        // options.
        m_Options->OnSaved();
        m_Record = Record();
        Show();
        EXPECT_FLOAT_EQ(c.position, m_Screen->GetTiltSensitivitySlider()->GetNormalisedSliderPosition()) << c.stored;
        m_Screen->OnAcceptPressed();
        EXPECT_FLOAT_EQ(c.acceptedStores, m_Options->m_TiltSensitivity.GetValue()) << c.stored;
    }
}

// A sound step is previewed first, so that there is something to put back. Confirming must send
// the stored volumes again, and reset progress, where asked for, before the tutorial starts; the
// previewed 0.95 is never stored.
TEST_F(OptionsLayoutLayerTest, TheConfirmationsPutThePreviewedVolumesBackBeforeTheTutorial)
{
    const struct {
        bool reset;
        Lines calls;
        bool chooseCareer;
    } cases[] = {
        {true, {"reset progress", "start tutorial"}, true},
        {false, {"start tutorial"}, false},
    };
    for (const auto& c : cases) {
        MakeOptions();
        m_Record = Record();
        Show();
        TapMinus(2);
        // Forgets the dialogs of the case before, as the loop below waits for the list to be
        // filled.
        m_Dialogs.clear();
        if (c.reset)
            m_Screen->OnResetPressed();
        else
            m_Screen->OnTutorialPressed();
        // The dialog need not appear in the same frame as the press, so frames are run until it
        // does, at most 120 of them.
        for (int frame = 0; frame < 120 && m_Dialogs.empty(); ++frame)
            Frames(1);
        ASSERT_EQ(1u, m_Dialogs.size());
        EXPECT_EQ(kConfirmationDialogScreen, m_Dialogs[0]->GetLayoutScreen());
        EXPECT_FALSE(m_Dialogs[0]->holdsUpdates);
        // Cleared after the preview and the wait, so that the list then holds only what Confirm
        // sends.
        m_Record.volumes.clear();
        m_Dialogs[0]->Confirm();
        EXPECT_EQ((Lines{"sounds 1.000", "music 0.525", "master 1.000"}), m_Record.volumes);
        EXPECT_EQ(c.calls, m_Record.calls);
        EXPECT_TRUE(m_Options->m_RunTutorial);
        // Set only on the way through a reset; the tutorial on its own runs without it.
        EXPECT_EQ(c.chooseCareer, m_Options->m_StartedWithTutorial);
        // Every option stays as stored.
        EXPECT_EQ(1.0f, m_Options->m_SoundVolume.GetValue());
        EXPECT_FALSE(m_Options->AreAnyValuesUnsaved());
    }
}

// In a race the layer answers true to updates and to pointer events, even to a move that hits
// nothing, whereas the menu variant answers false to an update. Show puts kPauseScreen beneath in
// both cases, so the return to the two-player pause screen comes from the service's answer and not
// from the stack.
TEST_F(OptionsLayoutLayerTest, TheInRaceVariantFreezesTheRaceAndGoesBackToItsPauseScreen)
{
    const struct {
        bool twoPlayer;
        int32_t back;
    } cases[] = {{false, kPauseScreen}, {true, kMultiplayerPauseScreen}};
    for (const auto& c : cases) {
        m_Record = Record();
        m_Record.twoPlayer = c.twoPlayer;
        Show(true);
        EXPECT_TRUE(m_Screen->OnLayoutUpdate(qx::Timestep(17)));
        EXPECT_TRUE(m_Screen->OnEvent(qx::PointerMoveEvent(10, 10, 0)));
        EXPECT_FALSE(m_Screen->GetLanguageArrowBox()->GetLayout()) << "no language row in a race";
        m_Screen->OnBackPressed();
        EXPECT_EQ(c.back, m_Screen->GetTargetScreen());
    }
    Show(false);
    EXPECT_FALSE(m_Screen->OnLayoutUpdate(qx::Timestep(17)));
}

// The panel covers (250, 80) to (950, 520): (600, 300) is inside and does not arm the swipe, (100,
// 600) is outside and does.
TEST_F(OptionsLayoutLayerTest, ASwipeChangesPageOnlyAfterAPressOutsideThePanel)
{
    Show();
    const struct {
        int32_t x, y;
        bool changes;
    } presses[] = {{600, 300, false}, {100, 600, true}};
    for (const auto& p : presses) {
        m_Screen->OnEvent(qx::PointerPressEvent(p.x, p.y, 0));
        EXPECT_EQ(p.changes, m_Screen->IsSwipeArmed());
        // Sent while the finger is still down, between the press and the release, since it is the
        // press that arms the swipe.
        m_Screen->OnEvent(SwipeLeftStartedEvent(0, 0.0f, 0.0f));
        EXPECT_EQ(p.changes ? kOptionsSecondScreen : kOptionsScreen, m_Screen->GetTargetScreen());
        // Once per press.
        EXPECT_FALSE(m_Screen->IsSwipeArmed());
        m_Screen->OnEvent(qx::PointerReleaseEvent(p.x, p.y, 0));
    }
    EXPECT_TRUE(zarntest::WaitForScreenState(*m_Screen, kScreenActive, kOptionsSecondScreen));
    // A swipe to the left counts as a press of the left arrow; as it is the first change of page,
    // there is no earlier press to remember.
    EXPECT_EQ(OptionsLayoutLayer::kArrowLeft, m_Screen->GetArrowPress());
    EXPECT_EQ(OptionsLayoutLayer::kArrowNone, m_Screen->GetPreviousArrowPress());
}

// The delays are reversed when the direction differs from that of the press before. Left, left,
// right, left therefore gives plain, plain, reversed, reversed; the first has no press before it
// and counts as plain. The order of the steps is part of the test.
TEST_F(OptionsLayoutLayerTest, TheLeavingRowsRunInReverseAfterATurnOfDirection)
{
    Show();
    const struct {
        OptionsLayoutLayer::ArrowPress press;
        TransitionType type;
        bool reversed;
    } steps[] = {
        {OptionsLayoutLayer::kArrowLeft, kSlideOutToLeft, false},
        {OptionsLayoutLayer::kArrowLeft, kSlideOutToLeft, false},
        {OptionsLayoutLayer::kArrowRight, kSlideOutToRight, true},
        {OptionsLayoutLayer::kArrowLeft, kSlideOutToLeft, true},
    };
    for (const auto& s : steps) {
        // Read before the press, to know which of the two pages to wait for afterwards; either
        // arrow leads to the other page.
        const int32_t from = m_Screen->GetCurrentScreen();
        m_Screen->OnArrowPressed(s.press);
        EXPECT_EQ(s.type, m_Screen->GetRowTransitionType());
        EXPECT_EQ(kTransitionFadeOut, m_Screen->GetRowTransitionFlags());
        // The delays rise or fall over four rows, and the first and last are 0.15 apart in either
        // direction.
        const float* d = m_Screen->GetRowDelays();
        if (s.reversed)
            EXPECT_GT(d[0], d[3]);
        else
            EXPECT_LT(d[0], d[3]);
        EXPECT_FLOAT_EQ(0.15f, std::fabs(d[3] - d[0]));
        // The page must have arrived before the next press, and if it does not the later steps
        // would mean nothing, so the test ends here.
        ASSERT_TRUE(zarntest::WaitForScreenState(*m_Screen, kScreenActive,
                                                 from == kOptionsScreen ? kOptionsSecondScreen : kOptionsScreen));
    }
}

TEST_F(OptionsLayoutLayerTest, AMissingRowLeavesItsOptionAsStoredAndTheOtherButtonsWork)
{
    PageParts parts;
    parts.sounds = false;
    parts.menuButtons = false;
    // Not the default of 1, so that a missing slider read as 0 or as the default would show up as
    // a changed value.
    m_Options->m_SoundVolume.SetValue(0.4f);
    m_Options->OnSaved();
    Show(false, parts);
    m_Screen->OnAcceptPressed();
    EXPECT_FLOAT_EQ(0.4f, m_Options->m_SoundVolume.GetValue());
    EXPECT_EQ(0, Saves());
    // The back bar still works without the buttons sub-layout.
    MakeOptions();
    // Opened anew because the Accept above may already have set the first screen on its way out.
    Show(false, parts);
    // Goes through the entity's path and not through the screen's handler, so it proves that the
    // button itself is connected.
    EXPECT_TRUE(zarntest::TapEntity(*m_Screen, L"UI_BUTTON_BACK/BTN_BACK"));
    EXPECT_EQ(kMainMenuScreen, m_Screen->GetTargetScreen());
    EXPECT_EQ(kScreenTransitioningOut, m_Screen->GetCurrentScreenState());
}

// The music passes to the device while the screen is open, and the resume event makes the screen
// look again. The slider falls to 0 without a preview: sending one would look like the player
// moving it, which is what forces the game's music on.
TEST_F(OptionsLayoutLayerTest, ComingBackToTheAppWithTheDevicesMusicDropsTheMusicSliderQuietly)
{
    Show();
    EXPECT_FLOAT_EQ(0.75f, m_Screen->GetMusicSlider()->GetNormalisedSliderPosition());
    m_Record.gameMusic = false;
    m_Screen->OnEvent(ResumedEvent());
    EXPECT_EQ(0.0f, m_Screen->GetMusicSlider()->GetNormalisedSliderPosition());
    EXPECT_EQ(Lines(), m_Record.volumes);
}

}  // namespace optionsscreentest
}  // namespace ui
}  // namespace zarn

// The pause screen over recording services: what pausing and resuming do
// to the race and the sounds, the radial menu's items in and out of the
// tutorial, a tap outside the menu, the three confirmations and where
// quitting leads, and a pause screen over no race at all. Over a layout
// database of "HUD_PAUSE", the radial menu and its icons, built from the
// format's key tables in memory.

#include "zarn/ui/PauseLayoutLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScreenTestKit.h"
#include "qx/LayerStack.h"
#include "qx/PointerEvent.h"
#include "qx/SpriteGraphics.h"
#include "qx/Timestep.h"
#include "qx/layout/Entity.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/RadialMenu.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {
namespace pausetest {

using support::LayoutDatabaseBuilder;

// The pause layout, the radial menu's (axis right of the screen, centre at
// (800, 384)) and its button with the four icons.
std::string PauseDatabase(bool withRadialButton = true)
{
    // Each Entity and Vertex call adds to the layout named by the last Layout call, so the order
    // of these lines decides which layout owns what. With withRadialButton false, UI_RADIAL_BUTTON
    // is left out and the other two layouts stay as they are.
    LayoutDatabaseBuilder db;
    db.Colour("COP_BLUE", 0xFF2F6FE0u).Colour("RACER_ORANGE", 0xFFF08020u);
    db.Layout("HUD_PAUSE");
    db.Entity("FILLRECT", "HUD_VIGNETTE").Vertex(0, 0).Vertex(0, 0, 1, 1);
    db.Entity("FILLRECT", "BTN_PLAY_BG").Vertex(16, 16).Vertex(80, 80);
    db.Entity("FILLRECT", "BTN_PLAY").Vertex(24, 24).Vertex(72, 72);
    // The helper runs from 4 to 84, wider than the 16 to 80 background, and it is the entity
    // TapResume taps. A tap at (100, 100) misses it, which the tap-outside tests depend on.
    db.Entity("HELPERRECT", "HLP_PAUSE").Vertex(4, 4).Vertex(84, 84);
    db.Entity("FILLRECT", "HUD_PAUSE_MULTIPLAYER").Vertex(300, 300).Vertex(700, 400);
    db.Layout("UI_RADIAL_MENU");
    // Both button positions lie about 300 units from the axis: the first is 1100 - 800 = 300 to
    // its left, and the next is 248 left and 169 down, which also gives about 300. The step
    // between two items is therefore about 34 degrees. Move one point and the others must follow
    // to stay on the circle.
    db.Entity("HELPERPOINT", "POS_BTN_ROT_AXIS").Vertex(1100, 384);
    db.Entity("HELPERPOINT", "POS_BTN_CNTR").Vertex(800, 384);
    db.Entity("HELPERPOINT", "POS_BTN_CNTR_NEXT").Vertex(852, 553);
    if (withRadialButton) {
        db.Layout("UI_RADIAL_BUTTON");
        db.Entity("IMAGE", "BTN_RADIAL_FILL", {{"image", "radial_fill"}, {"width", 200.0f}, {"height", 200.0f}})
            .Vertex(0, 0);
        db.Entity("IMAGE", "BTN_RADIAL_RING", {{"image", "radial_ring"}, {"width", 200.0f}, {"height", 200.0f}})
            .Vertex(0, 0);
        // A 96 unit icon placed at 52 sits centred in the 200 unit button, as 52 + 96 + 52 = 200.
        // These ids are also the ones MenuLabels reports after the slash and FireIcon looks up.
        for (const char* icon : {"ICON_OPTIONS", "ICON_HELP", "ICON_RESTART", "ICON_QUIT"})
            db.Entity("IMAGE", icon, {{"image", "icon"}, {"width", 96.0f}, {"height", 96.0f}}).Vertex(52, 52);
    }
    return db.Build();
}

// What the screen asked of the race and the game, in order.
struct Record {
    // The defaults describe an ordinary race: a race layer, a cop driver, automatic throttle and
    // no tutorial. Tests assign a fresh Record and then change just the fields their case is
    // about.
    bool raceLayer = true;
    bool inTutorial = false;
    bool tutorialComplete = false;
    PauseLayoutLayer::LocalDriver driver = PauseLayoutLayer::kCopDriver;
    bool autoAccelerate = true;
    bool newCars = false;
    bool choosingCareer = false;
    bool friendsRace = false;
    std::vector<std::string> calls;
    // Fades are kept apart from the calls, so a test can compare each list exactly without fixing
    // how the two interleave.
    std::vector<std::string> fades;

    // The services read this record through its address at the time of the call, so a flag changed
    // after the screen is made still takes effect. The record has to stay in place for as long as
    // a screen holds the services; assigning a new Record into it keeps the address valid.
    PauseLayoutLayer::Services Services()
    {
        PauseLayoutLayer::Services s;
        // The lambdas below capture log by value, because this local is gone once the function
        // returns while the services live on in the screen.
        const auto log = [this](const std::string& call) { calls.push_back(call); };
        s.m_HasRaceLayer = [this] { return raceLayer; };
        s.m_SetRacePaused = [log](bool paused) { log(paused ? "pause" : "unpause"); };
        s.m_ResetDrivingInput = [log] { log("reset input"); };
        s.m_ManualControlSet = [log] { log("manual control"); };
        s.m_BeginRestart = [log] { log("restart"); };
        s.m_PostQuitTelemetry = [log] { log("quit telemetry"); };
        s.m_IsInTutorial = [this] { return inTutorial; };
        s.m_GetLocalDriver = [this] { return driver; };
        // The volume is written with two decimals, so 0.5 becomes "sounds/vo_cinematic 0.50" and
        // the tests compare text instead of floats.
        s.m_FadeSoundCategory = [this](const qx::String& category, float volume) {
            char text[64];
            std::snprintf(text, sizeof text, " %.2f", volume);
            fades.push_back(qx::StringToStdString(category) + text);
        };
        s.m_IsAutoAccelerate = [this] { return autoAccelerate; };
        s.m_ClearPlayTutorial = [log] { log("no tutorial race"); };
        s.m_IsChoosingCareer = [this] { return choosingCareer; };
        s.m_IsTutorialComplete = [this] { return tutorialComplete; };
        s.m_SetTutorialComplete = [log] { log("tutorial complete"); };
        s.m_HasNewCarUnlocks = [this] { return newCars; };
        s.m_SaveGame = [log] {
            log("save");
            return true;
        };
        s.m_IsFriendsRace = [this] { return friendsRace; };
        s.m_ClearSpecialObjects = [log] { log("clear road objects"); };
        s.m_ResetAchievements = [log] { log("reset achievements"); };
        // Id, kind and text are joined by spaces, as in "usage 30033 15 Cop Tutorial Track", so
        // one string checks all three arguments.
        s.m_LogUsage = [log](int32_t id, int32_t kind, const qx::String& text) {
            log("usage " + std::to_string(id) + " " + std::to_string(kind) + " " + qx::StringToStdString(text));
        };
        s.m_LoadMenus = [log](int mode) { log("menus " + std::to_string(mode)); };
        s.m_ReturnToShowroom = [log] { log("showroom"); };
        return s;
    }
};

class PauseLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        // The full database, with the radial button, is the default. A test that needs the smaller
        // one calls Load again before Show.
        Load(true);
        // Just the three prompts get text here. The dialog tests compare that text, while the menu
        // tests compare the string ids, such as UI_QUIT.
        m_Files.Files().AddFile(L"/pause_strings.bin", support::StringTableBuilder()
                                                           .Pair("UI_RESTART_RACE_PROMPT", "Restart the race?")
                                                           .Pair("UI_QUIT_RACE_PROMPT_ALT2", "Quit the race?")
                                                           .Pair("UI_SKIP_TUTORIAL_PROMPT", "Skip the tutorial?")
                                                           .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/pause_strings.bin");
        // The dialogs are recorded, not shown: the screen stays below.
        m_Factory->SetDialogCreator([this](const boost::shared_ptr<DialogOptions>& options) {
            m_Dialogs.push_back(options);
            return boost::shared_ptr<LayoutLayer>();
        });
        // The stack starts empty; Show makes the screen and pushes it, so a test can still change
        // m_Record before the constructor reads it.
        m_Stack = boost::make_shared<qx::LayerStack>();
    }
    void TearDown() override
    {
        m_Stack.reset();
        m_Pause.reset();
        // The creator set in SetUp captures this fixture. It is swapped for an empty one so that
        // the factory does not keep a callback into a destroyed object.
        m_Factory->SetDialogCreator(LayoutLayerFactory::DialogCreator());
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
    }
    void Load(bool withRadialButton)
    {
        m_Files.Files().AddFile(L"/pause_layouts.sb", PauseDatabase(withRadialButton));
        ASSERT_TRUE(qx::layout::LayoutData::GetInstance()->Load(L"/pause_layouts.sb", L"/fonts"));
    }
    // The screen as the factory builds it, pushed over the race and shown.
    PauseLayoutLayer& Show(bool active = true)
    {
        // The constructor already pauses the race and resets the input, so by the time Show
        // returns those calls are in the record. Tests interested in later calls note the size of
        // the list after Show.
        m_Pause = boost::make_shared<PauseLayoutLayer>(kPauseScreen, m_Record.Services());
        m_Pause->AddLayout(kPauseScreen, boost::make_shared<LayoutContainer>(
                                             boost::shared_ptr<qx::TexturePack>(),
                                             qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_PAUSE"), 0, 0,
                                             1024, 768, qx::Color::WHITE));
        m_Pause->OnConstruction();
        m_Stack->Push(m_Pause);
        if (active) {
            // With active false the screen is left transitioning in, with no frame run yet.
            EXPECT_TRUE(RunUntil(kScreenActive));
        }
        return *m_Pause;
    }
    // The state is checked before each update, so no frame runs if the screen is already there.
    // The check after the loop catches a state reached on the very last frame, and the frame limit
    // turns a screen that never arrives into a failure instead of a hang.
    bool RunUntil(int32_t state, int maxFrames = 600)
    {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (m_Pause->GetCurrentScreenState() == state)
                return true;
            m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        }
        return m_Pause->GetCurrentScreenState() == state;
    }
    void Run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    }
    // Compares pointers, not ids. The fixture's own reference keeps the screen alive after it has
    // left the stack, so its state can still be read then.
    bool OnStack() const
    {
        for (const auto& layer : m_Stack->GetLayers())
            if (layer == m_Pause)
                return true;
        return false;
    }
    // Gives one "label/icon" string per item in menu order, with "-" for an item that has no icon.
    // No menu gives an empty list.
    std::vector<std::string> MenuLabels() const
    {
        std::vector<std::string> labels;
        const boost::shared_ptr<RadialMenu>& menu = m_Pause->GetRadialMenu();
        if (!menu)
            return labels;
        for (const RadialMenuItem& item : menu->GetItems()) {
            const std::string icon = item.icon ? qx::StringToStdString(item.icon->GetId()) : std::string("-");
            labels.push_back(qx::StringToStdString(item.label) + "/" + icon);
        }
        return labels;
    }
    // Runs the tap action the screen left on the icon of UI_RADIAL_BUTTON
    // (what the radial menu fires once an item's selection has played).
    bool FireIcon(const wchar_t* icon)
    {
        // GetLayout hands back the layout whose icons the screen put its actions on, so they can
        // be run here without playing the selection animation. A missing layout, icon or action
        // gives false, which tests assert on.
        const boost::shared_ptr<qx::layout::Layout> layout =
            qx::layout::LayoutData::GetInstance()->GetLayout(L"UI_RADIAL_BUTTON");
        const boost::shared_ptr<qx::layout::ImageRegion> region = layout ? layout->GetImageRegion(icon) : nullptr;
        if (!region || !region->onTap)
            return false;
        region->onTap();
        return true;
    }
    // The dialog asked for once the screen has gone out for it.
    boost::shared_ptr<DialogOptions> AwaitDialog()
    {
        // The wait ends as soon as any dialog is recorded, including one from an earlier step.
        // Clear m_Dialogs before asking a second time, or the old dialog comes back at once
        // without a frame being run.
        for (int frame = 0; frame < 600 && m_Dialogs.empty(); ++frame)
            m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        return m_Dialogs.empty() ? boost::shared_ptr<DialogOptions>() : m_Dialogs.back();
    }
    // A tap on the resume button: the screen leaves.
    bool TapResume()
    {
        // The helper belongs to HUD_PAUSE, so this way out works even when there is no radial
        // menu.
        if (!zarntest::TapEntity(*m_Pause, L"HLP_PAUSE"))
            return false;
        return RunUntil(kScreenOff) && !OnStack();
    }
    std::vector<std::string> CallsSince(size_t from) const
    {
        // The mark has to come from the same record: assigning a new Record in between shortens
        // the list and would put the start past its end.
        return std::vector<std::string>(m_Record.calls.begin() + static_cast<std::ptrdiff_t>(from),
                                        m_Record.calls.end());
    }

    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    LayoutLayerFactory* m_Factory = nullptr;
    // Declared before m_Pause and so destroyed after it, since the screen's services point into
    // this record.
    Record m_Record;
    std::vector<boost::shared_ptr<DialogOptions>> m_Dialogs;
    boost::shared_ptr<qx::LayerStack> m_Stack;
    boost::shared_ptr<PauseLayoutLayer> m_Pause;
};

// A short name for expected lists. Inside the test macros the braces need parentheses around them,
// because the preprocessor would otherwise split the list at its commas.
typedef std::vector<std::string> Lines;

TEST_F(PauseLayoutLayerTest, MakingTheScreenPausesTheRaceAndSilencesTheGameSounds)
{
    // Made directly, with no layout, no OnConstruction and no stack, which shows that the
    // constructor alone pauses and silences.
    PauseLayoutLayer pause(kPauseScreen, m_Record.Services());
    EXPECT_EQ((Lines{"pause", "reset input"}), m_Record.calls);
    EXPECT_EQ((Lines{"sounds/in_game 0.00", "sounds/vo_cinematic 0.00"}), m_Record.fades);
    // Nothing below the screen updates while it is up.
    EXPECT_TRUE(pause.OnLayoutUpdate(qx::Timestep(17)));
}

TEST_F(PauseLayoutLayerTest, ResumingUnpausesAndBringsTheSoundsBackWithTheThrottleReposted)
{
    // With automatic throttle, resuming just unpauses. With manual throttle the control is posted
    // first, while the race is still paused.
    const struct {
        bool autoAccelerate;
        Lines calls;
    } cases[] = {
        {true, {"unpause"}},
        {false, {"manual control", "unpause"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoAccelerate ? "automatic" : "manual");
        m_Record = Record();
        m_Record.autoAccelerate = c.autoAccelerate;
        Show();
        const size_t before = m_Record.calls.size();
        // Drops the two fades to 0.00 made by the constructor, leaving those of the resume.
        m_Record.fades.clear();
        EXPECT_TRUE(m_Pause->OnResumePressed());
        EXPECT_TRUE(RunUntil(kScreenOff));
        EXPECT_FALSE(OnStack());
        EXPECT_EQ(c.calls, CallsSince(before));
        // The two categories return to different levels: the game sounds to full volume, the
        // cinematic voices to half.
        EXPECT_EQ((Lines{"sounds/in_game 1.00", "sounds/vo_cinematic 0.50"}), m_Record.fades);
    }
}

TEST_F(PauseLayoutLayerTest, TheMenuOffersItsItemsByTheTutorialState)
{
    const char* const kOptions = "UI_OPTIONS/ICON_OPTIONS";
    const char* const kHelp = "UI_HELP/ICON_HELP";
    const char* const kQuit = "UI_QUIT/ICON_QUIT";
    // Two rules give the table: restart is offered outside the tutorial, and the last item turns
    // from quit to skip when the tutorial is running and not yet complete. For {true, false} that
    // leaves three items, the last one labelled as skip but still on ICON_QUIT.
    const struct {
        const char* name;
        bool inTutorial, complete;
        std::vector<std::string> labels;
        // The handler the quit icon runs: the prompt it asks.
        const char* quitPrompt;
    } cases[] = {
        {"race", false, false, {kOptions, kHelp, "UI_RESTART/ICON_RESTART", kQuit}, "Quit the race?"},
        {"race, tutorial done", false, true, {kOptions, kHelp, "UI_RESTART/ICON_RESTART", kQuit}, "Quit the race?"},
        {"tutorial replayed", true, true, {kOptions, kHelp, kQuit}, "Quit the race?"},
        {"first tutorial", true, false, {kOptions, kHelp, "UI_SKIP_TUTORIAL/ICON_QUIT"}, "Skip the tutorial?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Record = Record();
        m_Record.inTutorial = c.inTutorial;
        m_Record.tutorialComplete = c.complete;
        // Without this, AwaitDialog would return the previous case's dialog and the prompt would
        // be checked against the wrong case.
        m_Dialogs.clear();
        Show();
        EXPECT_EQ(c.labels, MenuLabels());
        ASSERT_TRUE(m_Pause->GetRadialMenu());
        EXPECT_EQ(0, m_Pause->GetRadialMenu()->GetCurrentIndex());
        // The restart icon acts only outside the tutorial.
        const boost::shared_ptr<qx::layout::Layout> icons =
            qx::layout::LayoutData::GetInstance()->GetLayout(L"UI_RADIAL_BUTTON");
        EXPECT_EQ(!c.inTutorial, m_Pause->GetLayoutButton(icons->GetEntity(L"ICON_RESTART")) != nullptr);
        // The same icon is fired in each case; the prompt that follows tells which handler the
        // screen put on it.
        ASSERT_TRUE(FireIcon(L"ICON_QUIT"));
        const boost::shared_ptr<DialogOptions> dialog = AwaitDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(c.quitPrompt, qx::StringToStdString(dialog->message));
        EXPECT_EQ(kConfirmationDialogScreen, dialog->GetLayoutScreen());
        EXPECT_TRUE(dialog->holdsUpdates);
        // Takes the screen off the stack so that the next case's screen is alone on it.
        m_Stack->Clear();
    }
}

TEST_F(PauseLayoutLayerTest, ATapOutsideTheMenuResumesAndATapOnItsCentreDoesNot)
{
    Show();
    // (800, 384) is POS_BTN_CNTR, the middle of the current item.
    m_Stack->OnEvent(qx::PointerPressEvent(800, 384, 0));
    m_Stack->OnEvent(qx::PointerReleaseEvent(800, 384, 0));
    // The centre plays the item's selection; the screen stays.
    EXPECT_TRUE(m_Pause->GetRadialMenu()->IsAnimating());
    EXPECT_EQ(kScreenActive, m_Pause->GetCurrentScreenState());
    // Input while the selection runs is ignored.
    m_Stack->OnEvent(qx::PointerPressEvent(100, 100, 0));
    m_Stack->OnEvent(qx::PointerReleaseEvent(100, 100, 0));
    EXPECT_EQ(kScreenActive, m_Pause->GetCurrentScreenState());
    m_Stack->Clear();

    // A fresh record, so that the last call checked below comes from the second screen.
    m_Record = Record();
    Show();
    // This point is outside the resume helper, which ends at 84, and far from the menu, so the
    // resume comes from the outside tap and not from the button.
    m_Stack->OnEvent(qx::PointerPressEvent(100, 100, 0));
    m_Stack->OnEvent(qx::PointerReleaseEvent(100, 100, 0));
    // The release itself starts the way out, before any frame has run.
    EXPECT_EQ(kScreenTransitioningOut, m_Pause->GetCurrentScreenState());
    EXPECT_TRUE(RunUntil(kScreenOff));
    EXPECT_FALSE(OnStack());
    EXPECT_EQ("unpause", m_Record.calls.back());
}

TEST_F(PauseLayoutLayerTest, TheScreenTakesEveryEventWhateverItsState)
{
    Show(false);
    EXPECT_EQ(kScreenTransitioningIn, m_Pause->GetCurrentScreenState());
    // The same release resumes an active screen. During the transition in it is still consumed, so
    // nothing below receives it, but the state does not change.
    EXPECT_TRUE(m_Pause->OnEvent(qx::PointerReleaseEvent(100, 100, 0)));
    EXPECT_EQ(kScreenTransitioningIn, m_Pause->GetCurrentScreenState());
    ASSERT_TRUE(RunUntil(kScreenActive));
    EXPECT_TRUE(m_Pause->OnEvent(qx::PointerPressEvent(800, 100, 0)));
}

TEST_F(PauseLayoutLayerTest, OptionsAndHelpLeaveTheRacePaused)
{
    // Firing the icon sets the target and starts the way out at once, so both are checked before
    // any frame runs.
    const struct {
        const wchar_t* icon;
        int32_t target;
    } cases[] = {{L"ICON_OPTIONS", kPauseOptionsScreen}, {L"ICON_HELP", kPauseAboutScreen}};
    for (const auto& c : cases) {
        m_Record = Record();
        Show();
        ASSERT_TRUE(FireIcon(c.icon));
        EXPECT_EQ(c.target, m_Pause->GetTargetScreen());
        EXPECT_EQ(kScreenTransitioningOut, m_Pause->GetCurrentScreenState());
        // No screen class serves the target here: the screen comes back,
        // and nothing has un-paused the race.
        Run(60);
        EXPECT_EQ((Lines{"pause", "reset input"}), m_Record.calls);
        m_Stack->Clear();
    }
}

TEST_F(PauseLayoutLayerTest, BackFromHelpTheMenuOpensOnHelp)
{
    // Help is the second item, index 1. Options is the first, so coming back from it gives 0, the
    // same as arriving from a screen unrelated to the menu.
    const struct {
        int32_t before;
        int index;
    } cases[] = {{kPauseAboutScreen, 1}, {kPauseOptionsScreen, 0}, {kMainMenuScreen, 0}};
    for (const auto& c : cases) {
        // Forgets the screens of the previous case, so that the one recorded next is the screen
        // the menu sees as the last one.
        m_Factory->ClearScreenStack();
        m_Factory->ChangedToScreen(c.before);
        Show();
        ASSERT_TRUE(m_Pause->GetRadialMenu());
        EXPECT_EQ(c.index, m_Pause->GetRadialMenu()->GetCurrentIndex()) << c.before;
        m_Stack->Clear();
    }
}

TEST_F(PauseLayoutLayerTest, TheMenuTakesTheColourOfThePlayersSideAndNeedsADriver)
{
    // The last row still names a cop driver but has no race layer, which shows that a driver alone
    // does not bring up the menu.
    const struct {
        PauseLayoutLayer::LocalDriver driver;
        bool raceLayer;
        bool menu;
    } cases[] = {
        {PauseLayoutLayer::kCopDriver, true, true},
        {PauseLayoutLayer::kRacerDriver, true, true},
        {PauseLayoutLayer::kNoLocalDriver, true, false},
        {PauseLayoutLayer::kCopDriver, false, false},
    };
    for (const auto& c : cases) {
        m_Record = Record();
        m_Record.driver = c.driver;
        m_Record.raceLayer = c.raceLayer;
        Show();
        EXPECT_EQ(c.menu, static_cast<bool>(m_Pause->GetRadialMenu())) << c.driver << " " << c.raceLayer;
        // The multiplayer panel is hidden either way.
        EXPECT_FALSE(m_Pause->GetCurrentLayout()->GetEntity(L"HUD_PAUSE_MULTIPLAYER")->visible);
        m_Stack->Clear();
    }
}

TEST_F(PauseLayoutLayerTest, WithoutARaceLayerTheScreenStillComesGoesAndQuits)
{
    m_Record.raceLayer = false;
    PauseLayoutLayer& pause = Show();
    // Without a race layer the constructor neither pauses nor resets input, so the list compared
    // at the end holds every call since the screen was made.
    EXPECT_TRUE(m_Record.calls.empty());
    EXPECT_FALSE(pause.GetRadialMenu());
    qx::SpriteGraphics& graphics = qx::SpriteGraphics::GetSpriteGraphics();
    // Drawing and updating both have to cope with the null radial menu.
    pause.OnDraw(graphics);
    Run(120);
    // A restart without a race does nothing; the screen stays.
    pause.OnRestartConfirm();
    EXPECT_FALSE(pause.IsRestarting());
    EXPECT_EQ(kScreenActive, pause.GetCurrentScreenState());
    // Skipping names the racer's track when there is no driver to ask.
    pause.OnSkipTutorialConfirmed();
    EXPECT_EQ((Lines{"clear road objects", "reset achievements", "no tutorial race", "tutorial complete", "save",
                     "menus 2", "usage 30033 15 Racer Tutorial Track"}),
              m_Record.calls);
}

TEST_F(PauseLayoutLayerTest, AQuitGoesWhereTheRaceCameFrom)
{
    // The flags rank in this order: new car, choosing a career, friends race, then the event map.
    // With the last two both set the result is "menus 2", not 8, and a new car wins even with all
    // three set.
    const struct {
        const char* name;
        bool newCars, choosingCareer, friendsRace;
        const char* leave;
    } cases[] = {
        {"event map", false, false, false, "menus 3"},
        {"first run", false, true, false, "menus 2"},
        {"friends race", false, false, true, "menus 8"},
        {"first run over friends", false, true, true, "menus 2"},
        {"new car", true, true, true, "showroom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Record = Record();
        m_Record.newCars = c.newCars;
        m_Record.choosingCareer = c.choosingCareer;
        m_Record.friendsRace = c.friendsRace;
        m_Dialogs.clear();
        Show();
        ASSERT_TRUE(FireIcon(L"ICON_QUIT"));
        const boost::shared_ptr<DialogOptions> dialog = AwaitDialog();
        ASSERT_TRUE(dialog);
        const size_t before = m_Record.calls.size();
        m_Record.fades.clear();
        // The answer comes first and the closing notice second, the order in which a dialog
        // reports. The expected list covers both, so the notice must not add a call of its own.
        dialog->Confirm();
        m_Stack->OnEvent(DialogClosedEvent());
        EXPECT_EQ((Lines{"clear road objects", "reset achievements", "no tutorial race", c.leave, "quit telemetry"}),
                  CallsSince(before));
        // Just the cinematic voices come back. The game sounds stay silent, unlike on a resume,
        // which brings both back.
        EXPECT_EQ((Lines{"sounds/vo_cinematic 0.50"}), m_Record.fades);
        // Torn down with the race, never resumed.
        EXPECT_EQ(kScreenClosed, m_Pause->GetCurrentScreenState());
        // Further frames must not bring a closed screen back in.
        Run(30);
        EXPECT_EQ(kScreenClosed, m_Pause->GetCurrentScreenState());
        m_Stack->Clear();
    }
}

TEST_F(PauseLayoutLayerTest, SkippingTheTutorialSavesItDoneAndGoesToCareerSelect)
{
    // The record's tutorialComplete is false by default, so this is a first tutorial and the quit
    // icon asks about skipping.
    m_Record.inTutorial = true;
    Show();
    ASSERT_TRUE(FireIcon(L"ICON_QUIT"));
    const boost::shared_ptr<DialogOptions> dialog = AwaitDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ("Skip the tutorial?", qx::StringToStdString(dialog->message));
    const size_t before = m_Record.calls.size();
    dialog->Confirm();
    // The tutorial is marked complete before the save, so the saved game includes it. The track is
    // named for the cop because the race layer is there and the driver is one.
    EXPECT_EQ((Lines{"clear road objects", "reset achievements", "no tutorial race", "tutorial complete", "save",
                     "menus 2", "usage 30033 15 Cop Tutorial Track"}),
              CallsSince(before));
    EXPECT_EQ(kScreenClosed, m_Pause->GetCurrentScreenState());
}

TEST_F(PauseLayoutLayerTest, ADeclineComesBackPausedAndARestartLeavesTheUnpausingToTheRestart)
{
    Show();
    ASSERT_TRUE(FireIcon(L"ICON_RESTART"));
    boost::shared_ptr<DialogOptions> dialog = AwaitDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ("Restart the race?", qx::StringToStdString(dialog->message));
    // As the dialog closes: its answer, then its closing notice.
    dialog->Decline();
    m_Stack->OnEvent(DialogClosedEvent());
    EXPECT_TRUE(RunUntil(kScreenActive));
    // Coming back from a declined dialog does not pause a second time: the list still holds just
    // what the constructor logged.
    EXPECT_EQ((Lines{"pause", "reset input"}), m_Record.calls);

    // AwaitDialog would otherwise hand back the declined dialog at once.
    m_Dialogs.clear();
    ASSERT_TRUE(FireIcon(L"ICON_RESTART"));
    dialog = AwaitDialog();
    ASSERT_TRUE(dialog);
    const size_t before = m_Record.calls.size();
    m_Record.fades.clear();
    dialog->Confirm();
    m_Stack->OnEvent(DialogClosedEvent());
    EXPECT_TRUE(m_Pause->IsRestarting());
    // The screen has left the stack with no frame run, so there is no transition out after a
    // confirmed restart.
    EXPECT_FALSE(OnStack());
    // No "unpause" appears: the screen asks for the restart and leaves the race paused for the
    // restart to deal with.
    EXPECT_EQ((Lines{"restart"}), CallsSince(before));
    EXPECT_EQ((Lines{"sounds/vo_cinematic 0.50"}), m_Record.fades);
}

TEST_F(PauseLayoutLayerTest, WithoutTheRadialButtonLayoutThereIsNoMenuAndNoCrash)
{
    // Replaces the database from SetUp before the screen is made, as the screen takes its layouts
    // from the one loaded at that time.
    Load(false);
    Show();
    EXPECT_FALSE(m_Pause->GetRadialMenu());
    Run(60);
    EXPECT_TRUE(TapResume());
}

}  // namespace pausetest
}  // namespace ui
}  // namespace zarn

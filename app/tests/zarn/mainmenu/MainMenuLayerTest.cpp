// The main menu's 3D layer: where the player lands, which camera path each
// change of screen plays, the prompt to continue an unfinished event, the
// fade and music as it is inserted, and the low-storage freeze. The layer is
// built without a loaded backdrop; its services record what it asks for.

#include "zarn/mainmenu/MainMenuLayer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qx/EngineEvents.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace mainmenu {
namespace {

using gamedata::CareerType::CareerType;
using Command = MainMenuLayer::CameraCommand;

// Each path appears in several tests. The two career paths serve twice: played with kStart in a
// transition, and used with kSnap to put the camera in place at once.
const wchar_t kMainMenuLoop[] = L"CAMERA_MAINMENU_LOOP";
const wchar_t kToCop[] = L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_COP";
const wchar_t kToRacer[] = L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_RACER";
const wchar_t kMainMenuToCareerSelect[] = L"CAMERA_MAINMENU_TRANSITION_MAINMENU_TO_CAREERSELECT";
const wchar_t kZoom[] = L"CAMERA_MAINMENU_TRANSITION_MAINMENU_TO_CAREERSELECT_ZOOM";

// What the application would answer, and what the layer did to it.
struct FakeMenuWorld {
    // The defaults describe a police player with a finished tutorial, on the first menu after
    // start-up, with nothing left unfinished. Tests change only what their case needs. The world
    // must outlive the layer, since every service captures a pointer to it, so it is declared
    // first.
    bool tutorialComplete = true;
    int career = 1;
    int tier = 0;
    bool twoPlayer = false;
    bool connected = false;
    bool lowStorage = false;
    bool visited = false;
    bool fromFriends = false;
    bool quickRace = false;
    bool unfinished = false;
    int unfinishedCareer = 1;  // 0: the game no longer describes it
    int unfinishedTier = 2;
    // A count and not a flag, so that a test can tell once from twice. The music starts and the
    // notices are counted for the same reason.
    int forgets = 0;
    int musicStarts = 0;
    std::vector<boost::shared_ptr<qx::Layer>> layers;
    // The continue prompts' texts, and the last one's answers.
    std::vector<std::wstring> prompts;
    // Kept when the prompt is pushed. A test calls one of them to play the part of the player's
    // answer.
    boost::function<void()> confirm;
    boost::function<void()> decline;
    bool twoPlayerDropped = false;
    bool savingDisabled = false;
    int notices = 0;
    // Stays 0 when the layer never sets it, which is what the cases without a friends target
    // expect.
    int friendsReturn = 0;
    std::vector<int32_t> pushed;

    // The lambdas read the fields when they are called, so a change a test makes to the world
    // later is seen by the layer's next question.
    MainMenuLayer::Services Services()
    {
        MainMenuLayer::Services s;
        s.isTutorialComplete = [this] { return tutorialComplete; };
        s.selectedCareer = [this] { return career; };
        s.selectedTierIndex = [this] { return tier; };
        s.hasTwoPlayerFlow = [this] { return twoPlayer; };
        s.isTwoPlayerConnected = [this] { return connected; };
        // Also ends the flow in the fake, so the layer gets a matching answer if it asks again
        // after dropping it.
        s.dropTwoPlayerFlow = [this] {
            twoPlayer = false;
            twoPlayerDropped = true;
        };
        s.isLowStorage = [this] { return lowStorage; };
        // The layer itself turns this to true through setMenuVisited. That makes the first update
        // differ from the later ones.
        s.isMenuVisited = [this] { return visited; };
        s.setMenuVisited = [this] { visited = true; };
        s.pushScreen = [this](int32_t screen) { pushed.push_back(screen); };
        s.pushLowStorageNotice = [this] { ++notices; };
        s.disableSaving = [this] { savingDisabled = true; };
        s.setFriendsReturnScreen = [this](int32_t screen) { friendsReturn = screen; };
        s.isEventFromFriends = [this] { return fromFriends; };
        s.roadSpeed = [] { return 40.0f; };
        s.isQuickRaceUnderWay = [this] { return quickRace; };
        s.hasUnfinishedEvent = [this] { return unfinished; };
        s.unfinishedEventCareer = [this] { return unfinishedCareer; };
        // Career 1 selects the police, and both 2 and 0 select the racers. With 0 the tier is left
        // alone, so an event without a description leads to the tier already selected, 0 by
        // default.
        s.selectUnfinishedEvent = [this] {
            career = unfinishedCareer == 1 ? 1 : 2;
            if (unfinishedCareer != 0)
                tier = unfinishedTier;
        };
        s.forgetUnfinishedEvent = [this] {
            unfinished = false;
            ++forgets;
        };
        // Shows nothing and calls neither answer. The layer has to stay frozen until the test goes
        // on.
        s.pushContinuePrompt = [this](const wchar_t* text, const boost::function<void()>& yes,
                                      const boost::function<void()>& no) {
            prompts.push_back(text);
            confirm = yes;
            decline = no;
        };
        s.pushLayer = [this](const boost::shared_ptr<qx::Layer>& layer) { layers.push_back(layer); };
        s.startMenuMusic = [this] { ++musicStarts; };
        // The factory is left unset. The tests that need its screen stack or its listeners put in
        // their own.
        return s;
    }
};

// Shortens the most frequent expectation, a path that is played from its start.
Command Start(const wchar_t* path)
{
    return {MainMenuLayer::kStart, path};
}

TEST(MainMenuLayer, WithTheTutorialUnfinishedLoopsTheMenuThenLandsOnCareerSelect)
{
    FakeMenuWorld world;
    world.tutorialComplete = false;
    // Asks for the main menu, but the unfinished tutorial turns the target into career select
    // within the constructor. The null argument stands for the backdrop that these tests do
    // without.
    MainMenuLayer layer(nullptr, ui::kReturnToMainMenu, world.Services());

    ASSERT_EQ(1u, layer.GetCameraCommands().size());
    EXPECT_EQ((Command{MainMenuLayer::kLoop, kMainMenuLoop}), layer.GetCameraCommands()[0]);
    EXPECT_EQ(ui::kReturnToCareerSelect, layer.GetReturnTarget());

    // The first update after start-up only marks the menu visited.
    layer.OnUpdate(16);
    EXPECT_TRUE(world.visited);
    EXPECT_TRUE(world.pushed.empty());

    // The second update does the landing: it pushes the screen and starts the path. The test needs
    // both updates because its world starts out unvisited.
    layer.OnUpdate(16);
    EXPECT_EQ(std::vector<int32_t>{ui::kCareerSelectScreen}, world.pushed);
    EXPECT_EQ(Start(kToCop), layer.GetCameraCommands().back());

    // The block runs once per layer.
    layer.OnUpdate(16);
    EXPECT_EQ(1u, world.pushed.size());
}

TEST(MainMenuLayer, LandsWhereEachReturnTargetSays)
{
    // Screens and targets are written as plain numbers, so a changed constant makes a case fail.
    // The event map rows agree with GetEventSelectScreen: tier 2 of career 1 is 10, tier 3 of
    // career 2 is 15. In the last row the two-player flow replaces the friends target, so 8
    // becomes 6.
    const struct {
        const char* name;
        int target;
        int career;
        int tier;
        bool twoPlayer;
        bool connected;
        bool fromFriends;
        int32_t screen;
        const wchar_t* camera;  // null: no path started by the block
        int finalTarget;
    } cases[] = {
        {"main menu", 1, 1, 0, false, false, false, 16, nullptr, 1},
        {"career select", 2, 1, 0, false, false, false, 17, kToCop, 2},
        {"police event map", 3, 1, 2, false, false, false, 10, kToCop, 3},
        {"racer event map", 3, 2, 3, false, false, false, 15, kToRacer, 3},
        {"police car select", 4, 1, 0, false, false, false, 25, L"CAMERA_MAINMENU_TRANSITION_COP_TO_CARSELECT", 4},
        {"racer car select", 5, 2, 0, false, false, false, 26, L"CAMERA_MAINMENU_TRANSITION_RACER_TO_CARSELECT", 5},
        {"two players, connected", 6, 1, 0, true, true, false, 40, kMainMenuToCareerSelect, 6},
        {"two players, gone", 6, 1, 0, false, false, false, 38, kMainMenuToCareerSelect, 6},
        {"quick race", 7, 1, 0, false, false, false, 35, kMainMenuToCareerSelect, 7},
        {"friends, from the menu", 8, 1, 0, false, false, false, 64, nullptr, 8},
        {"friends, their event", 8, 2, 0, false, false, true, 65, nullptr, 8},
        {"friends with a two-player flow", 8, 1, 0, true, true, false, 40, kMainMenuToCareerSelect, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMenuWorld world;
        // Marked as visited beforehand, so the very first update lands without the step that only
        // sets the mark.
        world.visited = true;
        world.career = c.career;
        world.tier = c.tier;
        world.twoPlayer = c.twoPlayer;
        world.connected = c.connected;
        world.fromFriends = c.fromFriends;
        MainMenuLayer layer(nullptr, c.target, world.Services());
        EXPECT_EQ(c.finalTarget, layer.GetReturnTarget());
        // The constructor may already have given a command, such as the menu loop or the friends'
        // snap. Only what the landing adds is counted.
        const size_t before = layer.GetCameraCommands().size();
        layer.OnUpdate(16);
        EXPECT_EQ(std::vector<int32_t>{c.screen}, world.pushed);
        // A null camera demands that no command was added at all, so a path started by mistake on
        // those targets is caught.
        if (c.camera) {
            ASSERT_EQ(before + 1, layer.GetCameraCommands().size());
            EXPECT_EQ(Start(c.camera), layer.GetCameraCommands().back());
        } else {
            EXPECT_EQ(before, layer.GetCameraCommands().size());
        }
        // The flow is dropped only when the two-player target finds no connection. A connected
        // pair keeps it.
        EXPECT_EQ(c.target == 6 && !c.connected, world.twoPlayerDropped);
        // The screen to return to is 16, the main menu, and is set only if the friends target
        // survives. Where the two-player flow took over it must still be 0.
        EXPECT_EQ(c.target == 8 && c.finalTarget == 8 ? 16 : 0, world.friendsReturn);
    }
}

// The target is settled in the constructor, so no update is needed. The rows fix the order: an
// unfinished tutorial beats a quick race, a two-player flow beats a quick race, and a quick race
// replaces even the friends target. With none of them the requested target stays.
TEST(MainMenuLayer, ATwoPlayerFlowOrAQuickRaceUnderWayDecideTheTarget)
{
    const struct {
        const char* name;
        int target;
        bool twoPlayer;
        bool quickRace;
        bool tutorialDone;
        int finalTarget;
    } cases[] = {
        {"quick race under way", 1, false, true, true, 7},
        {"quick race from the friends' screens", 8, false, true, true, 7},
        {"two players before a quick race", 1, true, true, true, 6},
        {"neither", 3, false, false, true, 3},
        {"tutorial unfinished", 1, false, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMenuWorld world;
        world.twoPlayer = c.twoPlayer;
        world.quickRace = c.quickRace;
        world.tutorialComplete = c.tutorialDone;
        MainMenuLayer layer(nullptr, c.target, world.Services());
        EXPECT_EQ(c.finalTarget, layer.GetReturnTarget());
    }
}

// The prompt needs three things together: an unfinished event, a finished tutorial and a menu not
// yet visited. Each of the last three rows takes away exactly one of them.
TEST(MainMenuLayer, OffersToContinueAnUnfinishedEventOnlyOnTheFirstMenuAfterStartUp)
{
    const struct {
        const char* name;
        bool unfinished;
        bool tutorialDone;
        bool visited;
        int career;
        // Only career 1 gets the police text. An event without a description, career 0, gets the
        // racer one, in line with selectUnfinishedEvent.
        const wchar_t* prompt;  // null: none
    } cases[] = {
        {"police event", true, true, false, 1, L"UI_CONTINUE_PREVIOUS_EVENT_COP"},
        {"racer event", true, true, false, 2, L"UI_CONTINUE_PREVIOUS_EVENT_RACER"},
        {"event no longer described", true, true, false, 0, L"UI_CONTINUE_PREVIOUS_EVENT_RACER"},
        {"nothing unfinished", false, true, false, 1, nullptr},
        {"tutorial unfinished", true, false, false, 1, nullptr},
        {"a later menu", true, true, true, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMenuWorld world;
        world.unfinished = c.unfinished;
        world.tutorialComplete = c.tutorialDone;
        world.visited = c.visited;
        world.unfinishedCareer = c.career;
        MainMenuLayer layer(nullptr, ui::kReturnToMainMenu, world.Services());
        // One update is enough: the prompt comes in the same update that marks the menu visited.
        layer.OnUpdate(16);
        if (!c.prompt) {
            EXPECT_TRUE(world.prompts.empty());
            EXPECT_FALSE(layer.IsFrozen());
            continue;
        }
        EXPECT_EQ(std::vector<std::wstring>{c.prompt}, world.prompts);
        // The offer freezes the layer and keeps the menu from being ready, so nothing lands behind
        // the dialog before the player has answered.
        EXPECT_TRUE(layer.IsFrozen());
        EXPECT_FALSE(layer.IsMenuReady());
        EXPECT_TRUE(world.visited);
        // Frozen, it asks nothing more and lands nowhere.
        layer.OnUpdate(16);
        EXPECT_EQ(1u, world.prompts.size());
        EXPECT_TRUE(world.pushed.empty());
    }
}

TEST(MainMenuLayer, ContinuingLandsOnTheEventsMapOverCareerSelectAndTheMenu)
{
    // Career 0 is included because it is the one case in which the stored tier must not be used.
    for (int career : {1, 2, 0}) {
        SCOPED_TRACE(career);
        // A real factory, for its screen stack. It is declared before the layer, so it is still
        // there when the layer goes.
        ui::LayoutLayerFactory factory;
        FakeMenuWorld world;
        world.unfinished = true;
        world.unfinishedCareer = career;
        // Differs from the world's own tier of 0, so the map pushed later shows whether the
        // event's tier was taken over.
        world.unfinishedTier = 1;
        MainMenuLayer::Services services = world.Services();
        services.factory = &factory;
        MainMenuLayer layer(nullptr, ui::kReturnToMainMenu, services);
        layer.OnUpdate(16);
        ASSERT_TRUE(world.confirm);
        // Only sets things up: the target becomes the event map, and the stack gets the main menu
        // with career select on top. The map itself is pushed after the dialog has closed.
        world.confirm();
        EXPECT_EQ(ui::kReturnToEventMap, layer.GetReturnTarget());
        EXPECT_EQ(ui::kCareerSelectScreen, factory.GetCurrentScreenOnStack());
        EXPECT_EQ(ui::kMainMenuScreen, factory.GetPreviousScreenOnStack());
        // Continuing must keep the stored event. Only declining forgets it.
        EXPECT_EQ(0, world.forgets);

        // The dialog closes: the block lands on the event's map (a racer's
        // first without a description), the backdrop still hidden until
        // that map is on screen.
        EXPECT_FALSE(layer.OnEvent(ui::DialogClosedEvent()));
        EXPECT_FALSE(layer.IsFrozen());
        layer.OnUpdate(16);
        // With tier 1 the police map is 9 and the racer map 13. Career 0 keeps tier 0 and so opens
        // the first racer map, 12.
        const int32_t map = career == 1 ? 9 : (career == 2 ? 13 : 12);
        EXPECT_EQ(std::vector<int32_t>{map}, world.pushed);
        EXPECT_FALSE(layer.IsMenuReady());
        // The menu becomes ready only when an event map reports state 2. State 1 of the right
        // screen and state 2 of another screen are both tried first, and neither may be enough.
        // The layer only watches these events and leaves them unconsumed.
        EXPECT_FALSE(layer.OnEvent(ui::ScreenStateChangedEvent(map, 1)));
        EXPECT_FALSE(layer.IsMenuReady()) << "still coming in";
        EXPECT_FALSE(layer.OnEvent(ui::ScreenStateChangedEvent(ui::kCareerSelectScreen, 2)));
        EXPECT_FALSE(layer.IsMenuReady()) << "not an event map";
        EXPECT_FALSE(layer.OnEvent(ui::ScreenStateChangedEvent(map, 2)));
        EXPECT_TRUE(layer.IsMenuReady());
    }
}

TEST(MainMenuLayer, DecliningForgetsTheEventAndLandsWhereTheMenuWasGoing)
{
    FakeMenuWorld world;
    world.unfinished = true;
    MainMenuLayer layer(nullptr, ui::kReturnToMainMenu, world.Services());
    layer.OnUpdate(16);
    ASSERT_TRUE(world.decline);
    // Unlike continuing, this makes the menu ready at once, as there is no map to wait for. The
    // freeze is separate and lasts until the dialog closes, so the update in between must not land
    // anywhere.
    world.decline();
    EXPECT_EQ(1, world.forgets);
    EXPECT_TRUE(layer.IsMenuReady());
    EXPECT_TRUE(layer.IsFrozen()) << "until the dialog has closed";
    layer.OnUpdate(16);
    EXPECT_TRUE(world.pushed.empty());
    EXPECT_FALSE(layer.OnEvent(ui::DialogClosedEvent()));
    layer.OnUpdate(16);
    // The target from the constructor is still in force after the answer, so the player lands on
    // the plain main menu.
    EXPECT_EQ(std::vector<int32_t>{ui::kMainMenuScreen}, world.pushed);
    EXPECT_EQ(ui::kReturnToMainMenu, layer.GetReturnTarget());
    // The event is forgotten, and the menu has been visited, so the later updates do not ask
    // again.
    EXPECT_EQ(1u, world.prompts.size());
}

TEST(MainMenuLayer, InsertedItFadesInOverTheMenuMusicOnce)
{
    FakeMenuWorld world;
    MainMenuLayer layer(nullptr, ui::kReturnToMainMenu, world.Services());
    // Building the layer is silent. The music and the fade wait for the insert event.
    EXPECT_EQ(0, world.musicStarts);
    // A fade left holding shows the fade-in start again.
    layer.GetFadeLayer()->SetState(layers::FadeLayer::kHolding);
    // Puts the fade into a state and an alpha that the insert has to overwrite. A new fade layer
    // might already look right and prove nothing.
    layer.GetFadeLayer()->SetAlpha(0.0f);
    EXPECT_FALSE(layer.OnEvent(qx::LayerInsertEvent()));
    ASSERT_EQ(1u, world.layers.size());
    // The layer's own fade is pushed and not a fresh one, so a caller holding GetFadeLayer sees
    // the fade that is on screen.
    EXPECT_EQ(layer.GetFadeLayer(), world.layers[0]);
    EXPECT_EQ(layers::FadeLayer::kFadingIn, layer.GetFadeLayer()->GetState());
    EXPECT_FLOAT_EQ(layers::FadeLayer::kOpaqueAlpha, layer.GetFadeLayer()->GetAlpha());
    EXPECT_EQ(1, world.musicStarts);
    // Other events start neither.
    layer.OnEvent(ui::TransitionToCareerEvent());
    // A camera event and an update follow, to show that neither pushes the fade a second time nor
    // restarts the music.
    layer.OnUpdate(16);
    EXPECT_EQ(1u, world.layers.size());
    EXPECT_EQ(1, world.musicStarts);
}

TEST(MainMenuLayer, FriendsTargetSnapsToTheSelectedCareersCarAtConstruction)
{
    for (int career : {1, 2}) {
        FakeMenuWorld world;
        world.career = career;
        MainMenuLayer layer(nullptr, ui::kReturnToFriendsComparison, world.Services());
        // Exactly one command: the snap takes the place of the loop that a main menu target starts
        // with. No update has run, so it comes from the constructor.
        ASSERT_EQ(1u, layer.GetCameraCommands().size());
        EXPECT_EQ((Command{MainMenuLayer::kSnap, career == 1 ? kToCop : kToRacer}), layer.GetCameraCommands()[0]);
    }
}

TEST(MainMenuLayer, PlaysThePathOfEachScreenTransition)
{
    // Some transitions start two paths. From 16 to 18 the event starts the way to career select,
    // and the next update the one on to the police car. The side does not follow the screen being
    // left: 25 to 65 with career 2 plays the racer path. Rows with an empty list are transitions
    // that leave the camera where it is.
    const struct {
        int32_t from;
        int32_t to;
        int career;
        std::vector<const wchar_t*> started;  // by the event, then by the next update
    } cases[] = {
        {16, 18, 1, {kMainMenuToCareerSelect, kToCop}},
        {16, 17, 1, {kZoom}},
        {16, 62, 2, {kZoom, kToRacer}},
        {16, 64, 1, {kZoom, kToCop}},
        {16, 35, 1, {kMainMenuToCareerSelect}},
        {17, 9, 1, {kToCop}},
        {17, 13, 2, {kToRacer}},
        {25, 8, 1, {L"CAMERA_MAINMENU_TRANSITION_CARSELECT_TO_COP"}},
        {26, 12, 2, {L"CAMERA_MAINMENU_TRANSITION_CARSELECT_TO_RACER"}},
        {25, 65, 2, {L"CAMERA_MAINMENU_TRANSITION_CARSELECT_TO_RACER"}},
        {17, 16, 1, {L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_MAINMENU_ZOOM"}},
        {18, 16, 1,
         {L"CAMERA_MAINMENU_TRANSITION_COP_TO_CAREERSELECT", L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_MAINMENU"}},
        {35, 16, 1, {L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_MAINMENU"}},
        {10, 17, 1, {L"CAMERA_MAINMENU_TRANSITION_COP_TO_CAREERSELECT"}},
        {14, 17, 2, {L"CAMERA_MAINMENU_TRANSITION_RACER_TO_CAREERSELECT"}},
        {16, 25, 1, {kMainMenuToCareerSelect, L"CAMERA_MAINMENU_TRANSITION_COP_TO_CARSELECT"}},
        {36, 25, 1, {}},
        {36, 26, 2, {}},
        {37, 26, 2, {}},
        {17, 26, 2, {L"CAMERA_MAINMENU_TRANSITION_RACER_TO_CARSELECT"}},
        {28, 29, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        FakeMenuWorld world;
        world.career = c.career;
        MainMenuLayer layer(nullptr, ui::kReturnToQuickRace, world.Services());
        // The first update marks the menu visited; the second runs the
        // return target block (quick race), which starts a path of its own.
        layer.OnUpdate(16);
        layer.OnUpdate(16);
        // Leaves out the commands of the constructor and of the landing, so only those of the
        // transition are compared.
        const size_t before = layer.GetCameraCommands().size();
        // Consumed even when the pair of screens has no path, as with 28 to 29.
        EXPECT_TRUE(layer.OnEvent(ui::ScreenTransitionEvent(c.from, c.to)));
        // One update is enough to start a path that the event left waiting. The check below that
        // none is pending holds the layer to that.
        layer.OnUpdate(16);
        std::vector<Command> expected;
        for (const wchar_t* path : c.started)
            expected.push_back(Start(path));
        // Where the screen table starts a path over the main menu's, both
        // are started in turn: the camera plays the last.
        const std::vector<Command> played(layer.GetCameraCommands().begin() + before,
                                          layer.GetCameraCommands().end());
        EXPECT_EQ(expected, played);
        EXPECT_TRUE(layer.GetPendingCutscene().empty());
        EXPECT_TRUE(layer.IsDrawingCutsceneNode());
    }
}

TEST(MainMenuLayer, CareerLoopsAndCareerHighlightsMoveTheCamera)
{
    FakeMenuWorld world;
    MainMenuLayer layer(nullptr, ui::kReturnToMainMenu, world.Services());
    // The events build on each other within one layer, and the last command is read after each
    // step.
    EXPECT_TRUE(layer.OnEvent(ui::TransitionToCareerEvent()));
    EXPECT_EQ((Command{MainMenuLayer::kLoop, L"CAMERA_MAINMENU_CAREERSELECT_LOOP"}), layer.GetCameraCommands().back());
    // The second number is the career now highlighted: going from 1 to 2 snaps to the racer. The
    // camera jumps here and plays no path.
    EXPECT_TRUE(layer.OnEvent(ui::ChangedCareerItemEvent(1, 2)));
    EXPECT_EQ((Command{MainMenuLayer::kSnap, kToRacer}), layer.GetCameraCommands().back());
    EXPECT_TRUE(layer.OnEvent(ui::ChangedCareerItemEvent(2, 1)));
    EXPECT_EQ((Command{MainMenuLayer::kSnap, kToCop}), layer.GetCameraCommands().back());
    // Freelook turns off drawing through the cutscene node. The main menu transition has to turn
    // it on again, or the loop it starts would not be drawn through that node.
    EXPECT_TRUE(layer.OnEvent(ui::TransitionToFreelookEvent()));
    EXPECT_FALSE(layer.IsDrawingCutsceneNode());
    EXPECT_TRUE(layer.OnEvent(ui::TransitionToMainMenuEvent()));
    EXPECT_EQ((Command{MainMenuLayer::kLoop, kMainMenuLoop}), layer.GetCameraCommands().back());
    EXPECT_TRUE(layer.IsDrawingCutsceneNode());
    // With no prompt open, a closed dialog is not the layer's business and passes through.
    EXPECT_FALSE(layer.OnEvent(ui::DialogClosedEvent()));
}

TEST(MainMenuLayer, LowStorageFreezesTheMenuForGoodAndSavesNothing)
{
    FakeMenuWorld world;
    world.lowStorage = true;
    MainMenuLayer layer(nullptr, ui::kReturnToMainMenu, world.Services());
    // The first update finds the storage low, shows the notice, turns saving off and freezes the
    // layer, all in one go.
    layer.OnUpdate(16);
    EXPECT_EQ(1, world.notices);
    EXPECT_TRUE(world.savingDisabled);
    EXPECT_TRUE(layer.IsFrozen());
    EXPECT_FALSE(layer.IsMenuReady());

    // Neither a closed dialog nor an event map on screen wakes it; no
    // screen is pushed however long it runs.
    EXPECT_FALSE(layer.OnEvent(ui::DialogClosedEvent()));
    // The same kind of event makes the menu ready after a continued game. Here the freeze has
    // another cause, so it must not help.
    EXPECT_FALSE(layer.OnEvent(ui::ScreenStateChangedEvent(9, 2)));
    // In a running menu this transition is consumed and plays a path. The false shows that a
    // frozen layer does not take it.
    EXPECT_FALSE(layer.OnEvent(ui::ScreenTransitionEvent(16, 17)));
    // Enough updates for a landing that was merely delayed to show. The notice must not be
    // repeated either.
    for (int frame = 0; frame < 10; ++frame)
        layer.OnUpdate(16);
    EXPECT_TRUE(layer.IsFrozen());
    EXPECT_TRUE(world.pushed.empty());
    EXPECT_EQ(1, world.notices);
}

TEST(MainMenuLayer, RegistersWithTheFactoryAndLendsItsCameraUntilItGoes)
{
    // Stands for a listener that was there before the layer. It returns false so as not to stop an
    // event from going on to others, which means its count alone tells who was reached.
    struct Other : qx::IEventListener {
        int seen = 0;
        bool OnEvent(const qx::Event&) override
        {
            ++seen;
            return false;
        }
    } other;
    ui::LayoutLayerFactory factory;
    factory.AddEventListener(&other);
    FakeMenuWorld world;
    MainMenuLayer::Services services = world.Services();
    services.factory = &factory;
    {
        // The scope ends the layer while the factory is still alive, so its clean-up can be
        // checked afterwards.
        MainMenuLayer layer(nullptr, ui::kReturnToMainMenu, services);
        // Made off the game thread, it leaves the factory alone until it
        // runs.
        EXPECT_EQ(1u, layer.GetCameraCommands().size());
        // Before the first update the event reaches the old listener only. The layer's single
        // command is still the loop from its constructor.
        factory.PostEvent(ui::TransitionToCareerEvent());
        EXPECT_EQ(1, other.seen);
        EXPECT_EQ(1u, layer.GetCameraCommands().size());
        // Registration happens here, in the first update, and not in the constructor.
        layer.OnUpdate(16);
        // The layer replaced the listeners: a transition reaches it alone.
        factory.PostEvent(ui::ScreenTransitionEvent(16, 17));
        // Still 1, so the old listener was taken out and not just placed behind the layer.
        EXPECT_EQ(1, other.seen);
        EXPECT_EQ(Start(kZoom), layer.GetCameraCommands().back());
    }
    // Posted once the layer is gone. A listener left registered would now be called on a destroyed
    // object. The count stays at 1, since the earlier listener is not put back.
    factory.PostEvent(ui::ScreenTransitionEvent(16, 17));
    EXPECT_EQ(1, other.seen);
    // The camera the layer lent must be withdrawn too, or the factory would keep one whose owner
    // no longer exists.
    EXPECT_FALSE(factory.GetUICamera());
}

TEST(MainMenuLayer, GivesEachCareersTierItsEventMapAndAnyOtherThePolicesFirst)
{
    // Tiers 0 to 3 map to 8 to 11 for career 1 and to 12 to 15 for career 2. Outside those ranges
    // the answer is 8 whatever the career: tier 4 of career 2 gives 8 and does not run on to 16,
    // and tier -1 gives 8 too.
    const struct {
        int tier;
        int career;
        int32_t screen;
    } cases[] = {
        {0, 1, 8},  {1, 1, 9},  {2, 1, 10}, {3, 1, 11},  {0, 2, 12}, {1, 2, 13}, {2, 2, 14},
        {3, 2, 15}, {4, 1, 8},  {4, 2, 8},  {-1, 2, 8},  {0, 3, 8},  {2, 3, 8},  {1, 0, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.screen, MainMenuLayer::GetEventSelectScreen(c.tier, static_cast<CareerType>(c.career)))
            << "tier " << c.tier << " career " << c.career;
}

}  // namespace
}  // namespace mainmenu
}  // namespace zarn

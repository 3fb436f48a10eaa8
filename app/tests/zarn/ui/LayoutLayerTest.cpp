/*
 * Drives a screen layer through its states and checks what it posts, logs, calls and leaves on the
 * layer stack. A test layer with one sliding box a screen is pushed on a qx::LayerStack and fed
 * frames of 50 ms, while a recorder listening at the factory turns the events into text lines that
 * the tests take and compare. The factory is shared state: creators, listeners and the record of
 * screens live in it, so the fixture prepares it before a test and takes its own registrations out
 * afterwards. A slide lasts 500 ms, so 250 ms lands half way through one.
 */
#include "zarn/ui/LayoutLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "microedition/m3g/Group.h"
#include "qx/LayerStack.h"
#include "qx/PointerEvent.h"
#include "qx/TexturePack.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "ScreenTestKit.h"
#include "support/Captured.h"

namespace zarn {
namespace ui {
namespace {

using qx::layout::FillRect;

// What the factory's listeners saw, one line an event: "1095 16>28",
// "1096 16:3", a pointer cancel as its own text, any other event by id.
struct LayerTestRecorder : public qx::IEventListener {
    // The typed events are told apart by dynamic_cast before the plain ids are looked at, so their
    // screens and states reach the line. Returning false leaves the event unclaimed, so that
    // recording does not change what the layers see.
    bool OnEvent(const qx::Event& event) override
    {
        std::ostringstream line;
        if (const ScreenTransitionEvent* move = dynamic_cast<const ScreenTransitionEvent*>(&event))
            line << "1095 " << move->GetFromScreen() << ">" << move->GetToScreen();
        else if (const ScreenStateChangedEvent* state = dynamic_cast<const ScreenStateChangedEvent*>(&event))
            line << "1096 " << state->GetScreen() << ":" << state->GetState();
        else if (event.GetEventId() == qx::kPointerCancelEventId)
            line << qx::StringToStdString(event.ToString());
        else
            line << event.GetEventId();
        lines.push_back(line.str());
        return false;
    }
    // Grows until Take() empties it. A test that compares whole lists must take the earlier lines
    // first.
    std::vector<std::string> lines;
};

// A screen of one box a screen id, each sliding in from the left and out
// to the left over one transition time. Its hooks are logged.
class LayerTestScreen : public LayoutLayer {
public:
    LayerTestScreen(int screenId, std::initializer_list<int> screens) : LayoutLayer(screenId)
    {
        // The same box is kept in the map and animated by the container, so a test can read its
        // pose from outside, even after the layer has dropped its animations. The containers get a
        // null texture pack and a null layout; nothing here is drawn.
        for (int id : screens) {
            boost::shared_ptr<FillRect> box = boost::make_shared<FillRect>();
            box->vertices.resize(2);
            box->vertices[1].x = 100.0f;
            box->vertices[1].y = 100.0f;
            boxes[id] = box;
            AddLayout(id, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(),
                                                              boost::shared_ptr<qx::layout::Layout>(), 0, 0, 1024,
                                                              768, qx::Color::WHITE));
        }
    }
    // Runs again whenever the layer remakes its animations, so counting this name in the log tells
    // how often that happened.
    void CreateAnimations() override
    {
        hooks.push_back("CreateAnimations");
        for (const auto& each : boxes)
            GetContainer(each.first)->AddAnimatedEntity(
                boost::make_shared<AnimatedEntity>(each.second, qx::BaseRectangle<float>()));
    }
    // Gives the current screen's box its slide for the state the layer is in: from the left while
    // coming in, out to the left in any other state. The base runs first. The container check also
    // guards the map lookup below it, since operator[] would add a null box for a screen the layer
    // does not own.
    void InitializeAnimations() override
    {
        LayoutLayer::InitializeAnimations();
        boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
        if (!container)
            return;
        boost::shared_ptr<AnimatedEntity> animated = container->GetAnimatedEntity(boxes[GetCurrentScreen()]);
        // The container may hold no animation for the box, as in the tests that use a layer
        // without constructing it.
        if (!animated)
            return;
        animated->Reset();
        animated->SetTransitionType(GetCurrentScreenState() == kScreenTransitioningIn ? kSlideInFromLeft
                                                                                     : kSlideOutToLeft);
        animated->SetTransitionFlags(kTransitionOpaque, kLinear);
    }
    void OnTransitionIn() override
    {
        // Logged before the base runs, so the name stands ahead of any hook the base call may lead
        // to.
        hooks.push_back("OnTransitionIn");
        LayoutLayer::OnTransitionIn();
    }
    // Unlike the two transition starts, this hook and OnRemovedTransition only log and do not call
    // the base.
    void OnFinishedTransitionIn() override { hooks.push_back("OnFinishedTransitionIn"); }
    void OnTransitionOut() override
    {
        hooks.push_back("OnTransitionOut");
        LayoutLayer::OnTransitionOut();
    }
    void OnRemovedTransition() override { hooks.push_back("OnRemovedTransition"); }
    bool OnLayoutUpdate(const qx::Timestep&) override { return stopsBelow; }
    bool OnLayoutEvent(const qx::Event&) override { return consumes; }

    std::map<int, boost::shared_ptr<FillRect>> boxes;
    // Never cleared by the layer, so a test that reads it sees the hooks since the layer was
    // built.
    std::vector<std::string> hooks;
    // The answer OnUpdate passes on for an enabled, active screen; consumes does the same for
    // OnEvent.
    bool stopsBelow = false;
    bool consumes = false;
};

class LayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        // Registered by address: the factory does not own the recorder, which is a member of this
        // fixture.
        m_Factory->AddEventListener(&m_Recorder);
        // The screen table builds layers only once the layouts are loaded.
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        m_Stack = boost::make_shared<qx::LayerStack>();
    }
    void TearDown() override
    {
        // The stack lets go of its layers while the factory still has its listeners. The listeners
        // are then cleared because the recorder dies with the fixture, and the factory must not
        // keep its address.
        m_Stack.reset();
        m_Factory->ClearEventListeners();
        // An empty creator takes the place of one a test registered, so the next test does not
        // build this test's layers.
        for (int id : {28, 30, 35})
            m_Factory->RegisterLayoutLayerCreator(id, LayoutLayerFactory::LayoutLayerCreator());
        // The dialog test's creator holds a reference to a local variable of that test, so it must
        // not stay in the factory once the test has ended.
        m_Factory->SetDialogCreator(LayoutLayerFactory::DialogCreator());
    }

    // As the factory hands a layer out: built, then constructed.
    boost::shared_ptr<LayerTestScreen> Make(int screenId, std::initializer_list<int> screens)
    {
        // A layer made here is on no stack. It can still be driven by calling its OnUpdate
        // directly, as the test of targets that cannot be built does.
        boost::shared_ptr<LayerTestScreen> layer = boost::make_shared<LayerTestScreen>(screenId, screens);
        layer->OnConstruction();
        return layer;
    }
    boost::shared_ptr<LayerTestScreen> Show(int screenId, std::initializer_list<int> screens)
    {
        boost::shared_ptr<LayerTestScreen> layer = Make(screenId, screens);
        m_Stack->Push(layer);
        return layer;
    }
    // Frames of 50 ms through the layer stack.
    void Run(int ms)
    {
        // A time that is no multiple of 50 is rounded up to a whole frame: Run(500) gives 10
        // frames, Run(120) would give 3.
        for (int t = 0; t < ms; t += 50)
            m_Stack->OnUpdate(qx::Timestep(50));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        // The swap leaves the recorder empty, so a result holds just the events since the last
        // call. Called without using the result, it discards what the setup posted.
        lines.swap(m_Recorder.lines);
        return lines;
    }

    LayoutLayerFactory* m_Factory = nullptr;
    LayerTestRecorder m_Recorder;
    boost::shared_ptr<qx::LayerStack> m_Stack;
};

// Goes through the moves row by row: the first five are carried out, the rest refused. A refused
// request still posts the state the layer stays in, so 0 to 2 gives "1096 16:0". The row with 7
// shows that a number outside the known states is refused too.
TEST_F(LayoutLayerTest, OnlyTheListedStateMovesHappenAndEveryRequestPostsTheResultingState)
{
    const struct {
        int from;
        int requested;
        int result;
        std::vector<std::string> hooks;
    } rows[] = {
        {0, 1, 1, {"OnTransitionIn"}},
        {1, 2, 2, {"OnFinishedTransitionIn"}},
        {2, 3, 3, {"OnTransitionOut"}},
        {3, 0, 0, {}},
        {0, 4, 4, {}},
        {0, 2, 0, {}},
        {0, 3, 0, {}},
        {1, 3, 1, {}},
        {2, 0, 2, {}},
        {2, 1, 2, {}},
        {2, 4, 2, {}},
        {3, 1, 3, {}},
        {4, 0, 4, {}},
        {4, 1, 4, {}},
        {1, 7, 1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.requested));
        // Built without OnConstruction, so the hook log starts empty and the comparison below
        // covers the request alone.
        LayerTestScreen layer(16, {16});
        // Forces the starting state without going through the table of moves; the Take() after it
        // drops anything this posted.
        layer.SetCurrentScreenState(row.from);
        Take();
        layer.TransitionToScreenState(row.requested);
        EXPECT_EQ(row.result, layer.GetCurrentScreenState());
        EXPECT_EQ(row.hooks, layer.hooks);
        std::vector<std::string> posted = Take();
        // Must stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ("1096 16:" + std::to_string(row.result), posted.back());
        // Leaving the active state also cancels the pointers 0, 1 and 2 ahead of the state event,
        // which makes 3 + 1 = 4 lines. The other moves post the state event alone.
        EXPECT_EQ(row.from == 2 && row.requested == 3 ? 4u : 1u, posted.size());
    }
}

// Each change of the state is one log line in the words of the script's
// "wait screen", by which a driver outside the program follows the
// screens; a refused request or a forced state that changes nothing logs
// none.
TEST_F(LayoutLayerTest, EachChangeOfStateLogsOneLineAndNoChangeNone)
{
    const struct {
        int from;
        int requested;
        bool forced;
        const char* line;  // empty: no line
    } rows[] = {
        {0, 1, false, "screens: screen 16 state 1\n"},
        {1, 2, false, "screens: screen 16 state 2\n"},
        {2, 3, false, "screens: screen 16 state 3\n"},
        {3, 0, false, "screens: screen 16 state 0\n"},
        {0, 4, false, "screens: screen 16 state 4\n"},
        {0, 2, false, ""},
        {2, 1, false, ""},
        {1, 7, false, ""},
        {2, 3, true, "screens: screen 16 state 3\n"},
        {3, 3, true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.from) + (row.forced ? " forced to " : " -> ") + std::to_string(row.requested));
        LayerTestScreen layer(16, {16});
        layer.SetCurrentScreenState(row.from);
        // Only the request is captured. Forcing the starting state above is itself a change that
        // can log a line, and it would spoil the count if it were inside.
        const std::string log = qx::testsupport::CapturedStderr([&] {
            if (row.forced)
                layer.SetCurrentScreenState(row.requested);
            else
                layer.TransitionToScreenState(row.requested);
        });
        size_t lines = 0;
        // Counts the lines of any screen and state, so an extra line fails the row even when the
        // expected one is there.
        for (size_t at = log.find("screens: screen "); at != std::string::npos; at = log.find("screens: screen ", at + 1))
            ++lines;
        if (*row.line) {
            EXPECT_NE(std::string::npos, log.find(row.line)) << log;
            EXPECT_EQ(1u, lines) << log;
        } else {
            EXPECT_EQ(0u, lines) << log;
        }
    }
}

TEST_F(LayoutLayerTest, AChangeFromTheActiveScreenPostsTheTransitionTheCancelsAndTheNewState)
{
    // Showing the layer already starts its transition in, before any frame has run.
    boost::shared_ptr<LayerTestScreen> layer = Show(16, {16, 28});
    EXPECT_EQ((std::vector<std::string>{"1096 16:1"}), Take());
    Run(500);
    EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState());
    EXPECT_EQ((std::vector<std::string>{"1096 16:2"}), Take());
    // The events are posted during the call, without a frame. The target becomes 28 at once, while
    // the layer still shows 16 until the slide out is over.
    layer->TransitionToScreen(28);
    EXPECT_EQ((std::vector<std::string>{"1095 16>28", "PointerCancelEvent(x=0, y=0, pointer=0)",
                                        "PointerCancelEvent(x=0, y=0, pointer=1)",
                                        "PointerCancelEvent(x=0, y=0, pointer=2)", "1096 16:3"}),
              Take());
    EXPECT_EQ(28, layer->GetTargetScreen());
    EXPECT_EQ(kTransitionToScreen, layer->GetPendingTransition());
    // In place: out, then the owned screen comes in and is recorded.
    Run(500);
    // One layer owns both screens, so the change needs no new layer: the same object reports 16
    // off and then 28 coming in.
    EXPECT_EQ((std::vector<std::string>{"1096 16:0", "1096 28:1"}), Take());
    EXPECT_EQ(28, layer->GetCurrentScreen());
    EXPECT_EQ(kTransitionToScreen, layer->GetLastTransition());
    EXPECT_EQ(kNoScreenTransition, layer->GetPendingTransition());
    EXPECT_EQ(28, m_Factory->GetCurrentScreenOnStack());
    EXPECT_EQ(16, layer->GetPreviousScreen());
    Run(500);
    EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState());
}

TEST_F(LayoutLayerTest, AChangeAskedForWhileComingInHappensOnceTheScreenIsActive)
{
    boost::shared_ptr<LayerTestScreen> layer = Show(16, {16, 28});
    Run(250);
    Take();
    layer->TransitionToScreen(28);
    // The transition is announced at once, but a move from 1 to 3 is refused, so the state event
    // repeats state 1. The change stays pending instead of being lost.
    EXPECT_EQ((std::vector<std::string>{"1095 16>28", "1096 16:1"}), Take());
    EXPECT_EQ(kScreenTransitioningIn, layer->GetCurrentScreenState());
    // The second 250 ms completes the slide in, and the pending change starts in the same run. The
    // five events are the active state, three pointer cancels and the move out; the transition is
    // not announced a second time.
    Run(250);
    EXPECT_EQ(kScreenTransitioningOut, layer->GetCurrentScreenState());
    std::vector<std::string> posted = Take();
    ASSERT_EQ(5u, posted.size());
    EXPECT_EQ("1096 16:2", posted.front());
    EXPECT_EQ("1096 16:3", posted.back());
    // Covers two slides, 500 ms out of 16 and 500 ms into 28.
    Run(1000);
    EXPECT_EQ(28, layer->GetCurrentScreen());
    EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState());
}

TEST_F(LayoutLayerTest, AReplacingChangeBuildsTheTargetAndLeavesTheStackForIt)
{
    m_Factory->RegisterLayoutLayerCreator(
        30, [](int id) { return boost::make_shared<LayerTestScreen>(id, std::initializer_list<int>{30}); });
    // This layer does not own 30, so the change has to go through the creator registered above
    // instead of happening in place.
    boost::shared_ptr<LayerTestScreen> layer = Show(16, {16});
    boost::shared_ptr<FillRect> box = layer->boxes[16];
    Run(500);
    layer->TransitionToScreen(30);
    Run(250);
    // Proves that the slide has really moved the box, without which the check for a restored pose
    // further down would pass for nothing.
    EXPECT_LT(box->GetAnchorOffsetX(), -0.1f);
    Take();
    Run(250);
    // The old layer is gone from the stack as soon as the new one is on it, so the two are not
    // left there together.
    ASSERT_EQ(1u, m_Stack->GetLayers().size());
    boost::shared_ptr<LayoutLayer> next = boost::dynamic_pointer_cast<LayoutLayer>(m_Stack->GetLayers().front());
    ASSERT_TRUE(next);
    EXPECT_NE(layer, next);
    EXPECT_EQ(30, next->GetCurrentScreen());
    EXPECT_EQ(kScreenTransitioningIn, next->GetCurrentScreenState());
    EXPECT_EQ(16, next->GetPreviousScreen());
    EXPECT_EQ(30, m_Factory->GetCurrentScreenOnStack());
    EXPECT_EQ(16, m_Factory->GetLastScreen());
    EXPECT_EQ((std::vector<std::string>{"1096 16:0", "1096 30:1"}), Take());
    // The old screen's box has its pose back and no animator holds it.
    EXPECT_FLOAT_EQ(0.0f, box->GetAnchorOffsetX());
    EXPECT_FLOAT_EQ(1.0f, box->alphaFactor);
    EXPECT_TRUE(layer->GetContainer(16)->GetAnimatedEntities().empty());
    EXPECT_FALSE(layer->GetLayerStack());
    // Gone with its last holder, it leaves the listeners.
    layer.reset();
    Take();
    m_Factory->PostEvent(TransitionToMainMenuEvent());
    // Just the posted event itself, written by its id. A layer that answered it with a change of
    // its own would have added lines.
    EXPECT_EQ((std::vector<std::string>{"1093"}), Take());
}

TEST_F(LayoutLayerTest, ATargetThatCannotBeBuiltKeepsTheCurrentScreen)
{
    const struct {
        const char* name;
        bool creator;
        bool onStack;
        // Off its stack the layer kept its animations.
        int animationsMade;
    } rows[] = {
        {"no screen class", false, true, 2},
        {"a class that builds nothing", true, true, 2},
        {"a layer on no stack", true, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one factory and one stack, so the screens and layers of the row before
        // have to go first.
        m_Factory->ClearScreenStack();
        m_Stack->Clear();
        LayoutLayerFactory::LayoutLayerCreator creator;
        if (row.creator)
            creator = [](int) { return boost::shared_ptr<LayoutLayer>(); };
        m_Factory->RegisterLayoutLayerCreator(35, creator);
        boost::shared_ptr<LayerTestScreen> layer = row.onStack ? Show(16, {16}) : Make(16, {16});
        // The layer is updated directly because the last row has no stack to pass the frames on.
        for (int t = 0; t < 500; t += 50)
            layer->OnUpdate(qx::Timestep(50));
        layer->TransitionToScreen(35);
        // Time for the whole way back: 500 ms out, the failed build, then 500 ms in again. That is
        // why OnFinishedTransitionIn is expected twice, once for the first entry and once for the
        // return.
        for (int t = 0; t < 1000; t += 50)
            layer->OnUpdate(qx::Timestep(50));
        EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState());
        EXPECT_EQ(16, layer->GetCurrentScreen());
        EXPECT_EQ(16, layer->GetTargetScreen());
        // Off a stack the layer's pointer is null and differs from the fixture's, which matches
        // the row's false.
        EXPECT_EQ(row.onStack, layer->GetLayerStack() == m_Stack.get());
        EXPECT_EQ(16, m_Factory->GetCurrentScreenOnStack());
        EXPECT_FALSE(m_Factory->ScreenStackContainsScreen(35));
        // It came back in with its animations made again.
        EXPECT_EQ(row.animationsMade, std::count(layer->hooks.begin(), layer->hooks.end(), "CreateAnimations"));
        EXPECT_EQ(2, std::count(layer->hooks.begin(), layer->hooks.end(), "OnFinishedTransitionIn"));
        EXPECT_FLOAT_EQ(0.0f, layer->boxes[16]->GetAnchorOffsetX());
    }
}

TEST_F(LayoutLayerTest, ADialogOpensOverTheScreenWhichComesBackWhenItCloses)
{
    boost::shared_ptr<DialogOptions> asked;
    // Keeps the options it is handed, so the test can check that the very object given to
    // TransitionToDialog arrives here.
    m_Factory->SetDialogCreator([&asked](const boost::shared_ptr<DialogOptions>& options) {
        asked = options;
        return boost::make_shared<LayerTestScreen>(53, std::initializer_list<int>{53});
    });
    boost::shared_ptr<LayerTestScreen> layer = Show(16, {16});
    Run(500);
    const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>();
    // A question: the stand-in shows screen 53.
    options->confirmCallback = [] {};
    options->declineCallback = [] {};
    layer->TransitionToDialog(options);
    // The dialog is no target screen: the layer keeps 16 as the one to come back to.
    EXPECT_EQ(16, layer->GetTargetScreen());
    EXPECT_TRUE(layer->IsDialogTransition());
    Run(500);
    EXPECT_EQ(options, asked);
    EXPECT_FALSE(layer->GetDialogOptions());
    // Unlike a replacing change, the layer stays on the stack, switched off, with the dialog above
    // it at the back of the list.
    ASSERT_EQ(2u, m_Stack->GetLayers().size());
    EXPECT_EQ(layer, m_Stack->GetLayers().front());
    boost::shared_ptr<LayoutLayer> dialog = boost::dynamic_pointer_cast<LayoutLayer>(m_Stack->GetLayers().back());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(53, dialog->GetCurrentScreen());
    EXPECT_EQ(kScreenOff, layer->GetCurrentScreenState());
    // Dialogs are never recorded.
    EXPECT_EQ(16, m_Factory->GetCurrentScreenOnStack());
    EXPECT_EQ(0, m_Factory->GetPreviousScreenOnStack());
    // The test closes the dialog by hand. The layer hears of it through the factory's event, which
    // is what brings it back in, so the event has to be posted as well.
    m_Stack->Remove(dialog);
    m_Factory->PostEvent(DialogClosedEvent());
    EXPECT_EQ(kScreenTransitioningIn, layer->GetCurrentScreenState());
    EXPECT_EQ(kTransitionToScreen, layer->GetLastTransition());
    Run(500);
    EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState());
}

// The screen coming in stays as it is, in line with the refused move from 1 to 3, and a dialog
// does not give way to another dialog.
TEST_F(LayoutLayerTest, AnActiveScreenUnderANewDialogMovesOut)
{
    const struct {
        const char* name;
        int screen;
        int state;
        int result;
    } rows[] = {
        {"an active screen", 16, kScreenActive, kScreenTransitioningOut},
        {"a screen coming in", 16, kScreenTransitioningIn, kScreenTransitioningIn},
        {"an active dialog", 52, kScreenActive, kScreenActive},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LayerTestScreen layer(row.screen, {row.screen});
        layer.SetCurrentScreenState(row.state);
        layer.OnEvent(DialogOpenedEvent());
        EXPECT_EQ(row.result, layer.GetCurrentScreenState());
    }
}

TEST_F(LayoutLayerTest, AScreenWaitsForTheMenuCameraBeforeItCarriesTheChangeOut)
{
    midp::ReferenceCountedPointer<m3g::Node> root(new m3g::Group);
    boost::shared_ptr<rendering::CutscenePlayer> camera = boost::make_shared<rendering::CutscenePlayer>(
        root, boost::shared_ptr<AnimData3D>(), qx::String(), qx::String());
    m_Factory->SetUICamera(camera);
    boost::shared_ptr<LayerTestScreen> layer = Show(16, {16, 28});
    Run(500);
    // Set by hand once the screen is active, so the camera counts as moving during the slide out.
    // After 1000 ms, twice the slide's length, the layer is still waiting.
    camera->GetAnimPlayer()->flags = AnimPlayer3D::kAnimating;
    layer->TransitionToScreen(28);
    Run(1000);
    EXPECT_EQ(kScreenTransitioningOut, layer->GetCurrentScreenState());
    // A looping idle camera does not hold it.
    camera->GetAnimPlayer()->flags = AnimPlayer3D::kAnimating | AnimPlayer3D::kLooping;
    // One frame is enough: the slide ended long ago and only the camera was holding the change
    // back.
    Run(50);
    EXPECT_EQ(28, layer->GetCurrentScreen());
    EXPECT_EQ(kScreenTransitioningIn, layer->GetCurrentScreenState());
}

TEST_F(LayoutLayerTest, LeavingTheStackGivesTheSharedLayoutItsPoseBackAndComingBackRemakesTheAnimations)
{
    boost::shared_ptr<LayerTestScreen> layer = Show(16, {16});
    Run(250);
    boost::shared_ptr<FillRect> box = layer->boxes[16];
    EXPECT_LT(box->GetAnchorOffsetX(), -0.1f);
    // Removed half way through its slide, with the box still shifted. The box outlives the stay on
    // the stack, so without the reset a later user of the same layout would find it out of place.
    m_Stack->Remove(layer);
    EXPECT_FLOAT_EQ(0.0f, box->GetAnchorOffsetX());
    EXPECT_TRUE(layer->GetContainer(16)->GetAnimatedEntities().empty());
    EXPECT_FALSE(layer->AreAnimationsCreated());
    // Handed out again, as the preloaded event map is.
    layer->SetCurrentScreenState(kScreenOff);
    layer->OnConstruction();
    m_Stack->Push(layer);
    EXPECT_EQ(1u, layer->GetContainer(16)->GetAnimatedEntities().size());
    // The start of the slide from the left is set when the layer is pushed, before the first
    // frame, so the box does not show at its resting place first.
    EXPECT_FLOAT_EQ(-1.0f, box->GetAnchorOffsetX());
    Run(500);
    EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState());
}

TEST_F(LayoutLayerTest, RemovingTheLayerTakesItOffItsStackAfterItsTransitionOut)
{
    boost::shared_ptr<LayerTestScreen> layer = Show(16, {16});
    Run(500);
    layer->TransitionAndRemove();
    Run(250);
    // Half way out the layer must still be there; it leaves the stack only when the slide has
    // ended.
    EXPECT_EQ(1u, m_Stack->GetLayers().size());
    Run(250);
    EXPECT_TRUE(m_Stack->GetLayers().empty());
    EXPECT_EQ("OnRemovedTransition", layer->hooks.back());
    EXPECT_EQ(kScreenOff, layer->GetCurrentScreenState());
}

TEST_F(LayoutLayerTest, AClosedScreenTakesNoRequests)
{
    LayerTestScreen layer(16, {16});
    // Closed can be reached straight from off. The Take() that follows drops the event this posts.
    layer.TransitionToScreenState(kScreenClosed);
    Take();
    layer.TransitionToScreen(28);
    layer.TransitionToDialog(boost::make_shared<DialogOptions>());
    layer.ReturnFromDialog();
    // Stricter than a refused move, which still posts the unchanged state: a closed screen posts
    // nothing and leaves its target, pending transition and dialog options untouched.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(kScreenClosed, layer.GetCurrentScreenState());
    EXPECT_EQ(16, layer.GetTargetScreen());
    EXPECT_EQ(kNoScreenTransition, layer.GetPendingTransition());
    EXPECT_FALSE(layer.GetDialogOptions());
}

TEST_F(LayoutLayerTest, ScreensContainersAndHooksAnswerAsOwned)
{
    const struct {
        int id;
        bool dialog;
    } ids[] = {{50, false}, {51, true}, {53, true}, {55, true}, {56, false}, {58, false}};
    for (const auto& row : ids)
        EXPECT_EQ(row.dialog, LayoutLayer::IsDialogScreen(row.id)) << row.id;

    LayerTestScreen layer(16, {16});
    boost::shared_ptr<LayoutContainer> first = layer.GetContainer(16);
    boost::shared_ptr<qx::layout::Layout> layout = boost::make_shared<qx::layout::Layout>();
    // A second container for a screen already owned is ignored. The red colour and the size of 1
    // by 1 would show up if it replaced the first.
    layer.AddLayout(16, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0, 0, 1, 1,
                                                            qx::Color::RED));
    // A null container is not taken in, so 17 stays a screen the layer does not own.
    layer.AddLayout(17, boost::shared_ptr<LayoutContainer>());
    EXPECT_EQ(first, layer.GetContainer(16));
    EXPECT_FALSE(layer.ContainsScreen(17));
    EXPECT_FALSE(layer.GetLayout(17));
    EXPECT_EQ(qx::Color::WHITE, layer.GetCurrentLayoutEntityColour());
    // Starting on a screen without a container is allowed: there is no layout, the colour falls
    // back to white, and nothing counts as animating or in transition.
    layer.SetInitialScreen(17);
    EXPECT_FALSE(layer.GetCurrentLayout());
    EXPECT_EQ(qx::Color::WHITE, layer.GetCurrentLayoutEntityColour());
    EXPECT_FALSE(layer.IsAnimating());
    EXPECT_FALSE(layer.IsTransitioning());

    layer.SetInitialScreen(16);
    layer.SetCurrentScreenState(kScreenActive);
    EXPECT_FALSE(layer.OnUpdate(qx::Timestep(16)));
    layer.stopsBelow = true;
    EXPECT_TRUE(layer.OnUpdate(qx::Timestep(16)));
    // stopsBelow is still true here, so the false comes from the layer being disabled and not from
    // the hook.
    layer.SetEnabled(false);
    EXPECT_FALSE(layer.OnUpdate(qx::Timestep(16)));
    layer.SetEnabled(true);
    EXPECT_FALSE(layer.OnEvent(qx::PointerPressEvent(0, 0, 0)));
    layer.consumes = true;
    EXPECT_TRUE(layer.OnEvent(qx::PointerPressEvent(0, 0, 0)));
}

}  // namespace
}  // namespace ui
}  // namespace zarn

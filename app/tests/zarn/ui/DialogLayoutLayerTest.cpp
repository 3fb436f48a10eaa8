// The dialogs: which screen a set of options opens, the buttons' actions
// and sounds, the tap-away notice, the waiting notice, holding the layers
// below, the screen under a dialog coming back (or leaving) when it
// closes, and the shared layouts outliving a dialog. Over a layout
// database of the four dialog layouts and their button layouts, built from
// the format's key tables in memory.

#include "zarn/ui/DialogLayoutLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "UISoundRig.h"
#include "qx/LayerStack.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "../LayoutDataLoad.h"
#include "ScreenTestKit.h"
#include "support/Captured.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/EventIds.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"
#include "zarn/ui/TapToContinue.h"

namespace zarn {
namespace ui {
namespace dialogtest {

using support::LayoutDatabaseBuilder;

// The tests count instances of these two names to tell which of the buttons was heard.
const std::string kPopupYes = "ui/generic/popup_yes";
const std::string kPopupNo = "ui/generic/popup_no";

// Gives the entity begun last its two corners, so it has to follow the Entity call. With the
// defaults both offsets are 0 and the second corner is anchored at 1, 1: the part spans its
// parent, whatever size a button is given. Boxes with coordinates of their own pass anchor 0.
LayoutDatabaseBuilder& Box(LayoutDatabaseBuilder& b, float x0 = 0, float y0 = 0, float x1 = 0, float y1 = 0,
                           float anchor = 1)
{
    return b.Vertex(x0, y0).Vertex(x1, y1, anchor, anchor);
}

// Places another layout by name. The box is in plain coordinates, hence the anchor of 0.
LayoutDatabaseBuilder& Sub(LayoutDatabaseBuilder& b, const char* name, const char* layout, float x0, float y0,
                           float x1, float y1)
{
    b.Entity("SUBLAYOUT", name, {{"layout", layout}});
    return Box(b, x0, y0, x1, y1, 0);
}

// The dialogs' layouts as the sample content lays them out; without the
// cancel notice's when told.
std::string MakeDialogDatabase(bool withCancelNotice)
{
    LayoutDatabaseBuilder b;
    b.Colour("COP_BLUE", 0xFF2F6FE0u);
    // The shared parts come before the dialogs that name them: two kinds of button and the panel.
    // Their pieces have no coordinates and take the size of the sublayout's box.
    b.Layout("UI_BUTTON");
    for (const char* part : {"BTN_WHITE_RING2", "BTN_WHITE_GLOW", "BTN_WHITE", "BTN_WHITE_FILL", "BTN_WHITE_RING"})
        Box(b.Entity("FILLRECT", part));
    Box(b.Entity("FILLRECT", "ICON_OK", {{"flags", 1}}));
    Box(b.Entity("FILLRECT", "ICON_OK_GREEN"));
    b.Layout("SR_BUTTON");
    for (const char* part : {"BTN_RING", "BTN_OFF", "BTN_ON"})
        Box(b.Entity("FILLRECT", part));
    Box(b.Entity("FILLRECT", "ICON_CANCEL", {{"flags", 1}}));
    b.Layout("UI_DIALOG_PANEL");
    Box(b.Entity("FILLRECT", "BACK"));
    struct Dialog {
        const char* layout;
        const char* message;
    };
    // The question keeps its text in CONFIRMATION and the three notices in NOTIFICATION; the first
    // test looks the message up by the same rule.
    for (const Dialog& d : {Dialog{"UI_NOTIFICATION", "NOTIFICATION"}, Dialog{"UI_CONFIRMATION", "CONFIRMATION"},
                            Dialog{"UI_NOTIFICATION_OK", "NOTIFICATION"},
                            Dialog{"UI_NOTIFICATION_CANCEL", "NOTIFICATION"}}) {
        // A std::string, so that the comparisons below compare characters and not pointers.
        const std::string layout = d.layout;
        if (layout == "UI_NOTIFICATION_CANCEL" && !withCancelNotice)
            continue;
        b.Layout(layout);
        Sub(b, "BG_TEXT", "UI_DIALOG_PANEL", 192, 208, 832, 560);
        Box(b.Entity("MUTABLETEXT", d.message), 288, 232, 808, 448, 0);
        // This layout serves both the tap-away notice, 51, and the waiting notice, 52. The prompt
        // starts hidden here, so a test that finds it visible knows that the dialog turned it on.
        if (layout == "UI_NOTIFICATION") {
            Box(b.Entity("FILLRECT", "BG_TAP_TO_CONTINUE", {{"isVisible", 0}}), 208, 472, 816, 544, 0);
            Box(b.Entity("FILLRECT", "TAP_TO_CONTINUE", {{"flags", 1}, {"isVisible", 0}}), 208, 472, 816, 544, 0);
        } else if (layout == "UI_CONFIRMATION") {
            // Apart by a wide gap: the centres, where Tap puts the finger, are 288, 504 for cancel
            // and 688, 504 for OK.
            Sub(b, "BTN_CANCEL", "SR_BUTTON", 256, 472, 320, 536);
            Sub(b, "BTN_OK_GREEN", "UI_BUTTON", 584, 464, 792, 544);
        } else if (layout == "UI_NOTIFICATION_OK") {
            Sub(b, "BTN_OK", "UI_BUTTON", 408, 464, 616, 544);
        } else {
            // Only the cancel notice is left for this branch; a fifth dialog in the list would
            // land here too.
            Sub(b, "BTN_CANCEL", "SR_BUTTON", 480, 472, 544, 536);
        }
    }
    return b.Build();
}

// Builds the database in memory, mounts it, loads it and unmounts it again. Returns false without
// a factory or when loading fails, so callers assert on it.
bool LoadDialogLayouts(bool withCancelNotice = true)
{
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    if (!factory)
        return false;
    const qx::String place = L"/dialog_test";
    const auto files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
    files->AddFile(L"/layouts.xml.sb", MakeDialogDatabase(withCancelNotice));
    qx::VFS::GetVFS()->Mount(files, L"/", place, qx::VFS::ReadOnly);
    // The result is kept so that the mount is removed whether loading worked or not. Nothing is
    // left at this place for the next call, which mounts there again.
    const bool loaded = zarntest::LoadLayoutData(place + L"/layouts.xml.sb");
    qx::VFS::GetVFS()->Unmount(place);
    return loaded;
}

// The screen a dialog opens over: one plain layout, its updates counted.
class ScreenBelow : public LayoutLayer {
public:
    ScreenBelow() : LayoutLayer(16)
    {
        // The layout has an id and no entities: the screen only needs something to be current.
        const boost::shared_ptr<qx::layout::Layout> layout = boost::make_shared<qx::layout::Layout>();
        layout->SetId(L"BELOW");
        AddLayout(16, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0, 0, 1024,
                                                          768, qx::Color::WHITE));
    }
    bool OnLayoutUpdate(const qx::Timestep&) override
    {
        // Counts the updates that reach the screen, also while it is off under a dialog; the
        // holding test depends on that.
        ++updates;
        return false;
    }
    // Counts completed removals, which tells a removal that is only pending from one carried out.
    void OnRemovedTransition() override { ++removals; }

    int updates = 0;
    int removals = 0;
};

// What the options' callbacks were asked to do.
struct Calls {
    int confirms = 0;
    int declines = 0;
    int updates = 0;
    // The answer of the update callback. A test sets it while the dialog is up, and the next
    // update closes the dialog.
    bool finished = false;
};

// Most tests go through the stack: ShowBelow puts a screen on it, Open has that screen ask for a
// dialog, and Run, RunUntil and Tap work on both as the game would. Tests of the choice of screen
// and of shared layouts call the factory directly and leave the stack empty.
class DialogLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        // Clears a creator that an earlier test may have set. CreateDialog builds the dialogs
        // without one.
        m_Factory->SetDialogCreator(LayoutLayerFactory::DialogCreator());
        ASSERT_TRUE(LoadDialogLayouts());
        m_Events.reset(new zarntest::RecordingUIListener);
        m_Stack = boost::make_shared<qx::LayerStack>();
    }
    void TearDown() override
    {
        // The layers go first, while the event recorder and the factory are still there for them.
        m_Stack.reset();
        m_Events.reset();
        m_Factory->ClearEventListeners();
    }

    // Options with the callbacks asked for, each counting into m_Calls.
    boost::shared_ptr<DialogOptions> Options(bool confirm, bool decline, bool update, bool okButton = false,
                                             bool holdsUpdates = false)
    {
        // Callbacks not asked for stay empty, and it is their presence that picks the dialog, not
        // a kind passed in. An options object is therefore described fully by which of them are
        // set and by okButton.
        const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(L"Quit?", holdsUpdates);
        // Points at the fixture's counters, so resetting m_Calls between rows reaches the
        // callbacks of options made earlier as well.
        Calls* calls = &m_Calls;
        if (confirm)
            options->confirmCallback = [calls] { ++calls->confirms; };
        if (decline)
            options->declineCallback = [calls] { ++calls->declines; };
        if (update)
            options->updateCallback = [calls](const qx::Timestep&) {
                ++calls->updates;
                return calls->finished;
            };
        options->okButton = okButton;
        return options;
    }
    // The screen below, active on the stack.
    boost::shared_ptr<ScreenBelow> ShowBelow()
    {
        const boost::shared_ptr<ScreenBelow> below = boost::make_shared<ScreenBelow>();
        below->OnConstruction();
        m_Stack->Push(below);
        // Enough for the way in of a screen with an empty layout, as the check below confirms. A
        // failure there is recorded and the screen still returned, since an ASSERT can't be used
        // in a function that returns a value.
        Run(100);
        EXPECT_EQ(kScreenActive, below->GetCurrentScreenState());
        return below;
    }
    // As the screen asks for it: the screen goes out, the dialog is pushed
    // over it and comes in (left transitioning in unless active).
    boost::shared_ptr<DialogLayoutLayer> Open(ScreenBelow& below, const boost::shared_ptr<DialogOptions>& options,
                                              bool active = true)
    {
        below.TransitionToDialog(options);
        // The dialog isn't pushed at once: the screen below goes out first. Frames run until a
        // dialog is on top, at most 600.
        for (int frame = 0; frame < 600 && !Top(); ++frame)
            m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        const boost::shared_ptr<DialogLayoutLayer> dialog = Top();
        EXPECT_TRUE(dialog);
        // EXPECT doesn't stop the function, so a missing dialog is null here and is returned as
        // such; the callers assert on it.
        if (dialog && active)
            RunUntil(*dialog, kScreenActive);
        return dialog;
    }
    boost::shared_ptr<DialogLayoutLayer> Top() const
    {
        // back() on an empty list is undefined, hence the check. A top layer that is a plain
        // screen gives null through the cast, and Open waits for that to change.
        return m_Stack->GetLayers().empty()
                   ? boost::shared_ptr<DialogLayoutLayer>()
                   : boost::dynamic_pointer_cast<DialogLayoutLayer>(m_Stack->GetLayers().back());
    }
    void Run(int ms)
    {
        // Rounds up to whole frames, so slightly more than the time asked for may pass.
        for (int t = 0; t < ms; t += zarntest::kScreenFrameMilliseconds)
            m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    }
    // Frames through the stack until the layer is in the state.
    bool RunUntil(const LayoutLayer& layer, int32_t state, int maxFrames = 600)
    {
        for (int frame = 0; frame < maxFrames; ++frame) {
            // Looked at before each frame: a layer already in the state costs no frame, and the
            // stack stops on the very frame that reaches it.
            if (layer.GetCurrentScreenState() == state)
                return true;
            m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
        }
        // The last of the frames may have brought the state, and the loop didn't look again after
        // it.
        return layer.GetCurrentScreenState() == state;
    }
    // A finger on the entity of the dialog's layout, through the stack.
    bool Tap(const LayoutLayer& dialog, const wchar_t* entity)
    {
        // Finds the centre of the entity within the container's size and sends a press and a
        // release there through the stack. True means only that the entity was found, not that
        // anything took the tap: during the way in it returns true and nothing happens.
        const boost::shared_ptr<LayoutContainer> container = dialog.GetCurrentContainer();
        float x = 0.0f, y = 0.0f;
        if (!container || !FindEntityCentre(*container->GetLayout(), entity,
                                            qx::BaseRectangle<float>(0.0f, 0.0f, static_cast<float>(container->GetWidth()),
                                                                     static_cast<float>(container->GetHeight())),
                                            x, y))
            return false;
        m_Stack->OnEvent(qx::PointerPressEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
        m_Stack->OnEvent(qx::PointerReleaseEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
        return true;
    }
    // Counts the posts of one event since the fixture was set up, so it adds up over the rows of a
    // table.
    int Posted(int32_t id) const { return static_cast<int>(m_Events->TextsOf(id).size()); }

    zarntest::UISoundRig m_Sounds;
    LayoutLayerFactory* m_Factory = nullptr;
    std::unique_ptr<zarntest::RecordingUIListener> m_Events;
    boost::shared_ptr<qx::LayerStack> m_Stack;
    // Callbacks hold its address. TearDown drops the stack, and with it the layers on it, before
    // this member goes.
    Calls m_Calls;
};

TEST_F(DialogLayoutLayerTest, TheCallbacksSetChooseTheDialogScreenAndItsLayout)
{
    // Confirm and decline together make the question, whatever else is set. okButton matters only
    // for confirm alone, where it chooses 54 over 51. Decline alone gives 55, and an update alone
    // 52 even with okButton set. With no callback there is no screen, -1.
    const struct {
        bool confirm, decline, update, okButton;
        int screen;
        const wchar_t* layout;
    } rows[] = {
        {true, true, false, false, 53, L"UI_CONFIRMATION"},
        {true, true, true, true, 53, L"UI_CONFIRMATION"},
        {true, false, false, true, 54, L"UI_NOTIFICATION_OK"},
        {true, false, true, false, 51, L"UI_NOTIFICATION"},
        {false, true, false, true, 55, L"UI_NOTIFICATION_CANCEL"},
        {false, false, true, true, 52, L"UI_NOTIFICATION"},
        {false, false, false, true, -1, nullptr},
    };
    for (const auto& row : rows) {
        const boost::shared_ptr<DialogOptions> options = Options(row.confirm, row.decline, row.update, row.okButton);
        EXPECT_EQ(row.screen, options->GetLayoutScreen()) << row.screen;
        const boost::shared_ptr<LayoutLayer> dialog = m_Factory->CreateDialog(options);
        // The last row builds nothing, which is why the seven rows give six opened events.
        if (!row.layout) {
            EXPECT_FALSE(dialog);
            continue;
        }
        ASSERT_TRUE(dialog) << row.screen;
        EXPECT_EQ(row.screen, dialog->GetCurrentScreen());
        ASSERT_TRUE(dialog->GetCurrentLayout());
        EXPECT_EQ(qx::String(row.layout), dialog->GetCurrentLayout()->GetId());
        // A new dialog starts by coming in, although it was never put on a stack; the opened event
        // is posted at this point too, not when it is pushed.
        EXPECT_EQ(kScreenTransitioningIn, dialog->GetCurrentScreenState());
        // Its message in the screen's text entity.
        const wchar_t* message = row.screen == 53 ? L"CONFIRMATION" : L"NOTIFICATION";
        ASSERT_TRUE(dialog->GetCurrentLayout()->GetTextEntity(message));
        EXPECT_EQ(qx::String(L"Quit?"), dialog->GetCurrentLayout()->GetTextEntity(message)->GetString());
    }
    // Every dialog built said so; dialogs are never recorded as screens.
    EXPECT_EQ(6, Posted(kDialogOpenedEventId));
    EXPECT_EQ(0, m_Factory->GetCurrentScreenOnStack());
}

TEST_F(DialogLayoutLayerTest, OptionsWithoutAnActionOrALayoutGiveNoDialogAndALogLine)
{
    // No callback at all gives screen -1, so the factory has nothing to build.
    const boost::shared_ptr<DialogOptions> none = Options(false, false, false);
    // Without callbacks the options do nothing when used.
    none->Confirm();
    none->Decline();
    EXPECT_FALSE(none->Update(qx::Timestep(10)));
    const std::string noScreen =
        qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(m_Factory->CreateDialog(none)); });
    // Looks for one word and not for the whole line, so the wording of the log can change.
    EXPECT_NE(std::string::npos, noScreen.find("dialog")) << noScreen;
    EXPECT_FALSE(m_Factory->CreateDialog(boost::shared_ptr<DialogOptions>()));
    // Neither the options without an action nor the null ones may announce a dialog that doesn't
    // exist.
    EXPECT_EQ(0, Posted(kDialogOpenedEventId));
}

// Outside the fixture, whose SetUp loads the full set of layouts and would make the missing one
// available.
TEST(DialogLayoutLayerLayoutTest, ADialogWhoseLayoutIsMissingIsNotBuilt)
{
    zarntest::UISoundRig sounds;
    // Relies on the load taking the place of any layouts an earlier test loaded in the same
    // process.
    ASSERT_TRUE(LoadDialogLayouts(false));
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(L"Cancelled", false);
    // Decline alone asks for 55, the one screen whose layout was left out.
    options->declineCallback = [] {};
    const std::string log = qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(factory->CreateDialog(options)); });
    EXPECT_NE(std::string::npos, log.find("UI_NOTIFICATION_CANCEL")) << log;
}

// The question: cancel declines only, with its sound; the dialog leaves,
// says so, and the screen under it comes back in.
TEST_F(DialogLayoutLayerTest, CancelOnTheQuestionDeclinesOnlyAndTheScreenBelowComesBack)
{
    const boost::shared_ptr<ScreenBelow> below = ShowBelow();
    const boost::shared_ptr<DialogLayoutLayer> dialog = Open(*below, Options(true, true, false));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(53, dialog->GetCurrentScreen());
    // The screen stays on the stack under the dialog, in the off state.
    EXPECT_EQ(kScreenOff, below->GetCurrentScreenState());
    ASSERT_TRUE(Tap(*dialog, L"BTN_CANCEL"));
    // The sound comes with the tap, the action only after the press animation, so the two are
    // checked on either side of the run below.
    EXPECT_EQ(1, m_Sounds.Instances(kPopupNo));
    // The action waits for the press animation.
    EXPECT_EQ(0, m_Calls.declines);
    Run(600);
    EXPECT_EQ(1, m_Calls.declines);
    EXPECT_EQ(0, m_Calls.confirms);
    // Coming back is the screen's own transition in, begun once the dialog has left; no call from
    // the test starts it.
    ASSERT_TRUE(RunUntil(*below, kScreenActive));
    EXPECT_EQ(1, Posted(kDialogClosedEventId));
    EXPECT_FALSE(m_Stack->Contains(dialog));
    ASSERT_EQ(1u, m_Stack->GetLayers().size());
    EXPECT_EQ(0, m_Sounds.Instances(kPopupYes));
    EXPECT_EQ(1, m_Sounds.Instances(kPopupNo));
    // The screen below is still the one on record: opening and closing the dialog left no trace
    // there.
    EXPECT_EQ(16, m_Factory->GetCurrentScreenOnStack());
}

TEST_F(DialogLayoutLayerTest, TheOKButtonsConfirmWithThePopupYesSound)
{
    // The two OK buttons belong to different layouts and have different names, yet must lead to
    // the same action and sound.
    const struct {
        bool decline, okButton;
        int screen;
        const wchar_t* button;
    } rows[] = {
        {true, false, 53, L"BTN_OK_GREEN"},
        {false, true, 54, L"BTN_OK"},
    };
    for (const auto& row : rows) {
        m_Calls = Calls();
        // The sound rig lives through both rows, so each row compares with what was heard before
        // it and expects one more.
        const int heard = m_Sounds.Instances(kPopupYes);
        const boost::shared_ptr<ScreenBelow> below = ShowBelow();
        const boost::shared_ptr<DialogLayoutLayer> dialog = Open(*below, Options(true, row.decline, false, row.okButton));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(row.screen, dialog->GetCurrentScreen());
        ASSERT_TRUE(Tap(*dialog, row.button));
        EXPECT_EQ(heard + 1, m_Sounds.Instances(kPopupYes)) << row.screen;
        ASSERT_TRUE(RunUntil(*below, kScreenActive));
        EXPECT_EQ(1, m_Calls.confirms) << row.screen;
        EXPECT_EQ(0, m_Calls.declines);
        // Leaves the stack empty, as the next row pushes a screen of its own.
        m_Stack->Remove(below);
    }
    EXPECT_EQ(0, m_Sounds.Instances(kPopupNo));
}

TEST_F(DialogLayoutLayerTest, ATapWhileTheDialogComesInIsIgnored)
{
    const boost::shared_ptr<ScreenBelow> below = ShowBelow();
    // The last argument leaves the dialog on its way in, on the frame that brought it to the top.
    const boost::shared_ptr<DialogLayoutLayer> dialog = Open(*below, Options(true, true, false), false);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(kScreenTransitioningIn, dialog->GetCurrentScreenState());
    ASSERT_TRUE(Tap(*dialog, L"BTN_OK_GREEN"));
    // The handlers refuse by themselves as well, not only the buttons that lead to them.
    EXPECT_FALSE(dialog->OnConfirmPressed());
    EXPECT_FALSE(dialog->OnDeclinePressed());
    ASSERT_TRUE(RunUntil(*dialog, kScreenActive));
    // Long past the press animation, so an action that had merely been put off would have run by
    // now.
    Run(1000);
    EXPECT_EQ(0, m_Calls.confirms + m_Calls.declines);
    // An ignored tap is silent too: the sound must not suggest that it was taken.
    EXPECT_EQ(0, m_Sounds.AllInstances());
    EXPECT_TRUE(m_Stack->Contains(dialog));
    // Once in, the same tap is taken.
    ASSERT_TRUE(Tap(*dialog, L"BTN_OK_GREEN"));
    ASSERT_TRUE(RunUntil(*below, kScreenActive));
    EXPECT_EQ(1, m_Calls.confirms);
}

// The tap-away notice: its prompt shows, a release anywhere confirms, once.
TEST_F(DialogLayoutLayerTest, AReleaseAnywhereConfirmsTheNoticeOnce)
{
    const boost::shared_ptr<ScreenBelow> below = ShowBelow();
    const boost::shared_ptr<DialogLayoutLayer> dialog = Open(*below, Options(true, false, false));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(51, dialog->GetCurrentScreen());
    ASSERT_TRUE(dialog->GetTapToContinue());
    const boost::shared_ptr<qx::layout::Layout> layout = dialog->GetCurrentLayout();
    // Both were loaded hidden, so it was the dialog that showed them.
    EXPECT_TRUE(layout->GetEntity(L"TAP_TO_CONTINUE")->visible);
    EXPECT_TRUE(layout->GetEntity(L"BG_TAP_TO_CONTINUE")->visible);
    // A press alone is no tap; the dialog still takes it from the layers
    // below.
    EXPECT_TRUE(m_Stack->OnEvent(qx::PointerPressEvent(10, 700, 0)));
    EXPECT_EQ(0, m_Calls.confirms);
    // The point is well outside the panel, which covers 192..832 by 208..560: the notice has no
    // button to hit.
    m_Stack->OnEvent(qx::PointerReleaseEvent(10, 700, 0));
    // Confirmed within the event, with no press animation to wait for as on the buttons.
    EXPECT_EQ(1, m_Calls.confirms);
    // The dialog is already leaving, so a second release elsewhere must not confirm again.
    m_Stack->OnEvent(qx::PointerReleaseEvent(900, 40, 0));
    ASSERT_TRUE(RunUntil(*below, kScreenActive));
    EXPECT_EQ(1, m_Calls.confirms);
    EXPECT_EQ(1, Posted(kDialogClosedEventId));
}

// The waiting notice hides the prompt and closes when its update says so;
// the question closes the same way without running either action.
TEST_F(DialogLayoutLayerTest, ADialogClosesWhenItsUpdateCallbackAnswersTrue)
{
    const struct {
        bool confirm, decline;
        int screen;
    } rows[] = {{false, false, 52}, {true, true, 53}};
    for (const auto& row : rows) {
        m_Calls = Calls();
        const boost::shared_ptr<ScreenBelow> below = ShowBelow();
        const boost::shared_ptr<DialogLayoutLayer> dialog = Open(*below, Options(row.confirm, row.decline, true));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(row.screen, dialog->GetCurrentScreen());
        // Only the notice's layout has these two entities; on the question's layout the lookups
        // would find nothing.
        if (row.screen == 52) {
            EXPECT_FALSE(dialog->GetTapToContinue());
            EXPECT_FALSE(dialog->GetCurrentLayout()->GetEntity(L"TAP_TO_CONTINUE")->visible);
            EXPECT_FALSE(dialog->GetCurrentLayout()->GetEntity(L"BG_TAP_TO_CONTINUE")->visible);
        }
        // About 118 frames of 17 ms, comfortably over the 100 updates asked for; while the
        // callback answers false the dialog must stay.
        Run(2000);
        EXPECT_GT(m_Calls.updates, 100) << "asked every frame while up";
        EXPECT_EQ(kScreenActive, dialog->GetCurrentScreenState());
        m_Calls.finished = true;
        // Just long enough for the next update to ask the callback and act on the answer, and too
        // short for the way out to end, so the state can still be seen.
        Run(20);
        EXPECT_EQ(kScreenTransitioningOut, dialog->GetCurrentScreenState());
        ASSERT_TRUE(RunUntil(*below, kScreenActive));
        EXPECT_FALSE(m_Stack->Contains(dialog));
        // Closing through the update is not an answer: neither action may run, even on the
        // question, where both are set.
        EXPECT_EQ(0, m_Calls.confirms + m_Calls.declines);
        m_Stack->Remove(below);
    }
}

TEST_F(DialogLayoutLayerTest, HoldingUpdatesKeepsTheLayersBelowStill)
{
    for (const bool holds : {true, false}) {
        const boost::shared_ptr<ScreenBelow> below = ShowBelow();
        // Left on its way in, so the count below also covers the transition and not just the
        // active dialog.
        const boost::shared_ptr<DialogLayoutLayer> dialog =
            Open(*below, Options(true, false, false, false, holds), false);
        ASSERT_TRUE(dialog);
        const int before = below->updates;
        Run(1000);
        // 59 is the number of frames in Run(1000) rounded up: 58 frames of 17 ms make 986, still
        // short of 1000. Without holding, each frame updates the screen once even though it is
        // off; with holding, none does.
        EXPECT_EQ(holds ? 0 : 59, below->updates - before) << holds;
        // Both are taken off by hand, with no transition, so the second pass starts on an empty
        // stack.
        m_Stack->Remove(dialog);
        m_Stack->Remove(below);
    }
}

// A screen asked to leave while a dialog covers it leaves once the dialog
// has closed, not before.
TEST_F(DialogLayoutLayerTest, TransitionAndRemoveUnderADialogCompletesWhenTheDialogCloses)
{
    const boost::shared_ptr<ScreenBelow> below = ShowBelow();
    const boost::shared_ptr<DialogOptions> options = Options(true, true, false);
    // The question's OK leaves the screen under it, as a quit question does.
    ScreenBelow* screen = below.get();
    // A plain pointer, so the callback doesn't own the screen. The local shared pointer keeps it
    // alive to the end of the test, also after the stack has let it go.
    options->confirmCallback = [screen] { screen->TransitionAndRemove(); };
    const boost::shared_ptr<DialogLayoutLayer> dialog = Open(*below, options);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(Tap(*dialog, L"BTN_OK_GREEN"));
    // Past the press animation, in frames.
    Run(600);
    // Asked while off: recorded, not carried out.
    EXPECT_EQ(kTransitionAndRemove, below->GetPendingTransition());
    // The request came from the dialog's own action, so the screen is still covered at this moment
    // and has to stay until the dialog is gone.
    EXPECT_TRUE(m_Stack->Contains(below));
    EXPECT_EQ(0, below->removals);
    ASSERT_TRUE(m_Stack->Contains(dialog));
    // Steps frame by frame while the dialog is leaving and checks each time that the screen has
    // not gone before it.
    for (int frame = 0; frame < 600 && m_Stack->Contains(dialog); ++frame) {
        EXPECT_TRUE(m_Stack->Contains(below));
        m_Stack->OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    }
    EXPECT_FALSE(m_Stack->Contains(dialog));
    EXPECT_FALSE(m_Stack->Contains(below));
    // Carried out once: the request made while off and the dialog's closing must not each remove
    // the screen.
    EXPECT_EQ(1, below->removals);
    EXPECT_TRUE(m_Stack->GetLayers().empty());
}

// Layouts are the database's and outlive the dialogs on them: a tap on a
// gone dialog's layout calls nothing, and a dialog on the same layout
// keeps its own buttons when an older one goes.
TEST_F(DialogLayoutLayerTest, ATapOnTheLayoutOfAGoneDialogCallsNothing)
{
    // The size of the dialogs' containers, so TapEntity works out the same centres on the bare
    // layout as a dialog would.
    const qx::BaseRectangle<float> area(0.0f, 0.0f, 1024.0f, 768.0f);
    boost::shared_ptr<LayoutLayer> first = m_Factory->CreateDialog(Options(true, true, false));
    ASSERT_TRUE(first);
    const boost::shared_ptr<qx::layout::Layout> layout = first->GetCurrentLayout();
    ASSERT_TRUE(zarntest::WaitForScreenState(*first, kScreenActive));
    boost::shared_ptr<LayoutLayer> second = m_Factory->CreateDialog(Options(true, true, false));
    ASSERT_TRUE(second);
    // The same object and not an equal one: both dialogs put their buttons on it, the later one
    // last.
    ASSERT_EQ(layout, second->GetCurrentLayout());
    ASSERT_TRUE(zarntest::WaitForScreenState(*second, kScreenActive));
    // Goes while the second is active. Its clean-up may take back only its own handlers, or the
    // second dialog would be left with dead buttons.
    first.reset();
    // The second's button still answers through the shared layout.
    EXPECT_TRUE(zarntest::TapEntity(*layout, area, L"BTN_CANCEL"));
    EXPECT_EQ(1, m_Sounds.Instances(kPopupNo));
    zarntest::WaitForScreenState(*second, kScreenTransitioningOut, 0, 40);
    // Both dialogs' options count into m_Calls, so exactly one decline shows that the first one's
    // callback did not run as well.
    EXPECT_EQ(1, m_Calls.declines);
    second.reset();
    // Nothing is left to call.
    EXPECT_FALSE(zarntest::TapEntity(*layout, area, L"BTN_OK_GREEN"));
    // With both dialogs gone the layout lives on without handlers: the entities are still there,
    // but no one takes the tap, and TapEntity says so with false.
    EXPECT_FALSE(zarntest::TapEntity(*layout, area, L"BTN_CANCEL"));
    EXPECT_EQ(0, m_Calls.confirms);
    // The counts stand where the second dialog's tap left them, and no further sound was started.
    EXPECT_EQ(1, m_Calls.declines);
    EXPECT_EQ(1, m_Sounds.Instances(kPopupNo));
}

}  // namespace dialogtest
}  // namespace ui
}  // namespace zarn

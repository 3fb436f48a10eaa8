/*
 * Drives PopupTipLayoutLayer through a layer stack and the shared tip manager, checking how tips
 * are shown, timed, dismissed and recorded. Raising a tip queues it with the manager, which calls
 * the fixture's opener; the opener builds the screen through the factory and pushes it above a
 * layer that counts what reaches it. The tests then advance time, mostly in 17 ms frames, send
 * pointer events through the stack, and read back text, state, dim and saved keys. The manager,
 * text table and factory outlive a test, so the fixture must hand them back idle and without its
 * callbacks.
 */
#include "zarn/ui/PopupTipLayoutLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/LayerStack.h"
#include "qx/PointerEvent.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "qx/serialization/Database.h"
#include "qx/SpriteGraphics.h"
#include "support/GLRendererTarget.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SpriteLayerDrawing.h"
#include "support/StringTableBuilder.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/tips/PopUpTip.h"
#include "zarn/tips/PopUpTipManager.h"
#include "zarn/ui/ScreenIds.h"
#include "ScreenTestKit.h"

namespace zarn {
namespace ui {
namespace popuptiptest {

using support::LayoutDatabaseBuilder;

// Without the backing, the tip layout holds nothing but its CONFIRMATION text box. The panel
// layout stays in the database but is no longer referenced.
std::string TipDatabase(bool withBacking)
{
    LayoutDatabaseBuilder b;
    b.Colour("COP_BLUE", 0xFF2F6FE0u);
    b.Layout("UI_DIALOG_PANEL");
    b.Entity("FILLRECT", "BACK").Vertex(0, 0).Vertex(0, 0, 1, 1);
    b.Layout("UI_NOTIFICATION_FIRSTPLAY");
    if (withBacking)
        b.Entity("SUBLAYOUT", "BG_TEXT", {{"layout", "UI_DIALOG_PANEL"}}).Vertex(192, 208).Vertex(832, 560);
    b.Entity("MUTABLETEXT", "CONFIRMATION").Vertex(288, 232).Vertex(808, 448);
    return b.Build();
}

// A layer under the tip screen that counts its updates and events.
class Below : public qx::Layer {
public:
    Below() : qx::Layer("below") {}
    // Pointer events only: the stack tells its layers of its own changes.
    bool OnEvent(const qx::Event& event) override
    {
        const int32_t id = event.GetEventId();
        if (id == qx::kPointerPressEventId || id == qx::kPointerMoveEventId || id == qx::kPointerReleaseEventId)
            ++events;
        // Because this layer answers false, a true result from the stack must come from the tip
        // screen above it.
        return false;
    }
    bool OnUpdate(const qx::Timestep&) override
    {
        ++updates;
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
    int events = 0;
    int updates = 0;
};

class PopupTipLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        // Replaces the layouts just loaded with the small tip database. This has to happen before
        // a tip is raised, since raising one builds the screen.
        Load(true);
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder()
                                                     .Pair("UI_DUELNET_WELCOME_1", "Welcome")
                                                     .Pair("UI_DUELNET_WELCOME_2", "Compare times")
                                                     .Pair("TUTORIAL_CAR SELECT_COP", "Pick a car")
                                                     .Pair("TUTORIAL_CAR SELECT_FREEVIEW_ALT", "Look round it")
                                                     .Pair("TUTORIAL_QUICKRACE", "One race")
                                                     .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
        debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
        // Fixed tuning values that the expectations repeat: 4.6 s is the stay of a tip without its
        // own time, and 128 is the level the dim must reach.
        tweaks->m_PopupTipsDisplayTime = 4.6f;
        tweaks->m_PopupTipsScreenDimAlpha = 128.0f;
        // Comes after the factory reset, so that the opener below can create the tip screen by its
        // id.
        PopupTipLayoutLayer::Register();
        m_Stack = boost::make_shared<qx::LayerStack>();
        m_Below = boost::make_shared<Below>();
        m_Stack->Push(m_Below);
        m_Progression.reset(new gamedata::ProgressionManager(nullptr, &m_Save));
        tips::PopUpTipManager* manager = tips::PopUpTipManager::GetInstance();
        ASSERT_TRUE(manager);
        // The manager outlives the test: it starts idle.
        ASSERT_EQ(manager->GetCurrentTip(), nullptr);
        // Both callbacks capture this fixture, so TearDown has to replace them before the fixture
        // is destroyed.
        manager->SetProgressionSource([this] { return m_Progression.get(); });
        manager->SetScreenOpener([this] {
            const boost::shared_ptr<LayoutLayer> screen = m_Factory->CreateLayoutLayer(kPopupTipScreen);
            if (!screen)
                return false;
            // Counts screens that were really created and pushed. Tests compare it with 1 to prove
            // that later tips reuse the open screen.
            ++m_Opened;
            m_Stack->Push(screen);
            return true;
        });
    }
    void TearDown() override
    {
        // Whatever is left up is dismissed, so the next test starts idle.
        tips::PopUpTipManager* manager = tips::PopUpTipManager::GetInstance();
        // Dismissing one tip can bring up the next in the queue, hence the loop. The limit of 20
        // keeps a manager that never becomes idle from hanging the run.
        for (int k = 0; k < 20 && manager->GetCurrentTip(); ++k)
            manager->OnCurrentTipDismissed();
        manager->SetScreenOpener(tips::PopUpTipManager::ScreenOpener());
        manager->SetProgressionSource(tips::PopUpTipManager::ProgressionSource());
        m_Stack.reset();
        // An empty creator replaces the registered one, undoing the Register call of SetUp.
        m_Factory->RegisterLayoutLayerCreator(kPopupTipScreen, LayoutLayerFactory::LayoutLayerCreator());
        m_Factory->ClearEventListeners();
        // The text manager is shared as well, so an empty table is loaded over the test's strings.
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
    }
    void Load(bool withBacking)
    {
        m_Files.Files().AddFile(L"/layouts.sb", TipDatabase(withBacking));
        ASSERT_TRUE(qx::layout::LayoutData::GetInstance()->Load(L"/layouts.sb", L"/fonts"));
    }
    // Queues the tip in the given row as the game would: it must first agree that it is due. A
    // failed assertion returns from this helper alone, so the calling test carries on.
    void Raise(int row)
    {
        tips::PopUpTip* tip = tips::PopUpTipManager::GetInstance()->GetTip(row);
        ASSERT_TRUE(tip);
        ASSERT_TRUE(tip->ShouldCheck()) << row;
        tip->Enqueue();
    }
    // Looks the screen up by type on each call. An empty pointer means it is no longer on the
    // stack, which the tests use as the sign that it has closed.
    boost::shared_ptr<PopupTipLayoutLayer> Screen() const
    {
        for (const auto& layer : m_Stack->GetLayers())
            if (auto screen = boost::dynamic_pointer_cast<PopupTipLayoutLayer>(layer))
                return screen;
        return boost::shared_ptr<PopupTipLayoutLayer>();
    }
    static std::string Shown(const PopupTipLayoutLayer& screen)
    {
        const boost::shared_ptr<qx::layout::Layout> layout = screen.GetCurrentLayout();
        const boost::shared_ptr<qx::layout::AbstractText> text =
            layout ? layout->GetTextEntity(L"CONFIRMATION") : boost::shared_ptr<qx::layout::AbstractText>();
        // The marker keeps a missing layout or text box distinguishable from a text that is
        // present but empty.
        return text ? qx::StringToStdString(text->GetString()) : "(none)";
    }
    // Frames through the stack until the screen is active again (or gone).
    bool WaitActive(int maxFrames = 200)
    {
        for (int k = 0; k < maxFrames; ++k) {
            const boost::shared_ptr<PopupTipLayoutLayer> screen = Screen();
            if (!screen)
                return false;
            // The state is tested before the frame is run, so a screen that is already active
            // costs no time. The default limit of 200 frames amounts to 3.4 s.
            if (screen->GetCurrentScreenState() == kScreenActive)
                return true;
            m_Stack->OnUpdate(qx::Timestep(17));
        }
        return false;
    }
    // A release alone is enough to dismiss an active tip; no press is sent before it.
    void Tap() { m_Stack->OnEvent(qx::PointerReleaseEvent(500, 400, 0)); }
    bool Saved(const char* key) { return m_Progression->HasTipBeenDisplayed(qx::StringFromStdString(key)); }

    LayoutLayerFactory* m_Factory = nullptr;
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    boost::shared_ptr<qx::LayerStack> m_Stack;
    boost::shared_ptr<Below> m_Below;
    qx::serialization::Database m_Save;
    // Holds a pointer to m_Save. Being declared after it, the manager is destroyed first.
    std::unique_ptr<gamedata::ProgressionManager> m_Progression;
    int m_Opened = 0;
};

TEST_F(PopupTipLayoutLayerTest, AChainIsShownOnOneScreenWhoseDimRisesOnceAndFallsOnce)
{
    // Row 104 starts a chain of two tips, which the loop below walks through with one tap each.
    Raise(104);
    ASSERT_TRUE(Screen());
    EXPECT_EQ(m_Opened, 1);
    // Not recorded on the screen stack.
    EXPECT_EQ(m_Factory->GetCurrentScreenOnStack(), 0);
    std::vector<std::string> texts;
    std::vector<float> dims;
    for (int tip = 0; tip < 2; ++tip) {
        ASSERT_TRUE(WaitActive());
        texts.push_back(Shown(*Screen()));
        // The frame that made it active has run its clock.
        EXPECT_NEAR(Screen()->GetTimeRemaining(), 10.0f - 0.017f, 1e-4f);
        // Checked in both passes. In the second one the first tip has already been dismissed, so
        // this shows that its key is not saved until the chain goes on to its end.
        EXPECT_FALSE(Saved("UI_DUELNET_WELCOME_1"));
        Tap();
    }
    // Samples the dim after the last tap, for as long as the screen exists. The final sample must
    // be 0, so the screen may not leave while still darkened.
    for (int k = 0; k < 200 && Screen(); ++k) {
        m_Stack->OnUpdate(qx::Timestep(17));
        if (Screen())
            dims.push_back(Screen()->GetDimAlpha().GetValue());
    }
    EXPECT_FALSE(Screen()) << "the screen leaves the stack";
    EXPECT_EQ(texts, (std::vector<std::string>{"Welcome", "Compare times"}));
    EXPECT_TRUE(Saved("UI_DUELNET_WELCOME_1"));
    EXPECT_TRUE(Saved("UI_DUELNET_WELCOME_2"));
    EXPECT_EQ(m_Opened, 1);
    ASSERT_FALSE(dims.empty());
    EXPECT_FLOAT_EQ(dims.back(), 0.0f);
}

TEST_F(PopupTipLayoutLayerTest, TheDimReachesItsLevelOnceForAChain)
{
    Raise(104);
    std::vector<float> dims;
    for (int k = 0; k < 2000 && Screen(); ++k) {
        const boost::shared_ptr<PopupTipLayoutLayer> screen = Screen();
        dims.push_back(screen->GetDimAlpha().GetValue());
        if (screen->GetCurrentScreenState() == kScreenActive)
            Tap();
        // The dim is sampled before the update, so the first entry is its value at opening, and a
        // tap is sent whenever a tip is found active.
        m_Stack->OnUpdate(qx::Timestep(17));
    }
    ASSERT_FALSE(Screen());
    // Counts arrivals at exactly 128, not frames spent there. If the dim dipped between the two
    // tips, it would arrive a second time and the count would be 2.
    int reached = 0;
    for (size_t k = 1; k < dims.size(); ++k)
        if (dims[k] == 128.0f && dims[k - 1] != 128.0f)
            ++reached;
    EXPECT_EQ(reached, 1);
    EXPECT_FLOAT_EQ(dims.front(), 0.0f);
    for (float d : dims) {
        EXPECT_GE(d, 0.0f);
        EXPECT_LE(d, 128.0f);
    }
}

TEST_F(PopupTipLayoutLayerTest, EachTipStaysItsOwnTimeOrTheDefault)
{
    const struct {
        int row;
        // The expected stay. Row 48 takes the 4.6 s default set in SetUp; the other three rows
        // have times of their own.
        float seconds;
    } cases[] = {{48, 4.6f}, {98, 6.0f}, {54, 5.5f}, {106, 10.0f}};
    for (const auto& e : cases) {
        Raise(e.row);
        ASSERT_TRUE(WaitActive()) << e.row;
        EXPECT_NEAR(Screen()->GetTimeRemaining(), e.seconds - 0.017f, 1e-4f) << e.row;
        // A step past the remaining time dismisses it in that frame.
        const boost::shared_ptr<PopupTipLayoutLayer> screen = Screen();
        // For a stay of 6 s this is a step of 6001 ms against 5983 ms left, because one 17 ms
        // frame has already been taken off.
        m_Stack->OnUpdate(qx::Timestep(static_cast<int32_t>(e.seconds * 1000.0f) + 1));
        EXPECT_EQ(screen->GetCurrentScreenState(), kScreenTransitioningOut) << e.row;
        EXPECT_EQ(tips::PopUpTipManager::GetInstance()->GetCurrentTip(), nullptr);
        // The manager has let go of the tip while the screen is still moving out. Waiting until it
        // is gone makes the next row open a new screen.
        for (int k = 0; k < 200 && Screen(); ++k)
            m_Stack->OnUpdate(qx::Timestep(17));
        EXPECT_FALSE(Screen());
    }
}

TEST_F(PopupTipLayoutLayerTest, ASecondTextFollowsAfterABlankLineAndOnlyTheTipsKeyIsSaved)
{
    Load(false);  // without the backing: only the text box animates
    Raise(45);
    ASSERT_TRUE(WaitActive());
    EXPECT_EQ(Shown(*Screen()), "Pick a car\n\nLook round it");
    Tap();
    EXPECT_TRUE(Saved("TUTORIAL_CAR SELECT_COP"));
    EXPECT_FALSE(Saved("TUTORIAL_CAR SELECT_FREEVIEW_ALT"));
    // With no second text the first stands alone, without a trailing blank line, and an unknown
    // key gives an empty string.
    EXPECT_EQ(PopupTipLayoutLayer::TipText(L"TUTORIAL_QUICKRACE", L""), L"One race");
    EXPECT_EQ(PopupTipLayoutLayer::TipText(L"NO_SUCH_TEXT", L""), L"");
}

TEST_F(PopupTipLayoutLayerTest, TheScreenTakesEveryEventAndHoldsTheLayersBelow)
{
    Raise(48);
    const boost::shared_ptr<PopupTipLayoutLayer> screen = Screen();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->GetCurrentScreenState(), kScreenTransitioningIn);
    // A tap while it slides in is ignored.
    Tap();
    EXPECT_EQ(tips::PopUpTipManager::GetInstance()->GetCurrentTip(),
              tips::PopUpTipManager::GetInstance()->GetTip(48));
    // Taken once the screen is up, so an update that slipped through to the lower layer while it
    // slides in would change the count.
    const int updates = m_Below->updates;
    ASSERT_TRUE(WaitActive());
    EXPECT_EQ(m_Below->updates, updates);
    for (const qx::Event* event :
         std::initializer_list<const qx::Event*>{new qx::PointerPressEvent(1, 1, 0), new qx::PointerMoveEvent(2, 2, 0)}) {
        // Press and move are taken by the screen but do not dismiss the tip, as the state check
        // after the loop confirms.
        EXPECT_TRUE(m_Stack->OnEvent(*event));
        delete event;
    }
    EXPECT_EQ(m_Below->events, 0);
    EXPECT_EQ(screen->GetCurrentScreenState(), kScreenActive);
    // A tip raised meanwhile follows on the same screen.
    Raise(59);
    Tap();
    ASSERT_TRUE(WaitActive());
    EXPECT_EQ(Screen(), screen);
    EXPECT_EQ(m_Opened, 1);
    EXPECT_NEAR(screen->GetTimeRemaining(), 4.6f - 0.017f, 1e-4f);
    // IsFinished is true here although the screen is active and still on the stack, so it does not
    // tell whether a tip is showing.
    EXPECT_TRUE(screen->IsFinished());
}

// Real pixels: the dim is black at the tuning's alpha over what is below.
TEST_F(PopupTipLayoutLayerTest, TheDimDarkensTheScreenBelowByItsAlpha)
{
    Raise(48);
    ASSERT_TRUE(WaitActive());
    const boost::shared_ptr<PopupTipLayoutLayer> screen = Screen();
    ASSERT_FLOAT_EQ(screen->GetDimAlpha().GetValue(), 128.0f);
    auto target = support::GLRendererTarget::Create(64, 48);
    ASSERT_TRUE(target) << "no headless GL context";
    support::DrawSpriteLayer(*target, [&screen](qx::SpriteGraphics& graphics) {
        graphics.SetColor(qx::Color::WHITE);
        // A white ground makes the result depend on the dim alone: 255 - 128 leaves 127 in each
        // channel.
        graphics.FillRect(0, 0, 64, 48);
        screen->OnDraw(graphics);
    });
    for (const auto& point : {std::make_pair(2, 2), std::make_pair(32, 24), std::make_pair(61, 45)}) {
        const uint32_t pixel = target->PixelAt(point.first, point.second);
        // PixelAt keeps red in the top byte, then green and blue. The two comparisons below
        // require equal channels, which a tinted dim would fail.
        const int red = static_cast<int>(pixel >> 24);
        // 255 x (1 - 128 / 255), to a step of rounding.
        EXPECT_NEAR(red, 127, 1) << point.first << " " << point.second;
        EXPECT_EQ((pixel >> 16) & 0xFF, pixel >> 24);
        EXPECT_EQ((pixel >> 8) & 0xFF, pixel >> 24);
    }
}

}  // namespace popuptiptest
}  // namespace ui
}  // namespace zarn

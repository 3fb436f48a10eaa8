// The screen layer's common animations, page buttons, title update and
// buttons.
#include "zarn/ui/LayoutLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ScreenTestKit.h"
#include "qx/PointerEvent.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/FontLibrary.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "support/FakeFont.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace ui {
namespace commontest {

using qx::layout::Entity;
using qx::layout::FillRect;
using qx::layout::Layout;
using qx::layout::SubLayout;

// One id serves for the screen, for the layout added to it and as the key of its left page list,
// so Make and LeftIds have to use the same one.
constexpr int kScreen = 10;
constexpr int kOther = 11;

// Returns the concrete type it was given, so a caller can go on setting what only that type has.
// The default corners span the whole 1024 x 768 view, which leaves the contents of a sub-layout
// boxed this way at their own coordinates.
template <class T>
boost::shared_ptr<T> Boxed(boost::shared_ptr<T> entity, const wchar_t* id, float x0 = 0, float y0 = 0,
                           float x1 = 1024, float y1 = 768)
{
    entity->SetId(id);
    entity->vertices.resize(2);
    entity->vertices[0].x = x0;
    entity->vertices[0].y = y0;
    entity->vertices[1].x = x1;
    entity->vertices[1].y = y1;
    return entity;
}

// The entities keep the order they are listed in. The back bar test relies on it, as the left page
// list is expected in that same order.
boost::shared_ptr<Layout> MakeLayout(const wchar_t* id, std::initializer_list<boost::shared_ptr<Entity>> entities)
{
    boost::shared_ptr<Layout> layout = boost::make_shared<Layout>();
    layout->SetId(id);
    for (const boost::shared_ptr<Entity>& e : entities)
        layout->GetEntities().push_back(e);
    return layout;
}

boost::shared_ptr<Entity> Fill(const wchar_t* id, float x0 = 0, float y0 = 0, float x1 = 40, float y1 = 40)
{
    return Boxed(boost::make_shared<FillRect>(), id, x0, y0, x1, y1);
}

boost::shared_ptr<Entity> Sub(const wchar_t* id, const boost::shared_ptr<Layout>& layout)
{
    return Boxed(boost::make_shared<SubLayout>(layout), id);
}

// The style name has to match the one the title test gives its fake font to; both title texts are
// measured with that font.
boost::shared_ptr<qx::layout::MutableText> Text(const wchar_t* id)
{
    auto text = Boxed(boost::make_shared<qx::layout::MutableText>(), id, 100, 20, 900, 60);
    text->SetFontDescriptionId(L"TITLE_STYLE");
    return text;
}

// The shared parts of a menu screen: background, both a home and a plain
// back bar (only the first counts), a title, the prompt and two arrows in
// PAGES.
boost::shared_ptr<Layout> MenuLayout()
{
    return MakeLayout(
        L"MENU",
        {Sub(L"BG", MakeLayout(L"BG_LAYOUT", {Fill(L"PANEL")})),
         Sub(L"UI_BUTTON_BACK_HOME",
             MakeLayout(L"UI_BUTTON_BACK_HOME",
                        {Fill(L"LINE", 0, 700, 300, 704), Fill(L"BTN_HOME", 0, 700, 80, 768),
                         Fill(L"BTN_BACK", 100, 700, 180, 768)})),
         Sub(L"UI_BUTTON_BACK", MakeLayout(L"UI_BUTTON_BACK", {Fill(L"LINE"), Fill(L"BTN_BACK")})),
         Sub(L"UI_TITLE", MakeLayout(L"UI_TITLE", {Text(L"UI_TITLE"), Text(L"UI_TITLE_SMALL")})),
         Fill(L"TAP_TO_CONTINUE"), Fill(L"BG_TAP_TO_CONTINUE"),
         Sub(L"PAGES", MakeLayout(L"PAGES", {Fill(L"ARROW_LEFT"), Fill(L"ARROW_RIGHT")}))});
}

// Sets its animations up with the common ones only.
class CommonScreen : public LayoutLayer {
public:
    explicit CommonScreen(int screenId) : LayoutLayer(screenId) {}
    // Hands on the state the screen is in at the time of the call. The tests also call
    // InitializeCommonAnimations directly, with a state of their choice, to see the set-up for a
    // transition without running one.
    void InitializeAnimations() override
    {
        InitializeCommonAnimations(animate, static_cast<ScreenState>(GetCurrentScreenState()), 0.0f);
    }
    bool animate = true;
};

class LayoutLayerCommonTest : public ::testing::Test {
protected:
    // The factory and the tweaks are singletons that outlive a test, so listeners, stacked screens
    // and the camera are cleared before each one. With 500 ms to the unit, a delay of 0.3 units
    // reads as 150 ms below.
    void SetUp() override
    {
        debug::Tweaks::GetInstance()->m_UITransitionTimeMS = 500.0f;
        LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
        factory->ClearEventListeners();
        factory->ClearScreenStack();
        factory->SetUICamera(boost::shared_ptr<rendering::CutscenePlayer>());
    }
    void TearDown() override { LayoutLayerFactory::GetInstance()->ClearEventListeners(); }

    // Remembers the layout for Find, then adds it to the screen before OnConstruction runs. When
    // this returns, the left page list is filled and the animators exist, without any update; the
    // screen is not active yet.
    boost::shared_ptr<CommonScreen> Make(const boost::shared_ptr<Layout>& layout)
    {
        m_Layout = layout;
        auto screen = boost::make_shared<CommonScreen>(kScreen);
        screen->AddLayout(kScreen, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0,
                                                                       0, 1024, 768, qx::Color::WHITE));
        screen->OnConstruction();
        return screen;
    }
    // Null when the entity has no animator, which some tests check for.
    boost::shared_ptr<AnimatedEntity> Animator(const CommonScreen& screen, const wchar_t* path) const
    {
        return screen.GetCurrentContainer()->GetAnimatedEntity(Find(path));
    }
    // "BAR/NAME" inside a sub-layout, or a name of the screen's layout.
    boost::shared_ptr<Entity> Find(const wchar_t* path) const
    {
        // "PAGES/ARROW_LEFT" splits at the slash into the sub-layout PAGES and the entity
        // ARROW_LEFT in the layout it refers to. The part before the slash must name a sub-layout
        // that exists, because the result is used without a check.
        const std::wstring p(path);
        const size_t slash = p.find(L'/');
        if (slash == std::wstring::npos)
            return m_Layout->GetEntity(qx::String(path));
        const auto sub = m_Layout->GetSubLayout(qx::String(p.substr(0, slash).c_str()));
        return sub->referencedLayout()->GetEntity(qx::String(p.substr(slash + 1).c_str()));
    }
    // Gives -1 for an entity without an animator, so that a missing one cannot pass for a delay of
    // 0 ms.
    int DelayMs(const CommonScreen& screen, const wchar_t* path) const
    {
        const auto animated = Animator(screen, path);
        return animated ? animated->GetDelay().duration : -1;
    }
    // Ids in list order, since the order decides the stagger. A screen without a left page list
    // gives an empty vector.
    std::vector<std::string> LeftIds(const CommonScreen& screen) const
    {
        std::vector<std::string> ids;
        const auto found = screen.GetLeftPageEntities().find(kScreen);
        if (found != screen.GetLeftPageEntities().end())
            for (const auto& entity : found->second)
                ids.push_back(qx::StringToStdString(entity->GetId()));
        return ids;
    }

    // The fixture's own reference to the layout under test, set by Make. It keeps the layout alive
    // beyond the screen, so a test that wants it released has to reset it.
    boost::shared_ptr<Layout> m_Layout;
};

// The back bar of a home and a back button: the line and the first button
// at once, the second 0.3 units (150 ms) later coming in; the reverse going
// out. A second CreateAnimations gives the same list and delays.
TEST_F(LayoutLayerCommonTest, TheBackBarStaggersItsButtonsInAndOutAndAgainAlike)
{
    const auto screen = Make(MenuLayout());
    // The second round starts from what CreateAnimations rebuilt at the end of the first. It must
    // find three ids again, not six, and the same delays.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ((std::vector<std::string>{"LINE", "BTN_HOME", "BTN_BACK"}), LeftIds(*screen));
        EXPECT_FALSE(Animator(*screen, L"UI_BUTTON_BACK/BTN_BACK")) << "only the first bar";
        screen->InitializeCommonAnimations(true, kScreenTransitioningIn, 0.0f);
        EXPECT_EQ(0, DelayMs(*screen, L"UI_BUTTON_BACK_HOME/LINE"));
        EXPECT_EQ(0, DelayMs(*screen, L"UI_BUTTON_BACK_HOME/BTN_HOME"));
        EXPECT_EQ(150, DelayMs(*screen, L"UI_BUTTON_BACK_HOME/BTN_BACK"));
        EXPECT_EQ(kSlideInFromLeft, Animator(*screen, L"UI_BUTTON_BACK_HOME/LINE")->GetTransitionType());
        // On the way out the order turns round: BTN_BACK, last in the list, leaves at 0 ms, and
        // LINE and BTN_HOME follow together at 0.3 x 500 = 150 ms.
        screen->InitializeCommonAnimations(true, kScreenTransitioningOut, 0.0f);
        EXPECT_EQ(0, DelayMs(*screen, L"UI_BUTTON_BACK_HOME/BTN_BACK"));
        EXPECT_EQ(150, DelayMs(*screen, L"UI_BUTTON_BACK_HOME/LINE"));
        EXPECT_EQ(150, DelayMs(*screen, L"UI_BUTTON_BACK_HOME/BTN_HOME"));
        EXPECT_EQ(kSlideOutToLeft, Animator(*screen, L"UI_BUTTON_BACK_HOME/BTN_HOME")->GetTransitionType());
        EXPECT_EQ(kTransitionFadeOut, Animator(*screen, L"UI_BUTTON_BACK_HOME/BTN_HOME")->GetTransitionFlags());
        screen->CreateAnimations();
    }
}

TEST_F(LayoutLayerCommonTest, AListOfOneStartsAtOnceInEveryState)
{
    const auto screen = Make(MakeLayout(L"ONE", {Sub(L"UI_BUTTON_BACK", MakeLayout(L"UI_BUTTON_BACK",
                                                                                   {Fill(L"BTN_BACK")}))}));
    EXPECT_EQ((std::vector<std::string>{"BTN_BACK"}), LeftIds(*screen));
    // With a single entry the first and the last are the same, so turning the order round for the
    // way out must not make it wait for a neighbour it does not have.
    for (ScreenState state : {kScreenTransitioningIn, kScreenActive, kScreenTransitioningOut}) {
        screen->InitializeCommonAnimations(true, state, 0.0f);
        EXPECT_EQ(0, DelayMs(*screen, L"UI_BUTTON_BACK/BTN_BACK")) << state;
    }
}

// The background, title, prompt and arrows for each kind of set-up.
TEST_F(LayoutLayerCommonTest, BackgroundTitlePromptAndArrowsFollowTheState)
{
    const auto screen = Make(MenuLayout());
    struct Case {
        bool animate;
        ScreenState state;
        TransitionFlags backgroundFlags;
        int backgroundDelay;  // ms
        float scaleFrom, scaleTo;
        float commonDelay;
        TransitionType title;
        TransitionFlags titleFlags;
        int promptDelay;  // ms
    };
    // The common delay is in units and the others in ms: 0.3 units in the first row is the 150 ms
    // its prompt waits. The last row is also a transition in, but with animate off, so the
    // background stays at full scale and the title neither slides nor fades.
    const Case cases[] = {
        {true, kScreenTransitioningIn, 0x24, 0, 0.0f, 1.0f, 0.3f, kSlideInFromRight, kTransitionFadeIn, 150},
        {true, kScreenTransitioningOut, 0x22, 50, 1.0f, 0.0f, 0.0f, kSlideOutToRight, kTransitionFadeOut, 0},
        {false, kScreenTransitioningIn, 0x22, 0, 1.0f, 1.0f, 0.0f, kNoSlide, kTransitionOpaque, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.animate) + " " + std::to_string(c.state));
        screen->InitializeCommonAnimations(c.animate, c.state, 0.0f);
        const auto background = Animator(*screen, L"BG");
        ASSERT_TRUE(background);
        EXPECT_EQ(c.backgroundFlags, background->GetTransitionFlags());
        EXPECT_EQ(c.backgroundDelay, background->GetDelay().duration);
        EXPECT_FLOAT_EQ(c.scaleFrom, background->GetScaleY().from);
        EXPECT_FLOAT_EQ(c.scaleTo, background->GetScaleY().to);
        // Only the height of the background opens and closes; its width ends at full size in all
        // three rows.
        EXPECT_FLOAT_EQ(1.0f, background->GetScaleX().to);
        EXPECT_FLOAT_EQ(c.commonDelay, screen->GetCommonDelay());
        EXPECT_EQ(c.title, Animator(*screen, L"UI_TITLE")->GetTransitionType());
        EXPECT_EQ(c.titleFlags, Animator(*screen, L"UI_TITLE")->GetTransitionFlags());
        EXPECT_EQ(c.promptDelay, DelayMs(*screen, L"TAP_TO_CONTINUE"));
        EXPECT_EQ(c.promptDelay, DelayMs(*screen, L"BG_TAP_TO_CONTINUE"));
    }
    // The arrows blink in only on the way in, 0.3 units after the screen's
    // own entities, drifting 4 % of the view outwards.
    screen->InitializeCommonAnimations(true, kScreenTransitioningIn, 0.0f);
    // The 300 ms expected below are the 150 ms of the common delay plus another 0.3 units of 150
    // ms. The drift is a share of the view, so -0.04 is about 41 of 1024 pixels to the left.
    const auto left = Animator(*screen, L"PAGES/ARROW_LEFT");
    ASSERT_TRUE(left);
    EXPECT_EQ(kCustomSlide, left->GetTransitionType());
    EXPECT_EQ(0x50, left->GetTransitionFlags());
    EXPECT_EQ(300, left->GetDelay().duration);
    EXPECT_FLOAT_EQ(-0.04f, left->GetOffsetX().to);
    EXPECT_FLOAT_EQ(0.04f, Animator(*screen, L"PAGES/ARROW_RIGHT")->GetOffsetX().to);
    screen->InitializeCommonAnimations(true, kScreenTransitioningOut, 0.0f);
    EXPECT_EQ(300, left->GetDelay().duration) << "left blinking on the way out";
}

// The title: wider than 0.375 of the view goes to the small text, exactly
// that share stays.
TEST_F(LayoutLayerCommonTest, ATitleWiderThanThreeEighthsOfTheViewMovesToTheSmallText)
{
    qx::testsupport::MountedMemoryFileSystem folder(L"/titletexts");
    folder.Files().AddFile(L"/strings.bin",
                           support::StringTableBuilder().Pair("FITS", "A").Pair("WIDE", "B").Build());
    // The titles are looked up by string id, so the table must be loaded before UpdateTitle. A and
    // B are single letters, which makes the width of the whole title the width of one glyph box.
    qx::TextManager::GetInstance()->LoadStringTable(L"/titletexts/strings.bin");
    auto font = boost::make_shared<qx::testsupport::FakeFont>();
    font->SetBox(L'A', qx::BaseRectangle<int>(0, -8, 384, 10));  // 0.375 of 1024
    // One pixel more than the limit: 385 / 1024 is just over 0.375, while the 384 above is exactly
    // on it and still fits.
    font->SetBox(L'B', qx::BaseRectangle<int>(0, -8, 385, 10));
    qx::layout::LayoutData::GetInstance()->GetFontDescription(L"TITLE_STYLE").font = font;

    const auto screen = Make(MenuLayout());
    const auto bar = m_Layout->GetSubLayout(L"UI_TITLE")->referencedLayout();
    struct Case {
        const wchar_t* id;
        const char* title;
        const char* small;
        bool smallShown;
    };
    // All three run on one screen, and the order matters: the last row shows that a short title
    // after a wide one returns to the large text and hides the small one again. The small string
    // is compared only while it is shown.
    for (const Case& c : {Case{L"FITS", "A", "", false}, Case{L"WIDE", "", "B", true}, Case{L"FITS", "A", "B", false}}) {
        screen->UpdateTitle(c.id);
        EXPECT_EQ(c.title, qx::StringToStdString(bar->GetTextEntity(L"UI_TITLE")->GetString())) << c.title;
        EXPECT_EQ(c.smallShown, bar->GetEntity(L"UI_TITLE_SMALL")->visible) << c.title;
        if (c.smallShown) {
            EXPECT_EQ(c.small, qx::StringToStdString(bar->GetTextEntity(L"UI_TITLE_SMALL")->GetString()));
        }
    }
    // The font library and the text manager outlive the test. The font is dropped and an empty
    // table is loaded over the strings while the folder is still mounted, so later tests do not
    // find these titles.
    qx::layout::LayoutData::GetInstance()->GetFontLibrary().Clear();
    folder.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
    qx::TextManager::GetInstance()->LoadStringTable(L"/titletexts/strings.bin");
}

// The screen's buttons get every event of the active screen and every
// frame, are reset when pointer input is cancelled and found by entity.
TEST_F(LayoutLayerCommonTest, ButtonsAreRoutedResetAndFoundByEntity)
{
    // As a sub-layout of UI_BUTTON, BTN_GO becomes an animated button that calls after its press
    // animation, whereas BTN_PLAIN is a bare fill and calls on release. The test needs one of
    // each.
    const auto button = MakeLayout(L"UI_BUTTON", {Fill(L"BTN_WHITE"), Fill(L"BTN_WHITE_FILL")});
    const auto layout = MakeLayout(L"BUTTONS", {Boxed(boost::make_shared<SubLayout>(button), L"BTN_GO", 100, 100,
                                                      300, 180),
                                                Fill(L"BTN_PLAIN", 400, 100, 500, 180)});
    const auto screen = Make(layout);
    int goCalls = 0, plainCalls = 0;
    // The screen takes over the button and destroys it with itself. GetButtons lists them in the
    // order they were added, so BTN_GO is 0 and BTN_PLAIN is 1.
    screen->AddButton(new LayoutButton(layout, L"BTN_GO", [&] { return ++goCalls > 0; }, L"", false));
    screen->AddButton(new LayoutButton(layout, L"BTN_PLAIN", [&] { return ++plainCalls > 0; }, L"", false));
    EXPECT_EQ(screen->GetButtons()[1], screen->GetLayoutButton(layout->GetEntity(L"BTN_PLAIN")));
    EXPECT_FALSE(screen->GetLayoutButton(layout->GetEntity(L"NONE")));

    // Not active yet: no input.
    screen->OnEvent(qx::PointerPressEvent(450, 140, 0));
    // The point lies inside BTN_PLAIN, so nothing but the state of the screen keeps this tap from
    // counting.
    screen->OnEvent(qx::PointerReleaseEvent(450, 140, 0));
    EXPECT_EQ(0, plainCalls);
    ASSERT_TRUE(zarntest::WaitForScreenState(*screen, kScreenActive));
    ASSERT_TRUE(zarntest::TapEntity(*screen, L"BTN_PLAIN"));
    EXPECT_EQ(1, plainCalls);
    ASSERT_TRUE(zarntest::TapEntity(*screen, L"BTN_GO"));
    // The tap is complete, but the call is still waiting for the 480 ms of the press animation.
    // The screen has to leave within that time for the check below to mean anything.
    EXPECT_TRUE(screen->GetButtons()[0]->IsPressed());
    screen->OnUpdate(qx::Timestep(17));
    // Leaving cancels the press: no call after the screen went.
    screen->TransitionToScreenState(kScreenTransitioningOut);
    EXPECT_FALSE(screen->GetButtons()[0]->IsPressed());
    // 60 frames of 17 ms are 1020 ms, more than twice the press animation, so a call that was
    // still pending would have come by now.
    for (int frame = 0; frame < 60; ++frame)
        screen->OnUpdate(qx::Timestep(17));
    EXPECT_EQ(0, goCalls);
}

// A screen destroyed while its layout stays in the database, then a tap
// on that layout: nothing is called, nothing dangles.
TEST_F(LayoutLayerCommonTest, ATapOnTheLayoutOfAScreenGoneCallsNothing)
{
    const auto button = MakeLayout(L"UI_BUTTON", {Fill(L"BTN_WHITE")});
    const auto layout = MakeLayout(L"SHARED", {Boxed(boost::make_shared<SubLayout>(button), L"BTN_GO", 100, 100, 300,
                                                     180)});
    int calls = 0;
    {
        auto screen = Make(layout);
        // With true as the last argument the button registers itself on the entity's onTap, in a
        // layout that outlives it. That registration has to go when the screen takes the button
        // down at the end of this block.
        screen->AddButton(new LayoutButton(layout, L"BTN_GO", [&] { return ++calls > 0; }, L"", true));
        ASSERT_TRUE(zarntest::WaitForScreenState(*screen, kScreenActive));
    }
    // Releases the fixture's reference as well, leaving the local one to keep the layout alive, as
    // the database would.
    m_Layout.reset();
    // A press and release at (200, 140), inside the box of BTN_GO, sent straight to the layout.
    // The release reports false because no entity has a callback left to take it.
    layout->OnPointerPressed(0, 0, 1024, 768, 200, 140, 0);
    EXPECT_FALSE(layout->OnPointerReleased(0, 0, 1024, 768, 200, 140, 0));
    const boost::shared_ptr<Entity> go = layout->GetEntity(L"BTN_GO");
    EXPECT_TRUE(go->onTap.empty());
    EXPECT_EQ(0, calls);
}

}  // namespace commontest
}  // namespace ui
}  // namespace zarn

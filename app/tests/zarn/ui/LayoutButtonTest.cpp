#include "zarn/ui/LayoutButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "UISoundRig.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"

namespace zarn {
namespace ui {
namespace buttontest {

using qx::layout::Entity;
using qx::layout::FillRect;
using qx::layout::Layout;
using qx::layout::SubLayout;

const qx::String kTap = L"ui/generic/tap";

// Corners in points of the 1024 x 768 view, or of the box a sub-layout
// lays its layout out in.
template <class T>
boost::shared_ptr<T> Boxed(boost::shared_ptr<T> entity, const wchar_t* id, float x0, float y0, float x1, float y1)
{
    entity->SetId(id);
    entity->vertices.resize(2);
    entity->vertices[0].x = x0;
    entity->vertices[0].y = y0;
    entity->vertices[1].x = x1;
    entity->vertices[1].y = y1;
    return entity;
}

boost::shared_ptr<FillRect> Fill(const wchar_t* id, int32_t flags = 1)
{
    boost::shared_ptr<FillRect> fill = Boxed(boost::make_shared<FillRect>(), id, 0, 0, 40, 40);
    fill->flags = flags;
    return fill;
}

// A screen layout with BTN_OK, a sub-layout of the button layout named
// (UI_BUTTON with all its parts and ICON_OK unless told otherwise) in the
// box (100, 100) to (300, 180), and PLAIN, a fill of its own at (400, 100)
// to (500, 180).
struct ButtonScreen {
    explicit ButtonScreen(const wchar_t* buttonLayout = L"UI_BUTTON", int32_t iconFlags = 1)
    {
        button = boost::make_shared<Layout>();
        button->SetId(buttonLayout);
        for (const wchar_t* part : {L"BTN_WHITE_RING2", L"BTN_WHITE_GLOW", L"BTN_WHITE_FILL", L"BTN_WHITE",
                                    L"BTN_WHITE_RING"})
            button->GetEntities().push_back(Fill(part, 0));
        icon = Fill(L"ICON_OK", iconFlags);
        icon->color = qx::Color(10, 20, 30, 255);
        button->GetEntities().push_back(icon);
        screen = boost::make_shared<Layout>();
        screen->SetId(L"SCREEN");
        screen->GetEntities().push_back(
            Boxed(boost::make_shared<SubLayout>(button), L"BTN_OK", 100.0f, 100.0f, 300.0f, 180.0f));
        screen->GetEntities().push_back(Boxed(boost::make_shared<FillRect>(), L"PLAIN", 400, 100, 500, 180));
    }
    FillRect* Part(const wchar_t* id) const { return button->GetEntity<FillRect>(id); }

    boost::shared_ptr<Layout> button;
    boost::shared_ptr<FillRect> icon;
    boost::shared_ptr<Layout> screen;
};

class LayoutButtonTest : public ::testing::Test {
protected:
    // The callback counts its calls and answers `answer`.
    LayoutButton::TapCallback Counting(bool answer = true)
    {
        return [this, answer] {
            ++m_Calls;
            return answer;
        };
    }
    static bool Send(LayoutButton& button, int id, int x, int y)
    {
        switch (id) {
        case 1:
            return button.OnEvent(qx::PointerPressEvent(x, y, 0));
        case 2:
            return button.OnEvent(qx::PointerMoveEvent(x, y, 0));
        case 3:
            return button.OnEvent(qx::PointerReleaseEvent(x, y, 0));
        default:
            return button.OnEvent(qx::PointerCancelEvent(x, y, 0));
        }
    }
    // Frames of 10 ms until `total` ms have passed.
    static void Run(LayoutButton& button, int total)
    {
        for (int done = 0; done < total; done += 10)
            button.OnUpdate(qx::Timestep(10));
    }

    zarntest::UISoundRig m_Sounds;
    ButtonScreen m_Screen;
    int m_Calls = 0;
};

TEST_F(LayoutButtonTest, AKnownButtonLayoutMakesAnAnimatedButtonWithItsParts)
{
    struct Case {
        const wchar_t* layout;
        bool animated;
    };
    for (const Case& c : {Case{L"UI_BUTTON", true}, Case{L"UI_BUTTON_DUELNET_FRIENDS", true},
                          Case{L"UI_BUTTON_OTHER", false}}) {
        ButtonScreen screen(c.layout);
        LayoutButton button(screen.screen, L"BTN_OK", Counting(), kTap, false);
        EXPECT_EQ(c.animated, button.IsAnimated()) << qx::StringToStdString(c.layout);
        EXPECT_EQ(c.animated, button.GetIcon() == screen.icon) << "ICON_ + the id after BTN_";
    }
    // An entity that is no sub-layout works, unanimated.
    LayoutButton plain(m_Screen.screen, L"PLAIN", Counting(), kTap, false);
    EXPECT_FALSE(plain.IsAnimated());
    EXPECT_TRUE(plain.GetButtonEntity());
}

// The press animation: one sound at the tap, the call once when the 480 ms
// have passed, a second tap meanwhile ignored, the swell at 1.1 between.
TEST_F(LayoutButtonTest, ATapCallsOnceAfterThePressAnimationWithOneSoundAtThePress)
{
    LayoutButton button(m_Screen.screen, L"BTN_OK", Counting(), kTap, false);
    ASSERT_TRUE(button.IsAnimated());
    EXPECT_TRUE(Send(button, 1, 200, 140));
    EXPECT_EQ(LayoutButton::kButtonPressed, button.GetButtonState());
    EXPECT_TRUE(Send(button, 3, 200, 140));
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(1, m_Sounds.Instances("ui/generic/tap"));
    EXPECT_EQ(0, m_Calls) << "the call waits for the animation";

    Run(button, 200);
    EXPECT_FLOAT_EQ(1.1f, m_Screen.Part(L"BTN_WHITE")->scaleX);
    EXPECT_TRUE(m_Screen.Part(L"BTN_WHITE")->transformed);
    // Again during the animation: nothing.
    EXPECT_TRUE(Send(button, 1, 200, 140));
    EXPECT_TRUE(Send(button, 3, 200, 140));
    EXPECT_EQ(1, m_Sounds.Instances("ui/generic/tap"));

    Run(button, LayoutButton::kPressMilliseconds - 200);
    EXPECT_EQ(0, m_Calls) << "not before 480 ms";
    Run(button, 100);
    EXPECT_EQ(1, m_Calls);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FLOAT_EQ(1.0f, m_Screen.Part(L"BTN_WHITE")->scaleX);
    Run(button, 1000);
    EXPECT_EQ(1, m_Calls);
}

// On PLAIN, (400, 100) to (500, 180): press and release paths that are no tap, and the slide off and back on
// that still is one.
TEST_F(LayoutButtonTest, OnlyAPressAndAReleaseInsideTap)
{
    struct Step {
        int id, x, y;
        bool consumed;
        LayoutButton::ButtonState state;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int calls;
    };
    const Case cases[] = {
        {"a release outside after a press inside", {{1, 450, 140, true, LayoutButton::kButtonPressed},
                                                     {3, 600, 600, false, LayoutButton::kButtonReleased}}, 0},
        {"a press outside", {{1, 50, 50, false, LayoutButton::kButtonIdle},
                             {3, 450, 140, false, LayoutButton::kButtonReleased}}, 0},
        {"off and back on before the release", {{1, 450, 140, true, LayoutButton::kButtonPressed},
                                                {2, 600, 600, true, LayoutButton::kButtonSlidOff},
                                                {2, 460, 150, true, LayoutButton::kButtonPressed},
                                                {3, 460, 150, true, LayoutButton::kButtonReleased}}, 1},
        {"cancelled", {{1, 450, 140, true, LayoutButton::kButtonPressed},
                       {4, 0, 0, false, LayoutButton::kButtonCancelled},
                       {3, 450, 140, false, LayoutButton::kButtonReleased}}, 0},
    };
    for (const Case& c : cases) {
        m_Calls = 0;
        LayoutButton button(m_Screen.screen, L"PLAIN", Counting(), kTap, false);
        for (const Step& s : c.steps) {
            EXPECT_EQ(s.consumed, Send(button, s.id, s.x, s.y)) << c.what << ", event " << s.id;
            EXPECT_EQ(s.state, button.GetButtonState()) << c.what << ", event " << s.id;
        }
        EXPECT_EQ(c.calls, m_Calls) << c.what;
    }
}

// An unanimated button calls at once; the sound follows only a true answer
// and a sound name.
TEST_F(LayoutButtonTest, AnUnanimatedButtonCallsAtOnceAndSoundsOnlyWhenTheTapWasTaken)
{
    struct Case {
        bool answer;
        const wchar_t* sound;
        int sounds;
    };
    for (const Case& c : {Case{true, L"ui/generic/tap", 1}, Case{false, L"ui/generic/tap", 0}, Case{true, L"", 0}}) {
        zarntest::UISoundRig sounds;
        m_Calls = 0;
        LayoutButton button(m_Screen.screen, L"PLAIN", Counting(c.answer), c.sound, false);
        Send(button, 1, 450, 140);
        EXPECT_TRUE(Send(button, 3, 450, 140));
        EXPECT_EQ(1, m_Calls);
        EXPECT_EQ(c.sounds, sounds.AllInstances()) << c.answer;
    }
}

// Disabled by either switch during the press animation: the button never
// calls, and enabling it again does not fire the stale tap.
TEST_F(LayoutButtonTest, AButtonDisabledMidPressNeverFiresNotEvenOnceEnabledAgain)
{
    for (const bool bySetter : {true, false}) {
        m_Calls = 0;
        LayoutButton button(m_Screen.screen, L"BTN_OK", Counting(), kTap, false);
        Send(button, 1, 200, 140);
        Send(button, 3, 200, 140);
        Run(button, 100);
        if (bySetter)
            button.SetDisabled(true);
        else
            button.enabled = false;
        Run(button, 1000);
        EXPECT_FALSE(button.IsPressed()) << bySetter;
        if (bySetter)
            button.SetDisabled(false);
        else
            button.enabled = true;
        Run(button, 1000);
        EXPECT_EQ(0, m_Calls) << bySetter;
        // A fresh tap works again.
        Send(button, 1, 200, 140);
        Send(button, 3, 200, 140);
        Run(button, 1000);
        EXPECT_EQ(1, m_Calls) << bySetter;
    }
}

TEST_F(LayoutButtonTest, ADisabledButtonConsumesNothing)
{
    LayoutButton button(m_Screen.screen, L"BTN_OK", Counting(), kTap, false);
    button.SetDisabled(true);
    EXPECT_EQ(LayoutButton::kButtonCancelled, button.GetButtonState());
    EXPECT_FALSE(Send(button, 1, 200, 140));
    EXPECT_FALSE(Send(button, 3, 200, 140));
    Run(button, 1000);
    EXPECT_EQ(0, m_Calls);
    EXPECT_EQ(0, m_Sounds.AllInstances());
    EXPECT_EQ(qx::Color::GRAY, button.GetBaseColour());
    // Missing entity: nothing at all.
    LayoutButton missing(m_Screen.screen, L"BTN_NONE", Counting(), kTap, false);
    EXPECT_FALSE(Send(missing, 1, 200, 140));
}

// With taps through the layout, the layout's own dispatch taps and the
// button's release does not tap a second time.
TEST_F(LayoutButtonTest, ThroughTheLayoutTheReleaseDoesNotTapTwice)
{
    LayoutButton button(m_Screen.screen, L"PLAIN", Counting(), kTap, true);
    EXPECT_TRUE(Send(button, 1, 450, 140));
    EXPECT_FALSE(Send(button, 3, 450, 140));
    EXPECT_EQ(0, m_Calls);
    m_Screen.screen->OnPointerPressed(0, 0, 1024, 768, 450, 140, 0);
    EXPECT_TRUE(m_Screen.screen->OnPointerReleased(0, 0, 1024, 768, 450, 140, 0));
    EXPECT_EQ(1, m_Calls);
}

// The layouts are shared: a button gone leaves no callback that reaches
// it, and takes off only its own.
TEST_F(LayoutButtonTest, AButtonGoneLeavesItsLayoutSafeToTap)
{
    auto first = boost::make_shared<LayoutButton>(m_Screen.screen, L"PLAIN", Counting(), kTap, true);
    const boost::shared_ptr<Entity> plain = m_Screen.screen->GetEntity(L"PLAIN");
    const boost::function<void()> leftOver = plain->onTap;
    first.reset();
    EXPECT_TRUE(plain->onTap.empty()) << "taken off by its button";
    leftOver();  // a copy someone kept: reaches nothing
    EXPECT_EQ(0, m_Calls);

    auto older = boost::make_shared<LayoutButton>(m_Screen.screen, L"PLAIN", Counting(), kTap, true);
    int newerCalls = 0;
    LayoutButton newer(m_Screen.screen, L"PLAIN", [&newerCalls] { return ++newerCalls > 0; }, kTap, true);
    older.reset();
    m_Screen.screen->OnPointerPressed(0, 0, 1024, 768, 450, 140, 0);
    m_Screen.screen->OnPointerReleased(0, 0, 1024, 768, 450, 140, 0);
    EXPECT_EQ(1, newerCalls) << "the newer registration stays";
    EXPECT_EQ(0, m_Calls);
}

// The icon takes the screen colour unless its layout flags are 0; the press
// look shows a white icon on a fill of the base colour; a gone button gives
// the icon its base colour back.
TEST_F(LayoutButtonTest, IconColoursFollowTheFlagsAndThePressedLook)
{
    const qx::Color blue(0, 0, 200, 255);
    {
        LayoutButton button(m_Screen.screen, L"BTN_OK", Counting(), kTap, false);
        button.SetIconColour(blue);
        EXPECT_EQ(blue, button.GetIconColour());
        EXPECT_EQ(qx::Color(0, 0, 200, 255), m_Screen.icon->color);
        Send(button, 1, 200, 140);
        EXPECT_EQ(qx::Color::WHITE, m_Screen.icon->color);
        EXPECT_EQ(blue, m_Screen.Part(L"BTN_WHITE_FILL")->color);
        Send(button, 2, 600, 600);
        EXPECT_EQ(blue, m_Screen.icon->color);
        EXPECT_EQ(qx::Color::BLACK, m_Screen.Part(L"BTN_WHITE_FILL")->color);
        button.SetIconColour(qx::Color::RED);
    }
    EXPECT_EQ(qx::Color::RED, m_Screen.icon->color) << "the base colour back";

    ButtonScreen authored(L"UI_BUTTON", 0);
    LayoutButton keeps(authored.screen, L"BTN_OK", Counting(), kTap, false);
    keeps.SetIconColour(blue);
    EXPECT_EQ(qx::Color(10, 20, 30, 255), keeps.GetIconColour());
}

TEST_F(LayoutButtonTest, TheGlowShowsOnlyWithTheGlowIdleAndPulses)
{
    LayoutButton button(m_Screen.screen, L"BTN_OK", Counting(), kTap, false);
    button.OnUpdate(qx::Timestep(10));
    EXPECT_FALSE(m_Screen.Part(L"BTN_WHITE_GLOW")->visible);
    button.SetButtonIdleState(LayoutButton::kIdleGlow);
    button.OnUpdate(qx::Timestep(10));
    EXPECT_TRUE(m_Screen.Part(L"BTN_WHITE_GLOW")->visible);
    Run(button, 490);
    EXPECT_LT(m_Screen.Part(L"BTN_WHITE_GLOW")->color.GetARGB() >> 24, 40u) << "near 0 at half a cycle";
    Run(button, 480);
    EXPECT_GT(m_Screen.Part(L"BTN_WHITE_GLOW")->color.GetARGB() >> 24, 200u) << "back up at a whole one";
}

TEST_F(LayoutButtonTest, ResetStopsThePressAnimationWithoutACall)
{
    LayoutButton button(m_Screen.screen, L"BTN_OK", Counting(), kTap, false);
    Send(button, 1, 200, 140);
    Send(button, 3, 200, 140);
    Run(button, 200);
    button.Reset();
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FLOAT_EQ(1.0f, m_Screen.Part(L"BTN_WHITE")->scaleX);
    Run(button, 1000);
    EXPECT_EQ(0, m_Calls);
}

}  // namespace buttontest
}  // namespace ui
}  // namespace zarn

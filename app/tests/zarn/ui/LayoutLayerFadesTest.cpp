// The screen layer's more-games fade, career colours and bars.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/ClipPolygon.h"
#include "qx/LayerStack.h"
#include "qx/PointerEvent.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "qx/pelio/PELIO.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "ScreenTestKit.h"

namespace zarn {
namespace ui {
namespace {

using support::At;
using support::LayoutBuilder;

// Two colours that differ from each other and from the white the entities start with, so a missed
// or wrong tint shows up.
constexpr uint32_t kFadeTestBlue = 0xFF2F6FE0u;
constexpr uint32_t kFadeTestOrange = 0xFFF08020u;
constexpr int kFrameMs = 50;

// A screen that fades as screens that use the fade do: UpdateFade every
// frame after the base's update.
class FadingScreen : public LayoutLayer {
public:
    // The screen id is handed on to the base layer; the fixture registers its container under the
    // same id.
    explicit FadingScreen(int screenId) : LayoutLayer(screenId) {}
    void UpdateCurrentScreen(const qx::Timestep& step) override
    {
        LayoutLayer::UpdateCurrentScreen(step);
        if (callsUpdateFade)
            UpdateFade();
    }
    // Switched off, frames still advance the stack and the cover, but the screen does not react to
    // a finished fade until the test calls UpdateFade itself.
    bool callsUpdateFade = true;
};

// Puts one active screen on a layer stack, over a layout built in memory and a database holding
// just the two career colours. Tests move time with Run and read the results from the layout's
// entities.
class LayoutLayerFadesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixes the transition at 500 ms, so the ten 50 ms frames run at the end of the setup
        // bring the screen to its active state.
        debug::Tweaks::GetInstance()->m_UITransitionTimeMS = 500.0f;
        qx::pelio::PELIO::Shutdown();
        m_Files.Files().AddFile(L"/layouts.sb", support::LayoutDatabaseBuilder()
                                                    .Colour("COP_BLUE", kFadeTestBlue)
                                                    .Colour("RACER_ORANGE", kFadeTestOrange)
                                                    .Build());
        // The career colours are looked up in this database, so it has to be loaded before a test
        // changes career.
        ASSERT_TRUE(qx::layout::LayoutData::GetInstance()->Load(L"/layouts.sb", L"/fonts"));
        LayoutLayerFactory::GetInstance()->ClearScreenStack();
        m_Bar = LayoutBuilder(L"BAR_ART").Fill(L"ART", At(0, 0), At(0, 0, 1, 1)).Build();
        // A coloured entity (flag bit 1), one that is not, a button and a bar.
        m_Layout = LayoutBuilder(L"SCREEN")
                       .Fill(L"TINTED", At(0, 0), At(100, 100), qx::Color::WHITE)
                       .Flags(1)
                       .Fill(L"PLAIN", At(100, 0), At(200, 100), qx::Color::WHITE)
                       .Fill(L"BTN", At(300, 300), At(400, 400))
                       .Sub(L"BAR", m_Bar, At(100, 200), At(380, 228))
                       .Build();
        m_Layout->RegisterOnTapCallback(L"BTN", [this] { ++m_Taps; });
        m_Screen = boost::make_shared<FadingScreen>(16);
        m_Screen->AddLayout(16, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), m_Layout, 0,
                                                                    0, 1024, 768, qx::Color::WHITE));
        // No factory creates this screen, so the construction step is called by hand, after its
        // container is in place and before it goes on the stack.
        m_Screen->OnConstruction();
        m_Stack.Push(m_Screen);
        Run(500);
        ASSERT_EQ(kScreenActive, m_Screen->GetCurrentScreenState());
    }
    void TearDown() override
    {
        // The stack is emptied while the fixture is still whole; the fixture's own pointer to the
        // screen goes after that.
        m_Stack.Clear();
        m_Screen.reset();
    }
    // Steps in whole frames, rounding up: 500 ms is ten frames, and 120 ms would be three, or 150
    // ms.
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += kFrameMs)
            m_Stack.OnUpdate(qx::Timestep(kFrameMs));
    }
    // Reads the colour the entity really has, not the one the screen has stored. The id must name
    // a filled rectangle of the layout, since the result is used unchecked.
    uint32_t Colour(const wchar_t* id) const
    {
        return m_Layout->GetEntityRef<qx::layout::FillRect>(id)->color.GetARGB();
    }

    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
    qx::LayerStack m_Stack;
    boost::shared_ptr<qx::layout::Layout> m_Bar;
    boost::shared_ptr<qx::layout::Layout> m_Layout;
    boost::shared_ptr<FadingScreen> m_Screen;
    int m_Taps = 0;
};

TEST_F(LayoutLayerFadesTest, MoreGamesWithARefusingServiceFadesBackAndTheScreenTakesTapsAgain)
{
    std::string log;
    ASSERT_TRUE(m_Screen->OnMoreGamesPressed());
    // Held here as well, so that its final alpha and its stack can still be checked after the
    // screen has let go of it.
    const boost::shared_ptr<layers::FadeLayer> fade = m_Screen->GetFadeLayer();
    ASSERT_TRUE(fade);
    ASSERT_EQ(2u, m_Stack.GetLayers().size());
    EXPECT_EQ(fade, m_Stack.GetLayers().back());
    EXPECT_TRUE(m_Screen->IsFading());
    EXPECT_EQ(LayoutLayer::kFadeToMoreGames, m_Screen->GetFadeTo());
    EXPECT_EQ(kScreenTransitioningOut, m_Screen->GetCurrentScreenState());
    // Covered (1.5 s), refused, uncovered (1.5 s) and the cover gone.
    log = qx::testsupport::CapturedStderr([&] { Run(3500); });
    EXPECT_NE(std::string::npos, log.find("the more-games page did not open")) << log;
    EXPECT_FALSE(m_Screen->GetFadeLayer());
    EXPECT_FALSE(m_Screen->IsFading());
    EXPECT_EQ(LayoutLayer::kFadeToScreen, m_Screen->GetFadeTo());
    EXPECT_LE(fade->GetAlpha(), 0.0f);
    EXPECT_FALSE(fade->GetLayerStack());
    ASSERT_EQ(1u, m_Stack.GetLayers().size());
    EXPECT_EQ(kScreenActive, m_Screen->GetCurrentScreenState());
    // The state alone would not prove that input gets through, so a real tap has to reach the
    // button's callback.
    ASSERT_TRUE(zarntest::TapEntity(*m_Screen, L"BTN"));
    EXPECT_EQ(1, m_Taps);
}

TEST_F(LayoutLayerFadesTest, ARunningFadeIsNeverRetargetedAndAFadeBackReusesTheCover)
{
    // Keeps the finished fade pending, so that the refusal can be tested both while the cover is
    // moving and after it has stopped.
    m_Screen->callsUpdateFade = false;
    m_Screen->BeginFade(LayoutLayer::kFadeToMoreGames);
    const boost::shared_ptr<layers::FadeLayer> fade = m_Screen->GetFadeLayer();
    ASSERT_TRUE(fade);
    // Refused while it runs: not even the target changes.
    m_Screen->BeginFade(LayoutLayer::kFadeToScreen);
    EXPECT_EQ(LayoutLayer::kFadeToMoreGames, m_Screen->GetFadeTo());
    EXPECT_EQ(layers::FadeLayer::kFadingOut, fade->GetState());
    // A screen that never calls UpdateFade stays fading for good.
    Run(2000);
    // Forty frames outlast the 1.5 s cover, which moves with the stack and not through UpdateFade.
    // The screen still counts as fading, so the next request is refused as well.
    EXPECT_TRUE(fade->FadeFinished());
    m_Screen->BeginFade(LayoutLayer::kFadeToScreen);
    EXPECT_EQ(LayoutLayer::kFadeToMoreGames, m_Screen->GetFadeTo());
    // Once updated, the page's closing fades back over the same cover.
    m_Screen->UpdateFade();
    EXPECT_TRUE(m_Screen->IsFading());
    EXPECT_EQ(fade, m_Screen->GetFadeLayer());
    EXPECT_EQ(LayoutLayer::kFadeToScreen, m_Screen->GetFadeTo());
    EXPECT_EQ(layers::FadeLayer::kFadingIn, fade->GetState());
    // Still the screen and one cover: the way back did not push a second layer.
    EXPECT_EQ(2u, m_Stack.GetLayers().size());
}

// Career 1 gives the cop colour; 0, 2 and 7 give the racer colour, so an unknown value falls back
// to it. The plain entity lacks the flag and stays white throughout.
TEST_F(LayoutLayerFadesTest, OnlyThePoliceCareerGivesTheCopColour)
{
    const struct {
        const char* name;
        int career;
        uint32_t colour;
    } cases[] = {
        {"police", 1, kFadeTestBlue},
        {"racer", 2, kFadeTestOrange},
        {"no career", 0, kFadeTestOrange},
        {"out of range", 7, kFadeTestOrange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Screen->UpdateColourForCareer(c.career);
        EXPECT_EQ(c.colour, m_Screen->GetCurrentLayoutEntityColour().GetARGB());
        EXPECT_EQ(c.colour, Colour(L"TINTED"));
        EXPECT_EQ(0xFFFFFFFFu, Colour(L"PLAIN"));
    }
    m_Screen->UpdateColourForCareer(true);
    EXPECT_EQ(kFadeTestBlue, Colour(L"TINTED"));
    // Stored, not applied, until the next update.
    m_Screen->SetCurrentLayoutEntityColour(qx::Color::WHITE);
    EXPECT_EQ(kFadeTestBlue, Colour(L"TINTED"));
    m_Screen->UpdateCurrentLayoutEntityColour();
    EXPECT_EQ(0xFFFFFFFFu, Colour(L"TINTED"));
}

TEST_F(LayoutLayerFadesTest, ABarIsClippedToAParallelogramOfItsFraction)
{
    const boost::shared_ptr<qx::layout::SubLayout> bar = m_Layout->GetSubLayout(L"BAR");
    ASSERT_TRUE(bar);
    // The bar: x 100, y 200, 280 x 28, so a slant of 9.
    const struct {
        const char* name;
        float fraction;
        float length;  // fraction x (w + 1 - slant)
    } cases[] = {
        {"empty", 0.0f, 0.0f},
        {"half", 0.5f, 136.0f},
        {"full", 1.0f, 272.0f},
        {"beyond the bar", 1.5f, 408.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Screen->UpdateSubLayoutBar(bar, c.fraction);
        const auto* clip = dynamic_cast<const qx::ClipPolygon*>(bar->clipRegion.get());
        ASSERT_TRUE(clip);
        const std::vector<Vectormath::Aos::Vector2>& p = clip->GetVertices();
        // An empty bar keeps four corners too; the left and right ones coincide, which leaves a
        // clip without width.
        ASSERT_EQ(4u, p.size());
        const float expected[4][2] = {
            {99.0f, 228.0f}, {108.0f, 199.0f}, {108.0f + c.length, 199.0f}, {99.0f + c.length, 228.0f}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(expected[k][0], p[k].getX(), 1e-3f) << k;
            EXPECT_NEAR(expected[k][1], p[k].getY(), 1e-3f) << k;
        }
    }
    // In an area of its own: the bar's place scales with it.
    m_Screen->UpdateSubLayoutBar(bar, 1.0f, qx::BaseRectangle<float>(10.0f, 20.0f, 1024.0f, 768.0f));
    // The area has the layout's own size, so nothing is scaled and only its offset shows: 99 + 10
    // = 109.
    EXPECT_NEAR(109.0f, dynamic_cast<const qx::ClipPolygon&>(*bar->clipRegion).GetVertices()[0].getX(), 1e-3f);
    // A fraction that is no number keeps the last clip.
    const boost::shared_ptr<qx::IClipRegion> before = bar->clipRegion;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { m_Screen->UpdateSubLayoutBar(bar, std::numeric_limits<float>::quiet_NaN()); });
    // The very same clip object must still be in place. Holding a pointer to it keeps its address
    // from being reused by a new clip, which would make the comparison pass wrongly.
    EXPECT_EQ(before, bar->clipRegion);
    EXPECT_NE(std::string::npos, log.find("fraction")) << log;
}

}  // namespace
}  // namespace ui
}  // namespace zarn

// The menus run's career select block as make-sample-content writes it,
// read against the generated content: the screens it opens and waits for
// inside its window, its snapshots, every tap on an entity the screen
// shows, and the menus save's points, which stand the bars short of the
// second ranks.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../SampleContentTool.h"
#include "SampleMenusScriptTest.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/serialization/Database.h"
#include "support/TempDir.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/CareerLayoutLayer.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"

namespace {

using qx::HostScriptCommand;

// Each test works from one slice of the run's script, cut in the fixture's set-up: the commands
// from the block's first to its last bound. Two tests read the slice alone or against the layout
// of screen 17; the third leaves it aside and checks the menus save and screen 18's layout. The
// last builds the screens through the shared layer factory and steps them by hand with fixed 20 ms
// updates, so that angles and glow colours come out the same on each run. Screens go by number: 17
// is the choice of careers, 18 the police one.
constexpr int kCareerBlockFirst = 2080;
constexpr int kCareerBlockLast = 2400;

class SampleCareerSelectRunTest : public zarntest::SampleMenusScriptTest {
protected:
    // The slice is cut after the base's set-up, which readies the script. A block that moves out
    // of the bounds gives other commands or none, so the bounds have to move with it.
    void SetUp() override
    {
        SampleMenusScriptTest::SetUp();
        m_Block = CommandsBetween(kCareerBlockFirst, kCareerBlockLast);
    }

    std::vector<HostScriptCommand> m_Block;
};

TEST_F(SampleCareerSelectRunTest, TheBlockGoesThroughBothScreensAndTheMapAndEndsOnTheMainMenu)
{
    // An empty slice has to stop the test here, since front() and back() below are undefined on an
    // empty vector.
    ASSERT_FALSE(m_Block.empty());
    EXPECT_EQ(HostScriptCommand::kScreen, m_Block.front().kind);
    EXPECT_EQ(16, m_Block.front().screenId);
    std::vector<std::string> snapshots;
    std::vector<int> waited, shown;
    for (const HostScriptCommand& command : m_Block) {
        if (command.kind == HostScriptCommand::kSnapshot)
            snapshots.push_back(command.text);
        // Waits and screen commands are kept in separate lists because they don't pair up: 58 and
        // 8 are waited for but never requested by a screen command, so something else in the block
        // brings them up.
        if (command.kind == HostScriptCommand::kWaitScreen) {
            waited.push_back(command.screenId);
            EXPECT_EQ(2, command.screenState) << command.line;
        }
        if (command.kind == HostScriptCommand::kScreen)
            shown.push_back(command.screenId);
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"menu_career", "menu_career_cop"}), snapshots);
    // The main menu, the two careers and their tip, the police screen, the
    // two careers again, the police map, home.
    EXPECT_EQ((std::vector<int>{16, 17, 58, 18, 17, 8, 16}), waited);
    EXPECT_EQ((std::vector<int>{16, 18, 17, 16}), shown);
    EXPECT_EQ(HostScriptCommand::kWaitScreen, m_Block.back().kind);
    EXPECT_EQ(16, m_Block.back().screenId) << "the next block starts on the main menu";
}

TEST_F(SampleCareerSelectRunTest, EveryTapOnANameLandsOnAnEntityOfItsScreen)
{
    const qx::BaseRectangle<float> view(0.0f, 0.0f, 1024.0f, 768.0f);
    int named = 0;
    for (const HostScriptCommand& command : m_Block) {
        // A tap at a point ("800 384") names no entity.
        const size_t slash = command.text.find('/');
        // The npos test also guards the substr calls below: npos + 1 wraps to 0, which would pass
        // the whole text off as an entity name. Only the first slash splits, so a name that itself
        // holds slashes stays whole.
        if (command.kind != HostScriptCommand::kTap || slash == std::string::npos)
            continue;
        EXPECT_EQ("UI_CAREER_SELECT", command.text.substr(0, slash));
        const auto layout = Layout(17);
        ASSERT_TRUE(layout);
        float x = 0.0f, y = 0.0f;
        EXPECT_TRUE(zarn::ui::FindEntityCentre(*layout, qx::StringFromStdString(command.text.substr(slash + 1)), view,
                                               x, y))
            << command.text;
        ++named;
    }
    // The count keeps the test from passing on a block in which no tap names an entity.
    EXPECT_EQ(1, named) << "the police disc";
}

TEST_F(SampleCareerSelectRunTest, TheSavesPointsStandThePoliceBarAtSixTenthsAndTheRacersAtHalf)
{
    std::ifstream file(m_Dir.Path("content/saves/menus/zarn_save.sb"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    qx::serialization::Database save;
    ASSERT_TRUE(save.LoadFromMemory(bytes.data(), bytes.size()));
    // A key the save lacks reads as 0 points, which the fills expected below would show up.
    const uint32_t cop = save.GetRoot().Get<uint32_t>(L"CopCareerPoints", 0u);
    const uint32_t racer = save.GetRoot().Get<uint32_t>(L"RacerCareerPoints", 0u);
    // The sample ranks: the police's second at 2000, the racer's at 1500.
    EXPECT_FLOAT_EQ(0.6f, zarn::ui::CareerLayoutLayer::GetBarFill(static_cast<float>(cop), 0, 2000));
    EXPECT_FLOAT_EQ(0.5f, zarn::ui::CareerLayoutLayer::GetBarFill(static_cast<float>(racer), 0, 1500));
    // The police screen's bar, where the run's picture shows it 0.6 full.
    const auto layout = Layout(18);
    ASSERT_TRUE(layout);
    // Laid out on the full 1024 by 768 layer, the bar is 256 wide, so a 0.6 fill covers 153.6 of
    // it.
    const qx::BaseRectangle<float> bar = layout->GetEntityRect(L"BAR_COP", 0.0f, 0.0f, 1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(96.0f, bar.x);
    EXPECT_FLOAT_EQ(256.0f, bar.width);
    // The sub-layout is asserted first because the next line goes through it; the glow look-up in
    // the last test takes the same path.
    ASSERT_TRUE(layout->GetSubLayout(L"UI_BUTTON_OK"));
    ASSERT_TRUE(layout->GetSubLayout(L"UI_BUTTON_OK")->referencedLayout()->GetSubLayout(L"BTN_OK"));
}

}  // namespace

namespace {

// The screens over the generated layouts, built by the factory as the game
// builds them: the look-up traps of the content are passed by.
TEST_F(SampleCareerSelectRunTest, OverTheSampleLayoutsEachDiscTurnsItsOwnPartsAndOnlyTheOkBarGlows)
{
    using zarn::ui::CareerLayoutLayer;
    // The factory is one shared instance, so listeners and stacked screens left by an earlier test
    // are dropped before the career screens are registered and built.
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    factory->ClearEventListeners();
    factory->ClearScreenStack();
    CareerLayoutLayer::RegisterScreens(*factory, CareerLayoutLayer::Services());
    const boost::shared_ptr<zarn::ui::LayoutLayer> layer = factory->CreateLayoutLayer(17);
    ASSERT_TRUE(layer);
    for (int frame = 0; frame < 75; ++frame)  // 1.5 s
        layer->OnUpdate(qx::Timestep(20));
    const auto container = layer->GetContainer(17);
    // The part is looked up inside the disc's own sub-layout, which tells the two discs' DISC_BG
    // apart. A part that isn't animated gives 0, and that fails against the turns expected below.
    const auto turned = [&container](const boost::shared_ptr<qx::layout::Layout>& layout, const wchar_t* disc,
                                     const wchar_t* part) {
        const auto sub = layout->GetSubLayout(disc);
        const auto animated = container->GetAnimatedEntity(sub->referencedLayout()->GetEntity(part));
        return animated ? animated->GetAngle() : 0.0f;
    };
    const auto select = layer->GetLayout(17);
    // A full turn takes 30000 ms, so 1500 ms gives a twentieth of one backwards, about -0.314
    // radians. The stars at five times that reach about -1.571, a quarter turn, and the racer's
    // numbers at three times about -0.942.
    const float backing = -6.28318596f * 1500.0f / 30000.0f;
    EXPECT_NEAR(backing, turned(select, L"DISC_COP", L"DISC_BG"), 1e-4f);
    EXPECT_NEAR(backing, turned(select, L"DISC_RACER", L"DISC_BG"), 1e-4f) << "the racer disc's own backing";
    EXPECT_NEAR(5.0f * backing, turned(select, L"DISC_COP", L"DISC_STARS"), 1e-3f);
    EXPECT_NEAR(3.0f * backing, turned(select, L"DISC_RACER", L"DISC_NUMBERS"), 1e-3f);
    // The count is taken before the move to 18, so the layer already holds both screens' buttons
    // when it is created for 17.
    EXPECT_EQ(5u, layer->GetButtons().size()) << "back and both discs on 17, back and OK on 18";

    layer->TransitionToScreen(18);
    // Another 1.5 s of updates lets the transition end; the assertion after it stops the test if
    // 18 isn't current yet.
    for (int frame = 0; frame < 75; ++frame)
        layer->OnUpdate(qx::Timestep(20));
    ASSERT_EQ(18, layer->GetCurrentScreen());
    const auto cop = layer->GetLayout(18);
    const auto glowOf = [](const boost::shared_ptr<qx::layout::Layout>& bar) {
        return bar->GetSubLayout(L"BTN_OK")->referencedLayout()->GetColoredEntity(L"BTN_WHITE_GLOW");
    };
    const auto ok = glowOf(cop->GetSubLayout(L"UI_BUTTON_OK")->referencedLayout());
    const auto prompt = glowOf(cop->GetSubLayout(L"UI_CAREER_PROMPT")->referencedLayout());
    ASSERT_TRUE(ok && prompt);
    // Both bars have a BTN_OK with a glow of the same name, so they need separate entities: with a
    // shared one, animating the OK bar would colour the prompt too.
    EXPECT_NE(ok, prompt);
    EXPECT_TRUE(ok->visible);
    // One more update must leave the prompt's colour as it was. The OK glow is then compared with
    // that same prompt colour, not with its own earlier one.
    const uint32_t before = prompt->color.GetARGB();
    layer->OnUpdate(qx::Timestep(20));
    EXPECT_EQ(before, prompt->color.GetARGB()) << "the hidden prompt's glow is not the OK bar's";
    EXPECT_NE(ok->color.GetARGB(), before);
}

}  // namespace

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
#include "platform/linux/qx/HostScript.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/serialization/Database.h"
#include "support/TempDir.h"
#include "zarn/ui/CareerLayoutLayer.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"

namespace {

using qx::HostScriptCommand;

constexpr int kCareerBlockFirst = 2080;
constexpr int kCareerBlockLast = 2400;

class SampleCareerSelectRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
        ASSERT_TRUE(factory);
        if (!factory->IsLayoutDataLoaded()) {
            ASSERT_TRUE(factory->LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
        }
        ASSERT_TRUE(m_Script.Load(m_Dir.Path("content/scripts/menus.script")));
        for (const HostScriptCommand& command : m_Script.GetCommands())
            if (command.frame >= kCareerBlockFirst && command.frame <= kCareerBlockLast)
                m_Block.push_back(command);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    static boost::shared_ptr<qx::layout::Layout> Layout(int screen)
    {
        const auto container = zarn::ui::LayoutLayerFactory::GetInstance()->LoadScreenLayout(screen);
        return container ? container->GetLayout() : boost::shared_ptr<qx::layout::Layout>();
    }

    qx::testsupport::TempDir m_Dir;
    qx::HostScript m_Script;
    std::vector<HostScriptCommand> m_Block;
};

TEST_F(SampleCareerSelectRunTest, TheBlockGoesThroughBothScreensAndTheMapAndEndsOnTheMainMenu)
{
    ASSERT_FALSE(m_Block.empty());
    EXPECT_EQ(HostScriptCommand::kScreen, m_Block.front().kind);
    EXPECT_EQ(16, m_Block.front().screenId);
    std::vector<std::string> snapshots;
    std::vector<int> waited, shown;
    for (const HostScriptCommand& command : m_Block) {
        if (command.kind == HostScriptCommand::kSnapshot)
            snapshots.push_back(command.text);
        if (command.kind == HostScriptCommand::kWaitScreen) {
            waited.push_back(command.screenId);
            EXPECT_EQ(2, command.screenState) << command.line;
        }
        if (command.kind == HostScriptCommand::kScreen)
            shown.push_back(command.screenId);
    }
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
    EXPECT_EQ(1, named) << "the police disc";
}

TEST_F(SampleCareerSelectRunTest, TheSavesPointsStandTheBarsAtSixTenths)
{
    std::ifstream file(m_Dir.Path("content/saves/menus/zarn_save.sb"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    qx::serialization::Database save;
    ASSERT_TRUE(save.LoadFromMemory(bytes.data(), bytes.size()));
    const uint32_t cop = save.GetRoot().Get<uint32_t>(L"CopCareerPoints", 0u);
    const uint32_t racer = save.GetRoot().Get<uint32_t>(L"RacerCareerPoints", 0u);
    // The sample ranks: the police's second at 2000, the racer's at 1500.
    EXPECT_FLOAT_EQ(0.6f, zarn::ui::CareerLayoutLayer::GetBarFill(static_cast<float>(cop), 0, 2000));
    EXPECT_FLOAT_EQ(0.6f, zarn::ui::CareerLayoutLayer::GetBarFill(static_cast<float>(racer), 0, 1500));
    // The police screen's bar, where the run's picture shows it 0.6 full.
    const auto layout = Layout(18);
    ASSERT_TRUE(layout);
    const qx::BaseRectangle<float> bar = layout->GetEntityRect(L"BAR_COP", 0.0f, 0.0f, 1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(96.0f, bar.x);
    EXPECT_FLOAT_EQ(256.0f, bar.width);
    ASSERT_TRUE(layout->GetSubLayout(L"UI_BUTTON_OK"));
    ASSERT_TRUE(layout->GetSubLayout(L"UI_BUTTON_OK")->referencedLayout()->GetSubLayout(L"BTN_OK"));
}

}  // namespace

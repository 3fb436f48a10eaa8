// The menus run's statistics block as make-sample-content writes it, read
// against the generated layouts and pack: the main menu's statistics item
// (two spins from the career, the centre), the screens it waits for and
// snapshots, every entity tap on an entity the screen shows, the career
// back in front at its end; and the two statistics pages as the screens
// find them (names only through "PAGES", the 24 grid icons on their steps,
// the 34 achievement pictures on the main menu pack).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SampleContentTool.h"
#include "SampleMenusScriptTest.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "support/TempDir.h"
#include "zarn/ui/CareerStatsLayoutLayer.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"

namespace {

using qx::HostScriptCommand;
using StatsPagePtr = boost::shared_ptr<qx::layout::Layout>;

constexpr int kStatsFirstFrame = 2420;
constexpr int kStatsLastFrame = 2700;
// The main menu's radial items, the career first and the statistics third.
constexpr int kRadialItems = 6;
constexpr int kStatsItem = 2;
const char kSpinTap[] = "852 215";
const char kCentreTap[] = "800 384";

class SampleStatsRunTest : public zarntest::SampleMenusScriptTest {
protected:
    void SetUp() override
    {
        SampleMenusScriptTest::SetUp();
        m_Block = CommandsBetween(kStatsFirstFrame, kStatsLastFrame);
    }

    static StatsPagePtr Pages(const StatsPagePtr& layout)
    {
        const auto pages = layout ? layout->GetSubLayout(L"PAGES") : boost::shared_ptr<qx::layout::SubLayout>();
        return pages ? pages->referencedLayout() : StatsPagePtr();
    }

    std::vector<HostScriptCommand> m_Block;
};

TEST_F(SampleStatsRunTest, TheBlockOpensTheStatisticsPagesAndEndsWithTheCareerInFront)
{
    ASSERT_GE(m_Block.size(), 4u);
    EXPECT_EQ(HostScriptCommand::kScreen, m_Block[0].kind);
    EXPECT_EQ(16, m_Block[0].screenId);
    EXPECT_EQ(kStatsFirstFrame, m_Block[0].frame);
    EXPECT_EQ(HostScriptCommand::kWaitScreen, m_Block[1].kind);
    EXPECT_EQ(16, m_Block[1].screenId);
    EXPECT_EQ(kStatsFirstFrame + 1, m_Block[1].frame);
    std::vector<std::string> snapshots;
    std::vector<int> waited;
    int spinsBefore = 0, spinsAfter = 0, centres = 0, screens = 0;
    for (const HostScriptCommand& command : m_Block) {
        if (command.kind == HostScriptCommand::kSnapshot)
            snapshots.push_back(command.text);
        if (command.kind == HostScriptCommand::kWaitScreen) {
            waited.push_back(command.screenId);
            EXPECT_EQ(2, command.screenState) << command.line;
        }
        if (command.kind == HostScriptCommand::kTap && command.text == kSpinTap)
            ++(centres == 0 ? spinsBefore : spinsAfter);
        if (command.kind == HostScriptCommand::kTap && command.text == kCentreTap)
            ++centres;
        if (command.kind == HostScriptCommand::kScreen)
            ++screens;
    }
    EXPECT_EQ((std::vector<std::string>{"menu_stats", "menu_stats_achievements"}), snapshots);
    EXPECT_EQ((std::vector<int>{16, 21, 22, 16}), waited) << "the menu, the statistics, the next page, back";
    EXPECT_EQ(1, centres);
    EXPECT_EQ(1, screens) << "the block's own screen command only";
    EXPECT_EQ(kStatsItem, spinsBefore % kRadialItems) << "the statistics item in front when the centre is tapped";
    EXPECT_EQ(0, (spinsBefore + spinsAfter) % kRadialItems) << "the career in front again at the end";
}

TEST_F(SampleStatsRunTest, EveryEntityTapLandsOnAnEntityOfTheScreenItNames)
{
    const qx::BaseRectangle<float> view(0.0f, 0.0f, 1024.0f, 768.0f);
    std::vector<std::string> taps;
    for (const HostScriptCommand& command : m_Block) {
        if (command.kind != HostScriptCommand::kTap || command.text == kSpinTap || command.text == kCentreTap)
            continue;
        const size_t slash = command.text.find('/');
        ASSERT_NE(std::string::npos, slash) << command.text;
        const std::string layoutId = command.text.substr(0, slash);
        const auto container = Container(layoutId == "UI_STATS_ACHIEVEMENTS" ? 22 : 21);
        ASSERT_TRUE(container && container->GetLayout()) << layoutId;
        EXPECT_EQ(qx::StringFromStdString(layoutId), container->GetLayout()->GetId());
        float x = 0.0f, y = 0.0f;
        EXPECT_TRUE(zarn::ui::FindEntityCentre(*container->GetLayout(),
                                               qx::StringFromStdString(command.text.substr(slash + 1)), view, x, y))
            << command.text;
        taps.push_back(layoutId);
    }
    EXPECT_EQ((std::vector<std::string>{"UI_STATS_CAREER", "UI_STATS_ACHIEVEMENTS"}), taps)
        << "the next page, then back";
}

// The pages hold what the screens look up, every name of their own only
// inside "PAGES", whose layout is the same for the police and racer pages.
TEST_F(SampleStatsRunTest, ThePagesHoldTheirNamesOnlyThroughPages)
{
    struct Case {
        int screen;
        std::vector<const wchar_t*> names;
    };
    const std::vector<Case> cases = {
        {21, {L"NAME_CURRENT", L"NAME_NEXT", L"CURRENT", L"NEXT", L"BOUNTY_TOTAL", L"BOUNTY_EARNED", L"HEADING",
              L"TXT_CURRENT", L"TXT_NEXT", L"INSIGNIA_RACER_CURRENT", L"INSIGNIA_RACER_NEXT", L"INSIGNIA_COP_CURRENT",
              L"INSIGNIA_COP_NEXT", L"BAR_COP", L"BAR_COP_FLASH", L"BAR_BG", L"DIVIDER", L"BG_INFO", L"BG_HEADING",
              L"BG_SUB_HEADING", L"CURRENT_GRAPHIC_1", L"CURRENT_GRAPHIC_2", L"CURRENT_GRAPHIC_3", L"HLP_LEFT",
              L"HLP_RIGHT"}},
        {22, {L"GRID", L"UI_STATS_ACHIEVEMENTS_ALL", L"BTN_SELECTED", L"UI_ICON_ACHIEVEMENTS", L"ACHIEVEMENT_NAME",
              L"ACHIEVEMENT_DESCRIPTION_CURRENT", L"ACHIEVEMENT_DESCRIPTION_NEXT", L"HEADING", L"BG_HEADING",
              L"HLP_LEFT", L"HLP_RIGHT"}},
    };
    for (const Case& c : cases) {
        const auto container = Container(c.screen);
        ASSERT_TRUE(container && container->GetLayout()) << c.screen;
        const StatsPagePtr layout = container->GetLayout();
        const StatsPagePtr pages = Pages(layout);
        ASSERT_TRUE(pages) << c.screen;
        EXPECT_TRUE(layout->GetSubLayout(L"UI_BUTTON_BACK")) << c.screen;
        for (const wchar_t* name : c.names) {
            EXPECT_TRUE(pages->GetEntity(name)) << c.screen << " " << qx::StringToStdString(name);
            for (const auto& own : layout->GetEntities())
                EXPECT_NE(qx::String(name), own->GetId()) << c.screen << " " << qx::StringToStdString(name);
        }
        EXPECT_EQ(Pages(Container(c.screen + 2)->GetLayout()), pages) << "the racer page shares it";
    }
    EXPECT_FALSE(Pages(Container(21)->GetLayout())->GetEntity(L"BAR_COP_FLASH")->visible);
    EXPECT_FALSE(Pages(Container(21)->GetLayout())->GetEntity(L"INSIGNIA_COP_CURRENT")->visible);
}

// The grid: 24 image icons on whole steps, icon 08 one column and one row
// on from icon 01; every achievement picture of both careers on the main
// menu pack.
TEST_F(SampleStatsRunTest, TheGridAndItsPicturesAreThere)
{
    const auto container = Container(22);
    ASSERT_TRUE(container && container->GetLayout());
    const StatsPagePtr pages = Pages(container->GetLayout());
    ASSERT_TRUE(pages);
    const auto grid = pages->GetSubLayout(L"UI_STATS_ACHIEVEMENTS_ALL");
    ASSERT_TRUE(grid && grid->referencedLayout());
    using Stats = zarn::ui::CareerStatsLayoutLayer;
    const qx::BaseRectangle<float> first =
        grid->referencedLayout()->GetEntityRect(Stats::AchievementIconName(0), 0.0f, 0.0f, 1024.0f, 768.0f);
    for (int i = 0; i < Stats::kGridSize; ++i) {
        const qx::String name = Stats::AchievementIconName(i);
        EXPECT_TRUE(grid->referencedLayout()->GetEntityRef<qx::layout::AbstractImageEntity>(name.c_str())) << i;
        const qx::BaseRectangle<float> rect = grid->referencedLayout()->GetEntityRect(name, 0.0f, 0.0f, 1024.0f, 768.0f);
        EXPECT_FLOAT_EQ(first.x + 112.0f * static_cast<float>(i % 6), rect.x) << i;
        EXPECT_FLOAT_EQ(first.y + 92.0f * static_cast<float>(i / 6), rect.y) << i;
    }
    // The statistics draw from the main menu's pack, the career results'
    // achievements (45) from the in-game pack: both hold every picture.
    for (const wchar_t* packPath :
         {zarn::ui::LayoutLayerFactory::kMainMenuPackPath, zarn::ui::LayoutLayerFactory::kInGamePackPath}) {
        qx::m3g::ObjectCache cache;
        const auto pack = qx::TexturePack::Load(packPath, cache);
        ASSERT_TRUE(pack) << qx::StringToStdString(packPath);
        for (int i = 0; i < Stats::kGridSize; ++i)
            for (const auto career : {zarn::gamedata::CareerType::Cop, zarn::gamedata::CareerType::Racer}) {
                const auto image = pack->GetImage(Stats::AchievementImageName(i, career), qx::TexturePack::QUIET);
                ASSERT_TRUE(image) << qx::StringToStdString(Stats::AchievementImageName(i, career));
                EXPECT_EQ(48, image->GetSourceWidth());
            }
        EXPECT_TRUE(pack->GetImage(L"stats_screens/ui_achievement_01.tif", qx::TexturePack::QUIET));
        EXPECT_FALSE(pack->GetImage(L"stats_screens/ui_achievement_35.tif", qx::TexturePack::QUIET));
    }
}

}  // namespace

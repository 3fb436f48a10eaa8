// The first start's two scripts as make-sample-content writes them, read
// against the generated content without running the game: they parse,
// their snapshots are the "first_*" pictures, once each, and every tap on
// a name lands on an entity of the screen it names.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "SampleContentTool.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "support/TempDir.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"
#include "zarn/ui/ScreenIds.h"

namespace {

using qx::HostScriptCommand;

// Both tests share this fixture: it writes and mounts the sample content in a fresh folder, then
// parses both scripts, so the test bodies only walk the command lists.
class FirstStartScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in here keeps the test body from running, so the tests can use the
        // factory and both scripts without checking them again.
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
        ASSERT_TRUE(factory);
        // The factory outlives a single test and takes its database once per process, so whichever
        // test runs second finds the layouts already there.
        if (!factory->IsLayoutDataLoaded()) {
            ASSERT_TRUE(factory->LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
        }
        ASSERT_TRUE(m_First.Load(m_Dir.Path("content/scripts/first_start.script")));
        ASSERT_TRUE(m_Restart.Load(m_Dir.Path("content/scripts/first_restart.script")));
    }
    // The file system's mounts are shared by the whole process; they are dropped here while m_Dir
    // still exists, since members are destroyed only after TearDown.
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::testsupport::TempDir m_Dir;
    qx::HostScript m_First;
    qx::HostScript m_Restart;
};

TEST_F(FirstStartScriptTest, EverySnapshotIsAFirstPictureNamedOnceOverBothRuns)
{
    // Declared outside the loop, so a picture taken in the first run and again in the restart
    // counts as a duplicate too.
    std::set<std::string> names;
    for (const qx::HostScript* script : {&m_First, &m_Restart}) {
        EXPECT_GT(script->GetFrames(), 0);
        for (const HostScriptCommand& command : script->GetCommands()) {
            if (command.kind != HostScriptCommand::kSnapshot)
                continue;
            // Searching backwards from position 0 can match only at the start: "first_hub" gives
            // 0, while "my_first_hub" gives npos and fails.
            EXPECT_EQ(0u, command.text.rfind("first_", 0)) << command.text;
            EXPECT_TRUE(names.insert(command.text).second) << command.text << " is taken twice";
        }
    }
    // The pictures of the screens a new player meets, among the rest.
    for (const char* wanted : {"first_splash", "first_notice", "first_tutorial", "first_tutorial_spin",
                               "first_tutorial_results", "first_career_select",
                               "first_racer_map", "first_car_select", "first_race", "first_results", "first_achievements", "first_hub",
                               "first_police_map", "first_police_results", "first_quickrace", "first_options_kmh",
                               "first_restart_menu", "first_restart_hub", "first_restart_kmh"})
        EXPECT_EQ(1u, names.count(wanted)) << wanted;
    // The first run ends by leaving the game.
    ASSERT_FALSE(m_First.GetCommands().empty());
    // The emptiness check before this must stay fatal, as back() on an empty list is undefined.
    EXPECT_EQ(HostScriptCommand::kTerminate, m_First.GetCommands().back().kind);
}

// The screens the taps name, by the layout each shows.
const std::map<std::string, int> kTapScreens = {
    {"UI_CONFIRMATION", zarn::ui::kConfirmationDialogScreen},
    {"UI_CAREER_SELECT", zarn::ui::kCareerSelectScreen},
    {"UI_EVENT_SELECT_RACER_1", 12},
    {"UI_EVENT_SELECT_COP_1", 8},
    {"UI_EVENT_DETAILS", zarn::ui::kEventDetailsScreen},
    {"UI_CAR_SELECT_RACER", zarn::ui::kCarSelectRacerScreen},
    {"UI_CAR_SELECT_COP", zarn::ui::kCarSelectCopScreen},
    {"UI_RESULTS_CAREER", zarn::ui::kCareerResultsScreen},
    {"UI_RESULTS_ACHIEVEMENTS_1", zarn::ui::kResultsAchievementsScreen},
    {"UI_CONFIRMATION_SHOWROOM", zarn::ui::kShowroomScreen},
    {"UI_QUICKRACE", zarn::ui::kQuickRaceScreen},
    {"UI_OPTIONS_1", zarn::ui::kOptionsScreen},
    {"UI_OPTIONS_2", zarn::ui::kOptionsSecondScreen},
    {"UI_STATS_CAREER", zarn::ui::kCopCareerStatsScreen},
};

TEST_F(FirstStartScriptTest, EveryTapOnANameLandsOnAnEntityOfItsScreen)
{
    const qx::BaseRectangle<float> view(0.0f, 0.0f, 1024.0f, 768.0f);
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    int named = 0;
    for (const qx::HostScript* script : {&m_First, &m_Restart}) {
        for (const HostScriptCommand& command : script->GetCommands()) {
            // The slash parts layout from entity: in "UI_QUICKRACE/NAME" it sits at 12, so the
            // layout id is the first 12 characters and the entity name starts at 13. Taps without
            // a slash are passed over.
            const size_t slash = command.text.find('/');
            if (command.kind != HostScriptCommand::kTap || slash == std::string::npos)
                continue;
            const std::string layoutId = command.text.substr(0, slash);
            // The race HUD's pause button is the race layer's, not a screen's.
            if (layoutId == "HUD_MINIMAP") {
                // Handled before the table lookup, which has no entry for the HUD and would stop
                // the test. These taps don't add to the count.
                EXPECT_EQ("HUD_MINIMAP/HLP_PAUSE", command.text);
                continue;
            }
            const auto screen = kTapScreens.find(layoutId);
            // Fatal because the iterator is dereferenced next. A script that taps a further screen
            // needs an entry in kTapScreens.
            ASSERT_NE(kTapScreens.end(), screen) << command.text << " (line " << command.line << ")";
            const boost::shared_ptr<zarn::ui::LayoutContainer> container = factory->LoadScreenLayout(screen->second);
            ASSERT_TRUE(container && container->GetLayout()) << screen->second;
            // Checks the table itself: a wrong screen number shows up here as a different layout
            // id, not just as an entity that can't be found.
            EXPECT_EQ(qx::StringFromStdString(layoutId), container->GetLayout()->GetId()) << screen->second;
            float x = 0.0f, y = 0.0f;
            // Only the success of the lookup is checked; the centre it writes to x and y is not
            // compared with anything.
            EXPECT_TRUE(zarn::ui::FindEntityCentre(*container->GetLayout(),
                                                   qx::StringFromStdString(command.text.substr(slash + 1)), view, x,
                                                   y))
                << command.text << " (line " << command.line << ")";
            ++named;
        }
    }
    // Without this, scripts holding no named taps would pass with nothing checked.
    EXPECT_GT(named, 0);
}

}  // namespace

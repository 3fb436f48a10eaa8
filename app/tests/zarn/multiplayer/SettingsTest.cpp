#include "zarn/multiplayer/records/Settings.h"

#include <gtest/gtest.h>

#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"

namespace zarn {
namespace multiplayer {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    ~SettingsTest() override { Settings::GetInstance().Reset(); }
};

TEST_F(SettingsTest, DefaultsOfTheRaceSync)
{
    const Settings& settings = Settings::GetInstance();
    EXPECT_EQ(50, settings.updateFrequency);
    EXPECT_EQ(0.5f, settings.interpolationFraction);
    EXPECT_EQ(Settings::kQueueForLater, settings.futurePacket);
    EXPECT_EQ(300.0f, settings.desyncThreshold);
    EXPECT_EQ(20.0f, settings.desyncCount);
    EXPECT_EQ(0.75f, settings.averageFraction);
    EXPECT_EQ(150.0f, settings.timeSkipThreshold);
    EXPECT_EQ(0.95f, settings.timeSkipValue);
    EXPECT_EQ(1.0f, settings.timeSkipTime);
    EXPECT_TRUE(settings.timeSkipEnabled);
    EXPECT_EQ(100, settings.hostUpdateFrequency);
}

// With a debug menu of its own.
class SettingsMenuTest : public SettingsTest {
protected:
    void SetUp() override
    {
        qx::debug::ActionList::Init();
        Settings::GetInstance().AddToDebugMenu();
    }
    void TearDown() override { qx::debug::ActionList::Shutdown(); }
};

TEST_F(SettingsMenuTest, TheDebugMenuChangesTheValuesInPlace)
{
    Settings& settings = Settings::GetInstance();
    using qx::debug::DebugMenuConsole;
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Multiplayer/Tweaks/Raycast car/Interpolation fraction", 0.25f));
    EXPECT_EQ(0.25f, settings.interpolationFraction);
    EXPECT_TRUE(DebugMenuConsole::Choose(L"Multiplayer/Tweaks/Raycast car/Future packet", L"Simulate and queue"));
    EXPECT_EQ(Settings::kSimulateAndQueue, settings.futurePacket);
    EXPECT_TRUE(DebugMenuConsole::Press(L"Multiplayer/Tweaks/Raycast car/Time Skip/Enabled"));
    EXPECT_FALSE(settings.timeSkipEnabled);
    // A reset keeps the items pointing at the same values.
    settings.Reset();
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Multiplayer/Tweaks/Raycast car/Desync/Threshold", 400.0f));
    EXPECT_EQ(400.0f, settings.desyncThreshold);
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Multiplayer/Tweaks/Host/Update frequency", 40));
    EXPECT_EQ(40, settings.hostUpdateFrequency);
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn

/*
 * Checks the one shared set of multiplayer tuning values: its defaults, its changes through the
 * debug menu, and the clamping that brings values back into range. Every test that touches the
 * shared instance runs in a fixture that resets it afterwards, so each starts from the defaults
 * whatever ran before. The menu tests add a connection manager and an action list for their own
 * duration and reach the values by menu path. One table of ranges drives both the menu's limits
 * and Clamp, so the two are held to the same bounds.
 */
#include "zarn/multiplayer/records/Settings.h"

#include <cmath>
#include <limits>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "multiplayer/ConnectionManager.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuConsole.h"

namespace zarn {
namespace multiplayer {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    // GoogleTest destroys the fixture after TearDown, so in the derived menu fixture the values
    // are reset once the menu is already shut down.
    ~SettingsTest() override { Settings::GetInstance().Reset(); }
};

TEST_F(SettingsTest, DefaultsOfTheRaceSync)
{
    const Settings& settings = Settings::GetInstance();
    EXPECT_EQ(50.0f, settings.updateFrequency);
    EXPECT_EQ(0.5f, settings.interpolationFraction);
    EXPECT_EQ(Settings::kQueueForLater, settings.futurePacket);
    EXPECT_EQ(300.0f, settings.desyncThreshold);
    EXPECT_EQ(20.0f, settings.desyncCount);
    EXPECT_EQ(0.75f, settings.averageFraction);
    EXPECT_EQ(150.0f, settings.timeSkipThreshold);
    EXPECT_EQ(0.95f, settings.timeSkipValue);
    EXPECT_EQ(1.0f, settings.timeSkipTime);
    EXPECT_TRUE(settings.timeSkipEnabled);
    EXPECT_EQ(100.0f, settings.hostUpdateFrequency);
    EXPECT_EQ(3000.0f, settings.allowedSyncTime);
    EXPECT_FALSE(settings.useAIDriver);
}

TEST_F(SettingsTest, OneInstanceForEveryCall)
{
    EXPECT_EQ(&Settings::GetInstance(), &Settings::GetInstance());
}

// The numbers matter because the response is kept as a plain integer and the menu lists its
// choices in this order.
TEST(FuturePacketResponseTest, TheFiveResponsesKeepTheirValues)
{
    EXPECT_EQ(0, Settings::kIgnore);
    EXPECT_EQ(1, Settings::kApplyImmediately);
    EXPECT_EQ(2, Settings::kQueueForLater);
    EXPECT_EQ(3, Settings::kReverseSimulate);
    EXPECT_EQ(4, Settings::kSimulateAndQueue);
}

// With a debug menu of its own and a fresh connection manager in the slot
// (the transport's items are that manager's).
class SettingsMenuTest : public SettingsTest {
protected:
    void SetUp() override
    {
        // The setter returns the manager it replaces, which is kept here so that TearDown can put
        // it back.
        m_Previous = ::multiplayer::ConnectionManager::SetConnectionManager(
            boost::make_shared<::multiplayer::ConnectionManager>());
        // The action list has to exist before the settings add their items to it.
        qx::debug::ActionList::Init();
        Settings::GetInstance().AddToDebugMenu();
    }
    void TearDown() override
    {
        // The menu goes first, while the manager whose items it shows is still in the slot; only
        // then is the earlier manager restored.
        qx::debug::ActionList::Shutdown();
        ::multiplayer::ConnectionManager::SetConnectionManager(m_Previous);
    }
    boost::shared_ptr<::multiplayer::ConnectionManager> m_Previous;
};

TEST_F(SettingsMenuTest, TheDebugMenuChangesTheValuesInPlace)
{
    Settings& settings = Settings::GetInstance();
    using qx::debug::DebugMenuConsole;
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Multiplayer/Tweaks/Raycast car/Interpolation fraction", 0.25f));
    EXPECT_EQ(0.25f, settings.interpolationFraction);
    EXPECT_TRUE(DebugMenuConsole::Choose(L"Multiplayer/Tweaks/Raycast car/Future packet", L"Simulate and queue"));
    EXPECT_EQ(Settings::kSimulateAndQueue, settings.futurePacket);
    // Press flips a switch: this one is on by default and goes off, while the AI driver below is
    // off by default and comes on.
    EXPECT_TRUE(DebugMenuConsole::Press(L"Multiplayer/Tweaks/Raycast car/Time Skip/Enabled"));
    EXPECT_FALSE(settings.timeSkipEnabled);
    EXPECT_TRUE(DebugMenuConsole::Press(L"Multiplayer/Debug/Use AI driver"));
    EXPECT_TRUE(settings.useAIDriver);
    // A reset keeps the items pointing at the same values.
    settings.Reset();
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Multiplayer/Tweaks/Raycast car/Desync/Threshold", 400.0f));
    EXPECT_EQ(400.0f, settings.desyncThreshold);
    EXPECT_TRUE(DebugMenuConsole::SetValue(L"Multiplayer/Tweaks/Host/Update frequency", 40.5f));
    EXPECT_EQ(40.5f, settings.hostUpdateFrequency);
}

// Each float value: its item, its default and the range the menu keeps it
// in.
struct RangeCase {
    const char* name;
    const wchar_t* path;
    // A pointer to member, so that one test body can read and write whichever value the row names,
    // as settings.*c.field.
    float Settings::*field;
    float defaultValue;
    float min;
    float max;
};

// Names the row in GoogleTest's output; without it the parameter would be printed as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Some defaults sit on a bound: the desync count of 20 and the synchronising time of 3000 are also
// their maximums. A new range or default in the settings has to be repeated here.
const RangeCase kRangeCases[] = {
    {"UpdateFrequency", L"Multiplayer/Tweaks/Raycast car/Update frequency", &Settings::updateFrequency, 50.0f, 0.01f,
     1000.0f},
    {"InterpolationFraction", L"Multiplayer/Tweaks/Raycast car/Interpolation fraction",
     &Settings::interpolationFraction, 0.5f, 0.0f, 1.0f},
    {"DesyncThreshold", L"Multiplayer/Tweaks/Raycast car/Desync/Threshold", &Settings::desyncThreshold, 300.0f, 1.0f,
     1000.0f},
    {"DesyncCount", L"Multiplayer/Tweaks/Raycast car/Desync/Count", &Settings::desyncCount, 20.0f, 1.0f, 20.0f},
    {"AverageFraction", L"Multiplayer/Tweaks/Raycast car/Average fraction", &Settings::averageFraction, 0.75f, 0.0f,
     1.0f},
    {"TimeSkipThreshold", L"Multiplayer/Tweaks/Raycast car/Time Skip/Threshold", &Settings::timeSkipThreshold, 150.0f,
     100.0f, 1000.0f},
    {"TimeSkipValue", L"Multiplayer/Tweaks/Raycast car/Time Skip/Value", &Settings::timeSkipValue, 0.95f, 0.0f, 1.0f},
    {"TimeSkipTime", L"Multiplayer/Tweaks/Raycast car/Time Skip/Time", &Settings::timeSkipTime, 1.0f, 0.0f, 5.0f},
    {"HostUpdateFrequency", L"Multiplayer/Tweaks/Host/Update frequency", &Settings::hostUpdateFrequency, 100.0f, 0.01f,
     1000.0f},
    {"AllowedTimeForSynchronising", L"Multiplayer/Tweaks/Host/Allowed time for synchronising",
     &Settings::allowedSyncTime, 3000.0f, 1000.0f, 3000.0f},
};

// The menu fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SettingsRangeTest : public SettingsMenuTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SettingsRangeTest, TheMenuKeepsTheValueInItsRange)
{
    const RangeCase& c = GetParam();
    Settings& settings = Settings::GetInstance();
    using qx::debug::DebugMenuConsole;
    EXPECT_EQ(c.defaultValue, settings.*c.field);
    // SetValue succeeds even for a value out of range and stores the nearest bound. For the update
    // frequency, -999.99 becomes 0.01 and, further down, 2000 becomes 1000.
    EXPECT_TRUE(DebugMenuConsole::SetValue(c.path, c.min - 1000.0f));
    EXPECT_EQ(c.min, settings.*c.field);
    EXPECT_TRUE(DebugMenuConsole::SetValue(c.path, c.max + 1000.0f));
    EXPECT_EQ(c.max, settings.*c.field);
}

TEST_P(SettingsRangeTest, ClampBringsASavedValueIntoItsRange)
{
    const RangeCase& c = GetParam();
    Settings& settings = Settings::GetInstance();
    // Written straight to the field below, as the menu would already limit them. NaN needs its own
    // case because every ordered comparison with it is false; it must end at the minimum, as
    // negative infinity does. For the desync count, 0, 21, negative infinity and NaN become 1, 20,
    // 1 and 1.
    const float outside[] = {c.min - 1.0f, c.max + 1.0f, -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    const float expected[] = {c.min, c.max, c.min, c.min};
    for (size_t i = 0; i < sizeof outside / sizeof outside[0]; ++i) {
        // Puts all other values back in range, so the 1 returned by Clamp can only stand for the
        // field under test.
        settings.Reset();
        settings.*c.field = outside[i];
        EXPECT_EQ(1, settings.Clamp()) << i;
        EXPECT_EQ(expected[i], settings.*c.field) << i;
        // Within range nothing moves.
        EXPECT_EQ(0, settings.Clamp()) << i;
    }
}

// Each row's name becomes the suffix of its test names, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, SettingsRangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& param) { return std::string(param.param.name); });

TEST_F(SettingsTest, ClampReplacesAFuturePacketResponseThatIsNone)
{
    Settings& settings = Settings::GetInstance();
    // The valid responses run from 0 to 4, so -1 and 5 are the nearest bad values. They are
    // replaced by the default, not by the nearest valid response: 5 becomes 2, not 4.
    for (int32_t bad : {-1, 5, 1000}) {
        settings.futurePacket = bad;
        EXPECT_EQ(1, settings.Clamp()) << bad;
        EXPECT_EQ(Settings::kQueueForLater, settings.futurePacket) << bad;
    }
    settings.futurePacket = Settings::kSimulateAndQueue;
    EXPECT_EQ(0, settings.Clamp());
    EXPECT_EQ(Settings::kSimulateAndQueue, settings.futurePacket);
}

TEST_F(SettingsTest, LoadLeavesNoCountOrIntervalAtZero)
{
    Settings& settings = Settings::GetInstance();
    settings.desyncCount = 0.0f;
    settings.updateFrequency = 0.0f;
    settings.hostUpdateFrequency = -5.0f;
    settings.allowedSyncTime = 0.0f;
    // Load must finish with values in range even if the fields held bad ones beforehand: each of
    // the four ends at its minimum, such as -5 going to 0.01 and 0 to 1000 for the synchronising
    // time.
    settings.Load();
    EXPECT_EQ(1.0f, settings.desyncCount);
    EXPECT_EQ(0.01f, settings.updateFrequency);
    EXPECT_EQ(0.01f, settings.hostUpdateFrequency);
    EXPECT_EQ(1000.0f, settings.allowedSyncTime);
}

TEST_F(SettingsMenuTest, TheChoiceListsTheFiveResponsesInValueOrder)
{
    orvostl::vector<qx::String> choices;
    ASSERT_TRUE(qx::debug::DebugMenuConsole::ListChoices(L"Multiplayer/Tweaks/Raycast car/Future packet", choices));
    // A choice's position is its stored value: "Queue for later" stands at index 2, the value of
    // kQueueForLater.
    const orvostl::vector<qx::String> expected = {L"Ignore", L"Apply immediately", L"Queue for later",
                                                  L"Reverse simulate", L"Simulate and queue"};
    EXPECT_EQ(expected, choices);
}

TEST_F(SettingsMenuTest, TheDebugBranchAndTheTransportsItemsAndTheAutosaveBranch)
{
    using qx::debug::DebugMenuConsole;
    qx::String annotation;
    // Only the success of the read is checked, which shows that the item exists; the text it
    // returns is not examined.
    EXPECT_TRUE(DebugMenuConsole::Read(L"Multiplayer/Debug/Pause", annotation));
    EXPECT_TRUE(DebugMenuConsole::Read(L"Multiplayer/Debug/Use AI driver", annotation));
    EXPECT_TRUE(DebugMenuConsole::Read(L"Multiplayer/Settings/Apply", annotation));
    // The pause outside a clock synchronisation changes nothing.
    EXPECT_TRUE(DebugMenuConsole::Press(L"Multiplayer/Debug/Pause"));
    EXPECT_FALSE(::multiplayer::ConnectionManager::GetConnectionManager().IsSynchronising());
    const qx::debug::DebugMenu::PathList& autosave = qx::debug::DebugMenu::GetAutosaveItems();
    // The autosave list names the whole branch by its top entry, not item by item.
    EXPECT_NE(autosave.end(), std::find(autosave.begin(), autosave.end(), qx::String(L"Multiplayer")));
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn

/*
 * Checks the multiplayer settings twice over: as a plain value object, and through the items they
 * put into the debug menu. The plain tests cover the defaults, the setters and the mark that tells
 * whether the values are with the backend, which a setter takes away and ClearChanged gives back.
 * The menu tests share a fixture that registers one Settings instance in the ActionList and then
 * reads, sets and presses its items by path through DebugMenuConsole. The list has to be
 * initialised before the items are added and is shut down after each test. A counter in the
 * fixture records how often the menu's apply callback ran.
 */
#include "multiplayer/Settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"

namespace multiplayer {
namespace {

using qx::debug::DebugMenuConsole;

TEST(SettingsTest, DefaultsAreTheTransportsTimings)
{
    const Settings settings;
    EXPECT_EQ(qx::String(L"QXGame"), settings.m_GameID);
    EXPECT_EQ(10.0f, settings.GetBluetoothConnectionTimeout());
    EXPECT_EQ(5000, settings.GetRenewBrowseInterval());
    EXPECT_EQ(200, settings.GetPingInterval());
    EXPECT_EQ(200, settings.GetResendReliableInterval());
    EXPECT_EQ(2000, settings.GetLostPeerTimeout());
    EXPECT_EQ(2000, settings.GetDesyncThreshold());
    EXPECT_TRUE(settings.DebugIsSendingEnabled());
    EXPECT_TRUE(settings.DebugIsReceivingEnabled());
    EXPECT_FALSE(settings.AppliedToBackend()) << "a new instance is not yet with the backend";
}

// Every setter, also one storing the value held, marks the values changed.
TEST(SettingsTest, EverySetterStoresUncheckedAndSetsTheChangedMark)
{
    // Some values stored here are the defaults again (5000, 2000, receiving true), so a setter
    // that returned early on an equal value would fail the mark check. Others, such as -3.5, 0, -1
    // and 99999, lie outside the menu's ranges and show that the setters do not clamp.
    const struct {
        const char* name;
        std::function<void(Settings&)> set;
        std::function<bool(const Settings&)> stored;
    } cases[] = {
        {"timeout", [](Settings& s) { s.SetBluetoothConnectionTimeout(-3.5f); },
         [](const Settings& s) { return s.GetBluetoothConnectionTimeout() == -3.5f; }},
        {"browse", [](Settings& s) { s.SetRenewBrowseInterval(5000); },
         [](const Settings& s) { return s.GetRenewBrowseInterval() == 5000; }},
        {"ping", [](Settings& s) { s.SetPingInterval(0); }, [](const Settings& s) { return s.GetPingInterval() == 0; }},
        {"resend", [](Settings& s) { s.SetResendReliableInterval(99999); },
         [](const Settings& s) { return s.GetResendReliableInterval() == 99999; }},
        {"lost", [](Settings& s) { s.SetLostPeerTimeout(-1); },
         [](const Settings& s) { return s.GetLostPeerTimeout() == -1; }},
        {"desync", [](Settings& s) { s.SetDesyncThreshold(2000); },
         [](const Settings& s) { return s.GetDesyncThreshold() == 2000; }},
        {"sending", [](Settings& s) { s.DebugSetSendingEnabled(false); },
         [](const Settings& s) { return !s.DebugIsSendingEnabled(); }},
        {"receiving", [](Settings& s) { s.DebugSetReceivingEnabled(true); },
         [](const Settings& s) { return s.DebugIsReceivingEnabled(); }},
    };
    for (const auto& c : cases) {
        Settings settings;
        // A new instance already reads as not applied. Without this call the last check of the
        // loop would pass even for a setter that never touched the mark.
        settings.ClearChanged();
        ASSERT_TRUE(settings.AppliedToBackend());
        c.set(settings);
        EXPECT_TRUE(c.stored(settings)) << c.name;
        EXPECT_FALSE(settings.AppliedToBackend()) << c.name;
    }
}

TEST(SettingsTest, OnlyTheManagerClearsTheMarkAndCopiesKeepIt)
{
    Settings settings;
    // The argument is ignored in both directions: true leaves the mark unset here, and false
    // further down leaves it set after ClearChanged.
    settings.SetAppliedToBackend(true);
    EXPECT_FALSE(settings.AppliedToBackend()) << "the menu's switch changes nothing";
    // Copied while the values still count as changed. Clearing the original afterwards must not
    // reach the copy, so the mark belongs to the instance and is not shared.
    const Settings changed = settings;
    settings.ClearChanged();
    EXPECT_FALSE(changed.AppliedToBackend());
    settings.SetAppliedToBackend(false);
    EXPECT_TRUE(settings.AppliedToBackend());
    // Starts out not applied, so the expected true can only have come over with the assignment.
    Settings assigned;
    assigned = settings;
    EXPECT_TRUE(assigned.AppliedToBackend());
    settings.SetPingInterval(50);
    EXPECT_EQ(200, assigned.GetPingInterval()) << "a copy misses later changes";
}

class SettingsMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::debug::ActionList::Init();
        // Starts the tests from the applied state, so that a later false proves a menu item went
        // through a setter.
        m_Settings.ClearChanged();
        // The callback keeps the fixture's address, so it must not run once the test object is
        // gone. TearDown shuts the list down while the fixture still exists.
        m_Settings.AddToDebugMenu([this] { ++m_Applied; });
    }
    void TearDown() override { qx::debug::ActionList::Shutdown(); }

    static float Read(const qx::String& path)
    {
        qx::String annotation;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function returning float. The path is relative to the settings branch, and
        // std::stof throws on text that does not begin with a number, so only number items can be
        // read this way.
        EXPECT_TRUE(DebugMenuConsole::Read(L"Multiplayer/Settings/" + path, annotation)) << qx::StringToStdString(path);
        return std::stof(qx::StringToStdString(annotation));
    }

    Settings m_Settings;
    int m_Applied = 0;
};

// Each number item in its range; a slider value is truncated to the int.
TEST_F(SettingsMenuTest, NumberItemsOfferTheirRangesAndTruncate)
{
    // There is no column for the lower bound, since all six items share the minimum of 1.
    const struct {
        const wchar_t* path;
        std::function<float(const Settings&)> get;
        float max;
    } cases[] = {
        {L"Tweaks/Bluetooth/Connection timeout", [](const Settings& s) { return s.GetBluetoothConnectionTimeout(); },
         30},
        {L"Tweaks/Ping interval", [](const Settings& s) { return float(s.GetPingInterval()); }, 1000},
        {L"Tweaks/Renew browse interval", [](const Settings& s) { return float(s.GetRenewBrowseInterval()); }, 10000},
        {L"Tweaks/Resend reliable interval", [](const Settings& s) { return float(s.GetResendReliableInterval()); },
         1000},
        {L"Tweaks/Lost peer timeout", [](const Settings& s) { return float(s.GetLostPeerTimeout()); }, 5000},
        {L"Tweaks/Desync threshold", [](const Settings& s) { return float(s.GetDesyncThreshold()); }, 5000},
    };
    for (const auto& c : cases) {
        const qx::String path = qx::String(L"Multiplayer/Settings/") + c.path;
        SCOPED_TRACE(qx::StringToStdString(path));
        EXPECT_EQ(c.get(m_Settings), Read(c.path)) << "the item shows the value";
        // One million lies above every maximum in the table and -5 below the common minimum, so
        // both calls succeed but store the nearest bound: for the ping interval 1000 and then 1.
        ASSERT_TRUE(DebugMenuConsole::SetValue(path, 1.0e6f));
        EXPECT_EQ(c.max, c.get(m_Settings));
        EXPECT_FALSE(m_Settings.AppliedToBackend());
        ASSERT_TRUE(DebugMenuConsole::SetValue(path, -5.0f));
        EXPECT_EQ(1.0f, c.get(m_Settings));
    }
    // Rounding would give 200, so 199 shows that the fraction is cut off.
    ASSERT_TRUE(DebugMenuConsole::SetValue(L"Multiplayer/Settings/Tweaks/Ping interval", 199.9f));
    EXPECT_EQ(199, m_Settings.GetPingInterval());
    ASSERT_TRUE(DebugMenuConsole::SetValue(L"Multiplayer/Settings/Tweaks/Bluetooth/Connection timeout", 2.5f));
    EXPECT_EQ(2.5f, m_Settings.GetBluetoothConnectionTimeout()) << "the timeout is a float";
}

TEST_F(SettingsMenuTest, SwitchesApplyAndTheReadOnlyMark)
{
    // Pressing a switch flips its value. Both start as true, so one press turns each off, and the
    // first must leave the other alone.
    ASSERT_TRUE(DebugMenuConsole::Press(L"Multiplayer/Settings/Debug/Sending enabled"));
    EXPECT_FALSE(m_Settings.DebugIsSendingEnabled());
    EXPECT_TRUE(m_Settings.DebugIsReceivingEnabled());
    ASSERT_TRUE(DebugMenuConsole::Press(L"Multiplayer/Settings/Debug/Receiving enabled"));
    EXPECT_FALSE(m_Settings.DebugIsReceivingEnabled());
    EXPECT_FALSE(m_Settings.AppliedToBackend());
    // The mark's item flips nothing.
    ASSERT_TRUE(DebugMenuConsole::Press(L"Multiplayer/Settings/Applied to backend"));
    EXPECT_FALSE(m_Settings.AppliedToBackend());
    // Neither the switches nor the read-only item run the callback; only Apply does, once a press.
    EXPECT_EQ(0, m_Applied);
    ASSERT_TRUE(DebugMenuConsole::Press(L"Multiplayer/Settings/Apply"));
    EXPECT_EQ(1, m_Applied);

    // List gives the direct children in the order of the menu. The items inside Tweaks and Debug
    // are therefore absent from the expected string, and a branch is told from a leaf by its
    // slash.
    DebugMenuConsole::Items items;
    ASSERT_TRUE(DebugMenuConsole::List(L"Multiplayer/Settings", items));
    std::string names;
    for (const auto& item : items)
        names += qx::StringToStdString(item.name) + (item.branch ? "/ " : " ");
    EXPECT_EQ("Applied to backend Apply Tweaks/ Debug/ ", names);
}

}  // namespace
}  // namespace multiplayer

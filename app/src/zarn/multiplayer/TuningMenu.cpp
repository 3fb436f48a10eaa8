/*
 * Builds the debug menu for the multiplayer tuning by tying each item to a field of the Settings
 * object. The float items come from a table of ranges and fields, the rest are added one by one.
 * Two items reach the connection manager through small functions that look it up when they are
 * called. The stored values are loaded after the items are in place.
 */
#include "zarn/multiplayer/records/Settings.h"

#include <utility>

#include "multiplayer/ConnectionManager.h"
#include "qx/debug/DebugMenu.h"

// The tuning's debug menu, with the items that reach the session: the
// pause and the transport's settings.

namespace zarn {
namespace multiplayer {

namespace {

// The manager in the process's slot at the moment of the call, so that a
// replaced manager is the one reached.
void FailSlotSynchronisation()
{
    ::multiplayer::ConnectionManager::GetConnectionManager().FailSynchronisation();
}
void ApplySlotSettings()
{
    ::multiplayer::ConnectionManager::GetConnectionManager().ApplySettings();
}

}  // namespace

// The menu is given the addresses of this object's fields, so the object has to live as long as
// the menu uses them.
void Settings::AddToDebugMenu()
{
    using qx::debug::DebugMenu;
    // The order of the table is the order in which the items are added. The null pair holds the
    // place of the future-packet choice, which has no range and so cannot be a row of its own; the
    // loop adds it third, between the interpolation fraction and the desync threshold.
    const std::pair<const Range*, float*> floats[] = {
        {&kUpdateFrequency, &updateFrequency},  {&kInterpolationFraction, &interpolationFraction},
        {nullptr, nullptr},  // the choice
        {&kDesyncThreshold, &desyncThreshold},  {&kDesyncCount, &desyncCount},
        {&kAverageFraction, &averageFraction},  {&kTimeSkipThreshold, &timeSkipThreshold},
        {&kTimeSkipValue, &timeSkipValue},      {&kTimeSkipTime, &timeSkipTime},
    };
    for (const auto& entry : floats) {
        if (entry.first) {
            DebugMenu::Add(entry.first->path, entry.second, entry.first->min, entry.first->max);
            continue;
        }
        DebugMenu::AddChoice(qx::String(L"Multiplayer/Tweaks/Raycast car/Future packet"), &futurePacket)
            .Add(L"Ignore", kIgnore)
            .Add(L"Apply immediately", kApplyImmediately)
            .Add(L"Queue for later", kQueueForLater)
            .Add(L"Reverse simulate", kReverseSimulate)
            .Add(L"Simulate and queue", kSimulateAndQueue);
    }
    DebugMenu::Add(qx::String(L"Multiplayer/Tweaks/Raycast car/Time Skip/Enabled"), &timeSkipEnabled);
    DebugMenu::Add(kHostUpdateFrequency.path, &hostUpdateFrequency, kHostUpdateFrequency.min, kHostUpdateFrequency.max);
    DebugMenu::Add(kAllowedSyncTime.path, &allowedSyncTime, kAllowedSyncTime.min, kAllowedSyncTime.max);
    DebugMenu::Add(qx::String(L"Multiplayer/Debug/Use AI driver"), &useAIDriver);
    DebugMenu::Add(qx::String(L"Multiplayer/Debug/Trace car positions"), &traceCarPositions);
    // Despite its label, the item calls FailSynchronisation on the manager.
    DebugMenu::Add(qx::String(L"Multiplayer/Debug/Pause"), boost::function<void()>(&FailSlotSynchronisation));
    ::multiplayer::ConnectionManager::GetConnectionManager().GetSettings().AddToDebugMenu(&ApplySlotSettings);
    Load();
    DebugMenu::AddAutosaveItem(kMenuBranch);
}

}  // namespace multiplayer
}  // namespace zarn

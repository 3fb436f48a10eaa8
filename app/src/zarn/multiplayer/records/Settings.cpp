#include "zarn/multiplayer/records/Settings.h"

#include "qx/debug/DebugMenu.h"

namespace zarn {
namespace multiplayer {

void Settings::AddToDebugMenu()
{
    using qx::debug::DebugMenu;
    Settings& settings = *this;
    const qx::String root = L"Multiplayer/Tweaks/Raycast car/";
    DebugMenu::Add(root + L"Update frequency", &settings.updateFrequency, 0, 500);
    DebugMenu::Add(root + L"Interpolation fraction", &settings.interpolationFraction, 0.0f, 1.0f);
    DebugMenu::AddChoice(root + L"Future packet", &settings.futurePacket)
        .Add(L"Ignore", Settings::kIgnore)
        .Add(L"Apply immediately", Settings::kApplyImmediately)
        .Add(L"Queue for later", Settings::kQueueForLater)
        .Add(L"Reverse simulate", Settings::kReverseSimulate)
        .Add(L"Simulate and queue", Settings::kSimulateAndQueue);
    DebugMenu::Add(root + L"Desync/Threshold", &settings.desyncThreshold, 0.0f, 1000.0f);
    DebugMenu::Add(root + L"Desync/Count", &settings.desyncCount, 0.0f, 100.0f);
    DebugMenu::Add(root + L"Average fraction", &settings.averageFraction, 0.0f, 1.0f);
    DebugMenu::Add(root + L"Time Skip/Threshold", &settings.timeSkipThreshold, 0.0f, 1000.0f);
    DebugMenu::Add(root + L"Time Skip/Value", &settings.timeSkipValue, 0.0f, 1.0f);
    DebugMenu::Add(root + L"Time Skip/Time", &settings.timeSkipTime, 0.0f, 10.0f);
    DebugMenu::Add(root + L"Time Skip/Enabled", &settings.timeSkipEnabled);
    DebugMenu::Add(qx::String(L"Multiplayer/Tweaks/Host/Update frequency"), &settings.hostUpdateFrequency, 0, 500);
}

Settings& Settings::GetInstance()
{
    // Plain data: nothing to tear down in order at exit (the debug menu's
    // tree, which points into it, goes first at shutdown).
    static Settings settings;
    static const bool itemsAdded = (settings.AddToDebugMenu(), true);
    (void)itemsAdded;
    return settings;
}

}  // namespace multiplayer
}  // namespace zarn

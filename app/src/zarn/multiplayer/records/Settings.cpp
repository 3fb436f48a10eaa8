/*
 * Holds the menu paths and limits of the race-sync tuning and forces the values into those limits.
 * Load takes the saved values from the debug menu's branch and then calls Clamp, which pairs each
 * float with its range and treats the future-packet choice on its own. GetInstance hands out the
 * one shared set, or a separate set of defaults once the shared one has been deleted.
 */
#include "zarn/multiplayer/records/Settings.h"

#include "qx/SystemShutdown.h"
#include "qx/debug/DebugMenu.h"
#include "qx/log/Guard.h"
#include "zarn/multiplayer/MultiplayerLog.h"

namespace zarn {
namespace multiplayer {

const wchar_t* const Settings::kMenuBranch = L"Multiplayer";

const Settings::Range Settings::kUpdateFrequency = {L"Multiplayer/Tweaks/Raycast car/Update frequency", 0.01f,
                                                    1000.0f};
const Settings::Range Settings::kInterpolationFraction = {L"Multiplayer/Tweaks/Raycast car/Interpolation fraction",
                                                          0.0f, 1.0f};
const Settings::Range Settings::kDesyncThreshold = {L"Multiplayer/Tweaks/Raycast car/Desync/Threshold", 1.0f,
                                                    1000.0f};
const Settings::Range Settings::kDesyncCount = {L"Multiplayer/Tweaks/Raycast car/Desync/Count", 1.0f, 20.0f};
const Settings::Range Settings::kAverageFraction = {L"Multiplayer/Tweaks/Raycast car/Average fraction", 0.0f, 1.0f};
const Settings::Range Settings::kTimeSkipThreshold = {L"Multiplayer/Tweaks/Raycast car/Time Skip/Threshold", 100.0f,
                                                      1000.0f};
const Settings::Range Settings::kTimeSkipValue = {L"Multiplayer/Tweaks/Raycast car/Time Skip/Value", 0.0f, 1.0f};
const Settings::Range Settings::kTimeSkipTime = {L"Multiplayer/Tweaks/Raycast car/Time Skip/Time", 0.0f, 5.0f};
const Settings::Range Settings::kHostUpdateFrequency = {L"Multiplayer/Tweaks/Host/Update frequency", 0.01f, 1000.0f};
const Settings::Range Settings::kAllowedSyncTime = {L"Multiplayer/Tweaks/Host/Allowed time for synchronising",
                                                    1000.0f, 3000.0f};

namespace {

// A NaN counts as out of range and takes the minimum.
bool ClampValue(float& value, const Settings::Range& range)
{
    float clamped = value;
    // Written as a negated comparison because a NaN fails every ordered comparison: it lands here,
    // where a plain "less than the minimum" would let it through.
    if (!(clamped >= range.min))
        clamped = range.min;
    else if (clamped > range.max)
        clamped = range.max;
    // An update frequency of 50 leaves here without a log line; 0 has become 0.01 and counts as
    // moved. A NaN equals nothing, so it is reported too.
    if (clamped == value)
        return false;
    QX_LOG(g_RaceSyncWarn) << "tuning " << qx::String(range.path) << ": " << value << " is outside " << range.min
                           << " to " << range.max << "; " << clamped << " is used\n";
    value = clamped;
    return true;
}

}  // namespace

void Settings::Load()
{
    qx::debug::DebugMenu::Load(kMenuBranch);
    // Has to follow the menu's load, or the values just brought in would go unchecked.
    Clamp();
}

int Settings::Clamp()
{
    const std::pair<const Range*, float*> floats[] = {
        {&kUpdateFrequency, &updateFrequency},   {&kInterpolationFraction, &interpolationFraction},
        {&kDesyncThreshold, &desyncThreshold},   {&kDesyncCount, &desyncCount},
        {&kAverageFraction, &averageFraction},   {&kTimeSkipThreshold, &timeSkipThreshold},
        {&kTimeSkipValue, &timeSkipValue},       {&kTimeSkipTime, &timeSkipTime},
        {&kHostUpdateFrequency, &hostUpdateFrequency}, {&kAllowedSyncTime, &allowedSyncTime},
    };
    int moved = 0;
    for (const auto& entry : floats)
        moved += ClampValue(*entry.second, *entry.first) ? 1 : 0;
    // A choice has no meaningful nearest value, so both -1 and 7 become kQueueForLater, not the
    // closer end of the enum.
    if (futurePacket < kIgnore || futurePacket > kSimulateAndQueue) {
        QX_LOG(g_RaceSyncWarn) << "tuning future packet: no response " << futurePacket << "; queue for later is used\n";
        futurePacket = kQueueForLater;
        ++moved;
    }
    return moved;
}

Settings& Settings::GetInstance()
{
    // Made once, whichever thread comes first (a function-local static's
    // start is guarded); the ordered shutdown deletes it, silently.
    static qx::SystemShutdownPointer<Settings> holder(new Settings());
    Settings* settings = holder.Get();
    if (!settings) {
        // Read after the ordered shutdown: a fresh set of defaults that
        // lives to the process's end rather than a dead object.
        static Settings afterShutdown;
        // This is a separate object from the one the holder owned, so values tuned before the
        // shutdown are not carried over.
        return afterShutdown;
    }
    return *settings;
}

}  // namespace multiplayer
}  // namespace zarn

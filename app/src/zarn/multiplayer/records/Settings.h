#pragma once
// The race-sync tuning of two-player races: how often the local car and
// the host's race state are sent, how a remote car's records are replayed,
// when the two race clocks count as drifted apart, how long a clock
// synchronisation may take, and a test switch that lets the AI drive the
// local car. Each value is read at every use, so a change acts at once.
// Debug-menu names, under "Multiplayer/Tweaks/Raycast car/": "Update
// frequency", "Interpolation fraction", "Future packet",
// "Desync/Threshold", "Desync/Count", "Average fraction", "Time
// Skip/Threshold", "Time Skip/Value", "Time Skip/Time", "Time
// Skip/Enabled"; under "Multiplayer/Tweaks/Host/": "Update frequency",
// "Allowed time for synchronising"; and "Multiplayer/Debug/Use AI driver",
// "Multiplayer/Debug/Pause".
//
// Game thread only.

#include <cstdint>

namespace zarn {
namespace multiplayer {

class Settings {
public:
    // What a record from the future (stamped later than the local race
    // clock) does.
    enum FuturePacketResponse {
        kIgnore = 0,
        kApplyImmediately = 1,
        kQueueForLater = 2,
        kReverseSimulate = 3,
        kSimulateAndQueue = 4,
    };

    // One value's place in the debug menu and the values it may take.
    struct Range {
        const wchar_t* path;
        float min;
        float max;
    };
    // The debug menu's branch of these values and the transport's.
    static const wchar_t* const kMenuBranch;  // "Multiplayer"
    // The float values' ranges, in menu order.
    static const Range kUpdateFrequency;
    static const Range kInterpolationFraction;
    static const Range kDesyncThreshold;
    static const Range kDesyncCount;
    static const Range kAverageFraction;
    static const Range kTimeSkipThreshold;
    static const Range kTimeSkipValue;
    static const Range kTimeSkipTime;
    static const Range kHostUpdateFrequency;
    static const Range kAllowedSyncTime;

    // Made on first use with the defaults below; deleted in the ordered
    // shutdown.
    static Settings& GetInstance();

    // The items: the tuning, "Multiplayer/Debug/Use AI driver",
    // "Multiplayer/Debug/Pause" (fails the clock synchronisation), the
    // transport's settings of the connection manager in its slot, then
    // Load and "Multiplayer" as an autosave branch. Again, after the menu's
    // tree was made anew, to bring them back.
    void AddToDebugMenu();
    // The saved values of the "Multiplayer" branch, then every value
    // brought into its range (each value moved is logged), so that a saved
    // count or interval of 0 never divides or spins.
    void Load();
    // Brings every value into its range; how many were moved.
    int Clamp();

    // Back to the defaults below.
    void Reset() { *this = Settings(); }

    float updateFrequency = 50.0f;  // ms between records sent (truncated)
    float interpolationFraction = 0.5f;  // of the way from the old pose to the replayed one
    int32_t futurePacket = kQueueForLater;  // a FuturePacketResponse
    float desyncThreshold = 300.0f;  // ms of age, either way, a record may have
    float desyncCount = 20.0f;  // records off in a row that fail the race
    float averageFraction = 0.75f;  // weight of the old average age
    float timeSkipThreshold = 150.0f;  // ms ahead on average that skips the clock
    float timeSkipValue = 0.95f;  // of the threshold, skipped
    float timeSkipTime = 1.0f;  // s the average must stay ahead
    bool timeSkipEnabled = true;
    float hostUpdateFrequency = 100.0f;  // ms between the host's race states sent (truncated)
    // ms each clock-synchronisation attempt may take (truncated).
    float allowedSyncTime = 3000.0f;
    // The local car of a two-player race driven by the test AI
    // (RaceComponent::CreatePlayerController).
    bool useAIDriver = false;
    // The race clock and every car's position written to the log ten times
    // a second of the clock, so that two devices' logs can be laid side by
    // side.
    bool traceCarPositions = false;
};

}  // namespace multiplayer
}  // namespace zarn

#pragma once
// The race-sync tuning of two-player races: how often the local car is
// sent, how a remote car's records are replayed and when the two race
// clocks count as drifted apart. Each value is read at every use, so a
// change acts at once. Debug-menu names, under
// "Multiplayer/Tweaks/Raycast car/": "Update frequency", "Interpolation
// fraction", "Future packet", "Desync/Threshold", "Desync/Count", "Average
// fraction", "Time Skip/Threshold", "Time Skip/Value", "Time Skip/Time",
// "Time Skip/Enabled"; and "Multiplayer/Tweaks/Host/Update frequency".
//
// Game thread only.

#include <cstdint>

namespace zarn {
namespace multiplayer {

class Settings {
public:
    // What a record from the future (negative age) does.
    enum FuturePacket {
        kIgnore = 0,
        kApplyImmediately = 1,
        kQueueForLater = 2,
        kReverseSimulate = 3,
        kSimulateAndQueue = 4,
    };

    // Made on first use, which also puts the items into the debug menu.
    static Settings& GetInstance();

    // The items under "Multiplayer/Tweaks/Raycast car/", editing these
    // values; again, after the menu's tree was made anew, to bring them back.
    void AddToDebugMenu();

    // Back to the defaults below.
    void Reset() { *this = Settings(); }

    int32_t updateFrequency = 50;  // ms between records sent
    float interpolationFraction = 0.5f;  // of the way from the old pose to the replayed one
    int32_t futurePacket = kQueueForLater;
    float desyncThreshold = 300.0f;  // ms of age, either way, a record may have
    float desyncCount = 20.0f;  // records off in a row that fail the race
    float averageFraction = 0.75f;  // weight of the old average age
    float timeSkipThreshold = 150.0f;  // ms ahead on average that skips the clock
    float timeSkipValue = 0.95f;  // of the threshold, skipped
    float timeSkipTime = 1.0f;  // s the average must stay ahead
    bool timeSkipEnabled = true;
    int32_t hostUpdateFrequency = 100;  // ms between the host's race states sent
    // "Multiplayer/Debug/Use AI driver": the local car of a two-player race
    // driven by the test AI (RaceComponent::CreatePlayerController).
    bool useAIDriver = false;
};

}  // namespace multiplayer
}  // namespace zarn
